// The text and label dialogs of rooms: field references shown by their
// display texts and stored by their names, the field menu by the label's
// object, and the dialogs driven as a user drives them, in both languages.

#include "roomcanvastest.h"

#include "controls/colorpickcombo.h"
#include "rooms/graphics.h"
#include "rooms/infolabel.h"
#include "roomview/textdialogs.h"
#include "support/program/roomcommand.h"

#include <QComboBox>
#include <QMenu>

// Checks the dialogs that edit a room's texts and info labels, from the translation of their field
// references up to a whole run of the window. The first two tests call the translator and the
// field catalogue directly. The others share a fixture that puts the room window into designer
// mode. They queue an answer or a callback first and then open the dialog, so the callback runs
// while it is open and the results are read from the room object afterwards. The text and label
// dialogs are shared and keep state between uses, so tear-down frees them.
TEST(LabelFieldText, NamesAndDisplayTextsRoundTrip)
{
    // Context keys carry their trailing dot and field keys do not. The display text "First name"
    // appears in single quotes inside the brackets, and the way back has to drop them to find its
    // key.
    const QHash<QString, QString> toDisplay{{"GUESTS.", "Guests."}, {"FIRSTNAME", "First name"}};
    const QHash<QString, QString> toField{{"Guests.", "GUESTS."}, {"First name", "FIRSTNAME"}};
    // Every row is run in both directions, so only texts that survive the round trip belong here.
    // The apostrophe in "Mary's" is plain text, a reference directly after a double quote stays as
    // it is, and names missing from the hash pass through unchanged.
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"[GUESTS.FIRSTNAME] arrives", "[Guests.'First name'] arrives"},
        {"Mary's table", "Mary's table"},
        {"{[GUESTS.FIRSTNAME]}", "{[Guests.'First name']}"},
        {"\"[GUESTS.FIRSTNAME]\" quoted", "\"[GUESTS.FIRSTNAME]\" quoted"},
        {"[UNKNOWN.FIELD] stays", "[UNKNOWN.FIELD] stays"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitFieldText(c.stored, toDisplay), c.shown) << c.stored;
        EXPECT_EQ(SplitFieldText(c.shown, toField), c.stored) << c.shown;
    }
    // Inside quotes a reference right after a letter is translated.
    EXPECT_EQ(SplitFieldText("\"x[GUESTS.FIRSTNAME]\"", toDisplay), "\"x[Guests.'First name']\"");
}

TEST(LabelFieldText, CatalogueHoldsEachFieldOnce)
{
    TLabelFieldDict dict;
    dict.AddField("GUEST.", "NAME"); // no such context: ignored
    dict.AddContext("GUEST.");
    dict.AddContext("GUEST.");
    // The same call that was dropped above now counts, because its context exists.
    dict.AddField("GUEST.", "NAME");
    EXPECT_EQ(dict.Contexts(), QStringList{"GUEST."});
    EXPECT_EQ(dict.FieldsOf("GUEST."), QStringList{"NAME"});
    // Asking for an unknown context gives an empty list.
    EXPECT_TRUE(dict.FieldsOf("SEAT.").isEmpty());
}

class RoomTextDialogTest : public RoomWindowTest {
protected:
    void SetUp() override
    {
        RoomWindowTest::SetUp();
        window->SetViewmode(vmRoomDesigner);
    }
    void TearDown() override
    {
        // Done before the base fixture goes, as a test may end with the label dialog still set to
        // a label of the room.
        FreeRoomTextDialogs();
        RoomWindowTest::TearDown();
    }

    // Returns the stored context names the field menu offers for the label last given to
    // SetELabelObj, so that call must come first. Contexts that do not fit are hidden, not
    // removed, hence the visibility check.
    QStringList visibleContexts()
    {
        QStringList out;
        LabelInputDialog().PrepareFieldMenu();
        for (QAction* a : LabelInputDialog().FieldMenu()->actions())
            if (a->isVisible())
                out << a->data().toString();
        return out;
    }
};

