#include "shell/mainwindow.h"

#include "controls/amhelper.h"
#include "controls/colorpickcombo.h"
#include "controls/dockform.h"
#include "controls/ovcontrols.h"
#include "controls/ovmenus.h"
#include "controls/ovprintdialogs.h"
#include "event/defaulter.h"
#include "event/eventdata.h"
#include "event/eventnotifier.h"
#include "event/fields.h"
#include "event/filterset.h"
#include "event/personlist.h"
#include "event/role.h"
#include "event/seating.h"
#include "foundation/cursors.h"
#include "foundation/dataset.h"
#include "foundation/drawing.h"
#include "foundation/imagelist.h"
#include "foundation/imagelist_named.h"
#include "foundation/inifile.h"
#include "foundation/ovexceptions.h"
#include "foundation/ovfonts.h"
#include "foundation/ovmsgdlg.h"
#include "foundation/ovsetup.h"
#include "foundation/ovuil.h"
#include "foundation/pathutils.h"
#include "foundation/programstate.h"
#include "foundation/settingsfiles.h"
#include "foundation/startup.h"
#include "foundation/versioninfo.h"
#include "guestui/guestform.h"
#include "guestui/guestwindows.h"
#include "guestui/quickentry.h"
#include "platform/colour.h"
#include "platform/folders.h"
#include "platform/messageform.h"
#include "platform/prompts.h"
#include "reports/ovlayoutdll.h"
#include "reports/pgxviewer.h"
#include "rooms/guest.h"
#include "rooms/roomgroup.h"
#include "rooms/scores.h"
#include "rooms/seat.h"
#include "rooms/tablelibrary.h"
#include "rooms/userobjects.h"
#include "roomview/roomcanvas.h"
#include "roomview/roomprint.h"
#include "roomview/roomwindow.h"
#include "shell/actionregistry.h"
#include "shell/banner.h"
#include "shell/colormaps.h"
#include "shell/configform.h"
#include "shell/eventdocument.h"
#include "shell/layoutresolvers.h"
#include "shell/startwindows.h"
#include "shell/tabbars.h"
#include "shell/windowfactory.h"
#include "shell/windows_tickets.h"
#include "shell/workflow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

#include <optional>

namespace {

const char* const kWorkflowActions[] = {"EVENT_EDITOR", "ROOM_DESIGNER", "GUEST_QUICKENTRY", "GUEST_EDITOR",
                                        "GUEST_PLACEMENT"};

QString uiLabel(const QString& key, const QString& def) { return LocalizedText(QStringLiteral("UI_LABELS"), key, def); }

// A window without anything to show keeps its tab or frame out of sight.
bool hasContent(const QWidget* window)
{
    const auto* dockable = qobject_cast<const TDockableForm*>(window);
    return !dockable || dockable->HasContent();
}

// The main window's start-up step: the message box's Help button opens the
// program's help.
void startMainWindowModule()
{
    ov::TMessageForm::SetHelpHandler([](int) { OpenDocumentSafely(HelpFilePath(QStringLiteral("index.htm"))); });
}

void stopMainWindowModule() { ov::TMessageForm::SetHelpHandler({}); }

OV_MODULE_STARTUP(StartupMainWindow, MainWindow, startMainWindowModule, stopMainWindowModule);

} // namespace

// ---- Construction -----------------------------------------------------------------------

TOVMainWindow::TOVMainWindow(QWidget* parent) : QMainWindow(parent), state_(std::make_unique<TProgramState>())
{
    state_->SetOpenEvent([this] { return OpenEventOf(document_ ? document_->Event() : nullptr); });
    state_->SetLoading([this] { return tearingDown_ || !document_ || document_->Loading(); });
    InstallProgramState(state_.get());
    InstallMainForm(this);
    ov::SetPromptMainWindow(this);
    InstallEventServices();
    InstallGuestScores();
    notices_ = new TEventNotices(this);
    state_->SetEventNotices(notices_);
    createSettings();
    SetSplashStatus(QStringLiteral("STARTUP_STAGE1"));
    createSharedGraphics();
    verInfo_ = std::make_unique<TVerInfo>();
    state_->SetVerInfo(verInfo_.get());
    SetSplashStatus(QStringLiteral("STARTUP_STAGE2"));
    createImageLists();
    SetSplashStatus(QStringLiteral("STARTUP_STAGE3"));
    RegisterScreenCursors();
    actions_ = new TActionRegistry(this);
    state_->SetCommandSink([this](QAction* action) { AddAction(action); });
    state_->SetCommandFinder([this](const QString& name) { return FindAction(name); });
    shellNotices_ = new TShellNotices(this);
    roomWindows_ = new TRoomWindows(*state_, this);
    SetSplashStatus(QStringLiteral("STARTUP_STAGE4"));
    loadDefinitionFiles();
    // The guest and group field lists: which fields are numbers, dates or
    // translated codes, for lists, reports and the import.
    CreateFieldCatalogues();
    SetSplashStatus(QStringLiteral("STARTUP_STAGE5"));
    installLogConsole();
    SetSplashStatus(QStringLiteral("STARTUP_STAGE6"));
    createObjectLibrary();
    SetSplashStatus(QStringLiteral("STARTUP_STAGE7"));
    createEventServices();
    createDocument();
    buildCentralArea();
    seatFinder_ = std::make_unique<TSeatFinder>(*state_, *shellNotices_, *roomWindows_, *pageControl_);
    buildToolBar();
    createActions();
    buildPopupMenus();
    preferences_->InitColorPickerCaptions();
    actions_->TranslateAll(this);
    buildMenus();
    buildWorkflowTabs();
    buildStatusBar();
    createDropTarget();
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);
    preferences_->UpdateFormColors();
    ApplyProductCustomization();
    UpdateCaption();
}

namespace {

// A definition file of the configuration folder; a file that cannot be read
// is logged and the program goes on without it.
template <class T>
std::unique_ptr<T> loadDefinitionFile(const char* name)
{
    try {
        return std::make_unique<T>(ConfigFilePath(QString::fromLatin1(name)));
    } catch (const EOvError& e) {
        qWarning("%s", qPrintable(e.message()));
    }
    return nullptr;
}

} // namespace

// The named data sets, the settings files and the language.
void TOVMainWindow::createSettings()
{
    systemData_ = state_->SystemData();
    importData_ = state_->ImportData();
    localData_ = state_->LocalData();
    if (!UserSettingsFile()) {
        OpenProgramSettingsFiles();
        ownsSettingsFiles_ = true;
    }
    systemData_->LoadDefaults(QStringLiteral("SYSTEMDATA"));
    help_ = std::make_unique<TProgramHelp>(*this, *systemData_);
    preferences_ = std::make_unique<TProgramPreferences>(*state_, *notices_, *help_, *this, *this);
    preferences_->LoadSystemSettings();
    SwitchLanguage(systemData_->GetField(QStringLiteral("LANGUAGE"), QStringLiteral("DE")));
}

