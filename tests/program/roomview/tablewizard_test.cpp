// The table wizard in a new event, driven as a user drives it: the type
// chosen by a click, the seat counts typed, the buttons clicked. It makes a
// room of its own with the table in it and shows it in a room window; an
// L-shaped table gets a window of its own that shows its room.

#include "roomcanvastest.h"

#include "dynforms/dynframe.h"
#include "foundation/dataset.h"
#include "rooms/table.h"
#include "rooms/tablefactory.h"
#include "roomview/tablewizard.h"
#include "support/program/roomcommand.h"

#include <QLineEdit>
#include <QRadioButton>

class TableWizardTest : public RoomWindowTest {
protected:
    void SetUp() override
    {
        RoomWindowTest::SetUp();
        for (const char* f :
             {"config/forms/TABLEWIZ_EN.xml", "config/forms/TABLEWIZ_DE.xml", "config/templates/default_event_EN.ove"})
            WriteFile(program(QString::fromLatin1(f)), ReadAll(SourceFile(QString::fromLatin1(f))));
        // A new event from the template: one empty room, shown in the room
        // window the wizard's room goes to.
        ASSERT_TRUE(open(ReadAll(SourceFile("config/templates/default_event_EN.ove"))));
        // One room window shows any room: a rectangular table's room opens
        // in it.
        mainForm.State().SystemData()->SetField("SYS_MULTIROOMVIEW", "1");
        window->SetRoom(room());
    }

    // The visible button of the open page with that caption.
    static QPushButton* button(QDialog& d, const QString& caption)
    {
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->isVisible() && b->text() == caption)
                return b;
        ADD_FAILURE() << "no button " << caption.toStdString();
        return nullptr;
    }

    static void click(QDialog& d, const QString& caption)
    {
        if (QPushButton* b = button(d, caption))
            b->click();
    }

    // The edit of a field on a page of the wizard's form.
    static QLineEdit* edit(TFormTableWizard& w, const QString& page, const QString& field)
    {
        for (TFormPage* p : w.Frame()->Pages())
            if (p->Id() == page)
                if (TFormField* f = p->GetField(field))
                    return qobject_cast<QLineEdit*>(f->GetWinControl());
        ADD_FAILURE() << "no field " << field.toStdString();
        return nullptr;
    }

    // Replaces the text of a field with `text`, typed key by key.
    static void typeOver(QLineEdit* e, const QString& text)
    {
        ASSERT_TRUE(e);
        e->setFocus();
        e->selectAll();
        typeInto(e, text);
    }

    static void savePictureOf(QWidget& w, const QString& name)
    {
        QApplication::processEvents();
        const QString dir = QStringLiteral(OV_BINARY_DIR "/pictures");
        QDir().mkpath(dir);
        EXPECT_TRUE(w.grab().toImage().save(dir + u'/' + name));
    }

    int roomCount() const { return event->RoomList()->Count(); }
};

TEST_F(TableWizardTest, RectangularTableInANewRoom)
{
    TFormTableWizard wizard(rooms);
    ASSERT_TRUE(wizard.Frame()->BuildErrors().isEmpty()) << wizard.Frame()->BuildErrors().join("; ").toStdString();
    EXPECT_EQ(wizard.windowTitle(), "Table Wizard");
    prompts.queueDialog([&](QDialog& d) {
        savePictureOf(d, "table_wizard_type.png");
        click(d, "Next >");
        typeOver(edit(wizard, "RECT_TABLE_DATA", "HORZ_SEATCOUNT"), "6");
        savePictureOf(d, "table_wizard_rect.png");
        click(d, "Finish");
        return d.result();
    });
    EXPECT_EQ(wizard.ShowModal(), QDialog::Accepted);

    // A second room, named as new rooms are, holds the one new table: 6 seats
    // along each long side, 2 at each end, its corner at 30, 30.
    ASSERT_EQ(roomCount(), 2);
    TOV_Group* made = room(1);
    EXPECT_EQ(made->EName(), "New Room");
    EXPECT_EQ(wizard.CreatedRoom(), made);
    const QList<TOV_Object*> tables = tablesOf(made);
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(tables.front(), wizard.CreatedTable());
    EXPECT_EQ(tables.front()->SeatCount(), 16);
    EXPECT_EQ(tables.front()->ELeft(), 30);
    EXPECT_EQ(tables.front()->ETop(), 30);
    EXPECT_TRUE(tablesOf(room(0)).isEmpty());
    // It shows in the shared room window; the event is changed.
    EXPECT_EQ(wizard.CreatedWindow(), window.get());
    EXPECT_EQ(window->Room(), made);
    EXPECT_TRUE(event->Modified());
    savePicture("table_wizard_rect_room.png");
}

