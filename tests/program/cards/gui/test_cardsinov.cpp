// The card windows in the main window built as ov builds it, reached
// through its menus and the designer's own tool buttons: the picture tool
// with the main window's picture chooser, scrolling while dragging at the
// edge, guide lines from the rulers and the unit box, the text styles a
// font offers, the report settings' card preview after a language switch
// and after the designer removed what it showed, and cards files that
// cannot be read at start.

#include "program/cards/gui/cardguienv.h"
#include "program/shell/openformprompts.h"
#include "program/shell/shellenv.h"
#include "support/testfolder.h"

#include "cards/cardpreview.h"
#include "shell/windows_cards.h"

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace {

// The report settings dialog as ov shows it.
class SettingsDialogPrompts : public OpenFormPrompts {
public:
    SettingsDialogPrompts() : OpenFormPrompts(QStringLiteral("RPT_CONFIG")) {}
};

class CardsInOv : public ProgramTest {
protected:
    // Picks the command from the main window's menu bar: the menu of that
    // title, then the action's entry in it or in one of its sub-menus.
    void Menu(const QString& title, const char* action)
    {
        for (QAction* top : Window().menuBar()->actions()) {
            if (!top->menu() || top->text().remove(u'&') != title)
                continue;
            QList<QMenu*> menus{top->menu()};
            while (!menus.isEmpty()) {
                QMenu* m = menus.takeFirst();
                emit m->aboutToShow(); // as it opens: its entries are brought up to date
                for (QAction* a : m->actions()) {
                    if (a->menu())
                        menus << a->menu();
                    if (a->objectName() == QLatin1String(action)) {
                        ASSERT_TRUE(a->isEnabled()) << action;
                        a->trigger();
                        QApplication::processEvents();
                        return;
                    }
                }
            }
        }
        FAIL() << "no menu entry " << action << " in " << title.toStdString();
    }
    TCardWindows* Cards() { return dynamic_cast<TCardWindows*>(Window().ToolWindow(QStringLiteral("CARDWINDOWS"))); }
    // Reports > Card designer.
    TFormCardDesigner& Designer()
    {
        if (!Cards()->ExistingDesigner() || !Cards()->ExistingDesigner()->isVisible())
            Menu(QStringLiteral("Reports"), "WINDOW_CARDDESIGNER");
        TFormCardDesigner* d = Cards()->ExistingDesigner();
        EXPECT_TRUE(d && d->isVisible());
        return *d;
    }
    void SavePicture(QWidget& w, const char* name)
    {
        QApplication::processEvents();
        const std::filesystem::path dir = ovtest::OwnFolder("pictures");
        w.grab().save(QString::fromStdString((dir / name).string()));
    }
    static QImage Preview(TdynamicFrame& form)
    {
        QApplication::processEvents();
        return form.GetField(QStringLiteral("CARD_LAYOUT_PREVIEW"))->GetWinControl()->grab().toImage();
    }
    // A cards file of the user's with a layout "Mine" of two texts.
    void UsersLayout()
    {
        WriteUserCards("usercards.ovc",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<card-config>\n<card-formats>\n"
                       "<card-format name=\"Mine 90 x 50\">\n<CARD_WIDTH>90mm</CARD_WIDTH>\n"
                       "<CARD_HEIGHT>50mm</CARD_HEIGHT>\n<PAGE_WIDTH>210mm</PAGE_WIDTH>\n<PAGE_HEIGHT>297mm"
                       "</PAGE_HEIGHT>\n<CARD_COLCOUNT>2</CARD_COLCOUNT>\n<CARD_ROWCOUNT>5</CARD_ROWCOUNT>\n"
                       "</card-format>\n</card-formats>\n<card-layouts>\n"
                       "<card-layout name=\"Mine\" format=\"Mine 90 x 50\">\n<card>\n"
                       "<text-block left=\"5mm\" top=\"5mm\" width=\"80mm\" height=\"15mm\" font-family=\"No Such "
                       "Font\" font-size=\"28\" >[FIRSTNAME]</text-block>\n"
                       "<text-block left=\"5mm\" top=\"30mm\" width=\"80mm\" height=\"12mm\" font-family=\"Liberation "
                       "Sans\" font-size=\"20\" >[SURNAME]</text-block>\n"
                       "</card>\n</card-layout>\n</card-layouts>\n</card-config>\n");
    }
    void WriteUserCards(const QString& name, const QByteArray& text)
    {
        QDir().mkpath(userDir.path() + "/Orvanel/config/cards");
        QFile f(userDir.path() + "/Orvanel/config/cards/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Picks the entry from the box's list, as a user clicks it there.
    static void Choose(QComboBox* box, const QString& entry)
    {
        const int i = box->findText(entry);
        ASSERT_GE(i, 0) << entry.toStdString();
        box->showPopup();
        QApplication::processEvents();
        QAbstractItemView* list = box->view();
        list->scrollTo(list->model()->index(i, 0));
        const QPoint at = list->visualRect(list->model()->index(i, 0)).center();
        Click(list->viewport(), at);
        QApplication::processEvents();
        ASSERT_EQ(box->currentText(), entry);
    }
    // Lets the program run for a while, the mouse kept where it is.
    static void Wait(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

// Reports > Card designer, the picture tool, a click on the card: the main
// window's picture chooser opens in the clipart folder and the picture
// chosen there stands on the card at its print size.
TEST_F(CardsInOv, ThePictureToolPlacesAPictureChosenInTheMainWindowsChooser)
{
    OvWithSample();
    TFormCardDesigner& d = Designer();
    TOV_CardViewControl& view = *d.Canvas();
    const int before = view.ObjTree()->ChildCount();
    prompts.queueFiles(QStringList{QStringLiteral(OV_BIN_DIR "/images/clipart/rings.svg")});
    ClickTool(d, "TOOL_IMAGEOBJECT");
    Click(&view, Px(view, 20, 20));
    ASSERT_EQ(view.ObjTree()->ChildCount(), before + 1);
    auto* picture = dynamic_cast<TOV_CardImageObject*>(view.ObjTree()->GetLastChild());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->EImageName(), QStringLiteral("rings.svg"));
    EXPECT_FALSE(picture->EImage().isNull());
    EXPECT_NEAR(picture->ERect().X, 20, 0.5);
    EXPECT_GT(picture->ERect().Width, 5);
    ASSERT_FALSE(prompts.fileChoosers().isEmpty());
    EXPECT_TRUE(QDir(prompts.fileChoosers().last().folder).canonicalPath().endsWith("images/clipart"))
        << prompts.fileChoosers().last().folder.toStdString();
    EXPECT_EQ(d.CurrentEditMode(), TCardEditMode::remSelect);
    EXPECT_TRUE(d.EModified());
    SavePicture(d, "card_designer_picture_tool.png");
    // Cancelled: nothing placed, the tool stays.
    ClickTool(d, "TOOL_IMAGEOBJECT");
    Click(&view, Px(view, 60, 20));
    EXPECT_EQ(view.ObjTree()->ChildCount(), before + 1);
    EXPECT_EQ(d.CurrentEditMode(), TCardEditMode::remImage);
}

// An object dragged to the edge of the visible part of the card scrolls
// the box while the button is held there; a resized box shows the card
// from its corner again.
TEST_F(CardsInOv, DraggingAtTheEdgeScrollsAndAResizedBoxScrollsBack)
{
    OvWithSample();
    TFormCardDesigner& d = Designer();
    d.resize(640, 480);
    d.ApplyZoomText(QStringLiteral("200"));
    QApplication::processEvents();
    TOV_CardViewControl& view = *d.Canvas();
    auto* box = d.findChild<QScrollArea*>(QStringLiteral("ScrollBox1"));
    ASSERT_TRUE(box);
    QScrollBar* across = box->horizontalScrollBar();
    QScrollBar* down = box->verticalScrollBar();
    ASSERT_TRUE(down->isVisible() && down->maximum() > 0) << "the card is higher than the box";
    // The topmost object of the card, in view.
    ASSERT_GT(view.ObjTree()->ChildCount(), 0);
    TOV_CardObject* o = view.ObjTree()->ChildAt(0);
    for (int i = 1; i < view.ObjTree()->ChildCount(); ++i)
        if (view.ObjTree()->ChildAt(i)->ERect().Y < o->ERect().Y)
            o = view.ObjTree()->ChildAt(i);
    const TRectF r = o->ERect();
    const QPoint grip = Px(view, r.X + 5, r.Y + r.Height / 2);
    Click(&view, grip);
    ASSERT_EQ(view.SelectionCount(), 1);
    // Dragged to 10 pixels above the box's bottom edge, and held there.
    const QPoint edge(grip.x(), box->viewport()->height() - 10);
    Press(&view, grip);
    Move(&view, (grip + edge) / 2, Qt::LeftButton);
    Move(&view, edge, Qt::LeftButton);
    Wait(600);
    EXPECT_GT(down->value(), 0) << "the box scrolled down";
    Release(&view, edge + QPoint(0, down->value()));
    const int scrolled = down->value();
    Wait(200);
    EXPECT_EQ(down->value(), scrolled) << "no button held: no scrolling";
    SavePicture(d, "card_designer_scrolled.png");

    down->setValue(down->maximum());
    across->setValue(across->maximum());
    d.resize(d.width() + 20, d.height() + 20);
    QApplication::processEvents();
    EXPECT_EQ(across->value(), 0);
    EXPECT_EQ(down->value(), 0);
}

// The rulers around the card: a guide line pulled out of the left ruler
// lies where the mouse is let go (none when let go off the card, wherever
// it last moved), one pulled out of the top ruler where it last moved; the
// unit box switches between centimetres and inches, and the grid follows.
TEST_F(CardsInOv, GuideLinesFromTheRulersAndTheUnitBoxInCardUnits)
{
    OvWithSample();
    TFormCardDesigner& d = Designer();
    QApplication::processEvents();
    TOV_CardViewControl& view = *d.Canvas();
    THelpLines* lines = d.EditCardLayout()->HelpLines();
    const int before = lines->Count();
    QWidget* left = d.VerticalRuler();
    QWidget* top = d.HorizontalRuler();
    auto over = [&view](QWidget* ruler, double x, double y) {
        return ruler->mapFromGlobal(view.mapToGlobal(Px(view, x, y)));
    };
    Press(left, QPoint(10, 40));
    Move(left, over(left, 25, 20), Qt::LeftButton);
    EXPECT_NEAR(view.VertHelpLinePos(), 25, 0.5);
    EXPECT_TRUE(d.EModified());
    Release(left, over(left, 35, 20));
    ASSERT_EQ(lines->Count(), before + 1);
    EXPECT_EQ(lines->Items(before)->HelpLineType, hlVert);
    EXPECT_NEAR(lines->Items(before)->Position, 35, 0.5);
    EXPECT_LT(view.VertHelpLinePos(), 0) << "nothing is pulled out any more";
    // Let go over the ruler again: no line.
    Press(left, QPoint(10, 40));
    Move(left, over(left, 25, 20), Qt::LeftButton);
    Release(left, QPoint(10, 40));
    EXPECT_EQ(lines->Count(), before + 1);
    // The top ruler keeps the line where it last moved.
    Press(top, QPoint(40, 10));
    Move(top, over(top, 20, 30), Qt::LeftButton);
    Release(top, QPoint(40, 10));
    ASSERT_EQ(lines->Count(), before + 2);
    EXPECT_EQ(lines->Items(before + 1)->HelpLineType, hlHorz);
    EXPECT_NEAR(lines->Items(before + 1)->Position, 30, 0.5);

    EXPECT_EQ(d.RulerUnit(), ovUnitCentimeter);
    Click(d.UnitBox());
    EXPECT_EQ(d.RulerUnit(), ovUnitInch);
    EXPECT_EQ(view.GridUnit(), int(ovUnitInch));
    EXPECT_EQ(view.GridMod(), 5);
    SavePicture(d, "card_designer_inch_rulers.png");
    Click(d.UnitBox());
    EXPECT_EQ(d.RulerUnit(), ovUnitCentimeter);
    EXPECT_EQ(view.GridUnit(), int(ovUnitCentimeter));
    EXPECT_EQ(view.GridMod(), 10);
}

// Bold, italic and underline are offered for the selected text only as
// far as the font chosen in the font box has them: a font that is not
// installed offers none of them.
TEST_F(CardsInOv, TextStylesAreOfferedAsTheChosenFontHasThem)
{
    UsersLayout();
    OvWithSample();
    TFormCardDesigner& d = Designer();
    TCardStore* store = Cards()->Store();
    ASSERT_TRUE(store->Layouts().FindItemByName("Mine"));
    Choose(d.LayoutBox(), QStringLiteral("Mine"));
    TOV_CardViewControl& view = *d.Canvas();
    ASSERT_EQ(d.SelCardLayout()->Name(), QStringLiteral("Mine"));
    auto offered = [&d](const char* action) {
        d.UpdateActions();
        return d.Action(QLatin1String(action))->isEnabled();
    };
    // The name's font is not installed.
    Click(&view, Px(view, 10, 10));
    ASSERT_EQ(view.SelectionCount(), 1);
    for (const char* style : {"CARD_FONT_BOLD", "CARD_FONT_ITALIC", "CARD_FONT_UNDERLINE"})
        EXPECT_FALSE(offered(style)) << style;
    // Liberation Sans chosen in the box: all three.
    QComboBox* fonts = d.FontNameBox();
    Choose(fonts, QStringLiteral("Liberation Sans"));
    auto* text = dynamic_cast<TOV_CardTextObject*>(view.Selection().first());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->EFontName(), QStringLiteral("Liberation Sans"));
    for (const char* style : {"CARD_FONT_BOLD", "CARD_FONT_ITALIC", "CARD_FONT_UNDERLINE"})
        EXPECT_TRUE(offered(style)) << style;
    ClickTool(d, "CARD_FONT_BOLD");
    EXPECT_TRUE(text->EFontStyle().bold);
    // A family with a single upright face underlines, and is neither bold
    // nor italic.
    for (int i = 0; i < fonts->count(); ++i) {
        const QString family = fonts->itemText(i);
        const QStringList faces = QFontDatabase::styles(family);
        bool plain = !faces.isEmpty();
        for (const QString& face : faces)
            plain = plain && !QFontDatabase::bold(family, face) && !QFontDatabase::italic(family, face);
        if (!plain)
            continue;
        Choose(fonts, family);
        EXPECT_FALSE(offered("CARD_FONT_BOLD")) << family.toStdString();
        EXPECT_FALSE(d.Action("CARD_FONT_BOLD")->isChecked()) << "the text's bold is not shown where it cannot be";
        EXPECT_FALSE(offered("CARD_FONT_ITALIC")) << family.toStdString();
        EXPECT_TRUE(offered("CARD_FONT_UNDERLINE")) << family.toStdString();
        break;
    }
}

// The preview of the report settings shows the card's fields under the
// captions of the language the program speaks when it is shown.
TEST_F(CardsInOv, TheSettingsCardPreviewFollowsALanguageSwitch)
{
    OvWithSample();
    SettingsDialogPrompts dialog;
    dialog.chosen = {{"RPT_TYPE", "PLACECARDS"}, {"RPT_CARDLAYOUT_SEL", "Name badge"}};
    QImage english, german;
    dialog.whileOpen = [&](TdynamicFrame& form) { english = Preview(form); };
    Menu(QStringLiteral("Reports"), "ADDREPORT");
    ASSERT_EQ(dialog.shown, 1);
    Menu(QStringLiteral("Extras"), "LANGUAGE_DE");
    dialog.whileOpen = [&](TdynamicFrame& form) {
        german = Preview(form);
        SavePicture(*form.window(), "report_settings_card_preview_de.png");
    };
    Menu(QStringLiteral("Berichte"), "ADDREPORT");
    ASSERT_EQ(dialog.shown, 2);
    ASSERT_FALSE(english.isNull());
    ASSERT_EQ(german.size(), english.size());
    EXPECT_NE(german, english);
    // The fields under their German captions.
    const TOV_CardLayout* badge = Cards()->Store()->Layouts().FindItemByName("Name badge");
    ASSERT_TRUE(badge);
    const auto* name = dynamic_cast<const TOV_CardTextObject*>(badge->CardCanvas()->ChildAt(1));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->EDispText(), QStringLiteral("[Vorname]"));
}

// A card the settings preview shows, changed in the designer opened from
// the settings: the object removed there goes when the design is saved,
// freed by its layout; the preview lets go of it and shows what is left.
TEST_F(CardsInOv, TheSettingsPreviewLetsGoOfWhatTheDesignerRemoved)
{
    UsersLayout();
    OvWithSample();
    SettingsDialogPrompts dialog;
    dialog.chosen = {{"RPT_TYPE", "PLACECARDS"}, {"RPT_CARDLAYOUT_SEL", "Mine"}};
    TCardStore* store = Cards()->Store();
    TOV_CardLayout* mine = store->Layouts().FindItemByName("Mine");
    ASSERT_TRUE(mine);
    TRef<TOV_CardObject> shown = mine->CardCanvas()->ChildAt(0);
    int announced = 0;
    QObject::connect(mine->CardCanvas()->Notifier(), &TCardNotifier::objectAboutToBeRemoved,
                     [&announced] { ++announced; });
    QImage before, after;
    dialog.whileOpen = [&](TdynamicFrame& form) {
        before = Preview(form);
        QWidget* edit = form.GetField(QStringLiteral("EDIT_CARDLAYOUT"))->GetWinControl();
        Click(edit, edit->rect().center());
        TFormCardDesigner* d = Cards()->ExistingDesigner();
        ASSERT_TRUE(d && d->isVisible() && d->isEnabled());
        ASSERT_EQ(d->SelCardLayout(), mine);
        TOV_CardViewControl& view = *d->Canvas();
        Click(&view, Px(view, 40, 35));
        ASSERT_EQ(view.SelectionCount(), 1);
        Key(&view, Qt::Key_Delete);
        EXPECT_EQ(view.ObjTree()->ChildCount(), 1);
        EXPECT_EQ(view.LastClickedObject(), nullptr) << "the canvas let go of what the card freed";
        ClickTool(*d, "CARDLAYOUT_SAVE");
        after = Preview(form);
        SavePicture(*form.window(), "report_settings_after_designer.png");
        d->close();
    };
    Menu(QStringLiteral("Reports"), "ADDREPORT");
    ASSERT_EQ(dialog.shown, 1);
    EXPECT_EQ(announced, 1) << "the layout's old card was announced before it went";
    EXPECT_FALSE(shown) << "and the handle to its object cleared";
    ASSERT_EQ(mine->CardCanvas()->ChildCount(), 1);
    EXPECT_EQ(dynamic_cast<TOV_CardTextObject*>(mine->CardCanvas()->ChildAt(0))->EText(),
              QStringLiteral("[FIRSTNAME]"));
    EXPECT_NE(after, before);
}

// Cards files that cannot be read at start: the program starts all the
// same and says which and why; the user's own file is kept aside before a
// save could write over it.
TEST_F(CardsInOv, UnreadableCardsFilesAreSaidAndTheUsersOwnKeptAside)
{
    WriteUserCards("usercards.ovc", "<card-config>\n<card-layouts>\n<card-layout name=\"Half\">\n<oops");
    WriteUserCards("inside.ovc",
                   "<card-config>\n<card-layouts>\n<card-layout name=\"A\">\n<card>\n"
                   "<text-block left=\"1mm\" >\n<card-layout name=\"B\">\n</card-layout>\n"
                   "</text-block>\n</card>\n</card-layout>\n</card-layouts>\n</card-config>\n");
    OvWithSample();
    ASSERT_TRUE(Cards());
    QString said;
    for (const auto& m : prompts.messages())
        said += m.text + u'\n';
    const QString folder = userDir.path() + "/Orvanel/config/cards/";
    EXPECT_TRUE(said.contains(folder + "inside.ovc")) << said.toStdString();
    EXPECT_TRUE(said.contains("line 6")) << said.toStdString();
    EXPECT_TRUE(said.contains("card-layout cannot stand inside text-block")) << said.toStdString();
    EXPECT_TRUE(said.contains(folder + "usercards.ovc.unreadable")) << said.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + "usercards.ovc.unreadable"));
    EXPECT_FALSE(Cards()->Store()->Layouts().FindItemByName("A"));
}

} // namespace