TEST_F(RoomTextDialogTest, TextsTakeFontColourAndAlignmentFromTheDialog)
{
    TOV_TextObject* text = TOV_TextObject::Create(300, 20, "Bar", "Arial", 12, {}, 0xFF000000, taLeftJustify);
    room()->AddChild(text);
    canvas->SelectObject(text, true);
    answerTextDialog(QString("Cocktail bar"), [](QDialog& d) {
        auto& dialog = static_cast<TTextDialogBase&>(d);
        dialog.SizeBox()->setCurrentText("24");
        dialog.Action("TEXT_BOLD")->trigger();
        dialog.Action("ALIGN_CENTER")->trigger();
        dialog.ColorBox()->PickColor(0x0000FF); // red (platform colour value)
        // The font may not be installed; findText then gives -1 and the step is skipped.
        const int i = dialog.FontBox()->findText("DejaVu Serif");
        if (i >= 0) {
            dialog.FontBox()->setCurrentIndex(i);
            // Qt sends textActivated only for a user's choice, not for setCurrentIndex, so it is
            // emitted by hand.
            emit dialog.FontBox()->textActivated("DejaVu Serif");
        }
        EXPECT_TRUE(d.windowTitle() == "Text");
        EXPECT_TRUE(d.grab().save(QStringLiteral(OV_BINARY_DIR "/pictures/room_text_dialog.png")));
    });
    RunRoomCommand(*window, "TEXT_PROPERTIES");
    EXPECT_EQ(text->EText(), "Cocktail bar");
    EXPECT_EQ(text->EFontSize(), 24);
    EXPECT_TRUE(text->EFontStyle().contains(fsBold));
    EXPECT_EQ(text->EAlignment(), taCenter);
    // The picked 0x0000FF has red in its low byte, while qRed reads bits 16 to 23. Stored
    // unconverted, it would give red 0 and blue 255.
    EXPECT_EQ(qRed(text->EFontcolor()), 255);
    EXPECT_EQ(qBlue(text->EFontcolor()), 0);
    EXPECT_TRUE(event->Modified());

    // A new text starts with "Text" and the settings of the last use.
    TFormTextInput& dialog = TextInputDialog();
    dialog.SetETextObj(nullptr);
    EXPECT_EQ(dialog.EText(), "Text");
    // 24 was picked in the dialog; the text object was created with 12.
    EXPECT_EQ(dialog.EFontSize(), 24);
    EXPECT_TRUE(dialog.EFontStyle().contains(fsBold));

    // Cancel changes nothing.
    answerTextDialog(std::nullopt);
    RunRoomCommand(*window, "TEXT_PROPERTIES");
    EXPECT_EQ(text->EText(), "Cocktail bar");
    savePicture("room_text_styled.png");
}

