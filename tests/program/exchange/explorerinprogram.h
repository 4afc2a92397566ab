#pragma once
// The database explorer as a user reaches it in ov: the main window built
// as the program builds it with the sample event, the explorer opened by
// its menu command, its commands reached through its tool buttons, tree and
// context menus. The data sources are SQLite files made here and listed in
// the user's dbconfig.ini before the program starts.

#include "dynforms/formfield.h"
#include "exchange/datasources.h"
#include "exchange/dbexplorer.h"
#include "exchange/exchangedialogs.h"
#include "foundation/pathutils.h"
#include "program/shell/menuclicks.h"
#include "program/shell/shellenv.h"
#include "shell/workflow.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

class ExplorerInProgramTest : public ProgramTest {
protected:
    void TearDown() override
    {
        ovexchange::SetExchangeDialogRunner({});
        ProgramTest::TearDown();
    }

    // An SQLite file with the table "people" (first, last, town, mail and
    // `extraColumns` further columns c1, c2, ...) of `rows` guests.
    QString MakeGuestFile(const QString& name = QStringLiteral("guests.sqlite"), int rows = 3, int extraColumns = 0)
    {
        const QString file = docsDir.filePath(name);
        const QString connection = QStringLiteral("fill_") + name;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(file);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            QString columns = QStringLiteral("first text, last text, town text, mail text");
            for (int c = 1; c <= extraColumns; ++c)
                columns += QStringLiteral(", c%1 text").arg(c);
            EXPECT_TRUE(q.exec(QStringLiteral("CREATE TABLE people (%1)").arg(columns)));
            static const char* const firsts[] = {"Anna", "Bert", "Chloé", "Dora", "Emil"};
            static const char* const lasts[] = {"Meyer", "Zoller", "Groß", "Adler", "Brandt"};
            static const char* const towns[] = {"Köln", "Bonn", "Berlin", "Essen", "Trier"};
            db.transaction();
            for (int r = 0; r < rows; ++r) {
                QString values = QStringLiteral("'%1%2','%3','%4','m%5@example.org'")
                                     .arg(QString::fromUtf8(firsts[r % 5]), r < 5 ? QString() : QString::number(r),
                                          QString::fromUtf8(lasts[r % 5]), QString::fromUtf8(towns[r % 5]))
                                     .arg(r);
                for (int c = 1; c <= extraColumns; ++c)
                    values += QStringLiteral(",'v%1'").arg(c);
                EXPECT_TRUE(q.exec(QStringLiteral("INSERT INTO people VALUES (%1)").arg(values)));
            }
            db.commit();
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
        return file;
    }

    static QString DBConfigFile() { return UserConfigFilePath(QStringLiteral("dbconfig.ini")); }
    // Its text with plain line ends.
    static QByteArray DBConfigText() { return ReadFile(DBConfigFile()).replace('\r', ""); }

    // dbconfig.ini as a user's earlier run left it: the source "Guests" over
    // `file` with the table "people" mapped, and `more` lines in its section.
    void ConfigureSource(const QString& file, const QString& more = QString())
    {
        ConfigureConnection(QStringLiteral("QSQLITE:") + file,
                            QStringLiteral("FieldMap.people=FIRSTNAME=first,SURNAME=last,CITY=town\n") + more);
    }
    // The source "Guests" over `connect` with the lines `section` in its
    // section.
    static void ConfigureConnection(const QString& connect, const QString& section)
    {
        QFile f(DBConfigFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Data Sources]\nGuests=%1\n[Guests]\n%2").arg(connect, section).toUtf8());
    }

    // The explorer, opened by its menu command.
    ovexchange::TFormDBExplorer* OpenExplorer(TOVMainWindow& w)
    {
        QAction* command = w.FindAction(QStringLiteral("WINDOW_DATABASE"));
        EXPECT_NE(command, nullptr);
        if (!command)
            return nullptr;
        command->trigger();
        QApplication::processEvents();
        auto* explorer = dynamic_cast<ovexchange::TFormDBExplorer*>(w.ToolWindow(ovwin::DBExplorer));
        EXPECT_NE(explorer, nullptr);
        EXPECT_TRUE(explorer && explorer->isVisible());
        return explorer;
    }

    // The explorer of a program started anew in `language` ("EN", "DE").
    ovexchange::TFormDBExplorer* OpenExplorerIn(const QString& language)
    {
        window.reset();
        UseLanguage(language);
        return OpenExplorer(OvWithSample());
    }

