// The card designer's layouts and formats: choosing, switching, saving,
// creating and deleting layouts, setting and editing the format of the
// edited copy, and the preview of the card format dialog.

#include "cards/carddesigner.h"
#include "cards/cardformatdialog.h"
#include "cards/cardpreview.h"
#include "dynforms/fieldkinds.h"
#include "dynforms/promptform.h"
#include "foundation/dataset.h"
#include "foundation/ovprompts.h"
#include "foundation/ovuil.h"
#include "platform/prompts.h"

#include <QComboBox>

namespace {

// Key under which the format's name travels in the data set of the format dialog:
// CARDFORMAT_EDITExecute puts the name in before the dialog opens and looks the format up by it
// afterwards.
const QString kFormatName = QStringLiteral("CARD_FORMAT_NAME");

} // namespace

// Puts the private copy on the canvas, so the user's edits touch the copy and not the store's
// layout. The tree is set before FitSize, so that the view is fitted to the card now shown.
void TFormCardDesigner::attachEditCopy()
{
    TOV_CardCanvas* canvas = FEditCardLayout->CardCanvas();
    attachCanvasNotices();
    FOVView->SetObjTree(canvas);
    FOVView->SetHelpLines(FEditCardLayout->HelpLines());
    FOVView->FitSize();
    FOVView->update();
}

// Needs a selected layout, since its name goes into the question; the callers test FSelCardLayout
// first. Yes saves, No goes on without saving, Cancel stops the caller.
bool TFormCardDesigner::askApplyChanges()
{
    const int answer = AskYesNoCancel(QStringLiteral("CARDLAYOUT_APPLY_CHANGES"), {FSelCardLayout->GetDisplayName()});
    if (answer == ov::mrCancel)
        return false;
    if (answer == ov::mrYes) {
        CARDLAYOUT_SAVEExecute();
        // A save whose name prompt was cancelled keeps the changes: the
        // switch does not throw them away.
        return !FModified;
    }
    return true;
}

bool TFormCardDesigner::SetCardLayout(TOV_CardLayout* layout)
{
    // Choosing the selected layout again must not copy it anew, as that would overwrite unsaved
    // edits.
    if (layout == FSelCardLayout)
        return true;
    if (FSelCardLayout && FModified && !askApplyChanges()) {
        // The box may already show the entry the user picked; refilling it puts it back on the
        // layout that stays selected.
        UpdateLayoutCombo();
        return false;
    }
    FSelCardLayout = layout;
    FOVView->ClearSelection();
    FOVView->ClearEditObject();
    // The window stops listening while the copy is overwritten, so that loading a layout does not
    // count as an edit. attachEditCopy connects it again.
    FEditCardLayout->CardCanvas()->Notifier()->disconnect(this);
    FEditCardLayout->SetCardLayout(layout);
    // Only the private copy gets this mark. Saving tests the flag of the store's layout instead,
    // so a layout of the program is still not overwritten.
    FEditCardLayout->SetEUserDef(true);
    attachEditCopy();
    UpdateFormatCombo();
    UpdateLayoutCombo();
    // Cleared after the copy, the canvas and the boxes are set up, so that a change reported on
    // the way leaves no mark on a freshly loaded layout.
    FModified = false;
    UpdateActions();
    return true;
}

TOV_CardLayout* TFormCardDesigner::LayoutAt(int index) const
{
    return index >= 0 && index < static_cast<int>(FLayoutEntries.size()) ? FLayoutEntries[size_t(index)].get()
                                                                         : nullptr;
}

TOV_CardFormat* TFormCardDesigner::FormatAt(int index) const
{
    return index >= 0 && index < static_cast<int>(FFormatEntries.size()) ? FFormatEntries[size_t(index)].get()
                                                                         : nullptr;
}

void TFormCardDesigner::layoutComboSelect(int index)
{
    // An entry whose layout has left the store gives nullptr and is ignored.
    if (TOV_CardLayout* layout = LayoutAt(index))
        SetCardLayout(layout);
}

void TFormCardDesigner::UpdateLayoutCombo()
{
    // Clearing, filling and setting the index can emit index changes; blocked, a refill is not
    // taken for a choice by the user.
    const QSignalBlocker block(CardLayoutCombo);
    CardLayoutCombo->clear();
    FLayoutEntries.clear();
    if (!FServices.store)
        return;
    TOV_CardLayouts& layouts = FServices.store->Layouts();
    for (int i = 0; i < layouts.Count(); ++i) {
        // Entry and text are added in the same step and in store order, so a box index, an index
        // into FLayoutEntries and the store's IndexOf mean the same layout.
        FLayoutEntries.emplace_back(layouts.At(i));
        CardLayoutCombo->addItem(layouts.At(i)->GetDisplayName());
    }
    CardLayoutCombo->setCurrentIndex(FSelCardLayout ? layouts.IndexOf(FSelCardLayout.get()) : -1);
}

