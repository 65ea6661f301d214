#include "app/QuillsteadApp.h"

#include "app/Actions/ApplicationAppliers.h"
#include "app/Actions/ApplicationPlugins.h"
#include "app/Actions/ClientHandoffEnding.h"
#include "app/Actions/LiveReminders.h"
#include "app/Actions/LiveScheduledJobs.h"
#include "app/Chat/MessagesCatchupContextLoaders.h"
#include "app/Coordinator/AddressBookContactsAccess.h"
#include "app/Coordinator/AppCoordinator.h"
#include "app/Coordinator/ChatCatchupService.h"
#include "app/Coordinator/LiveContactsServices.h"
#include "app/Coordinator/LiveDictationServices.h"
#include "app/Coordinator/LiveMemoryServices.h"
#include "app/Coordinator/LocalDataMirror.h"
#include "app/Coordinator/SpeechVoiceServices.h"
#include "app/HUD/HudController.h"
#include "app/Main/AppMenuBar.h"
#include "app/Main/Diagnostics/LiveSpeechStatus.h"
#include "app/Main/MainContentViews.h"
#include "app/Main/MainSetupServices.h"
#include "app/Main/MainWindow.h"
#include "app/Main/MainWindowAreas.h"
#include "app/Main/MessagesConnectSheet.h"
#include "app/Main/RootWidget.h"
#include "app/MenuBar/UpdateCheckDialog.h"
#include "app/Services/Account/PermissionsService.h"
#include "app/Services/Account/SignInHost.h"
#include "app/Services/Account/UserSettingsStore.h"
#include "app/Services/Contacts/ToneSyncUploader.h"
#include "app/Services/Desktop/FrontWindowScreen.h"
#include "app/Services/Desktop/MainWindowOpener.h"
#include "app/Services/Diagnostics/AnalyticsBootstrap.h"
#include "app/Services/Diagnostics/ClientLogger.h"
#include "app/Services/Diagnostics/HangMonitor.h"
#include "app/Services/Diagnostics/PerfTrace.h"
#include "app/Services/Diagnostics/SupportLinks.h"
#include "app/Services/Dictation/FocusedWidgetInput.h"
#include "app/Services/Dictation/LiveScreenContextReader.h"
#include "app/Services/Dictation/TextInserter.h"
#include "app/Services/LocalSources/EventKitService.h"
#include "app/Services/LocalSources/IMessagePermissions.h"
#include "app/Services/Messaging/MessagesReminderSender.h"
#include "app/Services/Messaging/NotificationService.h"
#include "app/Services/Omi/OmiBluetoothService.h"
#include "app/Services/Setup/LiveIntegrationStatus.h"
#include "app/Services/Skills/SavedSkillsStore.h"
#include "app/Services/Tasks/ExternalTasksStore.h"
#include "app/Services/Updates/ClientUpdateGate.h"
#include "app/Services/Updates/UpdateService.h"
#include "app/Services/Voice/DictationSettings.h"
#include "app/Services/Voice/EscapeHotkey.h"
#include "app/Services/Voice/HotkeyBinding.h"
#include "app/Services/Voice/HotkeyDebouncer.h"
#include "app/Services/Voice/HotkeyService.h"
#include "app/Services/Voice/SpeechStack.h"
#include "app/Settings/Panels/CatchupFiltersModel.h"
#include "app/Settings/Panels/DictationSettingsPanel.h"
#include "app/Settings/Panels/GeneralSettingsModel.h"
#include "app/Settings/Panels/HotkeysSettingsPanel.h"
#include "app/Settings/Panels/MemorySettingsModel.h"
#include "app/Settings/Panels/ModelSettingsModel.h"
#include "app/Settings/Panels/ScheduledHelpersModel.h"
#include "app/Settings/Panels/VaultPanelModel.h"
#include "app/Settings/Panels/VoiceProfileModel.h"
#include "app/Settings/SettingsPanelServices.h"
#include "core/Actions/Integrations/IntegrationsClient.h"
#include "core/Actions/Policy/EffectivePolicyStore.h"
#include "core/Actions/Skills/SkillsBackendClient.h"
#include "core/Chat/Composer/DroppedFileResolver.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Audio/RecordingsFolder.h"
#include "core/Services/Coding/StorageHealth.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Config/NotificationHub.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Contacts/MemorySlackWorkspaceDirectory.h"
#include "core/Services/Diagnostics/AppVersion.h"
#include "core/Services/Diagnostics/LogStore.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Diagnostics/TimingHook.h"
#include "core/Services/Memory/LearnedMemoryDigest.h"
#include "core/Services/Tasks/ExternalTasksClient.h"
#include "platform/Accessibility/Accessibility.h"
#include "platform/Contacts/AddressBook.h"
#include "platform/Desktop/DisplayAvailability.h"
#include "platform/Desktop/FrontApplication.h"
#include "platform/Desktop/SleepWakeMonitor.h"
#include "platform/Diagnostics/CrashHandler.h"
#include "platform/Fonts/SystemFontConfig.h"
#include "platform/Input/GlobalKeySource.h"
#include "platform/Input/SyntheticKeys.h"
#include "platform/Libraries/ProgramImage.h"
#include "platform/Notifications/DesktopNotificationCenter.h"
#include "platform/Notifications/DesktopNotifier.h"
#include "platform/Permissions/ScreenCaptureProbe.h"
#include "platform/ScreenText/WindowTextRecognizer.h"
#include "ui/AppAppearance.h"
#include "ui/FocusIndicator.h"
#include "ui/FocusSaidFirst.h"
#include "ui/ScrollToFocus.h"