// The skin colour and the drawing resources rooms and cards share.
void TOVMainWindow::createSharedGraphics()
{
    const QString skin = UserSettingsFile()->ReadString(QStringLiteral("Skin Settings"),
                                                        QStringLiteral("DefaultBackgroundColor"), QString());
    // "$00BBGGRR" or a colour name of the platform.
    if (const std::optional<QColor> color = SkinColor(skin))
        state_->SetColorMapColor(static_cast<int>(ov::QColorToColor(*color) & 0x00FFFFFFu));
    InitSharedGraphics();
    SharedPenGridDot.setColor(
        QColor::fromRgba(ParseGridColor(systemData_->GetField(QStringLiteral("SYS_COLOR_GRID")))));
}

void TOVMainWindow::createImageLists()
{
    actionImages_ = std::make_unique<TNamedImageList>(16, 16);
    largeActionImages_ = std::make_unique<TNamedImageList>(24, 24);
    dbDragImages_ = std::make_unique<TNamedImageList>(32, 32);
    gpGroupImages_ = std::make_unique<TGPImageList>();
    const QString system = QStringLiteral("system");
    relMatrixImages_ = std::make_unique<TGPImageList2>(DataFolderPath(QStringLiteral("relations.png"), system), 16, 16);
    groupStateImages_ = std::make_unique<TGroupStateImageList>(
        DataFolderPath(QStringLiteral("groupstates.png"), system), 30, 20);
    dbExplorerImages_ = std::make_unique<TGPImageList2>(DataFolderPath(QStringLiteral("dbicons.png"), system), 16, 16);
    // The placeholders of missing pictures and print areas, known by their
    // full path.
    for (const char* name : {"missing_image.png", "printarea.png"}) {
        const QString path = DataFolderPath(QString::fromLatin1(name), system);
        QImage picture(path);
        if (!picture.isNull())
            SharedImageMap.AddImage(path, picture);
    }
    for (const char* name : {"dbdrag0.png", "dbdrag1.png"}) {
        const QString path = DataFolderPath(QString::fromLatin1(name), system);
        QImage picture(path);
        if (!picture.isNull())
            dbDragImages_->AddImage(QString::fromLatin1(name), picture);
    }
}

void TOVMainWindow::loadDefinitionFiles()
{
    defaulter_ = loadDefinitionFile<TOV_Defaulter>("defaulting.xml");
    state_->SetDefaulter(defaulter_.get());
    filters_ = loadDefinitionFile<TOV_FilterSet>("filters.xml");
    menus_ = loadDefinitionFile<TOV_MenuList>("menus.xml");
}

// The object library: the program's objects, then the user's own.
void TOVMainWindow::createObjectLibrary()
{
    tableLibrary_ = std::make_unique<TTableLibrary>();
    for (const auto& [file, user] :
         {std::pair{ConfigFilePath(QStringLiteral("objects.xml")), false}, std::pair{UserObjectsFilePath(), true}}) {
        try {
            tableLibrary_->ReadTablesXML(file, user);
        } catch (const EOvError& e) {
            // A refused library file (damaged, or building beyond what a
            // library file may) is named to the user; the library goes on
            // without it.
            ShowMessageDialog(e.message(), QCoreApplication::applicationName(), ov::MessageKind::Error, 0, 2, ov::mbOK);
        }
    }
    EventServices().tableLibrary = tableLibrary_.get();
}

// The role configuration, the export settings and the layout library's
// resolvers.
void TOVMainWindow::createEventServices()
{
    roleConfig_ = std::make_unique<TRoleConfig>();
    // The program's roles are named by the seats and guests of the event the
    // user has open.
    roleConfig_->SetEventSource([this]() -> IEventData* { return document_ ? document_->Event() : nullptr; });
    state_->SetRoleConfig(roleConfig_.get());
    notices_->FollowRoles(roleConfig_.get());
    exportData_ = state_->ExportData();
    exportData_->LoadDefaults(QStringLiteral("EXPORTDATA"));
    // The layout library asks for pictures and fonts through the resolvers
    // once it is loaded.
    OVLayoutDLL().OnInitialize = OnLayoutEngineInitialize;
    SetResolverFontMap([this] { return FontMap(); });
}

void TOVMainWindow::createDocument()
{
    document_ = new TEventDocument(systemData_, UserSettingsFile(), this);
    notices_->FollowEvent(document_->Event());
    // Before a new or opened event replaces this one, the windows let go of
    // what they edit (the guest window may ask about unapplied edits).
    document_->OnReleaseEditors = [this] { return releaseEditors(); };
    personImport_ = std::make_unique<TPersonImport>(*document_, *notices_, [this] {
        if (QAction* editor = FindAction(QStringLiteral("GUEST_EDITOR")))
            actions_->Update(editor);
        updateStatusBar();
    });
    connect(document_, &TEventDocument::replaced, this, &TOVMainWindow::eventReplaced);
    connect(document_, &TEventDocument::captionChanged, this, &TOVMainWindow::UpdateCaption);
    connect(notices_, &TEventNotifier::modifiedChanged, this, &TOVMainWindow::eventModifiedChanged);
    connect(document_, &TEventDocument::aboutToReplace, this, [this] {
        contextReportView_ = nullptr;
        contextReport_ = nullptr;
    });
}

// The banner, the workflow tabs and the central tab host, one below the
// other, and the status bar.
void TOVMainWindow::buildCentralArea()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    banner_ = new TBannerImage(central);
    banner_->SetOpener(&OpenDocumentSafely);
    layout->addWidget(banner_);
    workflowTabs_ = new TActionTabControl(central);
    workflowTabs_->setObjectName(QStringLiteral("TabControl1"));
    workflowTabs_->setExpanding(false);
    workflowTabs_->setDrawBase(true);
    layout->addWidget(workflowTabs_);
    auto* pages = new TOVPageControl(central);
    pages->SetDockSites(this); // its windows are dragged out and back through the main window
    pageControl_ = pages;
    pageControl_->setObjectName(QStringLiteral("PageControl1"));
    pageControl_->setDocumentMode(true);
    layout->addWidget(pageControl_, 1);
    QTabBar* tabs = pageControl_->tabBar();
    tabs->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tabs, &QWidget::customContextMenuRequested, this, [this, tabs](const QPoint& pos) {
        QMenu* menu = PageControlContextPopup(pos);
        if (!menu->isEmpty())
            menu->popup(tabs->mapToGlobal(pos));
    });
    tabs->setAcceptDrops(true); // a drag over a tab opens it
    tabs->installEventFilter(this);
    workflowTabs_->installEventFilter(this);
    connect(pageControl_, &QTabWidget::currentChanged, this, &TOVMainWindow::pageChanged);
    setCentralWidget(central);
    setStatusBar(new TOVColoredStatusBar(this));
}

void TOVMainWindow::buildToolBar()
{
    toolBar_ = new TOVToolbar(this);
    toolBar_->setWindowTitle(QStringLiteral("OVToolBar1"));
    addToolBar(toolBar_);
    toolBar_->setObjectName(QStringLiteral("OVToolBar1"));
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar_->setIconSize(QSize(24, 24));
    toolBar_->setMovable(false);
}

