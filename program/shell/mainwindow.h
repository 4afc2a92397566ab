#pragma once
// The main window: owner of the program state (foundation/programstate.h:
// named data sets, role configuration, defaulting rules, the open event
// document), of the filters and menu definitions, and the real
// implementation of the main-window services of controls/mainform.h. Tool windows come from the window
// factories (windowfactory.h) when the window is first shown.

#include "controls/mainform.h"
#include "foundation/objectref.h"
#include "foundation/programstate.h"
#include "shell/centraltabs.h"
#include "shell/dockingsites.h"
#include "shell/personimport.h"
#include "shell/programhelp.h"
#include "shell/programpreferences.h"
#include "shell/seatfinder.h"
#include "shell/windowfactory.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QDockWidget;
class QLabel;
class QMenu;
class QTabBar;
class QTabWidget;
class QTimer;
class QToolBar;
class TActionRegistry;
class TActionTabControl;
class TDropFilesTarget;
class TBannerImage;
class TGPImageList;
class TGPImageList2;
class TGroupStateImageList;
class TEventDocument;
class TEventNotices;
class TGenericDataSet;
class TOV_Defaulter;
class TOV_FilterSet;
class TOV_Group;
class TOV_Report;
class TPgxViewer;
class TRoleConfig;
class TRoomWindow;
class TTableView;
class TOV_MenuList;
class TTableLibrary;
class TTruetypeFontMap;
class TVerInfo;

class TOVMainWindow : public QMainWindow, public TShellServices, public IDockFrame, public IPreferenceTargets {
    Q_OBJECT
public:
    // Builds the window and its state from the settings, language, menu
    // and data files (the settings files are opened when they are not yet).
    explicit TOVMainWindow(QWidget* parent = nullptr);
    ~TOVMainWindow() override;

    // Creates the tool windows, opens the first event (the command-line
    // file when it exists, else the new-event template), auto-loads the
    // last event when set, starts auto-save.
    void FormShow(const QString& commandLineFile);

    // ---- IShellWindows -----------------------------------------------------------
    QMainWindow* Frame() override { return this; }
    TProgramState& State() override { return *state_; }
    TEventDocument& Document() override { return *document_; }
    TActionRegistry& Actions() override { return *actions_; }
    TOV_MenuList* Menus() const override { return menus_.get(); }
    QToolBar* MainToolBar() const { return toolBar_; }
    QTabBar* WorkflowTabs() const override;
    QTabWidget* PageControl() const override { return pageControl_; }
    QWidget* ToolWindow(const QString& name) const override { return docking_->ToolWindow(name); }
    // ---- IProgramWindows ---------------------------------------------------------
    TGuestTreeWindow* GuestListWindow(bool second) const override;
    TGuestFormWindow* GuestFormWindow() const override;
    TQuickEntryWindow* QuickEntryWindow() const override;
    TRoomWindow* ContextRoomWindow() const override { return tabs_->ContextRoomWindow(); }
    TRoomWindows& RoomWindows() const override { return *roomWindows_; }
    void SetContextRoomWindow(TRoomWindow* window) override { tabs_->SetContextRoomWindow(window); }
    TSeatFinder* SeatFinder() const override { return seatFinder_.get(); }
    // The view mode of the room windows (vmGuestMode 0, vmRoomDesigner 1):
    // SetViewMode stores it and tells the room windows (the notice
    // viewModeChanged, which they hear).
    int RoomViewMode() const override { return roomViewMode_; }
    void SetViewMode(int mode) override;
    TShellNotices& ShellNotices() override { return *shellNotices_; }
    // Switches the window's redrawing off; one UnlockUpdate ends any number
    // of LockUpdate and repaints the whole window.
    void LockUpdate() override;
    void UnlockUpdate() override;
    bool UpdateLocked() const override { return updateLocked_; }

    // ---- Central tabs ----------------------------------------------------------
    // The tabs' leave checks, workflow steps, menus and context references.
    TCentralTabs& CentralTabs() { return *tabs_; }
    void ClearContextTargets() override { tabs_->ClearContextTargets(); }
    void ClearContextRoomView() override { SetContextRoomWindow(nullptr); }
    // ---- Docking --------------------------------------------------------------
    // The dock sites and the tool windows they hold.
    TDockingSites& Docking() { return *docking_; }
    void ShowGuestTree(bool visible) override { docking_->ShowGuestTree(visible); }
    void ShowTableLibrary(bool visible) override { docking_->ShowTableLibrary(visible); }
    void ShowToolWindow(QWidget* window, bool visible) override { docking_->ShowToolWindow(window, visible); }
    bool ToolWindowShown(QWidget* window) const override { return docking_->ToolWindowShown(window); }
    void HoldPageTabs(bool hold) override { docking_->HoldPageTabs(hold); }
    void TakeOffPages(const QList<QWidget*>& windows) override { docking_->TakeOffPages(windows); }
    // The strip pictures of the relation matrix (16 x 16), the group states
    // (30 x 20) and the data sources (16 x 16); empty when the picture is
    // missing.
    TGPImageList2* RelMatrixImages() const { return relMatrixImages_.get(); }
    TGroupStateImageList* GroupStateImages() const { return groupStateImages_.get(); }
    TGPImageList2* DBExplorerImages() const { return dbExplorerImages_.get(); }
    // The installed TrueType fonts, made on first use.
    const TTruetypeFontMap* FontMap() override;

    // "Orvanel - " + the event's name, "*" while modified.
    void UpdateCaption();
    // Re-reads every text after a language switch.
    void ApplyLanguage() override { preferences_->ApplyLanguage(); }
    // The help, the about box and the tip of the day.
    TProgramHelp& Help() { return *help_; }
    // The system settings and their dialog, the language and the colours.
    TProgramPreferences& Preferences() { return *preferences_; }
    TPersonImport& PersonImport() override { return *personImport_; }
    // The product customization of the configuration file: the partner id
    // (the customization layer of language files and pictures) and the
    // banner with its hot spot and link.
    void ApplyProductCustomization();
    TBannerImage* Banner() const { return banner_; }