#include <QApplication>
#include <QMenuBar>
#include <QPointer>
#include <QUrl>
#include <cstdio>

namespace quillstead {

namespace {

// Runs on the GUI thread each time the main window's content is shown: each service ignores a
// repeated start.
void startWatchdogs()
{
    CrashHandler::install(ClientLogger::diagnosticReportsDir(), AppVersion::shortVersion(), AppVersion::buildNumber());
    HangMonitor::shared().start();
    // The minute's micro-hang summary joins the performance summary, and a new window opens.
    PerfTrace::startFlushing([] { return HangMonitor::shared().takeMicroHangWindow(); });
    ClientLogger::shared().start();
}

// Whether the bus names what has the keyboard: a field or a password field the insertion can judge.
QCoro::Task<bool> focusedElementKnown(Accessibility &accessibility)
{
    const FocusedElement focused = co_await accessibility.focusedElement();
    co_return focused.probe == FocusProbe::typeable || focused.isPassword;
}

} // namespace

int runQuillstead(int argc, char **argv)
{
    // First, so every message of the run (Qt's own included) is kept for the client log.
    LogStore::installMessageHandler();
    // Core's timed sites (the chat key) report to the performance trace.
    TimingHook::setSink(&PerfTrace::recordElapsed);

    if (const QString message = DisplayAvailability::missingDisplayMessage(); !message.isEmpty()) {
        std::fprintf(stderr, "quillstead: %s\n", qPrintable(message));
        return 2;
    }

    // A later start (the browser's sign-in callback among them) hands over before it connects to the
    // display: a compositor slow to take a new client then holds up neither the hand-off nor, by
    // keeping the running window's buffers meanwhile, that window's thread.
    {
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        if (SignInHost::handedToRunningInstance(arguments))
            return 0;
    }

    // Read on a thread of its own while the services below are built; the fonts wait for it.
    SystemFontConfig::startLoading();

    QApplication::setOrganizationName(QStringLiteral("Quillstead"));
    QApplication::setOrganizationDomain(QStringLiteral("quillstead.com"));
    QApplication::setApplicationName(QStringLiteral("Quillstead"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLSTEAD_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("com.quillstead.Quillstead"));
    QApplication application(argc, argv);
    // A write that failed (a full disk, a read-only folder) is tried again until it reaches the disk.
    StorageHealth::shared().startRetrying(std::chrono::seconds(15));
    // Qt's list of the desktop's fonts fills on the loading thread while the instance is claimed.
    SystemFontConfig::fillQtFontDatabase();
    // A later start for a "quillstead://" URL hands the URL to the running instance and ends here.
    const auto signIn = SignInHost::claimInstance(QApplication::arguments());
    if (!signIn)
        return 0;

    // The first frame is the launch screen, drawn before the services below are built: it shows
    // none of them. Light only: the application never follows a dark desktop theme. The style is
    // made while the font list fills; the fonts are set before any widget exists, which would
    // otherwise be laid out again.
    AppAppearance::installStyle();
    ScrollToFocus::install();
    qCInfo(Log::app, "start-up: registering the application's fonts");
    SystemFontConfig::waitUntilLoaded();
    AppAppearance::installFonts();
    FocusIndicator focusRing(application);
    FocusSaidFirst::install(application);
    QPointer<AppCoordinator> helpCoordinator; // the menu's help command reaches it once it is built
    MainWindow window;
    window.setCentralWidget(makeLaunchSplash(&window));
    AppMenuBar::install(
        *window.menuBar(),
        [&helpCoordinator] {
            if (helpCoordinator)
                helpCoordinator->setShowHelpSheet(true);
        },
        SupportLinks::supportEmail());
    qCInfo(Log::app, "start-up: main window");
    window.showFirstFrame();

    qCInfo(Log::app, "start-up: usage analytics");
    AnalyticsBootstrap::start(AnalyticsBootstrap::bundleInfo(AppConfig::shared()),
                              AnalyticsBootstrap::processEnvironment());
    qCInfo(Log::app, "start-up: backend HTTP layer with the client version and the update gate");
    // Backend requests carry the client version from here on; a 426 raises the update gate.
    ClientUpdateGate::configureBackendHTTP();
    // Callback URLs that came in during the first frame wait in the host until now.
    signIn->startService();

    // Copies of earlier runs' dropped file data are not needed any more.
    DroppedFileResolver::emptyFolder(DroppedFileResolver::defaultFolder());
    // Nor is the audio of a voice turn that a crash cut short.
    RecordingsFolder::prepareAtStartup();
    // Earlier messages of Messages threads on catch-up cards, beside the built-in Slack loader.
    MessagesCatchupContextLoaders::registerLoader();
    qCInfo(Log::app, "start-up: updater");
    UpdateService &updates = UpdateService::shared();

    // Drafts and catch-up replies reach the same plugins as the chat's tags.
    ApplicationPlugins::installDispatch();
    ClientHandoffEnding::install();
    // The chat's distillations go to the application's skills client, its saves and touches to
    // the skills store.
    SharedInstance<SkillsClient>::ScopedOverride registeredSkillsClient(&SkillsBackendClient::shared());
    CronJobsClient skillJobs(AppConfig::shared().raw(AppConfig::ContactsApiBaseUrl).value_or(QString()));
    SavedSkillsStore skillsStore(SavedSkillsStore::live(skillJobs));
    SharedInstance<SkillsStore>::ScopedOverride registeredSkillsStore(&skillsStore);
    SharedInstance<SavedSkillsStore>::ScopedOverride registeredSavedSkills(&skillsStore);
    SkillsBackendCatchupCalls catchupCalls(SkillsBackendClient::shared());
    SharedInstance<CatchupSkillsCalls>::ScopedOverride registeredCatchupCalls(&catchupCalls);
    // Catch-up's "connect Messages" opens the Messages permissions sheet.
    MessagesConnectSheet messagesConnectSheet(IMessagePermissions::shared(), Clock::shared());
    SharedInstance<CatchupConnectSheet>::ScopedOverride registeredMessagesSheet(&messagesConnectSheet);
    qCInfo(Log::app, "start-up: local notifications");
    FreedesktopNotifier desktopNotifier;
    LogindSleepWakeMonitor notificationWake;
    DesktopNotificationCenter notificationCenter({.filePath = DesktopNotificationCenter::defaultFilePath(),
                                                  .notifier = &desktopNotifier,
                                                  .wake = &notificationWake});
    SharedInstance<LocalNotificationCenter>::ScopedOverride registeredCenter(&notificationCenter);
    MessagesReminderSender reminderSender;
    SharedInstance<ReminderMessageSender>::ScopedOverride registeredReminderSender(&reminderSender);
    NotificationService::shared().watchReminders(notificationCenter);
    notificationCenter.start();
    LiveReminders reminders(ApplicationAppliers::shared().cronJobs());
    LiveScheduledJobs scheduledJobs(ApplicationAppliers::shared().cronJobs());
    ExternalTasksClient externalTasksClient;
    ExternalTasksStore externalTasks(ExternalTasksStore::live(externalTasksClient));
    SharedInstance<ExternalTasksStore>::ScopedOverride registeredExternalTasks(&externalTasks);
    qCInfo(Log::app, "start-up: coordinator");
    SpeechStack speech(SpeechStack::desktopParts(), Defaults::shared(), Clock::shared());
    // The practice step shows this stack's microphones and live level.
    SharedInstance<SpeechStack>::ScopedOverride registeredSpeech(&speech);
    LiveSpeechStatus speechStatus(speech.transcription(), speech.detector(), [&speech] { speech.warmEngines(); });
    SharedInstance<SpeechStatusSource>::ScopedOverride liveSpeechStatus(&speechStatus);
    AppCoordinator::Dependencies dependencies;
    dependencies.updates = &updates;
    // The hot keys and the voice panel's Escape grab through one key source, each under its own owner.
    // It and the front application's watcher open their display connections after the first frame.
    const std::unique_ptr<GlobalKeySource> globalKeys = GlobalKeySource::create();
    HotkeyService hotkeys(*globalKeys, HotkeyBinding::shared(), Clock::shared(), NotificationHub::shared());
    // A hot-key capture finds the service to pause it and to try a key's grab.
    SharedInstance<HotkeyService>::ScopedOverride registeredHotkeys(&hotkeys);
    SpeechVoiceServices::Devices voiceDevices;
    voiceDevices.hotkeys = &hotkeys;
    voiceDevices.wearable = &OmiBluetoothService::shared();
    dependencies.services.voice = std::make_shared<SpeechVoiceServices>(
        CoordinatorServices().withNullsForMissing().voice, speech, voiceDevices);
    // Dictation types into the application in front, read and typed off the GUI thread.
    const std::unique_ptr<FrontApplicationWatcher> front = FrontApplicationWatcher::create();
    const std::unique_ptr<Accessibility> accessibility = Accessibility::create([&front]() -> std::optional<qint64> {
        const std::optional<FrontApplication> app = front->current();
        return app ? app->pid : std::nullopt;
    });
    // Keys typed through the portal may fire the hold keys (AltGr is Right Alt): not while we type.
    const std::unique_ptr<SyntheticKeys> syntheticKeys
        = SyntheticKeys::create([&globalKeys](bool typing) { globalKeys->setSelfTyping(typing); });
    const std::unique_ptr<Pasteboard> pasteboard = Pasteboard::create();
    // Our own fields (the dictation practice's note) are asked of the application, not over accessibility.
    FocusedWidgetInput ownFields;
    TextInserter inserter(*accessibility, *syntheticKeys, *pasteboard, *front, Clock::shared(), &ownFields);
    dependencies.services.dictation
        = std::make_shared<LiveDictationServices>(inserter, *accessibility, *front, SkillsBackendClient::shared());
    const std::unique_ptr<WindowTextRecognizer> windowText = WindowTextRecognizer::create();
    dependencies.services.screenContext
        = std::make_shared<LiveScreenContextReader>(*accessibility, *windowText, *front, Clock::shared());
    dependencies.services.views = std::make_shared<MainContentViews>(mainWindowAreas(), pasteboard->reachable());
    EscapeHotkey escape(*globalKeys, Clock::shared());
    HudController::Dependencies hud;
    hud.escape = &escape;
    hud.screen = [&front] { return frontWindowScreen(*front); };
    hud.focusedElementKnown = [target = accessibility.get()] { return focusedElementKnown(*target); };
    dependencies.services.hud = std::make_shared<HudController>(std::move(hud));
    const std::shared_ptr<AddressBook> addressBook = AddressBook::create();
    AddressBookContactsAccess contactsAccess(ContactMemory::shared(), addressBook);
    MemorySlackWorkspaceDirectory slackDirectory(ContactMemory::shared());
    SharedInstance<SlackWorkspaceDirectory>::ScopedOverride registeredSlackDirectory(&slackDirectory);
    SharedInstance<ContactsAccess>::ScopedOverride registeredContactsAccess(&contactsAccess);
    dependencies.services.contacts = std::make_shared<LiveContactsServices>(addressBook);
    dependencies.services.calendar = LocalDataMirror::makeShared();
    dependencies.services.memory = std::make_shared<LiveMemoryServices>(LearnedMemoryDigest::shared());
    SetupTasksModel::shared().setStatusSource(std::make_shared<LiveIntegrationStatus>(
        IntegrationsClient::shared(), [] { return IMessagePermissions::shared().isFullyConnected(); }));
    MenuBarController::Callbacks menuBar;
    menuBar.checkForUpdates = [&updates] {
        UpdateCheckDialog::run(
            updates.controller(), [&updates] { updates.checkForUpdates(); }, nullptr);
    };
    dependencies.services.setup = std::make_shared<MainSetupServices>(CoordinatorServices().withNullsForMissing().setup,
                                                                      Defaults::shared(), menuBar);
    const auto catchupSchedule = std::make_shared<ChatCatchupService>();
    dependencies.services.catchup = catchupSchedule;
    AppCoordinator coordinator(signIn->auth(), std::move(dependencies));
    helpCoordinator = &coordinator;
    catchupSchedule->chat = [&coordinator] { return &coordinator.chat(); };

    // The settings panels' live models, for every sheet opened from here on.
    LiveGeneralSettingsModel generalSettings(Defaults::shared(), UserSettingsStore::shared(),
                                             ToneSyncUploader::shared());
    LiveModelSettingsModel modelSettings(UserSettingsStore::shared());
    const MemorySettingsCalls memorySettings
        = MemorySettingsCalls::live(LearnedMemoryDigest::shared(), UserSettingsStore::shared());
    SettingsPanelServices settingsServices;
    settingsServices.memory = &memorySettings;
    settingsServices.policy = &EffectivePolicyStore::shared();
    settingsServices.general = &generalSettings;
    settingsServices.models = &modelSettings;
    LiveVaultPanelService vaultPanel(VaultClient::shared());
    settingsServices.vault = &vaultPanel;
    LiveScheduledHelpersService scheduledHelpersPanel(skillJobs);
    settingsServices.scheduledHelpers = &scheduledHelpersPanel;
    LiveCatchupFiltersService catchupFiltersPanel(SkillsBackendClient::shared());
    settingsServices.catchupFilters = &catchupFiltersPanel;
    VoiceProfileClient voiceProfileClient;
    LiveVoiceProfileService voiceProfilePanel(voiceProfileClient);
    settingsServices.voiceProfile = &voiceProfilePanel;
    const std::unique_ptr<ScreenCaptureProbe> screenProbe = ScreenCaptureProbe::create();
    DictationPanelServices dictationSettings{DictationSettings::shared(),
                                             Defaults::shared(),
                                             *screenProbe,
                                             &speech.microphones(),
                                             nullptr,
                                             [](const QStringList &terms) {
                                                 detach(UserSettingsStore::shared().setDictationVocab(terms),
                                                        "DictationSettingsPanel.persist");
                                             },
                                             &UserSettingsStore::shared()};
    settingsServices.dictation = &dictationSettings;
    settingsServices.omi = &OmiBluetoothService::shared();
    HotkeysPanelServices hotkeySettings{HotkeyBinding::shared(), HudDebounceSettings::shared(),
                                        &UserSettingsStore::shared()};
    settingsServices.hotkeys = &hotkeySettings;
    // Whether the hot keys reach Ondi from every window is the key source's answer; the permissions
    // service carries it to the screens. Fed once the source is installed, after the first frame:
    // the service probes the desktop when it is made.
    const auto feedGlobalKeys
        = [&coordinator, &globalKeys, &hotkeySettings, desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP")] {
              PermissionsService &permissions = coordinator.permissions();
              GlobalKeysState state{globalKeys->kind(), globalKeys->availability(), desktop, {}};
              const HotkeyBinding &binding = HotkeyBinding::shared();
              for (const HotkeyMode mode : {HotkeyMode::assistant, HotkeyMode::dictation}) {
                  if (const auto why = binding.unreachable(mode, HoldKeyReach::current()))
                      state.unreachable.push_back({binding.label(mode), *why});
              }
              permissions.setGlobalKeys(state);
              hotkeySettings.permissions = &permissions;
          };
    QObject::connect(globalKeys.get(), &GlobalKeySource::availabilityChanged, &coordinator, feedGlobalKeys);
    QObject::connect(&HotkeyBinding::shared(), &HotkeyBinding::labelChanged, &coordinator, feedGlobalKeys);
    settingsServices.calendar = &EventKitService::shared();
    SharedInstance<SettingsPanelServices>::ScopedOverride registeredSettingsServices(&settingsServices);

    // The root widget opens on the same launch screen, until the coordinator's start routes it.
    auto *root = new RootWidget(coordinator, ClientUpdateGate::shared(), &window); // parent: window
    delete window.centralWidget(); // the launch screen goes now, not at the loop's next turn
    window.setCentralWidget(root);
    root->show(); // now, or the window draws a frame without it first
    root->setUpdateRequiredOverlay(boundUpdateRequiredView(updates));
    DiagnosticsWindow diagnostics;
    diagnostics.setPlacementAnchor(&window);
    diagnostics.setContentFactory([&coordinator](QWidget *parent) {
        return coordinator.services().views->createDiagnosticsContent(coordinator, parent);
    });

    // A later start brings the main window forward; a callback URL it carries goes on to the sign-in host.
    MainWindowOpener::bringForwardOnLaterStarts(signIn->instance());
    // Each ignores a repeated start.
    const auto contentShown = [&globalKeys, &feedGlobalKeys, &front, &coordinator, &window, &diagnostics] {
        globalKeys->install();
        feedGlobalKeys();
        front->start();
        // The windows live for the process, so selection finds them; these only back it up.
        MainWindowOpener::registerMain(&window);
        MainWindowOpener::registerDiagnostics(&diagnostics);
        coordinator.start();
        coordinator.services().setup->installMenuBarItem(coordinator);
        startWatchdogs();
        // The relocations were applied before main, and the watchdogs have warmed the unwinder up.
        ProgramImage::releaseStartupTables();
    };
    QObject::connect(&window, &MainWindow::contentShown, &coordinator, contentShown);
    if (window.firstFrameDrawn() && window.isVisible())
        contentShown();
    const int status = application.exec();
    // The window was built before the services: its views go before what they show.
    delete window.centralWidget();
    return status;
}

} // namespace quillstead
