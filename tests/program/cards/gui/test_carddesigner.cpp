// The card designer with the shipped cards: choosing, switching, saving,
// creating and deleting layouts, the format box and the card format dialog,
// the text dialog, the zoom box, rulers and status bar, and its picture.

#include "program/cards/gui/cardguienv.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>

namespace {

// Fixture for tests that drive a designer through its actions, its boxes and sent mouse and key
// events. The store is filled in SetUp, but the designer is built by the first call of Designer(),
// View() or Trigger(), so layouts added before that call are there when it opens. Answers to
// prompts are queued before the step that asks for them.
class CardDesigner : public DesignerTest {
protected:
    // Gives the store's own layout, not the copy on the canvas, so a test can compare the two. The
    // store owns what is returned.
    TOV_CardLayout* shipped(const char* name) { return store.Layouts().FindItemByName(QLatin1String(name)); }
    QString userFile() const { return CardsFolderPath("usercards.ovc"); }
};

TEST_F(CardDesigner, OpensOnTheDefaultLayoutAndShowsIt)
{
    TFormCardDesigner& d = Designer();
    // The designer is built without naming a layout, so this checks its own choice at opening.
    EXPECT_EQ(d.SelCardLayout(), shipped("Folded place card"));
    EXPECT_EQ(d.LayoutBox()->currentText(), QStringLiteral("Folded place card"));
    EXPECT_EQ(d.FormatBox()->currentText(), QStringLiteral("Folded place card 100 x 100 (A4, 2 x 2)"));
    EXPECT_EQ(View().ObjTree()->ChildCount(), shipped("Folded place card")->CardCanvas()->ChildCount());
    // The designer edits a copy.
    EXPECT_NE(View().ObjTree(), shipped("Folded place card")->CardCanvas());
    EXPECT_FALSE(d.EModified());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Card designer"));
    // Its tool bars come from the menu definitions.
    EXPECT_TRUE(d.findChild<QToolBar*>("CardDesignerToolbar")->actions().contains(d.Action("TOOL_TEXTOBJECT")));
    // One object is selected and the actions are refreshed so that the picture shows a selection
    // and tool buttons that match it.
    View().SelectObject(View().ObjTree()->ChildAt(1), true);
    d.UpdateActions();
    SavePicture("card_designer.png");
}

// A switch with unsaved changes can end in two ways here: refused by Cancel, or done with the
// changes dropped by No.
TEST_F(CardDesigner, SwitchingAsksAboutUnsavedChanges)
{
    TFormCardDesigner& d = Designer();
    View().SelectObject(View().ObjTree()->ChildAt(0), true);
    View().MoveSelection(3, 0);
    ASSERT_TRUE(d.EModified());
    // Cancel: the old layout stays chosen, also in the box.
    prompts.queueMessage(ov::mrCancel);
    const int badge = d.LayoutBox()->findText("Name badge");
    // QComboBox sends activated when a user picks an entry, not on setCurrentIndex. The test
    // therefore sets the index and emits the signal itself, which leaves the box on the new entry
    // until the designer puts it back.
    d.LayoutBox()->setCurrentIndex(badge);
    emit d.LayoutBox()->activated(badge);
    EXPECT_EQ(d.SelCardLayout(), shipped("Folded place card"));
    EXPECT_EQ(d.LayoutBox()->currentText(), QStringLiteral("Folded place card"));
    EXPECT_EQ(prompts.messages().last().caption, QStringLiteral("Card layout"));
    // No: the changes go, the shipped layout is as it was.
    prompts.queueMessage(ov::mrNo);
    EXPECT_TRUE(d.SetCardLayout(shipped("Name badge")));
    EXPECT_EQ(d.SelCardLayout(), shipped("Name badge"));
    EXPECT_FALSE(d.EModified());
    // The move was made on the designer's copy. Had it reached the store, X would no longer be the
    // 42 of the shipped card.
    EXPECT_FLOAT_EQ(shipped("Folded place card")->CardCanvas()->ChildAt(0)->ERect().X, 42);
}

TEST_F(CardDesigner, SavingAShippedLayoutMakesAUsersLayout)
{
    TFormCardDesigner& d = Designer();
    View().MoveSelection(0, 0);
    // Nothing is selected, so the move above changes no object. The flag is set by hand to have
    // something to save.
    d.SetEModified(true);
    // A cancelled name prompt saves nothing and keeps the design modified.
    prompts.queueForm(false);
    Trigger("CARDLAYOUT_SAVE");
    EXPECT_TRUE(d.EModified());
    EXPECT_FALSE(QFileInfo::exists(userFile()));
    // A taken name is asked again.
    prompts.queueForm(true, {{"QUERYRESULT1", "Name badge"}});
    // Answers are used in the order queued: the first save takes the cancelled one, the second
    // save takes the taken name and then this one. That makes three prompts in all. The blanks
    // around the name are cut off before it is stored.
    prompts.queueForm(true, {{"QUERYRESULT1", "  Our cards  "}});
    Trigger("CARDLAYOUT_SAVE");
    EXPECT_EQ(prompts.formPrompts().size(), 3);
    EXPECT_EQ(prompts.formPrompts().at(1).formId, QStringLiteral("SAVE_CARDLAYOUT"));
    // Prompt 1 is the first of the second save. It still proposes the plain name, because the
    // cancelled save added no layout.
    EXPECT_EQ(prompts.formPrompts().at(1).values.at(0).second, QStringLiteral("New card layout"));
    TOV_CardLayout* mine = store.Layouts().FindItemByName("Our cards");
    ASSERT_TRUE(mine);
    EXPECT_TRUE(mine->IsUserDef());
    EXPECT_EQ(d.SelCardLayout(), mine);
    EXPECT_FALSE(d.EModified());
    EXPECT_TRUE(QString::fromUtf8(ReadAll(userFile())).contains("<card-layout name=\"Our cards\""));
    // The closing quote is part of the text searched for. The format's name also begins with
    // "Folded place card" but goes on with its size, so a mention of the format does not count as
    // the shipped layout.
    EXPECT_FALSE(QString::fromUtf8(ReadAll(userFile())).contains("Folded place card\""));
    EXPECT_EQ(d.LayoutBox()->currentText(), QStringLiteral("Our cards"));
    // Saving again writes into the user's layout without asking.
    d.SetEModified(true);
    Trigger("CARDLAYOUT_SAVE");
    // Still the three prompts from before: a layout of the user's is overwritten under its own
    // name.
    EXPECT_EQ(prompts.formPrompts().size(), 3);
}

// The second answer of the prompt decides the content: "0" gives an empty card, "1" a copy of the
// design shown.
TEST_F(CardDesigner, ANewLayoutIsShownAndSavedAsItself)
{
    TFormCardDesigner& d = Designer();
    const int before = store.Layouts().Count();
    // Empty, not a copy of the design shown.
    prompts.queueForm(true, {{"QUERYRESULT1", "Blank"}, {"QUERYRESULT2", "0"}});
    Trigger("CARDLAYOUT_NEW");
    ASSERT_EQ(store.Layouts().Count(), before + 1);
    TOV_CardLayout* blank = store.Layouts().FindItemByName("Blank");
    EXPECT_EQ(d.SelCardLayout(), blank);
    EXPECT_EQ(View().ObjTree()->ChildCount(), 0);
    // Even an empty layout takes over the card format of the design it was started from, so it has
    // a card size at once.
    EXPECT_EQ(blank->CardFormat(), shipped("Folded place card")->CardFormat());
    EXPECT_TRUE(d.EModified()) << "not yet in the cards file";
    Trigger("CARDLAYOUT_SAVE");
    // A second store that reads nothing but the user's file shows what was really written, apart
    // from what the first store holds in memory.
    TCardStore again{&mainForm.State()};
    ASSERT_TRUE(again.ReadCardsFile(userFile(), true));
    ASSERT_TRUE(again.Layouts().FindItemByName("Blank"));
    EXPECT_EQ(again.Layouts().FindItemByName("Blank")->CardCanvas()->ChildCount(), 0);
    // A copy of the design.
    d.SetCardLayout(shipped("Name badge"));
    prompts.queueForm(true, {{"QUERYRESULT1", "Badge copy"}, {"QUERYRESULT2", "1"}});
    Trigger("CARDLAYOUT_NEW");
    EXPECT_EQ(store.Layouts().FindItemByName("Badge copy")->CardCanvas()->ChildCount(),
              shipped("Name badge")->CardCanvas()->ChildCount());
}

TEST_F(CardDesigner, NameProposalsCountOn)
{
    store.AddLayout("New card layout");
    store.AddLayout("New card layout 1");
    // With the plain name and number 1 both taken, the count goes on to 2.
    EXPECT_EQ(Designer().ProposeLayoutName(), QStringLiteral("New card layout 2"));
    // A mask without a number still ends with a free name.
    WriteFile(program("config/ovlang_EN.ini"),
              ReadAll(program("config/ovlang_EN.ini"))
                  .replace("NEW_CARDLAYOUT_MASK=New card layout %d", "NEW_CARDLAYOUT_MASK=Another layout"));
    // The mask was changed on disk, so the language files are let go and the language is chosen
    // again before the next proposal is read.
    ReleaseLanguageFiles();
    SwitchLanguage("EN");
    const QString name = Designer().ProposeLayoutName();
    // The test asks that the name is free and leaves its wording open.
    EXPECT_FALSE(store.Layouts().FindItemByName(name)) << name.toStdString();
}

TEST_F(CardDesigner, DeletingChoosesTheNeighbour)
{
    for (const char* name : {"One", "Two", "Three"})
        store.AddLayout(name);
    TFormCardDesigner& d = Designer();
    ASSERT_TRUE(d.SetCardLayout(store.Layouts().FindItemByName("One")));
    const int at = store.Layouts().IndexOf(d.SelCardLayout());
    // The neighbour is remembered as a pointer before the deletion, since positions in the list
    // shift afterwards. It is the layout just before "One", although "Two" follows it.
    TOV_CardLayout* before = store.Layouts().At(at - 1);
    prompts.queueMessage(ov::mrYes);
    Trigger("CARDLAYOUT_DELETE");
    EXPECT_FALSE(store.Layouts().FindItemByName("One"));
    EXPECT_EQ(d.SelCardLayout(), before);
    EXPECT_EQ(d.LayoutBox()->findText("One"), -1);
    // Shipped layouts cannot be deleted.
    d.UpdateActions();
    // The neighbour now chosen is a shipped layout, which is why the action is off without another
    // switch.
    EXPECT_FALSE(d.Action("CARDLAYOUT_DELETE")->isEnabled());
}

// Objects the designer removes are freed by their card: the canvas keeps
// nothing of them, not even the one clicked last.
TEST_F(CardDesigner, RemovedObjectsLeaveNothingBehindInTheCanvas)
{
    TFormCardDesigner& d = Designer();
    d.SetCardLayout(shipped("Name badge"));
    TOV_CardViewControl& view = View();
    // The rectangle is copied while the object exists. It is needed again after the deletion, when
    // the drag starts 2 mm inside the corner where the object stood.
    const TRectF r = view.ObjTree()->ChildAt(0)->ERect();
    const int count = view.ObjTree()->ChildCount();
    Click(&view, Px(view, r.X + r.Width / 2, r.Y + r.Height / 2));
    ASSERT_EQ(view.SelectionCount(), 1);
    // The click has to leave a last clicked object first, or the null check after the deletion
    // would prove nothing.
    ASSERT_NE(view.LastClickedObject(), nullptr);
    Key(&view, Qt::Key_Delete);
    EXPECT_EQ(view.ObjTree()->ChildCount(), count - 1);
    EXPECT_EQ(view.SelectionCount(), 0);
    EXPECT_EQ(view.LastClickedObject(), nullptr);
    // The canvas goes on with the card: a drag over where it stood.
    Drag(&view, Px(view, r.X + 2, r.Y + 2), Px(view, r.X + 20, r.Y + 8));
    SavePicture("card_designer_after_remove.png");
}

// Two designers on one layout of the user's: deleted in one, the other
// lets go of it and saves the design it shows as a new layout.
TEST_F(CardDesigner, ALayoutDeletedInOneDesignerIsLetGoByTheOther)
{
    TOV_CardLayout* mine = store.AddLayout("Mine");
    // Copies the shipped design into the user's layout, so there is something to delete that is
    // not shipped.
    mine->SetCardLayout(shipped("Name badge"));
    const int parts = mine->CardCanvas()->ChildCount();
    TFormCardDesigner& first = Designer();
    // Held by the test itself, so it is gone before TearDown ends the fixture's designer and the
    // store.
    const std::unique_ptr<TFormCardDesigner> other = NewDesigner();
    TFormCardDesigner& second = *other;
    ASSERT_TRUE(first.SetCardLayout(mine));
    ASSERT_TRUE(second.SetCardLayout(mine));
    prompts.queueMessage(ov::mrYes);
    // Trigger works on the fixture's designer, which is the first one. The second gets no call of
    // its own and must learn of the deletion through the store they share.
    Trigger("CARDLAYOUT_DELETE");
    EXPECT_FALSE(store.Layouts().FindItemByName("Mine"));
    EXPECT_EQ(second.SelCardLayout(), nullptr);
    EXPECT_EQ(second.LayoutBox()->findText("Mine"), -1);
    EXPECT_EQ(second.Canvas()->ObjTree()->ChildCount(), parts) << "its design stays on its canvas";
    second.SetEModified(true);
    prompts.queueForm(true, {{"QUERYRESULT1", "Mine again"}});
    // Trigger would reach the first designer, so the second one's actions are refreshed and used
    // directly. With no layout chosen any more, saving asks for a name.
    second.UpdateActions();
    second.Action("CARDLAYOUT_SAVE")->trigger();
    ASSERT_TRUE(store.Layouts().FindItemByName("Mine again"));
    EXPECT_EQ(store.Layouts().FindItemByName("Mine again")->CardCanvas()->ChildCount(), parts);
}

// Two designers show the same text of one layout, both with it selected:
// removed in one and saved, the layout frees its old card after saying
// so; the other designer goes on with its own design, the text still
// selected, and can still save it.
TEST_F(CardDesigner, AnObjectRemovedInOneDesignerStaysInTheOther)
{
    TOV_CardLayout* mine = store.AddLayout("Mine");
    mine->SetCardLayout(shipped("Name badge"));
    const int parts = mine->CardCanvas()->ChildCount();
    ASSERT_GE(parts, 2);
    // This reference tests false once its object is freed, so it can be checked after the save
    // where a plain pointer could not.
    TRef<TOV_CardObject> stored = mine->CardCanvas()->ChildAt(0);
    int announced = 0;
    QObject::connect(mine->CardCanvas()->Notifier(), &TCardNotifier::objectAboutToBeRemoved,
                     [&announced] { ++announced; });
    TFormCardDesigner& first = Designer();
    const std::unique_ptr<TFormCardDesigner> secondDesigner = NewDesigner();
    TFormCardDesigner& second = *secondDesigner;
    ASSERT_TRUE(first.SetCardLayout(mine));
    ASSERT_TRUE(second.SetCardLayout(mine));
    // A copy taken before the save frees the stored object. Both designers show the same card, so
    // one rectangle serves for clicking in each and for the comparison at the end.
    const TRectF r = mine->CardCanvas()->ChildAt(0)->ERect();
    for (TFormCardDesigner* d : {&first, &second}) {
        TOV_CardViewControl& view = *d->Canvas();
        Click(&view, Px(view, r.X + r.Width / 2, r.Y + r.Height / 2));
        ASSERT_EQ(view.SelectionCount(), 1);
    }
    // This object belongs to the second designer's own copy, so the pointer stays good when the
    // layout's old card is freed.
    TOV_CardObject* kept = second.Canvas()->Selection().first();

    Key(first.Canvas(), Qt::Key_Delete);
    ClickTool(first, "CARDLAYOUT_SAVE");
    // One signal for the whole save, although the old card held at least two objects. The deletion
    // on the first canvas does not count here, because that canvas has a card with a notifier of
    // its own.
    EXPECT_EQ(announced, 1) << "the layout's old card was announced before it went";
    EXPECT_FALSE(stored);
    EXPECT_EQ(mine->CardCanvas()->ChildCount(), parts - 1);

    TOV_CardViewControl& view = *second.Canvas();
    ASSERT_EQ(view.ObjTree()->ChildCount(), parts);
    ASSERT_EQ(view.SelectionCount(), 1);
    EXPECT_EQ(view.Selection().first(), kept);
    Key(&view, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_GT(kept->ERect().X, r.X);
    EXPECT_TRUE(second.EModified());
    ClickTool(second, "CARDLAYOUT_SAVE");
    // The later save wins: the layout had one object fewer after the first designer's save and
    // gets it back with the second design.
    EXPECT_EQ(mine->CardCanvas()->ChildCount(), parts);
    second.grab().save(CardPicturesFolder() + "/card_designer_second_after_remove.png");
}

TEST_F(CardDesigner, ClosingWithoutSavingKeepsTheStoredLayout)
{
    TFormCardDesigner& d = Designer();
    TOV_CardLayout* badge = shipped("Name badge");
    d.SetCardLayout(badge);
    // A copy of the stored rectangle, to compare with after the close.
    const TRectF was = badge->CardCanvas()->ChildAt(0)->ERect();
    View().SelectObject(View().ObjTree()->ChildAt(0), true);
    Key(&View(), Qt::Key_Right, Qt::ShiftModifier);
    // Queued before the close, which asks about the moved object and waits for the answer.
    prompts.queueMessage(ov::mrNo);
    d.close();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(badge->CardCanvas()->ChildAt(0)->ERect(), was);
    EXPECT_EQ(d.SelCardLayout(), nullptr);
    // Closing hides the window but the fixture still owns it, so it can be shown again. It then
    // comes back with no layout chosen and nothing to save.
    d.show();
    EXPECT_EQ(d.LayoutBox()->currentIndex(), -1);
    EXPECT_FALSE(d.EModified());
}

TEST_F(CardDesigner, ZOrderGroupingAndTurningMarkTheDesign)
{
    TFormCardDesigner& d = Designer();
    TOV_CardCanvas* card = View().ObjTree();
    TOV_CardObject* first = card->ChildAt(0);
    View().SelectObject(first, true);
    Trigger("TO_FRONT");
    // The last child is the front one. The objects behind it move up, so ChildAt(0) is now a
    // different object from the one held in first.
    EXPECT_EQ(card->GetLastChild(), first);
    EXPECT_TRUE(d.EModified());
    View().SelectObject(card->ChildAt(0), true);
    // The first call passes true and the next two false, which gathers three objects. Grouping
    // then leaves the new group as the single selection.
    View().SelectObject(card->ChildAt(1), false);
    View().SelectObject(card->ChildAt(2), false);
    Trigger("GROUP_OBJECTS");
    ASSERT_EQ(View().SelectionCount(), 1);
    EXPECT_EQ(View().SelectedObjects().first()->EObjType(), ovCardObjGroup);
    Trigger("UNGROUP_OBJECTS");
    EXPECT_EQ(View().SelectionCount(), 0);
    // Ungrouping leaves nothing selected, so the turn needs a new selection.
    View().SelectObject(card->ChildAt(0), true);
    const int angle = card->ChildAt(0)->Angle();
    Trigger("ROTATE_180");
    // Angles stay below 360: an object at 270 would go to 450 and so to 90.
    EXPECT_EQ(card->ChildAt(0)->Angle(), (angle + 180) % 360);
}

TEST_F(CardDesigner, ZoomBoxStatusBarAndUnitBox)
{
    TFormCardDesigner& d = Designer();
    QLineEdit* zoom = d.ZoomBox()->lineEdit();
    // The old text is selected so that the typed digits replace it instead of being added to it.
    zoom->selectAll();
    Type(zoom, "250");
    Key(zoom, Qt::Key_Return);
    // 250 is beyond the upper limit and is cut to 200, and the box is rewritten to match.
    EXPECT_EQ(d.ZoomFactor(), 200);
    EXPECT_EQ(d.ZoomBox()->currentText(), QStringLiteral("200%"));
    zoom->selectAll();
    Type(zoom, "33x");
    Key(zoom, Qt::Key_Return);
    // The digits before the stray letter count. The box then shows the number padded to three
    // places.
    EXPECT_EQ(d.ZoomFactor(), 33);
    EXPECT_EQ(d.ZoomBox()->currentText(), QStringLiteral(" 33%"));
    // The status bar in centimetres.
    TOV_CardObject* o = View().ObjTree()->ChildAt(1);
    // Millimetres chosen to be easy to find: X 12 and Y 30 read as 1.20 and 3.00 centimetres, the
    // size 40 by 20 as 4.00 and 2.00.
    o->SetERect(R(12, 30, 40, 20));
    View().SelectObject(o, true);
    d.UpdateActions();
    const QList<QLabel*> panels = d.StatusBar()->findChildren<QLabel*>();
    QStringList texts;
    for (QLabel* l : panels)
        texts << l->text();
    EXPECT_TRUE(texts.contains("(1.20; 3.00)")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("(4.00; 2.00)"));
    // The unit box switches to inches and the grid to half inches.
    Click(d.UnitBox());
    EXPECT_EQ(View().GridUnit(), int(ovUnitInch));
    EXPECT_EQ(View().GridMod(), 5);
}

TEST_F(CardDesigner, GuideLinesComeFromTheRulers)
{
    TFormCardDesigner& d = Designer();
    // The layout may already have guide lines, so the tests count from here. The same number is
    // later the index of the line added at the end.
    const int lines = d.EditCardLayout()->HelpLines()->Count();
    QWidget* top = d.HorizontalRuler();
    // A click without moving adds nothing.
    Click(top, QPoint(40, 10), {});
    EXPECT_EQ(d.EditCardLayout()->HelpLines()->Count(), lines);
    // Pulled down onto the card: a horizontal line where it is let go.
    const QPoint target = top->mapFromGlobal(View().mapToGlobal(Px(View(), 20, 30)));
    // The events go to the ruler all the way, as with a real drag, where the pressed widget keeps
    // the mouse. The target on the card is therefore given in the ruler's coordinates and lies
    // outside it.
    Press(top, QPoint(40, 10), {});
    Move(top, QPoint(40, 20), Qt::LeftButton);
    Move(top, target, Qt::LeftButton);
    Release(top, target, {});
    ASSERT_EQ(d.EditCardLayout()->HelpLines()->Count(), lines + 1);
    const THelpLineItem* added = d.EditCardLayout()->HelpLines()->Items(lines);
    EXPECT_EQ(added->HelpLineType, hlHorz);
    // The target was rounded to whole pixels, so the position is met to within half a millimetre.
    EXPECT_NEAR(added->Position, 30, 0.5);
}

TEST_F(CardDesigner, TheTextDialogEditsTheSelectedText)
{
    TFormCardDesigner& d = Designer();
    TOV_CardTextObject* text = nullptr;
    for (int i = 0; i < View().ObjTree()->ChildCount() && !text; ++i)
        text = dynamic_cast<TOV_CardTextObject*>(View().ObjTree()->ChildAt(i));
    ASSERT_TRUE(text);
    View().SelectObject(text, true);
    // The script must be in place before the action opens the dialog. It types one answer and
    // presses OK, and its destructor takes it out again.
    ScriptedCardText typed({"Welcome [First name]"});
    Trigger("TEXT_PROPERTIES");
    ASSERT_EQ(typed.shown.size(), 1);
    EXPECT_EQ(typed.shown.at(0), QStringLiteral("[First name] [Last name]"));
    // The dialog shows and accepts field captions, while the card keeps field ids: [First name] is
    // stored as [FIRSTNAME].
    EXPECT_EQ(text->EText(), QStringLiteral("Welcome [FIRSTNAME]"));
    EXPECT_TRUE(d.EModified());
    // Its controls as a user works them.
    TFormCardTextInput* dialog = d.TextDialog();
    // The dialog is let go of the card's text, since the steps below look at its controls alone.
    dialog->SetETextObj(nullptr);
    dialog->show();
    dialog->SizeBox()->setEditText("7");
    EXPECT_EQ(dialog->EFontSize(), 7);
    dialog->SizeBox()->setEditText("big");
    // A size that is no number falls back to 12, not to the 7 entered before.
    EXPECT_EQ(dialog->EFontSize(), 12);
    dialog->Editor()->setPlainText("Dear X");
    QTextCursor cursor = dialog->Editor()->textCursor();
    // In "Dear X" the X lies between positions 5 and 6. Keeping the anchor selects it, so the
    // field chosen next replaces it.
    cursor.setPosition(5);
    cursor.setPosition(6, QTextCursor::KeepAnchor);
    dialog->Editor()->setTextCursor(cursor);
    // The menu lists the fields in the order of CardFieldIds, so an id's index there finds its
    // entry.
    dialog->FieldMenu()->actions().at(CardFieldIds().indexOf("SURNAME"))->trigger();
    EXPECT_EQ(dialog->Editor()->toPlainText(), QStringLiteral("Dear [Last name]"));
    dialog->grab().save(CardPicturesFolder() + "/card_text_dialog.png");
    dialog->hide();
}

TEST_F(CardDesigner, TheFormatDialogChoosesChangesAndRemovesFormats)
{
    TFormCardDesigner& d = Designer();
    TOV_CardFormat* folded = shipped("Folded place card")->CardFormat();
    // Counts runs of the dialog. The checks inside the runner would pass unnoticed if it were not
    // called, so the count is checked after the action.
    int step = 0;
    // The dialog as a user works it: change a value of the shipped format,
    // apply; the program asks for a new name, proposing "<name> #1".
    SetPromptDialogRunner([&](TDynamicPromptForm& dialog) {
        auto& form = dynamic_cast<TCardForm1&>(dialog);
        dialog.show();
        EXPECT_EQ(form.CurrentCardFormat(), folded->Name());
        dialog.grab().save(CardPicturesFolder() + "/card_format_dialog.png");
        ++step;
        form.SetValue("CARD_HEIGHT", "90.00mm");
        EXPECT_TRUE(form.Changed());
        EXPECT_FALSE(form.DialogActions().at(5)->isEnabled()) << "no removing a shipped format";
        // Applying asks for the new name at once, so the answer has to be waiting.
        prompts.queueForm(true, {{"QUERYRESULT1", folded->Name() + " #1"}});
        form.CARDFORMAT_APPLYExecute();
        return dialog.result();
    });
    Trigger("CARDFORMAT_EDIT");
    ASSERT_EQ(step, 1);
    EXPECT_EQ(prompts.formPrompts().last().formId, QStringLiteral("SAVE_CARDFORMAT"));
    EXPECT_EQ(prompts.formPrompts().last().values.at(0).second, folded->Name() + " #1");
    TOV_CardFormat* mine = store.Formats().FindItemByName(folded->Name() + " #1");
    ASSERT_TRUE(mine);
    EXPECT_TRUE(mine->EUserDef());
    EXPECT_FLOAT_EQ(mine->CardHeight(), 90);
    EXPECT_FLOAT_EQ(folded->CardHeight(), 100) << "the shipped format stays";
    // The design moves to the new format, and the card on the canvas takes its height of 90.
    EXPECT_EQ(d.EditCardLayout()->CardFormat(), mine);
    EXPECT_FLOAT_EQ(View().ObjTree()->EHeight(), 90);
    EXPECT_EQ(d.FormatBox()->currentText(), mine->Name());
    EXPECT_TRUE(d.EModified());
    // Removing it points the design to another format.
    SetPromptDialogRunner([&](TDynamicPromptForm& dialog) {
        auto& form = dynamic_cast<TCardForm1&>(dialog);
        dialog.show();
        // Whether a format may be removed is worked out in this update, so it is called before the
        // button is looked at.
        form.CARDFORMAT_REMOVEUpdate();
        EXPECT_TRUE(form.DialogActions().at(5)->isEnabled());
        prompts.queueMessage(ov::mrYes);
        form.CARDFORMAT_REMOVEExecute();
        EXPECT_EQ(form.CurrentCardFormat(), store.Formats().At(0)->Name());
        // The dialog ends as if cancelled, yet the removal holds and the design must still leave
        // the removed format.
        return int(QDialog::Rejected);
    });
    Trigger("CARDFORMAT_EDIT");
    EXPECT_FALSE(store.Formats().FindItemByName(folded->Name() + " #1"));
    EXPECT_NE(d.EditCardLayout()->CardFormat(), nullptr);
    // Looks the format up in the store's list, because a pointer that is not null could still
    // belong to the removed one.
    EXPECT_EQ(store.Formats().IndexOf(d.EditCardLayout()->CardFormat()) >= 0, true);
}

TEST_F(CardDesigner, PickingAnotherFormatAfterAChangeAsks)
{
    Designer();
    SetPromptDialogRunner([&](TDynamicPromptForm& dialog) {
        auto& form = dynamic_cast<TCardForm1&>(dialog);
        dialog.show();
        const QString was = form.CurrentCardFormat();
        form.SetValue("CARD_WIDTH", "99.00mm");
        // Cancel puts the name back.
        prompts.queueMessage(ov::mrCancel);
        form.SetValue("CARD_FORMAT_NAME", "Name badge");
        // Setting the value just fills the field. This call does what picking a name does,
        // including the question about the changed width.
        form.LOAD_CARDFORMATExecute();
        EXPECT_EQ(form.fdynform->LocalFormData()->GetField("CARD_FORMAT_NAME"), was);
        EXPECT_EQ(prompts.messages().last().caption, QStringLiteral("Card format"));
        // No drops the change and loads the other format.
        prompts.queueMessage(ov::mrNo);
        form.SetValue("CARD_FORMAT_NAME", "Badge 90 x 54 (A5, 1 x 3)");
        form.LOAD_CARDFORMATExecute();
        EXPECT_EQ(form.CurrentCardFormat(), QStringLiteral("Badge 90 x 54 (A5, 1 x 3)"));
        // Loading fills the other fields from the format, written with two decimals and the unit.
        EXPECT_EQ(form.fdynform->LocalFormData()->GetField("PAGE_WIDTH"), QStringLiteral("148.00mm"));
        EXPECT_FALSE(form.Changed());
        // Unchanged values of a shipped format: OK writes the file, no new format.
        const int formats = store.Formats().Count();
        form.CARDFORMAT_APPLYExecute();
        // No name prompt is queued: an unchanged format is taken as it is, shipped or not.
        EXPECT_EQ(store.Formats().Count(), formats);
        return dialog.result();
    });
    Trigger("CARDFORMAT_EDIT");
    EXPECT_EQ(Designer().EditCardLayout()->CardFormat()->Name(), QStringLiteral("Badge 90 x 54 (A5, 1 x 3)"));
    // The width of the chosen format, 90, and not the 99 typed earlier and dropped.
    EXPECT_FLOAT_EQ(View().ObjTree()->EWidth(), 90);
}

} // namespace
