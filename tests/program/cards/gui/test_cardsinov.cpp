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
#include "support/program/pgxpage.h"
#include "support/testfolder.h"

#include "cards/cardpreview.h"
#include "event/eventdata.h"
#include "event/personlist.h"
#include "foundation/cursors.h"
#include "foundation/programstate.h"
#include "reports/ovlayoutdll.h"
#include "reports/pgxpainter.h"
#include "reports/pgxview.h"
#include "reports/pgxviewer.h"
#include "rooms/guest.h"
#include "roomview/dragautoscroll.h"
#include "shell/windows_cards.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QFontDatabase>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <functional>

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
    // Lets the program run, the mouse kept where it is, until `done` holds
    // (the window brings its commands up to date while idle).
    static bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 10000); }
    // A new, empty layout of the user's on the default format (a folded
    // card, 100 mm square, two by two on A4).
    void NewLayout(TFormCardDesigner& d, const char* name)
    {
        prompts.queueForm(true, {{"QUERYRESULT1", name}, {"QUERYRESULT2", "0"}});
        ClickTool(d, "CARDLAYOUT_NEW");
        ASSERT_EQ(d.SelCardLayout()->Name(), QLatin1String(name));
        ASSERT_EQ(d.Canvas()->ObjTree()->ChildCount(), 0);
        ASSERT_FLOAT_EQ(d.Canvas()->ObjTree()->EWidth(), 100);
    }
    // Reports > New report: the place cards of the layout, previewed; the
    // first page drawn at `dpi`.
    QImage PreviewFirstSheet(const char* layout, double dpi)
    {
        OVLayoutDLL().SetLibraryPath(QStringLiteral(OV_BIN_DIR "/libovlayout.so.1"));
        prompts.queueForm(true,
                          {{"RPT_TYPE", "PLACECARDS"},
                           {"RPT_NAME", "Place cards"},
                           {"RPT_CARDLAYOUT_SEL", layout},
                           {"RPT_CARD_DRAWFRAME", "0"}});
        Menu(QStringLiteral("Reports"), "ADDREPORT");
        const QList<TPgxViewer*> viewers = Window().findChildren<TPgxViewer*>();
        if (viewers.isEmpty() || viewers.last()->Painter()->PgxView().PageCount() == 0)
            return {};
        return RenderPgxPage(viewers.last()->Painter()->PgxView().Renderer(), 0, dpi, Window().State().EventData());
    }
    // Dark pixels of the picture in the rectangle (millimetres at `dpi`).
    static int Ink(const QImage& page, const QRectF& mm, double dpi)
    {
        const double px = dpi / 25.4;
        int dark = 0;
        for (int y = int(mm.top() * px); y < int(mm.bottom() * px) && y < page.height(); ++y)
            for (int x = int(mm.left() * px); x < int(mm.right() * px) && x < page.width(); ++x)
                dark += qGray(page.pixel(x, y)) < 160;
        return dark;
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
    // At its print size (320 pixels at 96 dots an inch), moved in from the
    // card's right edge, which it would pass where it was clicked.
    EXPECT_NEAR(picture->ERect().Width, 320 / 96.0 * 25.4, 0.1);
    EXPECT_NEAR(picture->ERect().X + picture->ERect().Width, view.ObjTree()->EWidth(), 0.01);
    EXPECT_NEAR(picture->ERect().Y, 20, 0.5);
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
    EXPECT_TRUE(WaitFor([down] { return down->value() > 0; })) << "the box scrolled down";
    Release(&view, edge + QPoint(0, down->value()));
    const int scrolled = down->value();
    QTest::qWait(15 * TDragAutoScroll::TickMs); // more than the ten ticks a new drag waits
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

// The layout box stands for the store's layouts entry by entry: the
// layout deleted while the box lists it is let go of, and every entry
// left chooses the layout it names.
TEST_F(CardsInOv, ALayoutDeletedWhileTheBoxListsItLeavesEveryEntryChoosingItsOwnLayout)
{
    UsersLayout();
    OvWithSample();
    TFormCardDesigner& d = Designer();
    TCardStore* store = Cards()->Store();
    QComboBox* box = d.LayoutBox();
    Choose(box, QStringLiteral("Mine"));
    const TRef<TOV_CardLayout> mine = d.SelCardLayout();
    ASSERT_TRUE(mine);
    ASSERT_EQ(d.LayoutAt(box->findText(QStringLiteral("Mine"))), mine.get());
    const int entries = box->count();

    prompts.queueMessage(ov::mrYes);
    ClickTool(d, "CARDLAYOUT_DELETE");
    EXPECT_FALSE(mine) << "the store let go of the layout";
    EXPECT_EQ(box->findText(QStringLiteral("Mine")), -1);
    ASSERT_EQ(box->count(), entries - 1);
    EXPECT_EQ(d.LayoutAt(entries - 1), nullptr);
    for (int i = 0; i < box->count(); ++i) {
        EXPECT_EQ(d.LayoutAt(i), store->Layouts().At(i)) << i;
        EXPECT_EQ(box->itemText(i), store->Layouts().At(i)->GetDisplayName()) << i;
    }
    for (int i = 0; i < d.FormatBox()->count(); ++i)
        EXPECT_EQ(d.FormatAt(i), store->Formats().At(i)) << i;
    Choose(box, QStringLiteral("Name badge"));
    EXPECT_EQ(d.SelCardLayout(), store->Layouts().FindItemByName("Name badge"));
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

// The picture tool shows the program's picture cursor over the card.
TEST_F(CardsInOv, ThePictureToolShowsTheProgramsPictureCursor)
{
    OvWithSample();
    TFormCardDesigner& d = Designer();
    TOV_CardViewControl& view = *d.Canvas();
    const QCursor picture = ScreenCursor(9);
    ASSERT_EQ(picture.shape(), Qt::BitmapCursor) << "the program's picture cursor is there";
    ClickTool(d, "TOOL_IMAGEOBJECT");
    EXPECT_EQ(view.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(view.cursor().pixmap().toImage(), picture.pixmap().toImage());
    EXPECT_EQ(view.cursor().hotSpot(), picture.hotSpot());
    ClickTool(d, "TOOL_SELECT");
    EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);
}

// The picture chooser opens on the shipped clip art, and the files it
// offers first are all of them (drawings among them).
TEST_F(CardsInOv, ThePictureChooserOffersTheShippedClipArt)
{
    OvWithSample();
    TFormCardDesigner& d = Designer();
    TOV_CardViewControl& view = *d.Canvas();
    ClickTool(d, "TOOL_IMAGEOBJECT");
    Click(&view, Px(view, 20, 20));
    ASSERT_FALSE(prompts.fileChoosers().isEmpty());
    const ov::FileChooserRequest& chooser = prompts.fileChoosers().last();
    const QString first = chooser.filter.section(QStringLiteral(";;"), 0, 0);
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\(([^)]*)\\)")).match(first);
    ASSERT_TRUE(m.hasMatch()) << first.toStdString();
    const QDir clipart(chooser.folder);
    const QStringList all = clipart.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(all.isEmpty());
    EXPECT_EQ(clipart.entryList(m.captured(1).split(u' ', Qt::SkipEmptyParts), QDir::Files, QDir::Name), all)
        << first.toStdString();
}

// Every shipped format reads as its name says: columns by rows, all cards
// on the page; every shipped layout lies on its card.
TEST_F(CardsInOv, ShippedFormatsAreWhatTheirNamesSayAndTheirLayoutsFit)
{
    OvWithSample();
    TCardStore* store = Cards()->Store();
    ASSERT_GT(store->Formats().Count(), 0);
    static const QRegularExpression counts(QStringLiteral("(\\d+) x (\\d+)\\)$"));
    for (int i = 0; i < store->Formats().Count(); ++i) {
        const TOV_CardFormat* f = store->Formats().At(i);
        const std::string name = f->Name().toStdString();
        const QRegularExpressionMatch m = counts.match(f->Name());
        ASSERT_TRUE(m.hasMatch()) << name;
        const int cols = f->GetFieldNumeric(QStringLiteral("CARD_COLCOUNT"));
        const int rows = f->GetFieldNumeric(QStringLiteral("CARD_ROWCOUNT"));
        EXPECT_EQ(cols, m.captured(1).toInt()) << name << ": columns";
        EXPECT_EQ(rows, m.captured(2).toInt()) << name << ": rows";
        const double right = f->GetFieldLength(QStringLiteral("CARD_MARGIN_LEFT")) + cols * f->CardWidth() +
            (cols - 1) * f->GetFieldLength(QStringLiteral("CARD_COLSEP"));
        const double bottom = f->GetFieldLength(QStringLiteral("CARD_MARGIN_TOP")) + rows * f->CardHeight() +
            (rows - 1) * f->GetFieldLength(QStringLiteral("CARD_ROWSEP"));
        EXPECT_LE(right, f->PageWidth() + 0.01) << name;
        EXPECT_LE(bottom, f->PageHeight() + 0.01) << name;
    }
    for (int i = 0; i < store->Layouts().Count(); ++i) {
        const TOV_CardLayout* l = store->Layouts().At(i);
        ASSERT_TRUE(l->CardFormat()) << l->Name().toStdString();
        const QRectF card(0, 0, l->CardWidth(), l->CardHeight());
        for (int k = 0; k < l->CardCanvas()->ChildCount(); ++k) {
            const TRectF b = l->CardCanvas()->ChildAt(k)->GetRotatedBounds();
            EXPECT_TRUE(card.contains(QRectF(b.X, b.Y, b.Width, b.Height)))
                << l->Name().toStdString() << ", object " << k;
        }
    }
}

// A name placed with the text tool has the room up to the card's edge,
// and a name longer than that prints smaller on its own card: nothing of
// it runs onto the card below.
TEST_F(CardsInOv, ANameLongerThanItsPlaceholderPrintsOnItsOwnCard)
{
    OvWithSample();
    TPersonList* guests = ProgramState()->EventData()->GuestList();
    for (int i = 0; i < guests->count(); ++i) {
        guests->GuestAt(i)->GuestData()->SetField(QStringLiteral("FIRSTNAME"),
                                                  QStringLiteral("Maximiliane-Konstantina Wilhelmine"));
        guests->GuestAt(i)->GuestData()->SetField(QStringLiteral("SURNAME"),
                                                  QStringLiteral("von Hohenzollern-Sigmaringen %1").arg(i));
    }
    TFormCardDesigner& d = Designer();
    TOV_CardViewControl& view = *d.Canvas();
    NewLayout(d, "Long names");
    ScriptedCardText typed({"[First name] [Last name]"});
    ClickTool(d, "TOOL_TEXTOBJECT");
    Click(&view, Px(view, 10, 80));
    ASSERT_EQ(view.ObjTree()->ChildCount(), 1);
    const TRectF box = view.ObjTree()->ChildAt(0)->ERect();
    EXPECT_NEAR(box.X, 10, 0.5);
    EXPECT_NEAR(box.X + box.Width, 100, 0.01) << "the text reaches the card's edge";
    ClickTool(d, "CARDLAYOUT_SAVE");
    QApplication::processEvents();
    EXPECT_TRUE(d.grab().save(CardPicturesFolder() + "/card_designer_long_name.png"));

    // Four cards of 100 mm a sheet, from (5, 48.5) mm; each card's name in
    // its box, nothing anywhere else.
    const double dpi = 100;
    const QImage sheet = PreviewFirstSheet("Long names", dpi);
    ASSERT_FALSE(sheet.isNull());
    EXPECT_TRUE(sheet.save(CardPicturesFolder() + "/card_sheet_long_names.png"));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            const QPointF cell(5 + 100 * c, 48.5 + 100 * r);
            const QRectF name(cell + QPointF(box.X - 0.5, box.Y - 0.5), QSizeF(box.Width, box.Height + 1));
            EXPECT_GT(Ink(sheet, name, dpi), 50) << "card " << r << ", " << c;
            const QRectF above(cell + QPointF(1, 1), QSizeF(98, name.top() - cell.y() - 1));
            const QRectF below(QPointF(cell.x() + 1, name.bottom()), QPointF(cell.x() + 99, cell.y() + 99));
            EXPECT_EQ(Ink(sheet, above, dpi), 0) << "card " << r << ", " << c;
            EXPECT_EQ(Ink(sheet, below, dpi), 0) << "card " << r << ", " << c;
        }
}