TEST_F(RoomTextDialogTest, LabelsShowFieldsByDisplayTextAndMoveToTheChosenObject)
{
    TOV_Seat* seat = seatWhere(true);
    ASSERT_TRUE(seat);
    auto* label = dynamic_cast<TOV_LabelObject*>(seat->AddObjectLabel());
    ASSERT_TRUE(label);
    label->SetEText("[GUEST.FIRSTNAME] sits here");
    TOV_Object* table = seat->ETable();

    // On a seat: the single guest and seat, not the lists.
    TFormLabelInput& dialog = LabelInputDialog();
    dialog.SetELabelObj(label);
    EXPECT_TRUE(visibleContexts().contains("GUEST."));
    EXPECT_FALSE(visibleContexts().contains("TABLES."));

    QString shown;
    answerTextDialog(QString("Seat of [Guest.'First name']"), [&](QDialog& d) {
        auto& dlg = static_cast<TFormLabelInput&>(d);
        // Read before the index changes below, so it names the label's original object.
        shown = dlg.ObjectBox()->currentText();
        // The table is chosen instead of the seat; a field inserted by menu.
        const int t = static_cast<int>(dlg.Choices().indexOf(table));
        // A failure leaves only this callback, not the whole test.
        ASSERT_GE(t, 0);
        // Choices() and the rows of the box share one order, so the index fits both.
        dlg.ObjectBox()->setCurrentIndex(t);
        dlg.InsertField("GUEST.", "SURNAME");
        EXPECT_TRUE(d.grab().save(QStringLiteral(OV_BINARY_DIR "/pictures/room_label_dialog.png")));
    });
    dialog.SetELabelObj(label);
    ASSERT_TRUE(RunRoomTextDialog(dialog));
    EXPECT_EQ(shown, seat->EDisplayName());
    // The answer was in place before the callback ran, so the inserted field follows it, and both
    // references are back to stored names.
    EXPECT_EQ(label->EText(), "Seat of [GUEST.FIRSTNAME][GUEST.SURNAME]");
    // The same label object changes hands: it is linked to the table and no longer counted at the
    // seat.
    EXPECT_EQ(label->ELinkedObject(), table);
    EXPECT_EQ(seat->LabelCount(), 0);

    // On a table: the lists, not the single guest.
    dialog.SetELabelObj(label);
    EXPECT_TRUE(visibleContexts().contains("TABLES."));
    EXPECT_FALSE(visibleContexts().contains("GUEST."));
}

TEST_F(RoomTextDialogTest, ALabelWhoseObjectGoesWhileTheDialogIsOpen)
{
    TOV_Object* table = tablesOf(room()).front();
    auto* label = dynamic_cast<TOV_LabelObject*>(table->AddObjectLabel());
    ASSERT_TRUE(label);
    TFormLabelInput& dialog = LabelInputDialog();
    dialog.SetELabelObj(label);
    prompts.queueDialog([&](QDialog& d) {
        const int choices = static_cast<TFormLabelInput&>(d).ObjectBox()->count();
        canvas->ClearSelection();
        room()->RemoveObject(table); // another window removes the table
        // The label goes with its table, and the open dialog must let go of both at once: its
        // label becomes null and the list of choices shrinks.
        EXPECT_EQ(dialog.ELabelObj(), nullptr);
        EXPECT_LT(static_cast<TFormLabelInput&>(d).ObjectBox()->count(), choices);
        d.findChild<QPushButton*>("OKButton")->click();
        return d.result();
    });
    EXPECT_TRUE(RunRoomTextDialog(dialog)); // OK touches nothing that went
}

TEST_F(RoomTextDialogTest, DialogsSpeakGerman)
{
    SwitchLanguage("DE");
    TFormLabelInput& dialog = LabelInputDialog();
    TOV_Object* table = tablesOf(room()).front();
    auto* label = dynamic_cast<TOV_LabelObject*>(table->AddObjectLabel());
    dialog.SetELabelObj(label);
    prompts.queueDialog([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Info-Label");
        EXPECT_EQ(static_cast<TFormLabelInput&>(d).Action("TEXT_BOLD")->text(), "Fett");
        EXPECT_TRUE(d.grab().save(QStringLiteral(OV_BINARY_DIR "/pictures/room_label_dialog_de.png")));
        // The callback's return value is the dialog's result, so the run below reports false.
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(RunRoomTextDialog(dialog));
    QStringList contexts;
    for (QAction* a : dialog.FieldMenu()->actions())
        contexts << a->text();
    EXPECT_TRUE(contexts.contains("Gäste.")) << contexts.join(',').toStdString();
    // A set as large as the list means no two contexts share a German text; otherwise a display
    // text could not be turned back into one stored name.
    EXPECT_EQ(contexts.size(), QSet<QString>(contexts.begin(), contexts.end()).size());
    // The language outlasts this test, and others expect English texts. The checks above are all
    // non-fatal, so a failed one still reaches this line.
    SwitchLanguage("EN");
}