void TFormCardDesigner::UpdateFormatCombo()
{
    const QSignalBlocker block(CardFormatCombo);
    CardFormatCombo->clear();
    FFormatEntries.clear();
    if (!FServices.store)
        return;
    TOV_CardFormats& formats = FServices.store->Formats();
    for (int i = 0; i < formats.Count(); ++i) {
        FFormatEntries.emplace_back(formats.At(i));
        CardFormatCombo->addItem(formats.At(i)->Name());
    }
    // The shown format is that of the edited copy, which may differ from the selected layout's
    // until the design is saved.
    CardFormatCombo->setCurrentIndex(FEditCardLayout->CardFormat() ? formats.IndexOf(FEditCardLayout->CardFormat())
                                                                   : -1);
}

void TFormCardDesigner::CardFormatComboSelect()
{
    TOV_CardFormat* format = FormatAt(CardFormatCombo->currentIndex());
    if (!format)
        return;
    // Compared before the format is set; afterwards both would be equal and the change would go
    // unmarked.
    const bool changed = format != FEditCardLayout->CardFormat();
    FEditCardLayout->SetCardFormat(format);
    FOVView->FitSize();
    FOVView->update();
    // Another format is a change of the design: it is saved, or asked about.
    if (changed)
        SetEModified(true);
}

void TFormCardDesigner::attachCanvasNotices()
{
    TCardNotifier* notices = FEditCardLayout->CardCanvas()->Notifier();
    // Dropping earlier connections first keeps it at one connection, however often the copy is
    // attached.
    notices->disconnect(this);
    connect(notices, &TCardNotifier::changed, this, [this] { SetEModified(true); });
}

// Without this the copy would still refer to the format that is going away. The view is fitted
// again because the replacement can have another size.
void TFormCardDesigner::formatAboutToBeRemoved(TOV_CardFormat* format, TOV_CardFormat* replacement)
{
    // The edited copy takes what the store's layouts take.
    if (FEditCardLayout->CardFormat() == format) {
        FEditCardLayout->SetCardFormat(replacement);
        FOVView->FitSize();
        FOVView->update();
    }
}

TdynamicFrame::TGetRenderProc TFormCardDesigner::CardPropRenderResolver(const QString& renderId)
{
    if (renderId.compare(QLatin1String("CARD_FORMAT_PREVIEW"), Qt::CaseInsensitive) != 0)
        return {};
    // The data set is fetched at each paint, so the preview draws the form's current data; an area
    // that is no TRenderArea passes nullptr. The routine captures nothing and so does not depend
    // on the window.
    return [](QPainter& g, const QRect& rect, QWidget* area) {
        const auto* renderArea = dynamic_cast<TRenderArea*>(area);
        PaintCardFormatPreview(g, rect, renderArea ? renderArea->GetFormDataset() : nullptr);
    };
}

QString TFormCardDesigner::ProposeLayoutName() const
{
    const QString first = LocalizedText(QStringLiteral("DEFAULT_DESCRIPTIONS"), QStringLiteral("NEW_CARDLAYOUT"),
                                        QStringLiteral("New Card-Layout"));
    auto taken = [this](const QString& n) { return FServices.store && FServices.store->Layouts().FindItemByName(n); };
    QString name = first;
    // With the built-in texts, if "New Card-Layout" and "New Card-Layout 1" are taken, n = 1 gives
    // a taken name and n = 2 ends the loop with "New Card-Layout 2". Without a store nothing
    // counts as taken and the first name is returned.
    for (int n = 1; taken(name); ++n) {
        name = LocalizedTextFmt(QStringLiteral("DEFAULT_DESCRIPTIONS"), QStringLiteral("NEW_CARDLAYOUT_MASK"),
                                QStringLiteral("New Card-Layout %d"), {n});
        // A mask without a number would count for ever: the number goes
        // after it.
        if (name == first || !name.contains(QString::number(n)))
            name += u' ' + QString::number(n);
    }
    return name;
}

// ---------------------------------------------------------------------------
// Layout commands

void TFormCardDesigner::CARDLAYOUT_SAVEExecute()
{
    TCardStore* store = FServices.store;
    if (!store)
        return;
    // A user's layout is overwritten in place. With no layout selected, the design takes the other
    // branch and asks for a name too.
    if (FSelCardLayout && FSelCardLayout->IsUserDef()) {
        FSelCardLayout->SetCardLayout(FEditCardLayout.get());
    } else {
        // A layout of the program stays as it is: the design becomes a
        // layout of the user's under a new name.
        const QString name = AskNewCardName(
            QStringLiteral("SAVE_CARDLAYOUT"), ProposeLayoutName(), QString(), FNameValidate,
            [store](const QString& n) { return store->Layouts().FindItemByName(n) != nullptr; },
            QStringLiteral("CARDLAYOUTNAME_ALREADY_EXISTS"));
        if (name.isEmpty())
            return; // still modified: nothing was saved
        TOV_CardLayout* layout = store->AddLayout(name);
        layout->SetCardLayout(FEditCardLayout.get());
        // Set directly and not through SetCardLayout, because the canvas already shows this
        // design. The next save then overwrites the new layout without asking for a name.
        FSelCardLayout = layout;
        store->UpdateAvailableCardLayouts();
        UpdateLayoutCombo();
    }
    // If writing the file fails the mark stays, so askApplyChanges returns false and a switch or a
    // new empty layout is held back.
    if (SaveUserCardsOrTell(*store))
        SetEModified(false);
    emit layoutSaved(FSelCardLayout.get());
}