// The context menus of the central tabs; their entries come with the menus.
void TOVMainWindow::buildPopupMenus()
{
    const std::pair<QMenu**, const char*> popups[] = {{&roomTabPopup_, "RoomTabPopupMenu"},
                                                      {&reportTabPopup_, "ReportTabPopupMenu"},
                                                      {&pagePopup_, "PageControlPopupMenu"}};
    for (const auto& [menu, name] : popups) {
        *menu = new QMenu(this);
        (*menu)->setObjectName(QString::fromLatin1(name));
        actions_->WatchMenu(*menu);
    }
}

// Event files dropped from the desktop (the window takes them once it is
// shown).
void TOVMainWindow::createDropTarget()
{
    dropFiles_ = new TDropFilesTarget(this);
    dropFiles_->OnDropFiles = [this](TDropFilesTarget*, const TDropFilesInfo& info) {
        document_->DropFiles(info.Files);
    };
}

void TOVMainWindow::ApplyProductCustomization()
{
    const QString section = QStringLiteral("Product Customization");
    TUTF8ConfigFile* config = ConfigFile();
    auto read = [&](const char* key, const QString& def) {
        return config ? config->ReadString(section, QString::fromLatin1(key), def) : def;
    };
    const QString bannerName = read("BannerBitmap", QStringLiteral("banner.jpg"));
    const QString partner = read("PartnerId", QString());
    banner_->SetLink(read("PartnerLink", QString()));
    banner_->SetHotspot(BannerHotspotFromText(read("BannerHotspot", QString())));
    if (!partner.isEmpty()) {
        systemData_->SetField(QStringLiteral("CUST_PARTNER_ID"), partner);
        SetCustomizationId(partner);
    }
    // The banner is a picture of the "system" folder only.
    QImage picture;
    if (!bannerName.isEmpty() && !bannerName.contains(QLatin1Char('/')) && bannerName != QLatin1String("..")) {
        const QString path = DataFolderPath(bannerName, QStringLiteral("system"));
        if (QFileInfo(path).isFile())
            picture.load(path);
    }
    banner_->SetPicture(picture);
}

TOVMainWindow::~TOVMainWindow()
{
    tearingDown_ = true;
    actions_->disconnect();
    // The drop target lets go of the window while it is still whole.
    delete dropFiles_;
    dropFiles_ = nullptr;
    // The tab rows and windows outlive this body (their parent frees them):
    // nothing of theirs may reach this window's members any more.
    pageControl_->tabBar()->removeEventFilter(this);
    workflowTabs_->removeEventFilter(this);
    disconnect(pageControl_, nullptr, this, nullptr);
    for (QWidget* window : leaveChecks_.keys())
        disconnect(window, nullptr, this, nullptr);
    leaveChecks_.clear();
    preferences_.reset(); // frees the settings dialog
    help_.reset();
    removeLogConsole();
    TColorPickerForm::FreeShared(); // keeps the custom colours
    if (OVLayoutDLL().OnInitialize == OnLayoutEngineInitialize)
        OVLayoutDLL().OnInitialize = nullptr;
    SetResolverFontMap({});
    for (const QPointer<QWidget>& w : toolWindows_)
        delete w.data(); // they unregister their listeners before the lists go
    personImport_.reset();
    delete document_;
    document_ = nullptr;
    if (EventServices().tableLibrary == tableLibrary_.get())
        EventServices().tableLibrary = nullptr;
    tableLibrary_.reset();
    state_->SetRoleConfig(nullptr);
    roleConfig_.reset();
    filters_.reset();
    state_->SetDefaulter(nullptr);
    defaulter_.reset();
    menus_.reset();
    FreeFieldCatalogues();
    if (MainForm() == this)
        InstallMainForm(nullptr);
    // The members that go after this body are no longer program state.
    if (ProgramState() == state_.get())
        InstallProgramState(nullptr);
    if (ownsSettingsFiles_)
        CloseProgramSettingsFiles();
}

void TOVMainWindow::SetViewMode(int mode)
{
    roomViewMode_ = mode;
    emit shellNotices_->viewModeChanged(mode);
}

void TOVMainWindow::LockUpdate()
{
    updateLocked_ = true;
    setUpdatesEnabled(false);
}

void TOVMainWindow::UnlockUpdate()
{
    updateLocked_ = false;
    setUpdatesEnabled(true);
    update();
}

const TTruetypeFontMap* TOVMainWindow::FontMap()
{
    // Reading every installed font takes a while: made when first asked for
    // (by the font resolver or a font list), not at start-up.
    if (!fontMap_) {
        fontMap_ = std::make_unique<TTruetypeFontMap>();
        localData_->SetField(QStringLiteral("SYS_AVAILABLE_FONTS"), fontMap_->EFontNames());
    }
    return fontMap_.get();
}

// ---- Actions ------------------------------------------------------------------------------