    // ---- TOVMainForm ------------------------------------------------------------
    // Marks the open event changed or saved (the event's own rules apply).
    void SetEModified(bool value);
    QAction* FindAction(const QString& actname) override;
    void AddAction(QAction* action) override;
    QAction* NEWGROUPNAME_VALIDATE() override;
    TNamedImageList* ActionImages() override { return actionImages_.get(); }
    TNamedImageList* DBDragImages() override { return dbDragImages_.get(); }
    using TOVMainForm::SelectImagePath;
    bool SelectImagePath(QString& path, const QString& startFolder) override;
    bool SelectImagePathMulti(const QString& startFolder, QStringList& files) override;
    bool AutoGroupTables() override;
    TNamedImageList* LargeActionImages() override { return largeActionImages_.get(); }
    void ShowDockPanel(QWidget* panel, bool makeVisible, QWidget* client) override
    {
        docking_->ShowDockPanel(panel, makeVisible, client);
    }

protected:
    // Hints of menus, tool bars and windows go to the status line, except
    // the marker hints of the room canvas and the status bar.
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The window takes its stored place before it is shown the first time.
    void setVisible(bool visible) override;

private:
    // Puts the window where the user settings say (section WindowPos), once.
    void placeWindow();
    // On a first start: makes the whole framed window fit the work area
    // once the window system has framed it.
    void fitFrameIntoWorkArea();
    // The log console receives the lines of imports, grouping and roles.
    void installLogConsole();
    void removeLogConsole();
    // ---- IPreferenceTargets ------------------------------------------------------
    void TranslateFrame() override;
    void ColourFrame(const QColor& skin) override;
    // The tool windows, then the pages on its tabs that are none of them
    // (report previews, further room windows).
    void ForEachWindow(const std::function<void(TDockableForm*)>& dockable,
                       const std::function<void(TTableView*)>& room) const override;
    // The parts of the construction, in the order the constructor runs them.
    void createSettings();
    void createSharedGraphics();
    void createImageLists();
    void loadDefinitionFiles();
    void createObjectLibrary();
    void createEventServices();
    void createDocument();
    void buildCentralArea();
    void buildToolBar();
    void createDropTarget();
    void createActions();
    void buildMenus();
    void buildLanguageMenu();
    void buildWorkflowTabs();
    void buildStatusBar();
    void createToolWindows();
    void createToolWindowsQuietly();
    void eventReplaced();
    // The caption, the status bar and the save command follow the event's
    // modified flag.
    void eventModifiedChanged();
    // Asks every window that edits something of the open event to let go of
    // it (factories' releaseEvent); false when one keeps it.
    bool releaseEditors();
    void updateStatusBar();
    void updateRecentFiles(QAction* action);
    void showWorkflow(const QString& name);
    void showWorkflowQuietly(const QString& name);
    // The title bar and frame around the window's client area (none before
    // it is shown).
    QMargins windowFrameMargins() const;

    // First, so that it goes last: the models read it until the end.
    std::unique_ptr<TProgramState> state_;
    // The state's own data sets.
    TGenericDataSet* systemData_ = nullptr;
    TGenericDataSet* importData_ = nullptr;
    TGenericDataSet* localData_ = nullptr;
    TGenericDataSet* exportData_ = nullptr;
    std::unique_ptr<TRoleConfig> roleConfig_;
    std::unique_ptr<TOV_Defaulter> defaulter_;
    std::unique_ptr<TOV_FilterSet> filters_;
    std::unique_ptr<TTableLibrary> tableLibrary_; // the object library
    std::unique_ptr<TOV_MenuList> menus_;
    std::unique_ptr<TVerInfo> verInfo_;
    std::unique_ptr<TTruetypeFontMap> fontMap_;
    std::unique_ptr<TNamedImageList> actionImages_, largeActionImages_, dbDragImages_;
    std::unique_ptr<TGPImageList> gpGroupImages_;
    std::unique_ptr<TGPImageList2> relMatrixImages_, dbExplorerImages_;
    std::unique_ptr<TGroupStateImageList> groupStateImages_;
    TActionRegistry* actions_ = nullptr;
    // The open event's and the roles' notices for the windows; follows each
    // new event once the previous one is freed.
    TEventNotices* notices_ = nullptr;
    TEventDocument* document_ = nullptr;
    bool tearingDown_ = false;
    bool placed_ = false;
    // A first start's window whose frame is not known yet: it is fitted into
    // the work area when the frame comes.
    bool fitFramePending_ = false;
    int fitFrameLooks_ = 0;
    bool ownsSettingsFiles_ = false;
    int roomViewMode_ = 0;
    bool updateLocked_ = false;
    std::unique_ptr<TSeatFinder> seatFinder_;
    TShellNotices* shellNotices_ = nullptr;
    TRoomWindows* roomWindows_ = nullptr;

    QToolBar* toolBar_ = nullptr;
    TBannerImage* banner_ = nullptr;
    TActionTabControl* workflowTabs_ = nullptr;
    TDropFilesTarget* dropFiles_ = nullptr;
    QTabWidget* pageControl_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QMenu* languageMenu_ = nullptr;
    QLabel* countLabels_[4] = {};
    std::unique_ptr<TCentralTabs> tabs_;
    std::unique_ptr<TDockingSites> docking_;
    std::unique_ptr<TProgramHelp> help_;
    std::unique_ptr<TProgramPreferences> preferences_;
    std::unique_ptr<TPersonImport> personImport_;
};
