// Ticketing in the main window built as ov builds it, reached through its
// menus: the ticket settings' card preview speaks the program's language,
// also after a switch, and the ticket tree's find dialog searches up and
// down, with and without match case.

#include "program/shell/openformprompts.h"
#include "program/shell/shellenv.h"

#include "controls/ovdialogs.h"
#include "dynforms/dynframe.h"
#include "dynforms/formfield.h"
#include "dynforms/promptform.h"
#include "event/personlist.h"
#include "guestui/ticketseltree.h"
#include "reports/tickets.h"
#include "rooms/guest.h"
#include "shell/windows_tickets.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace {

// A paint device that keeps the texts drawn on it, so that a test reads
// what a preview writes.
class TextRecorder : public QPaintDevice {
public:
    explicit TextRecorder(QSize size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    const QStringList& Texts() const { return engine_.texts; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return QPaintDevice::metric(m);
        }
    }

private:
    struct Engine : QPaintEngine {
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
        Type type() const override { return QPaintEngine::User; }
        QStringList texts;
    };
    mutable Engine engine_;
    QSize size_;
};

// The ticket settings dialog as ov shows it (the real form with the
// program's preview); while it is open `whileOpen` runs, then the dialog
// is cancelled. Every other prompt is answered by the script.
class SettingsDialog : public OpenFormPrompts {
public:
    SettingsDialog() : OpenFormPrompts(QStringLiteral("TCK_CONFIG")) {}
};

class TicketsInOv : public ProgramTest {
protected:
    TTicketWindows* Tickets()
    {
        return dynamic_cast<TTicketWindows*>(Window().ToolWindow(QStringLiteral("TICKETWINDOWS")));
    }
    // Extras > Ticketing.
    TOVTicketForm* EnterTicketing()
    {
        EXPECT_TRUE(ChooseMenuEntry(QStringLiteral("TICKETING")));
        TTicketWindows* windows = Tickets();
        EXPECT_TRUE(windows && windows->InTicketingMode());
        return windows ? windows->TicketForm() : nullptr;
    }
    // Ticketing > Settings, the real dialog shown: `whileOpen` looks at it,
    // then it is cancelled.
    void OpenTicketSettings(std::function<void(TdynamicFrame&)> whileOpen)
    {
        SettingsDialog dialog;
        dialog.whileOpen = std::move(whileOpen);
        ASSERT_TRUE(ChooseMenuEntry(QStringLiteral("TICKETING_CONFIG")));
        EXPECT_EQ(dialog.shown, 1);
    }
    static QStringList PreviewTexts(TdynamicFrame& form)
    {
        TFormField* field = form.GetField(QStringLiteral("CARD_LAYOUT_PREVIEW"));
        QWidget* area = field ? field->GetWinControl() : nullptr;
        if (!area)
            return {QStringLiteral("<no preview>")};
        TextRecorder recorder(area->size());
        area->render(&recorder);
        return recorder.Texts();
    }
    static void SavePicture(QWidget& w, const QString& name)
    {
        QDir().mkpath(QStringLiteral(OV_BINARY_DIR "/pictures"));
        EXPECT_TRUE(w.grab().save(QStringLiteral(OV_BINARY_DIR "/pictures/") + name));
    }
};

