#include "shell/windows_cards.h"

#include "cards/carddesigner.h"
#include "cards/cardlayouts.h"
#include "cards/cardpreview.h"
#include "cards/cardtext.h"
#include "dynforms/fieldkinds.h"
#include "dynforms/formfield.h"
#include "dynforms/promptform.h"
#include "foundation/dataset.h"
#include "foundation/ovfonts.h"
#include "foundation/ovprompts.h"
#include "foundation/ovuil.h"
#include "foundation/refvariant.h"
#include "shell/actionpictures.h"
#include "shell/actionregistry.h"
#include "shell/windowfactory.h"
#include "shell/windows_reports.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QTimer>

namespace {

const QString kCardWindows = QStringLiteral("CARDWINDOWS");

// The form values of the report settings dialog that is open.
TGenericDataSet* OpenFormValues()
{
    TDynamicPromptForm* prompt = CurrentDynamicPrompt();
    return prompt && prompt->fdynform ? prompt->fdynform->LocalFormData() : nullptr;
}

// The card layout preview of settings dialogs (render area
// CARD_LAYOUT_PREVIEW): the layout named by the form's RPT_CARDLAYOUT_SEL.
class TCardLayoutPreview : public TRenderAreaProvider {
public:
    TCardLayoutPreview(TCardStore* store, QObject* parent) : TRenderAreaProvider(parent), FStore(store) {}
    TdynamicFrame::TGetRenderProc RenderProc(const QString& renderId) override
    {
        if (renderId.compare(QLatin1String("CARD_LAYOUT_PREVIEW"), Qt::CaseInsensitive) != 0)
            return {};
        return [store = FStore](QPainter& g, const QRect& rect, QWidget* area) {
            const auto* renderArea = dynamic_cast<TRenderArea*>(area);
            TGenericDataSet* values = renderArea ? renderArea->GetFormDataset() : nullptr;
            if (!values)
                return;
            PaintCardLayoutPreview(
                g, rect, store->Layouts().FindItemByName(values->GetField(QStringLiteral("RPT_CARDLAYOUT_SEL"))));
        };
    }

private:
    TCardStore* FStore;
};

// The settings dialog that is open follows the card layouts: its choice of
// layouts and its preview.
void RefreshOpenCardLayoutChoice()
{
    TDynamicPromptForm* prompt = CurrentDynamicPrompt();
    TdynamicFrame* frame = prompt ? prompt->fdynform : nullptr;
    if (!frame)
        return;
    if (frame->GetField(QStringLiteral("RPT_CARDLAYOUT_SEL"))) {
        frame->UpdateFieldOptions(QStringLiteral("RPT_CARDLAYOUT_SEL"));
        frame->UpdateField(QStringLiteral("RPT_CARDLAYOUT_SEL"), true);
    }
    if (TFormField* area = frame->GetField(QStringLiteral("CARD_LAYOUT_PREVIEW")))
        if (QWidget* w = area->GetWinControl())
            w->update();
}

// A row just added to a column list gets the field's caption as its title.
void DefaultColumnTitle(QAction* action, const char* titleField, const char* fieldField)
{
    TGenericDataSet* row = RefTarget<TGenericDataSet>(action->data());
    if (!row)
        return;
    const QString field = row->GetField(QLatin1String(fieldField));
    row->SetField(QLatin1String(titleField), LocalizedText(QStringLiteral("DATA_TEXT"), field, field));
}

} // namespace

void RegisterCardWindows()
{
    TWindowFactory f;
    f.name = kCardWindows;
    f.site = TDockSite::Hidden;
    f.create = [](TShellServices& services, QWidget* parent) -> QWidget* { return new TCardWindows(services, parent); };
    RegisterWindowFactory(std::move(f));
}