void TFormCardDesigner::CARDLAYOUT_NEWExecute()
{
    TCardStore* store = FServices.store;
    if (!store)
        return;
    // Second answer of the name prompt, preset to "1": the new layout copies the present design.
    // Any other answer gives an empty layout that takes over only the card format.
    QString second = QStringLiteral("1");
    const QString name = AskNewCardName(
        QStringLiteral("NEW_CARDLAYOUT"), ProposeLayoutName(), second, FNameValidate,
        [store](const QString& n) { return store->Layouts().FindItemByName(n) != nullptr; },
        QStringLiteral("CARDLAYOUTNAME_ALREADY_EXISTS"), &second);
    if (name.isEmpty())
        return;
    const bool copyDesign = second.trimmed() == QLatin1String("1");
    // An empty layout replaces the design on the canvas: unsaved changes of
    // the selected layout are asked about first.
    if (!copyDesign && FSelCardLayout && FModified && !askApplyChanges())
        return;
    TOV_CardLayout* layout = store->AddLayout(name);
    if (copyDesign)
        layout->SetCardLayout(FEditCardLayout.get());
    else
        layout->SetCardFormat(FEditCardLayout->CardFormat());
    store->UpdateAvailableCardLayouts();
    // The designer shows the new layout at once, so that saving stores
    // what is shown under the new name.
    FSelCardLayout = nullptr;
    // With no layout selected and the mark cleared, SetCardLayout loads the new layout without
    // asking about changes already dealt with above.
    FModified = false;
    SetCardLayout(layout);
    // Not yet in the cards file: the next save writes it.
    SetEModified(true);
    UpdateActions();
}

void TFormCardDesigner::CARDLAYOUT_DELETEExecute()
{
    TCardStore* store = FServices.store;
    if (!store || !FSelCardLayout || !FSelCardLayout->IsUserDef())
        return;
    if (AskYesNo(QStringLiteral("CONFIRM_CARDLAYOUT_DELETE"), {FSelCardLayout->GetDisplayName()}, 1) != ov::mrYes)
        return;
    TOV_CardLayouts& layouts = store->Layouts();
    TOV_CardLayout* leaving = FSelCardLayout.get();
    // The neighbour is found before the removal shifts the indexes. Of A, B and C, deleting A
    // selects B, and deleting C also selects B.
    const int index = layouts.IndexOf(leaving);
    TOV_CardLayout* next = nullptr;
    if (index == 0 && layouts.Count() > 1)
        next = layouts.At(1);
    else if (index > 0)
        next = layouts.At(index - 1);
    // Deselected before the switch, so that SetCardLayout does not ask to save changes to the
    // layout just deleted.
    FSelCardLayout = nullptr;
    store->RemoveLayout(leaving);
    FModified = false;
    SetCardLayout(next);
    UpdateLayoutCombo();
    SaveUserCardsOrTell(*store);
}

void TFormCardDesigner::CARDFORMAT_EDITExecute()
{
    TCardStore* store = FServices.store;
    if (!store)
        return;
    // The dialog gets a working copy of the format's values; they are written back to the format
    // only after OK.
    auto values = std::make_unique<TGenericDataSet>();
    if (TOV_CardFormat* format = FEditCardLayout->CardFormat()) {
        values->Assign(format->Dataset());
        values->SetField(kFormatName, format->Name());
    }
    TGenericDataSet* edited = values.get();
    const bool ok = EditDataSetInDialog(
        FServices.state,
        [this, store](QWidget*) -> TDynamicPromptForm* {
            auto* dialog = new TCardForm1(FServices.state, *store, this);
            dialog->OnFormatsChanged = [this] {
                UpdateFormatCombo();
                // The copy's format is no longer among the store's formats: the first one is
                // chosen and applied to the copy, so that the card keeps a listed format.
                if (CardFormatCombo->currentIndex() < 0 && CardFormatCombo->count() > 0) {
                    CardFormatCombo->setCurrentIndex(0);
                    CardFormatComboSelect();
                }
            };
            return dialog;
        },
        QStringLiteral("CARDFORMAT"), edited, [this](const QString& id) { return CardPropRenderResolver(id); });
    if (ok) {
        // Looked up by the name the dialog returns, which may be that of another format than the
        // one it opened with. An unknown name gives nullptr, and the copy is then left without a
        // format.
        TOV_CardFormat* format = store->Formats().FindItemByName(edited->GetField(kFormatName));
        const bool changed = format != FEditCardLayout->CardFormat();
        FEditCardLayout->SetCardFormat(format);
        if (format) {
            // This changes the store's own format object, not a copy belonging to the design.
            format->Dataset()->Assign(edited);
            // The size may have changed with the values.
            FEditCardLayout->SetCardFormat(format);
        }
        FOVView->FitSize();
        FOVView->update();
        if (changed)
            SetEModified(true);
    }
    // Done after a cancel as well, so that the box matches the store however the dialog ended.
    UpdateFormatCombo();
}