// An object pushed over the card's edge shows and prints only as far as
// the card goes; a picture larger than the card is made as large as the
// card, its proportions kept.
TEST_F(CardsInOv, NothingShowsOrPrintsBeyondTheCardsEdge)
{
    OvWithSample();
    TFormCardDesigner& d = Designer();
    TOV_CardViewControl& view = *d.Canvas();
    NewLayout(d, "Edges");
    ScriptedCardText typed({"Welcome to our wedding"});
    ClickTool(d, "TOOL_TEXTOBJECT");
    Click(&view, Px(view, 30, 40));
    ASSERT_EQ(view.ObjTree()->ChildCount(), 1);
    TOV_CardObject* text = view.ObjTree()->ChildAt(0);
    // Dragged 50 mm to the right: half of it over the edge.
    const TRectF r = text->ERect();
    Drag(&view, Px(view, r.X + 2, r.Y + r.Height / 2), Px(view, r.X + 52, r.Y + r.Height / 2));
    const TRectF over = text->ERect();
    ASSERT_GT(over.X + over.Width, 105);
    Click(&view, Px(view, 10, 95)); // nothing selected: no handles
    ASSERT_EQ(view.SelectionCount(), 0);
    QApplication::processEvents();
    const QImage shown = view.grab().toImage();
    const QPointF beyond = view.ToPixel(QPointF(103, over.Y));
    const QPointF end = view.ToPixel(QPointF(over.X + over.Width, over.Y + over.Height));
    int dark = 0;
    for (int y = int(beyond.y()); y < int(end.y()); ++y)
        for (int x = int(beyond.x()); x < int(end.x()) && x < shown.width(); ++x)
            dark += qGray(shown.pixel(x, y)) < 160;
    EXPECT_EQ(dark, 0) << "beyond the card and its shadow";
    QApplication::processEvents();
    EXPECT_TRUE(d.grab().save(CardPicturesFolder() + "/card_designer_over_the_edge.png"));

    // A picture of 800 x 400 mm chosen near the bottom-right corner.
    QImage big(3024, 1512, QImage::Format_RGB32);
    big.fill(Qt::darkBlue);
    big.setDotsPerMeterX(3780);
    big.setDotsPerMeterY(3780);
    const QString file = docsDir.filePath("banner.png");
    ASSERT_TRUE(big.save(file));
    prompts.queueFiles(QStringList{file});
    ClickTool(d, "TOOL_IMAGEOBJECT");
    Click(&view, Px(view, 90, 90));
    ASSERT_EQ(view.ObjTree()->ChildCount(), 2);
    const TRectF p = view.ObjTree()->ChildAt(1)->ERect();
    EXPECT_GE(p.X, 0);
    EXPECT_GE(p.Y, 0);
    EXPECT_LE(p.X + p.Width, 100.01);
    EXPECT_LE(p.Y + p.Height, 100.01);
    EXPECT_NEAR(p.Width, 100, 0.01) << "as wide as the card";
    EXPECT_NEAR(p.Width / p.Height, 2, 0.01);
    Key(&view, Qt::Key_Delete);
    ASSERT_EQ(view.ObjTree()->ChildCount(), 1);
    ClickTool(d, "CARDLAYOUT_SAVE");

    // On the sheet: the cards lie side by side, so what the first card's
    // text would print beyond its edge falls on the second card.
    const double dpi = 100;
    const QImage sheet = PreviewFirstSheet("Edges", dpi);
    ASSERT_FALSE(sheet.isNull());
    EXPECT_TRUE(sheet.save(CardPicturesFolder() + "/card_sheet_over_the_edge.png"));
    const double top = 48.5 + over.Y - 1, high = over.Height + 2;
    EXPECT_GT(Ink(sheet, QRectF(5 + over.X, top, 100 - over.X, high), dpi), 20) << "the text on its card";
    EXPECT_EQ(Ink(sheet, QRectF(106, top, 10, high), dpi), 0) << "and none of it on the next";
}