void TOVMainWindow::createActions()
{
    TActionRegistry& a = *actions_;
    auto enableWithEvent = [this](QAction* act) { act->setEnabled(state_->EventData() != nullptr); };
    a.Add(QStringLiteral("NEWEVENT"), [this](QAction*) { document_->NewEvent(); });
    a.Add(QStringLiteral("LOADEVENT"), [this](QAction*) { document_->LoadEventWithDialog(); });
    a.Add(
        QStringLiteral("SAVEEVENT"), [this](QAction*) { document_->Save(); },
        [this](QAction* act) { act->setEnabled(document_->Modified()); });
    a.Add(
        QStringLiteral("SAVEEVENTAS"), [this](QAction*) { document_->SaveAs(); }, enableWithEvent);
    QAction* recent = a.Add(QStringLiteral("RECENTFILES_SEL"), {}, [this](QAction* act) { updateRecentFiles(act); });
    recentMenu_ = new QMenu(this);
    recent->setMenu(recentMenu_);
    a.Add(QStringLiteral("EXIT_ACTION"), [this](QAction*) { close(); });
    QAction* language = a.Add(QStringLiteral("LANGUAGE"), {}, [](QAction* act) { act->setEnabled(true); });
    languageMenu_ = new QMenu(this);
    language->setMenu(languageMenu_);
    a.Add(QStringLiteral("SYSCONFIG"), [this](QAction*) { preferences_->ConfigForm()->ShowModal(); });
    a.Add(QStringLiteral("ABOUT_OV"), [this](QAction*) { ov::Prompts().runDialog(*help_->AboutForm()); });
    a.Add(QStringLiteral("HELP_EXEC"), [this](QAction*) { help_->Open(); });
    for (const char* name : kWorkflowActions) {
        const QString n = QString::fromLatin1(name);
        a.Add(
            n, [this, n](QAction*) { showWorkflow(n); },
            [this, n](QAction* act) {
                bool has = false;
                for (const TWindowFactory& f : WindowFactories())
                    has = has || (f.workflow == n && ToolWindow(f.name));
                // Designing needs a room; seating needs a room and a guest.
                TEventDataset* event = state_->EventData();
                const bool rooms = event && event->RoomList()->Count() > 0;
                if (n == QLatin1String("ROOM_DESIGNER"))
                    has = has && rooms;
                else if (n == QLatin1String("GUEST_PLACEMENT"))
                    has = has && rooms && event->PersonCount() > 0;
                act->setEnabled(has && event);
                // One step is ticked: the one the workflow tabs show.
                const int current = workflowTabs_ ? workflowTabs_->currentIndex() : -1;
                act->setChecked(current >= 0 && current == workflowTabs_->TabOfAction(n));
            },
            true);
    }
    // The plan and budget pages: to the front, with neither the object
    // library nor the guest list beside them.
    for (const QString* page : {&ovwin::PlanForm, &ovwin::BudgetForm}) {
        const QString name = *page;
        a.Add(
            name == ovwin::PlanForm ? QStringLiteral("EVENT_PLAN") : QStringLiteral("EVENT_BUDGET"),
            [this, name](QAction*) {
                QWidget* w = ToolWindow(name);
                if (!w)
                    return;
                ShowTableLibrary(false);
                ShowGuestTree(false);
                ShowDockPanel(nullptr, true, w);
            },
            [this, name](QAction* act) {
                QWidget* window = ToolWindow(name);
                act->setEnabled(state_->EventData() && window && hasContent(window));
            });
    }
    // The second guest list's tab: guest mode with the guest list shown.
    a.Add(
        QStringLiteral("GUEST_TREELIST2"), [this](QAction*) { showWorkflow(QStringLiteral("GUEST_TREELIST2")); },
        [this](QAction* act) { act->setEnabled(ToolWindow(ovwin::GuestList2) != nullptr); });
    for (int mode : {0, 1}) {
        a.Add(
            mode == 0 ? QStringLiteral("VIEWMODE_EVENT") : QStringLiteral("VIEWMODE_DESIGN"),
            [this, mode](QAction*) {
                LockUpdate();
                SetViewMode(mode);
                UnlockUpdate();
            },
            [this, mode](QAction* act) {
                act->setEnabled(true);
                act->setChecked(roomViewMode_ == mode);
            },
            true);
    }
    a.Add(QStringLiteral("STATUSBARUPDATE"), {}, [this](QAction*) { updateStatusBar(); });
    QAction* banner = a.Add(
        QStringLiteral("TOGGLE_BANNER"), [this](QAction* act) { banner_->SetShown(act->isChecked()); },
        // Without a banner picture there is nothing to show or hide.
        [this](QAction* act) { act->setEnabled(banner_->HasPicture()); }, true);
    banner->setChecked(true);
    // The workflow tabs show while the command is ticked.
    QAction* workflow = a.Add(
        QStringLiteral("TOGGLE_WORKFLOW"), [this](QAction* act) { workflowTabs_->setVisible(act->isChecked()); }, {},
        true);
    workflow->setChecked(true);
    // The printer the program prints on (rooms, tickets) is set up here.
    a.Add(QStringLiteral("PRINT_CONFIG"), [this](QAction*) {
        TOVPrinterSetupDialog dialog(&CurrentRoomPrinter(), this);
        dialog.SetBackgroundColor(state_->ColorMapColor());
        ov::Prompts().runDialog(dialog);
    });
    // PRINT prints what the active page shows: a room window's room or a
    // preview's report, through that window's own print command, whose
    // rule (run first) decides whether PRINT is enabled.
    auto pagePrintCommand = [this]() -> QAction* {
        // Ticketing mode prints the ticked tickets.
        if (QAction* tickets = TicketingCommand(QStringLiteral("PRINT")))
            return tickets;
        QWidget* page = pageControl_ ? pageControl_->currentWidget() : nullptr;
        if (auto* room = dynamic_cast<TRoomWindow*>(page)) {
            room->UpdateActions();
            return room->Command(QStringLiteral("PRINT_ROOM"));
        }
        if (auto* preview = dynamic_cast<TPgxViewer*>(page)) {
            preview->UpdateActions();
            return preview->Action(QStringLiteral("ActionPrint"));
        }
        return nullptr;
    };
    a.Add(
        QStringLiteral("PRINT"),
        [pagePrintCommand](QAction*) {
            if (QAction* print = pagePrintCommand(); print && print->isEnabled())
                print->trigger();
        },
        [pagePrintCommand](QAction* act) {
            QAction* print = pagePrintCommand();
            act->setEnabled(print && print->isEnabled());
        });
    if (filters_) {
        TMainFormFilterActionList list;
        filters_->CreateActions(list);
    }
}

QAction* TOVMainWindow::FindAction(const QString& actname) { return actions_ ? actions_->Find(actname) : nullptr; }

void TOVMainWindow::AddAction(QAction* action)
{
    actions_->Adopt(action);
    if (auto* uil = qobject_cast<TUILAction*>(action)) {
        actions_->SetUpdate(action, [this, uil](QAction*) { preferences_->LanguageChangeUpdate(uil); });
        connect(uil, &QAction::triggered, this, [this, uil] { preferences_->LanguageChangeExecute(uil); });
    }
    // Filter and sort actions update through the handlers they are bound to
    // (by the window whose filter or order they choose, once it is made).
    if (auto* filter = dynamic_cast<TGuestFilterAction*>(action))
        actions_->SetUpdate(action, [filter](QAction*) { filter->Update(); });
    else if (auto* sorter = dynamic_cast<TGuestSortAction*>(action))
        actions_->SetUpdate(action, [sorter](QAction*) { sorter->Update(); });
}

QAction* TOVMainWindow::NEWGROUPNAME_VALIDATE()
{
    QAction* action = FindAction(QStringLiteral("NEWGROUPNAME_VALIDATE"));
    return action ? action : actions_->Add(QStringLiteral("NEWGROUPNAME_VALIDATE"), {});
}

void TOVMainWindow::updateRecentFiles(QAction* action)
{
    // One file action per recent file; an entry without a file hides itself.
    const QStringList files = document_->RecentFiles();
    QList<TOVFilenameAction*> items;
    for (QAction* a : recentMenu_->actions())
        if (auto* item = dynamic_cast<TOVFilenameAction*>(a))
            items << item;
    while (items.size() < files.size()) {
        auto* item = new TOVFilenameAction(recentMenu_);
        connect(item, &QAction::triggered, this, [this, item] {
            if (!item->FFileName.isEmpty())
                document_->OpenRecentFile(item->FFileName);
        });
        recentMenu_->addAction(item);
        items << item;
    }
    bool any = false;
    for (int i = 0; i < items.size(); ++i) {
        TOVFilenameAction* item = items[i];
        item->FFileName = i < files.size() ? files[i] : QString();
        QString shown = item->FFileName;
        item->setText(QStringLiteral("&%1 %2").arg(i).arg(shown.replace(QLatin1Char('&'), QLatin1String("&&"))));
        item->Update();
        any = any || item->isVisible();
    }
    action->setEnabled(any);
}

// ---- Menus, tool bar, language -----------------------------------------------------------

void TOVMainWindow::buildMenus()
{
    const TActionLookup lookup = [this](const QString& name) { return FindAction(name); };
    menuBar()->clear();
    toolBar_->clear();
    if (!menus_)
        return;
    if (TOV_MenuItem* bar = menus_->GetItemById(QStringLiteral("MAINMENUBAR"))) {
        bar->CreateActionClients(menuBar(), lookup);
        const auto menus = menuBar()->findChildren<QMenu*>();
        for (QMenu* m : menus)
            actions_->WatchMenu(m);
    }
    if (TOV_MenuItem* tools = menus_->GetItemById(QStringLiteral("MAINFORM_TOOLBAR"))) {
        toolBar_->setIconSize(tools->Size() == 2 ? QSize(24, 24) : QSize(16, 16));
        tools->ConfigureToolbar(toolBar_, lookup);
    }
    buildLanguageMenu();
    actions_->WatchMenu(recentMenu_);
}

