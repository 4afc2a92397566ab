#pragma once
// The place cards in the main window: the program's card store (read from
// the cards files at start-up), the card designer (WINDOW_CARDDESIGNER), and
// what the report settings dialog offers for cards: the preview of the
// chosen card layout, EDIT_CARDLAYOUT and the default column titles
// (DEFAULT_RPT_COL, DEFAULT_RPT_PCOL).

#include "cards/carddesigner.h"
#include "controls/commandtable.h"
#include "controls/dockform.h"

#include <QPointer>

class QAction;
class TCardStore;
class TShellServices;
class TOV_CardLayout;

// Registers the card windows with the window factories (called once at
// start-up).
void RegisterCardWindows();

// Hidden tool window of the main window that keeps the card store and the
// designer.
class TCardWindows : public TDockableForm {
    Q_OBJECT
public:
    explicit TCardWindows(TShellServices& mainWindow, QWidget* parent = nullptr);
    ~TCardWindows() override;

    TCardStore* Store() const { return FStore; }
    // The designer, made on first use.
    TFormCardDesigner* Designer();
    TFormCardDesigner* ExistingDesigner() const { return FDesigner; }
    // Switches the designer to the layout and shows it usable above an open
    // modal dialog. False when no layout has that name.
    bool EditCardLayout(const QString& name);
    // What files of cards could not be read at start-up.
    const QStringList& ReadErrors() const { return FReadErrors; }

    void UpdateFormUIL() override;
    void UpdateFormColors() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    TShellServices& FMainWindow;
    TCardStore* FStore = nullptr;
    QPointer<TFormCardDesigner> FDesigner;
    QStringList FReadErrors;
    // What the report settings dialog's form may name.
    TCommandTable FReportCommands{this, {}};
    QObject* FPreview = nullptr;
};