    // The tree node with `text` (a source, folder, table or query).
    static QTreeWidgetItem* Node(ovexchange::TFormDBExplorer* e, const QString& text)
    {
        for (QTreeWidgetItemIterator it(e->DatabaseTree); *it; ++it)
            if ((*it)->text(0) == text)
                return *it;
        return nullptr;
    }
    static QPoint Spot(ovexchange::TFormDBExplorer* e, QTreeWidgetItem* item)
    {
        e->DatabaseTree->scrollToItem(item);
        return e->DatabaseTree->visualItemRect(item).center();
    }
    static void ClickNode(ovexchange::TFormDBExplorer* e, QTreeWidgetItem* item)
    {
        QTest::mouseClick(e->DatabaseTree->viewport(), Qt::LeftButton, {}, Spot(e, item));
        QApplication::processEvents();
    }
    static void DoubleClickNode(ovexchange::TFormDBExplorer* e, QTreeWidgetItem* item)
    {
        const QPoint p = Spot(e, item);
        QTest::mouseClick(e->DatabaseTree->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(e->DatabaseTree->viewport(), Qt::LeftButton, {}, p);
        QApplication::processEvents();
    }
    // Opens the folder of the tables of the first source by its arrow: the
    // tables are read then.
    static void OpenTablesFolder(ovexchange::TFormDBExplorer* e, const QString& source = QStringLiteral("Guests"))
    {
        QTreeWidgetItem* node = Node(e, source);
        ASSERT_NE(node, nullptr);
        e->DatabaseTree->expandItem(node);
        QApplication::processEvents();
        QTreeWidgetItem* tables = node->child(1);
        const QRect r = e->DatabaseTree->visualItemRect(tables);
        QTest::mouseClick(e->DatabaseTree->viewport(), Qt::LeftButton, {},
                          QPoint(r.left() - e->DatabaseTree->indentation() / 2, r.center().y()));
        QApplication::processEvents();
    }
    // The table "people" of the source opened by a double click.
    void OpenPeople(ovexchange::TFormDBExplorer* e)
    {
        OpenTablesFolder(e);
        QTreeWidgetItem* people = Node(e, QStringLiteral("people"));
        ASSERT_NE(people, nullptr);
        DoubleClickNode(e, people);
    }
    // Presses the explorer's tool button of `action`.
    static void PressTool(ovexchange::TFormDBExplorer* e, const char* action)
    {
        QAction* a = e->Action(QLatin1String(action));
        ASSERT_NE(a, nullptr) << action;
        e->UpdateActions();
        auto* button = qobject_cast<QToolButton*>(e->ToolBar->widgetForAction(a));
        ASSERT_NE(button, nullptr) << action;
        ASSERT_TRUE(button->isEnabled()) << action;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    // A dialog of the explorer as the user sees it: shown, a field typed
    // into (what it held replaced), a button of the form pressed.
    static void TypeField(TDynamicPromptForm& d, const char* id, const QString& text)
    {
        d.show();
        TFormField* f = d.fdynform->GetField(QLatin1String(id));
        ASSERT_NE(f, nullptr) << id;
        auto* edit = qobject_cast<QLineEdit*>(f->GetWinControl());
        ASSERT_NE(edit, nullptr) << id;
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    static void PressField(TDynamicPromptForm& d, const char* id)
    {
        d.show();
        TFormField* f = d.fdynform->GetField(QLatin1String(id));
        ASSERT_NE(f, nullptr) << id;
        QWidget* button = f->GetWinControl();
        ASSERT_NE(button, nullptr) << id;
        // The dialog enables its buttons when it next updates them.
        EXPECT_TRUE(QTest::qWaitFor([button] { return button->isEnabled(); }, 2000)) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }

    // The window's picture in the build folder's pictures/.
    static void SavePicture(QWidget& w, const QString& name)
    {
        QDir().mkpath(QStringLiteral(OV_BINARY_DIR "/pictures"));
        w.show();
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(QStringLiteral(OV_BINARY_DIR "/pictures/") + name));
    }

    // The shown column titles of the result list, left to right.
    static QStringList ShownTitles(ovexchange::TFormDBExplorer* e)
    {
        QStringList titles;
        QHeaderView* h = e->ResultList->horizontalHeader();
        for (int v = 0; v < h->count(); ++v) {
            const int logical = h->logicalIndex(v);
            if (!h->isSectionHidden(logical))
                titles << e->Results->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
        }
        return titles;
    }
};