void TOVMainWindow::buildLanguageMenu()
{
    // The entry of the LANGUAGE action in the menu bar gets one entry per
    // language of the configuration.
    const TActionManagerHelper helper(menuBar());
    QAction* item = helper.FindItemByAction(FindAction(QStringLiteral("LANGUAGE")));
    QMenu* menu = item && item->menu() ? item->menu() : languageMenu_;
    menu->clear();
    QStringList codes;
    if (TUTF8ConfigFile* config = ConfigFile())
        config->ReadSection(QStringLiteral("Languages"), codes);
    if (codes.isEmpty())
        codes = {QStringLiteral("DE"), QStringLiteral("EN")};
    for (const QString& code : codes)
        if (QAction* action = LanguageAction(code)) {
            TranslateAction(action, this);
            menu->addAction(action);
        }
}

void TOVMainWindow::buildWorkflowTabs()
{
    while (workflowTabs_->count() > 0)
        workflowTabs_->removeTab(0);
    // One tab per step, named by its action and then bound to it: the tab
    // shows the action's caption, and a click on a tab whose action is off
    // (updated first) chooses nothing.
    for (const char* name : kWorkflowActions)
        workflowTabs_->addTab(QString::fromLatin1(name));
    for (const char* name : kWorkflowActions) {
        QAction* action = FindAction(QString::fromLatin1(name));
        workflowTabs_->SetTabAction(QString::fromLatin1(name), action);
        const int index = workflowTabs_->TabOfAction(action->objectName());
        workflowTabs_->setTabEnabled(index, action->isEnabled());
        workflowTabs_->setTabToolTip(index, action->statusTip());
        connect(action, &QAction::changed, workflowTabs_, [this, action, index] {
            workflowTabs_->UpdateTabs();
            workflowTabs_->setTabEnabled(index, action->isEnabled());
        });
    }
    workflowTabs_->OnUpdateAction = [this](QAction* action) { actions_->Update(action); };
    connect(workflowTabs_, &QTabBar::tabBarClicked, this, [this](int index) {
        if (QAction* action = workflowTabs_->TabAction(index); action && action->isEnabled())
            action->trigger();
    });
}

void TOVMainWindow::buildStatusBar()
{
    static const char* const hints[] = {"HINT_PERSONCOUNT", "HINT_INVITEDCOUNT", "HINT_CONFIRMEDCOUNT",
                                        "HINT_SEATEDCOUNT"};
    for (int i = 0; i < 4; ++i) {
        countLabels_[i] = new QLabel(statusBar());
        countLabels_[i]->setObjectName(QString::fromLatin1(hints[i]));
        countLabels_[i]->setMinimumWidth(50);
        countLabels_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        statusBar()->addPermanentWidget(countLabels_[i]);
    }
    updateStatusBar();
}

void TOVMainWindow::updateStatusBar()
{
    static const char* const defaults[] = {"%d persons in this event", "%d invited guests", "%d confirmed guests",
                                           "%d seated guests"};
    // Each count is named in front of it.
    static const char* const labels[][2] = {{"STATUS_PERSONS", "Persons"},
                                            {"STATUS_INVITED", "Invited"},
                                            {"STATUS_CONFIRMED", "Confirmed"},
                                            {"STATUS_SEATED", "Seated"}};
    TEventDataset* event = state_->EventData();
    const int counts[4] = {event ? event->PersonCount() : 0, event ? event->GuestCount() : 0,
                           event ? event->ConfirmedCount() : 0, event ? event->SeatedCount() : 0};
    for (int i = 0; i < 4; ++i) {
        if (!countLabels_[i])
            continue;
        const QString text = event ? uiLabel(QString::fromLatin1(labels[i][0]), QString::fromLatin1(labels[i][1])) +
                QStringLiteral(": ") + QString::number(counts[i])
                                   : QString();
        if (countLabels_[i]->text() != text) {
            countLabels_[i]->setText(text);
            countLabels_[i]->setToolTip(LocalizedTextFmt(QStringLiteral("UI_HINTS"), countLabels_[i]->objectName(),
                                                         QString::fromLatin1(defaults[i]), {counts[i]}));
        }
    }
}

// ---- The event ---------------------------------------------------------------------------

void TOVMainWindow::SetEModified(bool value)
{
    if (TEventDataset* event = state_->EventData())
        event->SetEModified(value);
}

void TOVMainWindow::eventModifiedChanged()
{
    if (tearingDown_)
        return;
    UpdateCaption();
    updateStatusBar();
    if (QAction* save = FindAction(QStringLiteral("SAVEEVENT")))
        actions_->Update(save);
}

void TOVMainWindow::UpdateCaption()
{
    if (!document_)
        return;
    const QString file = document_->ELoadedEventFileName();
    QString name = file.isEmpty() ? uiLabel(QStringLiteral("UNTITLED_EVENT"), QStringLiteral("UNTITLED_EVENT"))
                                  : QFileInfo(file).completeBaseName();
    QString caption = QStringLiteral("Orvanel - ") + name;
    if (document_->Modified())
        caption += QLatin1Char('*');
    setWindowTitle(caption);
}

bool TOVMainWindow::releaseEditors()
{
    for (const TWindowFactory& factory : WindowFactories())
        if (factory.releaseEvent)
            if (QWidget* window = ToolWindow(factory.name); window && !factory.releaseEvent(window))
                return false;
    return true;
}

void TOVMainWindow::eventReplaced()
{
    // The previous event is freed (its notices went out as it went): the
    // windows hear of the new one from now on.
    notices_->FollowEvent(document_->Event());
    // The windows catch up once on the new event.
    notices_->AnnounceList(TGuestNotifier::lnGuestListChanged);
    notices_->AnnounceList(TGuestNotifier::lnGroupListChanged);
    notices_->AnnounceList(TGuestNotifier::lnSeatListChanged);
    notices_->AnnounceList(TGuestNotifier::lnRoleListChanged);
    notices_->AnnounceList(TGuestNotifier::lnRoleImagesChanged);
    updateStatusBar();
    UpdateCaption();
}

// ---- Tool windows and docking ------------------------------------------------------------