TEST_F(TableWizardTest, LShapedTableGetsAWindowShowingItsRoom)
{
    TFormTableWizard wizard(rooms);
    prompts.queueDialog([&](QDialog& d) {
        QRadioButton* lType = nullptr;
        for (QRadioButton* r : d.findChildren<QRadioButton*>())
            if (r->isVisible() && r->text() == "L-shaped table")
                lType = r;
        if (!lType)
            return int(QDialog::Rejected);
        lType->click();
        QApplication::processEvents();
        click(d, "Next >");
        typeOver(edit(wizard, "L_TABLE_DATA", "TABLENAME"), "Head table");
        typeOver(edit(wizard, "L_TABLE_DATA", "HORZ_SEATCOUNT"), "5");
        typeOver(edit(wizard, "L_TABLE_DATA", "VERT_SEATCOUNT"), "4");
        savePictureOf(d, "table_wizard_l.png");
        click(d, "Finish");
        return d.result();
    });
    EXPECT_EQ(wizard.ShowModal(), QDialog::Accepted);
    ASSERT_EQ(roomCount(), 2);
    std::unique_ptr<TRoomWindow> own(wizard.CreatedWindow());
    ASSERT_TRUE(own);
    EXPECT_NE(own.get(), window.get());
    EXPECT_EQ(own->Room(), room(1));
    EXPECT_EQ(own->windowTitle(), "Head table");
    const QList<TOV_Object*> tables = tablesOf(room(1));
    ASSERT_EQ(tables.size(), 1);
    auto* table = dynamic_cast<TOV_Table*>(tables.front());
    ASSERT_TRUE(table);
    EXPECT_EQ(table->TableShape(), tsLSHAPE);
    EXPECT_EQ(table->CreationParams().seats_h, 5);
    EXPECT_GT(table->SeatCount(), 0);
    EXPECT_EQ(window->Room(), room(0)); // the other window stays on its room
    own.reset();
}

TEST_F(TableWizardTest, TheNewRoomIsNamedInTheUsersLanguage)
{
    struct Case {
        const char* language;
        const char* room;
        const char* table;
    };
    for (const Case& c : {Case{"EN", "New Room", "New table"}, Case{"DE", "Neuer Raum", "Neuer Tisch"}}) {
        SCOPED_TRACE(c.language);
        SwitchLanguage(c.language);
        TFormTableWizard wizard(rooms);
        wizard.InitValues();
        EXPECT_EQ(wizard.Frame()->LocalFormData()->GetField("TABLENAME"), c.table);
        ASSERT_TRUE(wizard.MakeRectTable());
        EXPECT_EQ(wizard.CreatedRoom()->EName(), c.room);
        // An L-shaped table's room takes the title given for it.
        ASSERT_TRUE(wizard.MakeLTable());
        EXPECT_EQ(wizard.CreatedRoom()->EName(), c.table);
        delete wizard.CreatedWindow();
    }
}

TEST_F(TableWizardTest, CancelBuildsNothingAndDetailsNeedAType)
{
    TFormTableWizard wizard(rooms);
    prompts.queueDialog([&](QDialog& d) {
        click(d, "Next >");
        click(d, "Cancel");
        return d.result();
    });
    EXPECT_EQ(wizard.ShowModal(), QDialog::Rejected);
    EXPECT_EQ(roomCount(), 1);
    EXPECT_EQ(wizard.CreatedRoom(), nullptr);

    // Without a type there are no details to show.
    wizard.InitValues();
    auto* details = wizard.findChild<QAction*>(QStringLiteral("TABLEWIZARD_SHOWDETAILS"));
    ASSERT_TRUE(details);
    EXPECT_TRUE(details->isEnabled());
    wizard.Frame()->LocalFormData()->SetField("TABLETYPE", "");
    wizard.UpdateActions();
    EXPECT_FALSE(details->isEnabled());
}

TEST_F(TableWizardTest, SeatCountsThatAreNoNumbersCountAsNone)
{
    TFormTableWizard wizard(rooms);
    wizard.InitValues();
    wizard.Frame()->LocalFormData()->SetField("HORZ_SEATCOUNT", "many");
    wizard.Frame()->LocalFormData()->SetField("VERT_SEATCOUNT", "3");
    ASSERT_TRUE(wizard.MakeRectTable());
    EXPECT_EQ(wizard.DataSet()->GetField("HORZ_SEATCOUNT"), "many");
    EXPECT_EQ(wizard.CreatedTable()->SeatCount(), 6);
}

TEST_F(TableWizardTest, WhatTheWizardMadeGoesSafelyWhenAnotherWindowRemovesIt)
{
    TFormTableWizard wizard(rooms);
    wizard.InitValues();
    ASSERT_TRUE(wizard.MakeRectTable());
    TOV_Group* made = wizard.CreatedRoom();
    ASSERT_TRUE(made);

    // The table removed in the room window, then the room removed.
    window->SetViewmode(vmRoomDesigner);
    canvas->SelectObject(wizard.CreatedTable(), true);
    RunRoomCommand(*window, "REMOVEOBJECT");
    EXPECT_TRUE(tablesOf(made).isEmpty());
    EXPECT_EQ(wizard.CreatedTable(), nullptr);
    EXPECT_EQ(wizard.CreatedRoom(), made);
    prompts.queueMessage(ov::mrYes);
    ASSERT_TRUE(RemoveRoomCommand(rooms, made));
    EXPECT_EQ(wizard.CreatedRoom(), nullptr);
}

TEST_F(TableWizardTest, ATableGoesOnlyIntoAWindowThatShowsARoom)
{
    // Without an open event there is no room to show, and the wizard
    // builds nothing.
    closeEvent();
    TRoomWindow empty(vmRoomDesigner, false, rooms);
    ASSERT_EQ(empty.Room(), nullptr);
    std::unique_ptr<TOV_Table> table(TableFactory().CreateRectTable(2, 1, 1, 2, 1, 2, "RCTABLE2", 0, 0, false));
    EXPECT_FALSE(AddTableToRoomWindow(empty, table.get()));
    EXPECT_EQ(table->EParent(), nullptr);
    TFormTableWizard wizard(rooms);
    wizard.InitValues();
    EXPECT_FALSE(wizard.MakeRectTable());
    EXPECT_FALSE(wizard.MakeLTable());
    EXPECT_EQ(wizard.CreatedTable(), nullptr);
}