// The card the ticket settings preview shows names the guest's fields under
// the captions of the program's language: English from the start, German
// after a switch through the menu, English again after switching back.
TEST_F(TicketsInOv, TheSettingsPreviewNamesTheFieldsInTheProgramsLanguage)
{
    OvWithSample();
    ASSERT_TRUE(EnterTicketing());
    const struct {
        const char* language; // switched to before the dialog opens; nullptr: as started
        QStringList shown;
        QStringList notShown;
    } steps[] = {
        {nullptr, {"[First name]", "[Last name]"}, {"[Vorname]", "[Nachname]"}},
        {"LANGUAGE_DE", {"[Vorname]", "[Nachname]"}, {"[First name]", "[Last name]"}},
        {"LANGUAGE_EN", {"[First name]", "[Last name]"}, {"[Vorname]", "[Nachname]"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.language ? step.language : "EN");
        if (step.language) {
            ASSERT_TRUE(ChooseMenuEntry(QLatin1String(step.language)));
        }
        QStringList texts;
        OpenTicketSettings([&](TdynamicFrame& form) {
            form.LocalFormData()->SetField(QStringLiteral("RPT_CARDLAYOUT_SEL"), QStringLiteral("Name badge"));
            form.UpdateField(QStringLiteral("RPT_CARDLAYOUT_SEL"), true);
            QApplication::processEvents();
            texts = PreviewTexts(form);
            SavePicture(*form.window(),
                        QStringLiteral("ticket_settings_preview_%1.png")
                            .arg(step.language ? QString::fromLatin1(step.language) : "EN"));
        });
        const QString all = texts.join(u' ');
        for (const QString& text : step.shown)
            EXPECT_TRUE(all.contains(text)) << text.toStdString() << " in " << all.toStdString();
        for (const QString& text : step.notShown)
            EXPECT_FALSE(all.contains(text)) << text.toStdString() << " in " << all.toStdString();
    }
}

// The find dialog of the ticket tree, opened with the find key in the tree:
// Up finds the match above the current row, from the first match it wraps
// to the last; match case refuses a text in other letters.
TEST_F(TicketsInOv, TheFindDialogSearchesUpAndDownAndHonoursMatchCase)
{
    OvWithSample();
    TOVTicketForm* form = EnterTicketing();
    ASSERT_TRUE(form);
    TTicketSelFrame* tree = form->TicketTree();
    ASSERT_TRUE(tree);
    QTreeView* view = tree->Tree();
    view->expandAll();
    QApplication::processEvents();
    // The guests as the tree shows them, top to bottom.
    QList<TOV_Guest*> rows;
    for (QModelIndex i = view->model()->index(0, 0); i.isValid(); i = view->indexBelow(i))
        if (TTreeNode* node = tree->Model()->NodeOf(i); node && node->Guest())
            rows << node->Guest();
    // A surname that at least three shown guests share.
    QString text;
    QList<TOV_Guest*> matches;
    for (TOV_Guest* g : rows) {
        const QString last = g->GuestNameLast();
        QList<TOV_Guest*> same;
        for (TOV_Guest* h : rows)
            if (h->GuestName().contains(last))
                same << h;
        if (last.size() > 2 && same.size() >= 3) {
            text = last;
            matches = same;
            break;
        }
    }
    ASSERT_GE(matches.size(), 3) << "the sample has a family of three";
    auto click = [&](TOV_Guest* g) {
        const QModelIndex index = tree->Model()->IndexOf(tree->NodeOfGuest(g));
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        QApplication::processEvents();
        ASSERT_EQ(tree->SelectedGuest(), g);
    };
    click(matches[1]);
    view->setFocus();
    QTest::keySequence(view, QKeySequence::Find);
    QApplication::processEvents();
    TOVFindDialog* dialog = tree->FindDialog();
    ASSERT_TRUE(dialog && dialog->isVisible());
    auto* edit = dialog->findChild<QLineEdit*>();
    auto* up = dialog->findChildren<QRadioButton*>().value(0);
    auto* down = dialog->findChildren<QRadioButton*>().value(1);
    auto* matchCase = dialog->findChild<QCheckBox*>();
    QPushButton* findNext = nullptr;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->isDefault())
            findNext = b;
    ASSERT_TRUE(edit && up && down && matchCase && findNext);
    ASSERT_TRUE(down->isChecked()) << "down unless the user says up";
    // A box is clicked on its mark, as a user does.
    auto tick = [](QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); };
    QTest::keyClicks(edit, text);
    tick(up);
    ASSERT_FALSE(down->isChecked());
    SavePicture(*dialog, QStringLiteral("ticket_find_dialog.png"));
    struct Step {
        TOV_Guest* from;
        bool upward;
        QString typed;
        bool caseMatters;
        TOV_Guest* found;
    };
    const Step steps[] = {
        {matches[1], true, text, false, matches[0]},
        {matches[0], true, text, false, matches.last()},  // at the top: wraps to the last
        {matches.last(), false, text, false, matches[0]}, // at the bottom: wraps to the first
        {matches[0], false, text, false, matches[1]},
        {matches[0], false, text.toLower(), true, matches[0]}, // nothing found: the row stays
        {matches[0], false, text.toLower(), false, matches[1]},
        {matches[1], true, text.toUpper(), false, matches[0]},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(QStringLiteral("%1 from %2 %3, case %4")
                         .arg(s.typed, s.from->GuestName(), s.upward ? "up" : "down")
                         .arg(s.caseMatters)
                         .toStdString());
        click(s.from);
        edit->selectAll();
        QTest::keyClicks(edit, s.typed);
        tick(s.upward ? up : down);
        if (matchCase->isChecked() != s.caseMatters)
            tick(matchCase);
        QTest::mouseClick(findNext, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(tree->SelectedGuest(), s.found)
            << (tree->SelectedGuest() ? tree->SelectedGuest()->GuestName().toStdString() : "none");
    }
    dialog->close();
}

} // namespace