QWidget* TOVMainWindow::ToolWindow(const QString& name) const
{
    for (const QPointer<QWidget>& w : toolWindows_)
        if (w && w->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return w.data();
    return nullptr;
}

TGuestTreeWindow* TOVMainWindow::GuestListWindow(bool second) const
{
    return dynamic_cast<TGuestTreeWindow*>(ToolWindow(second ? ovwin::GuestList2 : ovwin::GuestList));
}

TGuestFormWindow* TOVMainWindow::GuestFormWindow() const
{
    return dynamic_cast<TGuestFormWindow*>(ToolWindow(ovwin::GuestForm));
}

TRoomWindow* TOVMainWindow::ContextRoomWindow() const { return static_cast<TRoomWindow*>(contextRoomWindow_.data()); }

void TOVMainWindow::SetContextRoomWindow(TRoomWindow* window) { contextRoomWindow_ = window; }

TQuickEntryWindow* TOVMainWindow::QuickEntryWindow() const
{
    return dynamic_cast<TQuickEntryWindow*>(ToolWindow(ovwin::QuickEntry));
}

void TOVMainWindow::createToolWindows()
{
    ++quietPageChange_;
    createToolWindowsQuietly();
    --quietPageChange_;
    currentPage_ = pageControl_->currentWidget();
}

void TOVMainWindow::createToolWindowsQuietly()
{
    for (const TWindowFactory& factory : WindowFactories()) {
        if (ToolWindow(factory.name) || !factory.create)
            continue;
        QWidget* window = factory.create(*this, this);
        if (!window)
            continue;
        window->setObjectName(factory.name);
        // Closed, a tool window lets this main window lay its site out.
        if (auto* form = qobject_cast<TDockableForm*>(window))
            form->SetMainWindow(this);
        toolWindows_.append(window);
        if (factory.canLeave) {
            leaveChecks_.insert(window, factory.canLeave);
            connect(window, &QObject::destroyed, this, [this, window] { leaveChecks_.remove(window); });
        }
        switch (factory.site) {
        case TDockSite::Left: {
            auto* dock = new QDockWidget(window->windowTitle(), this);
            dock->setObjectName(factory.name + QStringLiteral("_DOCK"));
            dock->setWidget(window);
            dock->setAllowedAreas(Qt::LeftDockWidgetArea);
            addDockWidget(Qt::LeftDockWidgetArea, dock);
            // The left site takes a third of the window when it is shown.
            resizeDocks({dock}, {std::max(width() / 3, 100)}, Qt::Horizontal);
            connect(window, &QWidget::windowTitleChanged, dock, &QDockWidget::setWindowTitle);
            SetDockCaption(dock, this,
                           factory.name == ovwin::GuestList           ? QStringLiteral("WINDOW_GUESTLIST")
                               : factory.name == ovwin::ObjectLibrary ? QStringLiteral("WINDOW_LIBRARY")
                                                                      : QString());
            break;
        }
        case TDockSite::Central:
            dockIntoPageControl(window);
            // The tab follows the window's caption (a language switch
            // renames it); a tab's text reads "&" as a mnemonic mark.
            connect(window, &QWidget::windowTitleChanged, pageControl_, [this, window](const QString& title) {
                if (const int index = pageControl_->indexOf(window); index >= 0)
                    pageControl_->setTabText(index, QString(title).replace(u'&', QStringLiteral("&&")));
            });
            break;
        case TDockSite::Hidden: window->hide(); break;
        }
    }
}

int TOVMainWindow::dockIntoPageControl(QWidget* window)
{
    const QString kind = window->objectName();
    // A room's tab goes after the last room's: the tabs before that one are
    // not read, or an event of a thousand rooms would read them all for
    // each room.
    int from = 0;
    if (ovwin::IsRoomWindow(kind))
        for (int i = pageControl_->count() - 1; i >= 0 && from == 0; --i)
            if (pageControl_->widget(i) && ovwin::IsRoomWindow(pageControl_->widget(i)->objectName()))
                from = i + 1;
    QStringList tabs;
    for (int i = from; i < pageControl_->count(); ++i)
        tabs << (pageControl_->widget(i) ? pageControl_->widget(i)->objectName() : QString());
    const int position = std::min(from + DockTabPosition(kind, tabs), pageControl_->count());
    const int index = pageControl_->insertTab(position, window,
                                              QString(window->windowTitle()).replace(u'&', QStringLiteral("&&")));
    pageControl_->setTabVisible(index, hasContent(window));
    return index;
}

void TOVMainWindow::ShowToolWindow(QWidget* window, bool visible)
{
    if (!window)
        return;
    visible = visible && hasContent(window);
    if (const int index = pageControl_->indexOf(window); index >= 0) {
        pageControl_->setTabVisible(index, visible);
    } else if (auto* dock = qobject_cast<QDockWidget*>(window->parentWidget())) {
        if (isLeftSiteWindow(window) && !dock->isFloating()) {
            showLeftWindow(window->objectName(), visible);
        } else {
            window->setVisible(visible || window->isVisible());
            dock->setVisible(visible);
        }
    } else if (!visible) {
        // Not docked yet: docking it asks whether it has anything to show.
        window->hide();
    } else if (!window->parentWidget()) {
        // Placed nowhere yet: it docks as a page behind the one in front.
        dockIntoPageControl(window);
    }
}

bool TOVMainWindow::ToolWindowShown(QWidget* window) const
{
    if (!window)
        return false;
    if (const int index = pageControl_->indexOf(window); index >= 0)
        return pageControl_->isTabVisible(index);
    if (auto* dock = qobject_cast<QDockWidget*>(window->parentWidget()))
        return !dock->isHidden() && !window->isHidden();
    return false;
}

void TOVMainWindow::ShowDockPanel(QWidget* panel, bool makeVisible, QWidget* client)
{
    // A window with nothing to show stays out of sight.
    if (client && (!makeVisible || hasContent(client))) {
        const int index = pageControl_->indexOf(client);
        if (index >= 0) {
            if (makeVisible) {
                pageControl_->setTabVisible(index, true);
                pageControl_->setCurrentIndex(index);
            }
        } else if (auto* dock = qobject_cast<QDockWidget*>(client->parentWidget())) {
            dock->setVisible(makeVisible || dock->isVisible());
        } else if (makeVisible) {
            // A window that was closed docks back into the page control.
            pageControl_->setCurrentIndex(dockIntoPageControl(client));
        }
        client->setVisible(makeVisible || client->isVisible());
    }
    if (auto* dock = qobject_cast<QDockWidget*>(panel))
        dock->setVisible(dock->widget() && dock->widget()->isVisibleTo(dock));
}

void TOVMainWindow::showWorkflow(const QString& name)
{
    // Designing rooms shows the object library instead of the guest list;
    // every other step works on guests. The workflow's own windows come to
    // the front (a room window, in the step's view mode).
    LockUpdate();
    ++quietPageChange_;
    const bool design = name == QLatin1String("ROOM_DESIGNER");
    SetViewMode(design ? 1 : 0);
    ShowTableLibrary(design);
    ShowGuestTree(!design);
    // The room steps stay on a room window that is shown (it has just taken
    // the step's mode); otherwise the first room's window comes forward: the
    // shared room window when it shows that room, else the first window that
    // does; without one, the shared window turns back to that room.
    const bool roomStep = design || name == QLatin1String("GUEST_PLACEMENT");
    const bool onRoom = dynamic_cast<TRoomWindow*>(pageControl_->currentWidget()) != nullptr;
    QWidget* ownRoomWindow = roomStep ? ToolWindow(ovwin::RoomView) : nullptr;
    for (const TWindowFactory& f : WindowFactories()) {
        if (f.workflow != name || f.name == ovwin::GuestList)
            continue;
        if (roomStep && ovwin::IsRoomWindow(f.name))
            ownRoomWindow = ToolWindow(f.name);
        else if (QWidget* w = ToolWindow(f.name))
            ShowDockPanel(nullptr, true, w);
    }
    if (roomStep && !onRoom) {
        TEventDataset* event = state_->EventData();
        TOV_Group* first = event && event->RoomList()->Count() > 0 ? event->RoomList()->RoomGroupAt(0) : nullptr;
        auto* own = dynamic_cast<TRoomWindow*>(ownRoomWindow);
        if (own && first && own->Room() == first && pageControl_->indexOf(own) >= 0)
            pageControl_->setCurrentWidget(own);
        else if (!ShowRoomTab(first) && own && first && pageControl_->indexOf(own) >= 0) {
            own->SetRoom(first);
            pageControl_->setCurrentWidget(own);
        } else if (!dynamic_cast<TRoomWindow*>(pageControl_->currentWidget()))
            for (TRoomWindow* w : roomWindows_->Windows())
                if (pageControl_->indexOf(w) >= 0) {
                    pageControl_->setCurrentWidget(w);
                    break;
                }
    }
    if (const int step = workflowTabs_->TabOfAction(name); step >= 0)
        workflowTabs_->setCurrentIndex(step);
    --quietPageChange_;
    currentPage_ = pageControl_->currentWidget();
    UnlockUpdate();
}

void TOVMainWindow::showLeftWindow(const QString& name, bool visible)
{
    QWidget* window = ToolWindow(name);
    auto* dock = window ? qobject_cast<QDockWidget*>(window->parentWidget()) : nullptr;
    if (!dock)
        return;
    window->show();
    dock->setVisible(visible);
    if (visible && !dock->isFloating())
        resizeDocks({dock}, {std::max(window->width(), 100)}, Qt::Horizontal);
}

void TOVMainWindow::ShowGuestTree(bool visible)
{
    const bool lock = !updateLocked_; // inside a workflow step the step unlocks
    if (lock)
        LockUpdate();
    showLeftWindow(ovwin::GuestList, visible);
    if (lock)
        UnlockUpdate();
}

void TOVMainWindow::ShowTableLibrary(bool visible) { showLeftWindow(ovwin::ObjectLibrary, visible); }

bool TOVMainWindow::ShowRoomTab(TOV_Group* room)
{
    const QList<TRoomWindow*> views = roomWindows_->Showing(room);
    if (views.isEmpty() || pageControl_->indexOf(views.front()) < 0)
        return false;
    pageControl_->setCurrentWidget(views.front());
    return true;
}

bool TOVMainWindow::CanLeaveCurrentPage()
{
    QWidget* page = pageControl_->currentWidget();
    return !page || canLeave(page);
}

bool TOVMainWindow::canLeave(QWidget* window) const
{
    const auto check = leaveChecks_.constFind(window);
    return check == leaveChecks_.constEnd() || check.value()(window);
}

void TOVMainWindow::pageChanged()
{
    QWidget* previous = currentPage_.data();
    QWidget* page = pageControl_->currentWidget();
    if (page == previous)
        return;
    if (quietPageChange_ > 0 || tearingDown_) {
        currentPage_ = page;
        return;
    }
    if (previous && pageControl_->indexOf(previous) >= 0 && !canLeave(previous)) {
        ++quietPageChange_;
        pageControl_->setCurrentWidget(previous);
        --quietPageChange_;
        return;
    }
    currentPage_ = page;
    PageControl1Change();
}

void TOVMainWindow::PageControl1Change()
{
    QWidget* page = pageControl_->currentWidget();
    if (!page)
        return;
    if (auto* preview = qobject_cast<TPgxViewer*>(page)) {
        if (!draggingOverTabs_)
            if (QWidget* grabber = QWidget::mouseGrabber())
                grabber->releaseMouse();
        if (QAction* run = preview->Action(QStringLiteral("EXECUTE_REPORT")); run && run->isEnabled())
            run->trigger();
        return;
    }
    if (dynamic_cast<TRoomWindow*>(page)) {
        // A room window: designing stays designing; otherwise guests are
        // placed when there is anyone to seat, else the room is designed.
        QAction* placement = FindAction(QStringLiteral("GUEST_PLACEMENT"));
        if (placement)
            actions_->Update(placement);
        if (placement && placement->isEnabled()) {
            if (workflowTabs_->currentIndex() != 1) {
                setWorkflowTab(4);
                runAction(QStringLiteral("GUEST_PLACEMENT"));
            }
        } else {
            setWorkflowTab(1);
            runAction(QStringLiteral("ROOM_DESIGNER"));
        }
        return;
    }
    static const struct {
        const QString* kind;
        int tab; // beyond the five tabs: the workflow tabs stay as they are
        const char* action;
    } steps[] = {{&ovwin::EventForm, 0, "EVENT_EDITOR"},     {&ovwin::GuestForm, 3, "GUEST_EDITOR"},
                 {&ovwin::GuestList2, 3, "GUEST_TREELIST2"}, {&ovwin::QuickEntry, 2, "GUEST_QUICKENTRY"},
                 {&ovwin::PlanForm, 5, "EVENT_PLAN"},        {&ovwin::BudgetForm, 6, "EVENT_BUDGET"}};
    for (const auto& step : steps)
        if (page->objectName() == *step.kind) {
            setWorkflowTab(step.tab);
            runAction(QString::fromLatin1(step.action));
            return;
        }
}

void TOVMainWindow::setWorkflowTab(int index)
{
    if (index >= 0 && index < workflowTabs_->count())
        workflowTabs_->setCurrentIndex(index);
}

void TOVMainWindow::runAction(const QString& name)
{
    QAction* action = FindAction(name);
    if (!action)
        return;
    actions_->Update(action);
    if (action->isEnabled())
        action->trigger();
}

QTabBar* TOVMainWindow::WorkflowTabs() const { return workflowTabs_; }

TPgxViewer* TOVMainWindow::ContextReportView() const { return qobject_cast<TPgxViewer*>(contextReportView_.data()); }

void TOVMainWindow::ClearContextTargets()
{
    contextReportView_ = nullptr;
    contextReport_ = nullptr;
    contextRoomWindow_ = nullptr;
}

QMargins TOVMainWindow::windowFrameMargins() const
{
    const QRect inner = geometry();
    const QRect outer = frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

QMenu* TOVMainWindow::PageControlContextPopup(const QPoint& pos)
{
    ClearContextTargets();
    QTabBar* tabs = pageControl_->tabBar();
    int index = tabs->tabAt(pos);
    if (index < 0)
        index = pageControl_->currentIndex();
    QWidget* page = index >= 0 ? pageControl_->widget(index) : nullptr;
    QMenu* menu = pagePopup_;
    QString id = QStringLiteral("PAGE_CONTEXTMENU");
    if (auto* room = dynamic_cast<TRoomWindow*>(page)) {
        contextRoomWindow_ = room;
        menu = roomTabPopup_;
        id = QStringLiteral("ROOMTAB_CONTEXTMENU");
    } else if (auto* preview = qobject_cast<TPgxViewer*>(page)) {
        contextReportView_ = preview;
        contextReport_ = preview->EReport();
        menu = reportTabPopup_;
        id = QStringLiteral("REPORTTAB_CONTEXTMENU");
    }
    // Filled when it opens: the tool windows' commands exist by then.
    menu->clear();
    if (TOV_MenuItem* item = menus_ ? menus_->GetItemById(id) : nullptr)
        item->ConfigurePopupMenu(menu, [this](const QString& name) { return FindAction(name); });
    return menu;
}

bool TOVMainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (pageControl_ && watched == pageControl_->tabBar()) {
        // Dragging something (not files) over a tab makes that tab current,
        // so a guest can be carried to a room window on another tab.
        switch (event->type()) {
        case QEvent::DragEnter: {
            auto* enter = static_cast<QDragEnterEvent*>(event);
            if (enter->mimeData()->hasUrls())
                return false;
            enter->acceptProposedAction();
            return true;
        }
        case QEvent::DragMove: {
            auto* move = static_cast<QDragMoveEvent*>(event);
            const int tab = pageControl_->tabBar()->tabAt(move->position().toPoint());
            if (tab >= 0 && tab != pageControl_->currentIndex()) {
                draggingOverTabs_ = true;
                pageControl_->setCurrentIndex(tab);
                draggingOverTabs_ = false;
            }
            move->ignore(); // nothing is dropped on the tabs themselves
            return true;
        }
        case QEvent::Drop: event->ignore(); return true;
        default: break;
        }
    } else if (workflowTabs_ && watched == workflowTabs_ && event->type() == QEvent::MouseButtonPress) {
        // A workflow step may start only when the current tab's window lets go.
        auto* press = static_cast<QMouseEvent*>(event);
        const int tab = workflowTabs_->tabAt(press->position().toPoint());
        if (tab >= 0 && tab != workflowTabs_->currentIndex() && !CanLeaveCurrentPage())
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TOVMainWindow::placeWindow()
{
    if (placed_)
        return;
    placed_ = true;
    TUTF8IniFile* user = UserSettingsFile();
    const QRect area = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                        : QRect(0, 0, 1024, 768);
    auto read = [&](const char* key) {
        bool ok = false;
        const int v = user
            ? user->ReadString(QStringLiteral("WindowPos"), QString::fromLatin1(key), QString()).toInt(&ok)
            : 0;
        return ok ? std::optional<int>(v) : std::nullopt;
    };
    // Left and Top place the window's frame, Width and Height size what it
    // frames. A window system frames a window some time after it is first
    // shown; placed before that, the window system puts the frame itself at
    // Left and Top (Qt places a window that is not created yet by its frame),
    // and later the window's inside sits where the known frame leaves it.
    // A place taken as the inside's would move the window by its title bar
    // at every start.
    const auto savedWidth = read("Width");
    const auto savedHeight = read("Height");
    const int left = read("Left").value_or(std::max(area.left(), 0));
    const int top = read("Top").value_or(std::max(area.top(), 0));
    // The first start fits the whole window into the work area (at most
    // 1024 x 768); the frame is taken off once it is known.
    const QMargins frame = windowFrameMargins();
    fitFramePending_ = (!savedWidth || !savedHeight) && frame.isNull();
    resize(std::max(savedWidth.value_or(std::min(area.width(), 1024) - frame.left() - frame.right()), 400),
           std::max(savedHeight.value_or(std::min(area.height(), 768) - frame.top() - frame.bottom()), 300));
    move(left, top);
    if (read("Maximized").value_or(0) != 0)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TOVMainWindow::fitFrameIntoWorkArea()
{
    if (!fitFramePending_)
        return;
    // Asked of the window system, not of what the last move told.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : windowFrameMargins();
    if (frame.isNull()) {
        // The window system tells the frame's size a little after it frames
        // the window, with no event of its own: look again shortly, a few
        // times (a window system without frames never tells it).
        if (++fitFrameLooks_ < 100)
            QTimer::singleShot(50, this, [this] { fitFrameIntoWorkArea(); });
        else
            fitFramePending_ = false;
        return;
    }
    fitFramePending_ = false;
    const QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    const QPoint place = geometry().topLeft() - QPoint(frame.left(), frame.top());
    resize(std::min(width(), std::min(area.width(), 1024) - frame.left() - frame.right()),
           std::min(height(), std::min(area.height(), 768) - frame.top() - frame.bottom()));
    move(place);
}

void TOVMainWindow::setVisible(bool visible)
{
    if (visible && !placed_ && !testAttribute(Qt::WA_WState_Created))
        placeWindow();
    QMainWindow::setVisible(visible);
}

void TOVMainWindow::FormShow(const QString& commandLineFile)
{
    placeWindow();
    createToolWindows();
    preferences_->ApplyColors();
    // The menus and tool bars show the commands' state from here on: the
    // first event may ask (a lock held elsewhere) before it is open, and the
    // window then shows nothing to save.
    actions_->StartIdleUpdates();
    actions_->UpdateAll();
    document_->OpenFirstEvent(commandLineFile);
    document_->AutoLoadLastEvent();
    document_->RestartAutoSaveTimer();
    dropFiles_->SetTargetControl(this);
    actions_->UpdateAll();
    // The workflow bar starts on the step of the page that is shown (its
    // first enabled tab otherwise, which need not be that page's). A report
    // preview runs its report only when the user opens it.
    currentPage_ = pageControl_->currentWidget();
    if (!qobject_cast<TPgxViewer*>(currentPage_.data()))
        PageControl1Change();
    UpdateCaption();
}

bool TOVMainWindow::event(QEvent* event)
{
    // The window system frames the window some time after it is shown.
    if (fitFramePending_ && (event->type() == QEvent::Move || (fitFrameLooks_ == 0 && event->type() == QEvent::Show)))
        QTimer::singleShot(0, this, [this] { fitFrameIntoWorkArea(); });
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        if (tip == QLatin1String("TABLE_VIEW_HINT") || tip == QLatin1String("STATUSBAR_HINT")) {
            statusBar()->clearMessage();
            return true;
        }
    }
    return QMainWindow::event(event);
}

void TOVMainWindow::closeEvent(QCloseEvent* event)
{
    if (!document_->CloseQuery()) {
        event->ignore();
        return;
    }
    try {
        tableLibrary_->SaveUserObjects(UserObjectsFilePath()); // writes only what changed
    } catch (const EOvError& e) {
        ShowMessageDialog(e.message(), QCoreApplication::applicationName(), ov::MessageKind::Error, 0, 2, ov::mbOK);
    }
    if (TUTF8IniFile* user = UserSettingsFile()) {
        // The window as it is shown when not maximised: its frame's place and
        // the size inside the frame, as FormShow reads them.
        const QRect g = normalGeometry();
        const QMargins frame = windowFrameMargins();
        const QString section = QStringLiteral("WindowPos");
        user->WriteString(section, QStringLiteral("Left"), QString::number(g.left() - frame.left()));
        user->WriteString(section, QStringLiteral("Top"), QString::number(g.top() - frame.top()));
        user->WriteString(section, QStringLiteral("Width"), QString::number(g.width()));
        user->WriteString(section, QStringLiteral("Height"), QString::number(g.height()));
        user->WriteString(section, QStringLiteral("Maximized"),
                          isMaximized() ? QStringLiteral("1") : QStringLiteral("0"));
    }
    document_->Close();
    preferences_->SaveSystemSettings();
    event->accept();
}