TCardWindows::TCardWindows(TShellServices& mainWindow, QWidget* parent)
    : TDockableForm(parent), FMainWindow(mainWindow), FStore(new TCardStore(&mainWindow.State(), this))
{
    setObjectName(kCardWindows);
    InstallCardStore(FStore);
    BuildCardFieldLists();
    FReadErrors = FStore->ScanForCards();
    if (!FReadErrors.isEmpty())
        // Shown once the main window is up, not in the middle of its start.
        QTimer::singleShot(0, this, [errors = FReadErrors] {
            ShowWarningMessage(QStringLiteral("CARDFILE_READ_FAILED"), {errors.join(u'\n')});
        });

    TActionRegistry& a = FMainWindow.Actions();
    a.Add(
        QStringLiteral("WINDOW_CARDDESIGNER"),
        [this](QAction*) {
            TFormCardDesigner* designer = Designer();
            if (designer->isVisible()) {
                designer->close();
            } else {
                designer->show();
                designer->raise();
                designer->activateWindow();
            }
        },
        [this](QAction* act) {
            act->setCheckable(true);
            act->setChecked(FDesigner && FDesigner->isVisible());
        });

    // What the report settings dialog's form may name.
    FReportCommands.Add({{QStringLiteral("EDIT_CARDLAYOUT"),
                          [this] {
                              if (TGenericDataSet* values = OpenFormValues())
                                  EditCardLayout(values->GetField(QStringLiteral("RPT_CARDLAYOUT_SEL")));
                          }},
                         {QStringLiteral("REFRESH_CARDLAYOUT_PREVIEW"), [] { RefreshOpenCardLayoutChoice(); }},
                         {QStringLiteral("DEFAULT_RPT_COL"),
                          [](QAction* act) { DefaultColumnTitle(act, "RPT_GUESTLIST_DESCS", "RPT_GUESTLIST_COLS"); }},
                         {QStringLiteral("DEFAULT_RPT_PCOL"),
                          [](QAction* act) { DefaultColumnTitle(act, "RPT_PLACARD_DESCS", "RPT_PLACARD_COLS"); }}});
    TReportWindows::ReportConfigActions().append(FReportCommands.Actions());
    connect(FStore, &TCardStore::layoutsChanged, this, &RefreshOpenCardLayoutChoice);
    FPreview = new TCardLayoutPreview(FStore, this);
    TReportWindows::ReportConfigRenderProvider() = FPreview;
    // The menus are built before the tool windows: again, with the card
    // designer's command in them.
    FMainWindow.ApplyLanguage();
    // Unsaved changes of a design are asked about before the program ends.
    FMainWindow.Frame()->installEventFilter(this);
}

bool TCardWindows::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == FMainWindow.Frame() && e->type() == QEvent::Close && FDesigner && FDesigner->isVisible()) {
        FDesigner->close();
        if (FDesigner->isVisible()) {
            e->ignore();
            return true;
        }
    }
    return TDockableForm::eventFilter(watched, e);
}

TCardWindows::~TCardWindows()
{
    FMainWindow.Frame()->removeEventFilter(this);
    for (QAction* act : FReportCommands.Actions())
        TReportWindows::ReportConfigActions().removeAll(act);
    if (TReportWindows::ReportConfigRenderProvider() == FPreview)
        TReportWindows::ReportConfigRenderProvider() = nullptr;
    delete FDesigner.data();
    if (CardStore() == FStore)
        InstallCardStore(nullptr);
}

TFormCardDesigner* TCardWindows::Designer()
{
    if (!FDesigner) {
        TCardServices services;
        services.store = FStore;
        services.state = &FMainWindow.State();
        services.mainForm = &FMainWindow;
        services.translateAction = [this](QAction* act) { TranslateAction(act, &FMainWindow); };
        services.translateActionsImages = [](TNamedImageList* images, const QList<QAction*>& actions) {
            TranslateActionListImages(images, actions);
        };
        services.fontFamilies = [this] {
            const TTruetypeFontMap* fonts = FMainWindow.FontMap();
            return fonts ? fonts->EFontFamilies() : QStringList();
        };
        services.menus = FMainWindow.Menus();
        // A window of its own, not one of the main window's: the window
        // manager then keeps it neither in front of the main window nor
        // brings it there whenever the main window or one of its message
        // boxes is raised. This window frees it.
        FDesigner = new TFormCardDesigner(services, nullptr);
        // A saved layout shows in an open settings dialog at once.
        connect(FDesigner, &TFormCardDesigner::layoutSaved, this, &RefreshOpenCardLayoutChoice);
    }
    return FDesigner;
}

bool TCardWindows::EditCardLayout(const QString& name)
{
    TOV_CardLayout* layout = FStore->Layouts().FindItemByName(name);
    if (!layout)
        return false;
    TFormCardDesigner* designer = Designer();
    designer->SetCardLayout(layout);
    // A window of the open modal dialog takes input while the dialog waits;
    // it stands on its own again when the dialog closes.
    if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        const Qt::WindowFlags flags = designer->windowFlags();
        designer->setParent(modal, flags);
        connect(
            modal, &QDialog::finished, designer,
            [designer, flags] {
                const bool visible = designer->isVisible();
                designer->setParent(nullptr, flags);
                designer->setVisible(visible);
            },
            Qt::SingleShotConnection);
    }
    designer->show();
    designer->setEnabled(true);
    designer->raise();
    designer->activateWindow();
    return true;
}

void TCardWindows::UpdateFormUIL()
{
    BuildCardFieldLists();
    if (FDesigner)
        FDesigner->UpdateFormUIL();
}

void TCardWindows::UpdateFormColors()
{
    if (FDesigner)
        FDesigner->UpdateFormColors();
}