// A click on the card, on an object or beside the card changes nothing:
// switching to another layout asks nothing.
TEST_F(CardsInOv, ClicksThatChangeNothingLeaveTheLayoutUnchanged)
{
    OvWithSample();
    TFormCardDesigner& d = Designer();
    TOV_CardViewControl& view = *d.Canvas();
    ASSERT_TRUE(d.SelCardLayout());
    ASSERT_FALSE(d.SelCardLayout()->IsUserDef()) << "a shipped layout";
    const struct {
        const char* where;
        QPointF mm;
    } clicks[] = {{"the bare card", {50, 96}}, {"beside the card", {130, 40}}, {"a text", {50, 86}}};
    for (const auto& c : clicks) {
        Click(&view, Px(view, c.mm.x(), c.mm.y()));
        QApplication::processEvents();
        EXPECT_FALSE(d.EModified()) << c.where;
    }
    prompts.clearRecord();
    Choose(d.LayoutBox(), QStringLiteral("Flat place card"));
    EXPECT_EQ(d.SelCardLayout()->Name(), QStringLiteral("Flat place card"));
    EXPECT_TRUE(prompts.messages().isEmpty()) << "no question about changes";
}

// Copy, paste and duplicate by their keys; a pasted copy, by key or by the
// tool bar, lies beside its original, also one placed off the millimetre.
TEST_F(CardsInOv, CopyPasteAndDuplicateByKeyAndCopiesLieBesideTheirOriginals)
{
    OvWithSample();
    TFormCardDesigner& d = Designer();
    TOV_CardViewControl& view = *d.Canvas();
    NewLayout(d, "Copies");
    ScriptedCardText typed({"[First name]"});
    ClickTool(d, "TOOL_TEXTOBJECT");
    Click(&view, view.ToPixel(QPointF(20.3, 30.7)).toPoint());
    ASSERT_EQ(view.ObjTree()->ChildCount(), 1);
    TOV_CardObject* original = view.ObjTree()->ChildAt(0);
    ASSERT_NE(original->ERect().X, std::round(original->ERect().X)) << "placed off the millimetre";
    ASSERT_EQ(view.SelectionCount(), 1);
    d.activateWindow();
    view.setFocus();
    auto apart = [](const TOV_CardObject* a, const TOV_CardObject* b) {
        return std::abs(a->ERect().X - b->ERect().X) >= 4.99 && std::abs(a->ERect().Y - b->ERect().Y) >= 4.99;
    };
    auto enabled = [&d](const char* command) {
        return WaitFor([&d, command] { return d.Action(command)->isEnabled(); });
    };
    ASSERT_TRUE(enabled("COPY_SELECTION"));
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(TOV_CardViewControl::ClipboardHasCardObjects());
    ASSERT_TRUE(enabled("INSERT_FROM_CLIPBOARD"));
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(view.ObjTree()->ChildCount(), 2);
    EXPECT_TRUE(apart(view.ObjTree()->ChildAt(1), original));
    ClickTool(d, "INSERT_FROM_CLIPBOARD");
    ASSERT_EQ(view.ObjTree()->ChildCount(), 3);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(apart(view.ObjTree()->ChildAt(2), view.ObjTree()->ChildAt(i))) << i;
    Click(&view, Px(view, original->ERect().X + 1, original->ERect().Y + 1));
    ASSERT_EQ(view.Selection(), TOV_CardObjectList({original}));
    ASSERT_TRUE(enabled("DUPLICATE_SELECTION"));
    QTest::keyClick(&view, Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(view.ObjTree()->ChildCount(), 4);
    EXPECT_EQ(view.Selection(), TOV_CardObjectList({view.ObjTree()->ChildAt(3)}));
    EXPECT_NEAR(view.ObjTree()->ChildAt(3)->ERect().X, original->ERect().X + 5, 0.001);
}

// Objects copied with Ctrl+C and pasted with Ctrl+V, onto their own card
// again and again or onto the cards of the other layouts, keep their size
// and lie wholly on the card; on their own card a copy stands a few
// millimetres from its original. A group goes whole.
TEST_F(CardsInOv, PastedCopiesKeepTheirSizeAndLieOnTheCard)
{
    OvWithSample();
    TFormCardDesigner& d = Designer();
    TOV_CardViewControl& view = *d.Canvas();
    // The card shown (each layout shows its own).
    auto card = [&view] { return view.ObjTree(); };
    auto onCard = [&card](const TOV_CardObject* o) {
        const TRectF b = o->GetRotatedBounds();
        return b.X >= -0.01f && b.Y >= -0.01f && b.X + b.Width <= card()->EWidth() + 0.01f &&
            b.Y + b.Height <= card()->EHeight() + 0.01f;
    };
    auto key = [&d, &view](const char* command, Qt::Key k) {
        ASSERT_TRUE(WaitFor([&d, command] { return d.Action(command)->isEnabled(); })) << command;
        d.activateWindow();
        view.setFocus();
        QTest::keyClick(&view, k, Qt::ControlModifier);
    };
    // The copy of `original` (at `from`), pasted onto the layout shown.
    auto paste = [&](const TRectF& from, const std::string& where) {
        const int before = card()->ChildCount();
        key("INSERT_FROM_CLIPBOARD", Qt::Key_V);
        ASSERT_EQ(card()->ChildCount(), before + 1) << where;
        const TOV_CardObject* copy = card()->GetLastChild();
        EXPECT_NEAR(copy->ERect().Width, from.Width, 0.01) << where;
        EXPECT_NEAR(copy->ERect().Height, from.Height, 0.01) << where;
        EXPECT_TRUE(onCard(copy)) << where << " at " << copy->ERect().X << ", " << copy->ERect().Y;
    };
    auto select = [&](std::initializer_list<QPointF> mm) {
        Qt::KeyboardModifiers mods;
        for (const QPointF& p : mm) {
            Click(&view, Px(view, p.x(), p.y()), mods);
            mods = Qt::ShiftModifier;
        }
        QApplication::processEvents();
    };
    auto show = [&](const char* layout) {
        if (d.EModified())
            prompts.queueMessage(ov::mrNo);
        Choose(d.LayoutBox(), QString::fromLatin1(layout));
    };
    // The rings of the folded card's front, 16 x 10 mm.
    select({{50, 59}});
    ASSERT_EQ(view.SelectionCount(), 1);
    const TRectF rings = view.Selection().first()->ERect();
    key("COPY_SELECTION", Qt::Key_C);
    paste(rings, "own card");
    EXPECT_NEAR(card()->GetLastChild()->ERect().X, rings.X + 5, 0.01);
    EXPECT_NEAR(card()->GetLastChild()->ERect().Y, rings.Y + 5, 0.01);
    for (int i = 2; i <= 12; ++i)
        paste(rings, "own card, paste " + std::to_string(i));
    for (const char* layout : {"Large folded place card", "Flat place card", "Name badge", "Address label",
                               "Name label", "Name label (Letter)"}) {
        show(layout);
        paste(rings, layout);
    }
    // Both rings grouped: 16 x 28 mm from 36 mm down.
    show("Folded place card");
    select({{50, 41}, {50, 59}});
    ASSERT_EQ(view.SelectionCount(), 2);
    ClickTool(d, "GROUP_OBJECTS");
    ASSERT_EQ(view.SelectionCount(), 1);
    TOV_CardObject* group = view.Selection().first();
    ASSERT_EQ(group->EObjType(), ovCardObjGroup);
    const TRectF both = group->ERect();
    key("COPY_SELECTION", Qt::Key_C);
    paste(both, "group, own card");
    EXPECT_NEAR(card()->GetLastChild()->ERect().X, both.X + 5, 0.01);
    ASSERT_EQ(card()->GetLastChild()->ChildCount(), 2);
    show("Flat place card");
    paste(both, "group, flat card");
}

// The designer is a window of its own, not one of the main window's: the
// window manager keeps it in front of the main window neither always nor
// whenever the main window or one of its message boxes comes up. It goes
// with the main window all the same.
TEST_F(CardsInOv, TheDesignerIsAWindowOfItsOwn)
{
    OvWithSample();
    QPointer<TFormCardDesigner> d = &Designer();
    EXPECT_EQ(d->parentWidget(), nullptr);
    ASSERT_TRUE(d->windowHandle());
    EXPECT_EQ(d->windowHandle()->transientParent(), nullptr);
    window.reset();
    EXPECT_TRUE(d.isNull()) << "freed with the main window";
}

} // namespace
