#pragma once
// The role windows built offscreen over the sample event: the guest lists'
// environment plus the role forms, the role pictures and the face layers in
// the private program folder, and the program's face maker installed.

#include "program/guestui/guestuienv.h"

#include "dynforms/dynframe.h"
#include "event/role.h"
#include "event/roleimage.h"
#include "guestui/facefactory.h"
#include "guestui/roleimagewindow.h"
#include "guestui/rolemanager.h"
#include "support/program/rolerows.h"

#include <QDirIterator>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMimeData>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>

class RolesTest : public GuestUiTest {
protected:
    void SetUp() override
    {
        GuestUiTest::SetUp();
        for (const char* form : {"ROLEDATA", "FACES", "GUESTDATA"})
            for (const char* lang : {"EN", "DE"}) {
                const QString rel = QStringLiteral("config/forms/%1_%2.xml")
                                        .arg(QLatin1String(form), QLatin1String(lang));
                WriteFile(program(rel), ReadAll(SourceFile(rel)));
            }
        QDirIterator it(SourceFile(QStringLiteral("images/roles")), QDir::Files);
        while (it.hasNext()) {
            const QString file = it.next();
            WriteFile(program(QStringLiteral("images/roles/") + QFileInfo(file).fileName()), ReadAll(file));
        }
        InstallFaceFactory();
    }
    void TearDown() override
    {
        FreeFaceBuilder();
        RolePictureServices().faceFactory = nullptr;
        GuestUiTest::TearDown();
    }

    // Clicks the tool button of an action of a tool bar.
    static void clickTool(QToolBar* bar, QAction* action)
    {
        ASSERT_NE(action, nullptr);
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
        ASSERT_NE(button, nullptr) << action->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Types a new text into a text field of a form.
    static void typeInto(TdynamicFrame* form, const QString& field, const QString& text)
    {
        TFormField* f = form->GetField(field);
        ASSERT_NE(f, nullptr);
        auto* edit = qobject_cast<QLineEdit*>(f->GetWinControl());
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }

    // Clicks a button field of a form.
    static void clickButton(TdynamicFrame* form, const QString& field)
    {
        TFormField* f = form->GetField(field);
        ASSERT_NE(f, nullptr) << field.toStdString();
        QWidget* w = f->GetWinControl();
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton);
    }

    // The point of a role's first node in the tree's viewport.
    static QPoint nodePoint(TFrameRoleTree* tree, const TOV_Role* role)
    {
        const QModelIndexList nodes = RoleRows(tree, role);
        return nodes.isEmpty() ? QPoint() : indexPoint(tree, nodes.front());
    }
    static QPoint indexPoint(TFrameRoleTree* tree, const QModelIndex& index)
    {
        tree->Tree()->scrollTo(index);
        return tree->Tree()->visualRect(index).center();
    }
    // The drag data of the tree's selected nodes, as a drag starts it.
    static std::unique_ptr<QMimeData> selectionDrag(TFrameRoleTree* tree)
    {
        return std::unique_ptr<QMimeData>(tree->Model()->mimeData(tree->Tree()->selectionModel()->selectedRows()));
    }
    static void selectOnly(TFrameRoleTree* tree, const QModelIndex& index)
    {
        tree->Tree()->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
};
