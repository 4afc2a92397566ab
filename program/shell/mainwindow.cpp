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
#include "shell/centraltabs.h"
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
    help_ = std::make_unique<TProgramHelp>(*this, *state_);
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
    connect(document_, &TEventDocument::aboutToReplace, this, [this] { tabs_->ForgetContextReport(); });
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
    pageControl_ = pages;
    docking_ = std::make_unique<TDockingSites>(*this, *pageControl_, *actions_, *this);
    pages->SetDockSites(docking_.get()); // its windows are dragged out and back through the dock sites
    pageControl_->setObjectName(QStringLiteral("PageControl1"));
    pageControl_->setDocumentMode(true);
    layout->addWidget(pageControl_, 1);
    tabs_ = std::make_unique<TCentralTabs>(*pageControl_, *workflowTabs_, *actions_, menus_.get(), *roomWindows_);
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
    tabs_->Detach();
    actions_->disconnect();
    // The drop target lets go of the window while it is still whole.
    delete dropFiles_;
    dropFiles_ = nullptr;
    preferences_.reset(); // frees the settings dialog
    help_.reset();
    removeLogConsole();
    TColorPickerForm::FreeShared(); // keeps the custom colours
    if (OVLayoutDLL().OnInitialize == OnLayoutEngineInitialize)
        OVLayoutDLL().OnInitialize = nullptr;
    SetResolverFontMap({});
    docking_->FreeToolWindows();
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
    // The windows still open go while the state they were handed is whole
    // (QWidget would free them only after the members below).
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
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
                act->setEnabled(state_->EventData() && window && WindowHasContent(window));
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

TGuestTreeWindow* TOVMainWindow::GuestListWindow(bool second) const
{
    return dynamic_cast<TGuestTreeWindow*>(ToolWindow(second ? ovwin::GuestList2 : ovwin::GuestList));
}

TGuestFormWindow* TOVMainWindow::GuestFormWindow() const
{
    return dynamic_cast<TGuestFormWindow*>(ToolWindow(ovwin::GuestForm));
}

TQuickEntryWindow* TOVMainWindow::QuickEntryWindow() const
{
    return dynamic_cast<TQuickEntryWindow*>(ToolWindow(ovwin::QuickEntry));
}

void TOVMainWindow::createToolWindows()
{
    tabs_->ChangeQuietly([this] { createToolWindowsQuietly(); });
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
        if (factory.canLeave)
            tabs_->SetLeaveCheck(window, factory.canLeave);
        docking_->AddToolWindow(window, factory);
    }
}

void TOVMainWindow::showWorkflow(const QString& name)
{
    // Designing rooms shows the object library instead of the guest list;
    // every other step works on guests. The workflow's own windows come to
    // the front (a room window, in the step's view mode).
    LockUpdate();
    tabs_->ChangeQuietly([this, &name] { showWorkflowQuietly(name); });
    UnlockUpdate();
}

void TOVMainWindow::showWorkflowQuietly(const QString& name)
{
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
        else if (!tabs_->ShowRoomTab(first) && own && first && pageControl_->indexOf(own) >= 0) {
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
}

QTabBar* TOVMainWindow::WorkflowTabs() const { return workflowTabs_; }

QMargins TOVMainWindow::windowFrameMargins() const
{
    const QRect inner = geometry();
    const QRect outer = frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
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
    tabs_->StartOnCurrentPage();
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
