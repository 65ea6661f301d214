#include "app/Main/MainAppView.h"

#include "app/Main/StorageBanner.h"
#include "core/Services/Coding/StorageHealth.h"

#include "app/Coordinator/AppCoordinator.h"
#include "app/Main/AccessibilityBanner.h"
#include "app/Main/Catchup/CatchupView.h"
#include "app/Main/Composer/ComposerView.h"
#include "app/Main/Design/AccentPillButton.h"
#include "app/Main/Design/RowPlacement.h"
#include "app/Main/KeyringBanner.h"
#include "app/Main/LegalNotice.h"
#include "app/Main/LinkNotOpenedBanner.h"
#include "app/Main/NewProjectSheet.h"
#include "app/Main/Thread/Cards/CardActions.h"
#include "app/Main/Thread/ImageLightbox.h"
#include "app/Main/Thread/ThreadAnnouncements.h"
#include "app/Main/Thread/ThreadPane.h"
#include "app/Main/Thread/ThreadPaneBinder.h"
#include "app/Main/Tour/TourAnchors.h"
#include "app/Services/Account/GlobalKeysState.h"
#include "app/Services/Account/PermissionsService.h"
#include "app/Services/Desktop/ExternalOpener.h"
#include "app/Services/Diagnostics/SupportLinks.h"
#include "app/Services/Reminders/RemindersStore.h"
#include "app/Services/Scheduled/ScheduledStore.h"
#include "app/Services/Tasks/ExternalTasksStore.h"
#include "app/Services/Tasks/TaskList.h"
#include "app/Services/Updates/AppMover.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Account/AuthCore.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Diagnostics/Logger.h"
#include "ui/Announcer.h"
#include "ui/DesignTokens.h"
#include "ui/FirstFocus.h"
#include "ui/Ground.h"
#include "ui/ScreenTitle.h"
#include "ui/TextLabel.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaEnum>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QThreadPool>
#include <QVBoxLayout>

#include <memory>

namespace quillstead {

namespace {

// Remembers that the dictation sheet has been shown, so it comes once per settings store.
const QString educationShownKey = QStringLiteral("Quillstead.education.dictationHotkeyShown");

// Logs, the first time it is called, that an area is not built yet.
std::function<void()> loggedOnce(const char *what)
{
    // The flag is shared, so copies of the returned function log once between them rather than
    // once each.
    auto said = std::make_shared<bool>(false);
    return [said, what] {
        if (std::exchange(*said, true))
            return;
        qCInfo(Log::app, "%s", what);
    };
}

QWidget *placeholder(const QString &title, const QString &objectName, QWidget *parent)
{
    QLabel *label = textLabel(title, AppFont::geist(13), AppColor::muted(), objectName, parent);
    label->setAlignment(Qt::AlignCenter);
    // Marked as the screen's title so that showScreen() has a heading to announce for a
    // placeholder too.
    ScreenTitle::mark(*label);
    return label;
}

// Returns the sheet unopened; the caller decides its lifetime and opens it.
QDialog *placeholderSheet(const QString &title, const QString &objectName, QWidget *parent)
{
    auto *sheet = new QDialog(parent); // parent: the caller's
    sheet->setObjectName(objectName);
    sheet->setWindowTitle(title);
    auto *column = new QVBoxLayout(sheet);
    column->addWidget(placeholder(title, objectName + QStringLiteral("Text"), sheet));
    auto *done = new QPushButton(QStringLiteral("Done"), sheet);
    done->setAccessibleName(QStringLiteral("Done"));
    QObject::connect(done, &QPushButton::clicked, sheet, &QDialog::accept);
    column->addWidget(done, 0, Qt::AlignRight);
    return sheet;
}

// A factory that is set must return a widget, since callers put the result straight into a layout
// or the stack.
QWidget *built(const MainWindowSlots::Factory &factory, AppCoordinator &coordinator, QWidget *parent,
               const QString &title, const QString &objectName)
{
    if (factory)
        return factory(coordinator, parent);
    return placeholder(title, objectName, parent);
}

QDialog *builtSheet(const MainWindowSlots::Factory &factory, AppCoordinator &coordinator, QWidget *parent,
                    const QString &title, const QString &objectName)
{
    if (factory) {
        // The factory's type promises only a widget, so the result is used as a sheet only if it
        // is a dialog; otherwise the placeholder sheet takes over.
        if (auto *dialog = qobject_cast<QDialog *>(factory(coordinator, parent)))
            return dialog;
    }
    return placeholderSheet(title, objectName, parent);
}

// The arguments are taken by value, so they are kept in the coroutine for the length of the wait;
// references could outlive what they refer to.
QCoro::Task<void> startTourAfterWait(QPointer<MainAppView> view, std::function<void()> start,
                                     CancellationToken viewLifetime)
{
    // An interrupted wait still ends in the start call; the view gone, in nothing.
    co_await Clock::shared().sleep(MainAppView::tourStartDelay, viewLifetime);
    // The start function uses the view without a test of its own, so this check must stay directly
    // before the call.
    if (view)
        start();
}

// The scheduled jobs that ran for the user in the last day, for the front door.
int helpersThatRanNow()
{
    const ScheduledStore *scheduled = ScheduledStore::registered();
    // Without a registered store the front door counts no helpers.
    if (!scheduled)
        return 0;
    QList<FrontDoor::HelperJob> jobs;
    for (const CronJob &job : scheduled->jobs())
        jobs.append({job.enabled, job.runKind, job.lastRunResult, job.lastRunAt});
    return FrontDoor::helpersThatRan(jobs, Clock::shared().now());
}

} // namespace

bool RefreshThrottle::accept(qint64 nowMs)
{
    // A refused call leaves lastMs alone, so a burst cannot put off the next refresh for ever.
    // With an interval of 1000, calls at 0, 600 and 1100 are accepted, refused and accepted, as
    // the last is measured from 0. The first call is accepted whatever the time.
    if (lastMs && nowMs - *lastMs < minIntervalMs)
        return false;
    lastMs = nowMs;
    return true;
}

// Fills the action slots, so the window can call them without a null check. The slots for the
// sidebar, screens, sheets and tour overlay are left empty, and the code that uses them has to
// test them.
MainWindowSlots &MainWindowSlots::withNullsForMissing()
{
    if (!refreshScheduled)
        refreshScheduled = loggedOnce("badges: scheduled jobs store not built yet — refresh skipped");
    if (!refreshReminders)
        refreshReminders = loggedOnce("badges: reminders store not built yet — refresh skipped");
    if (!refreshExternalTasks)
        refreshExternalTasks = loggedOnce("badges: external tasks store not built yet — refresh skipped");
    if (!runExternalTaskPolling)
        runExternalTaskPolling = loggedOnce("badges: external tasks store not built yet — no polling");
    if (!refreshIntegrations) {
        // These slots take arguments the logger does not, so a small wrapper drops them. For the
        // tour this also means the begin callback is not run.
        auto log = loggedOnce("setup: setup checklist not built yet — integrations not checked");
        refreshIntegrations = [log](bool) { log(); };
    }
    if (!maybeAutoStartTour) {
        auto log = loggedOnce("tour: main tour not built yet — no automatic start");
        maybeAutoStartTour = [log](bool, bool, std::optional<QString>, std::function<void()>) { log(); };
    }
    return *this;
}

MainPane::MainPane(AppCoordinator &coordinator, const MainWindowSlots &slots, QWidget *parent)
    : QStackedWidget(parent)
    , m_coordinator(coordinator)
{
    setObjectName(QStringLiteral("mainPane"));
    // A plain container to a screen reader, which passes over it; named so that a tool walking the
    // accessible tree finds the screens beside the sidebar.
    setAccessibleName(QStringLiteral("Main pane"));
    ChatViewModel &chat = coordinator.chat();
    ThreadPane *thread = ThreadPaneBinder::createPane(chat, this);
    // A reply or a card that comes while the person waits is read to a screen reader.
    new ThreadAnnouncements(chat, *new Announcer(thread), thread);
    auto *composer = new ComposerView;
    bindComposer(*composer, chat, &coordinator);
    thread->setComposer(composer);
    markTourAnchor(composer, TourAnchor::composer);
    // The front door greets by the signed-in user's first name; its counts come from stores that
    // later areas add.
    const auto pushFirstName = [thread, &coordinator] {
        FrontDoorInputs inputs;
        inputs.firstName = coordinator.auth().currentFirstName();
        inputs.counts.helpersThatRan = helpersThatRanNow();
        inputs.counts.pressingTasks = TaskList::counts(coordinator.chat().messages()).pressing();
        if (const RemindersStore *reminders = RemindersStore::registered()) {
            inputs.counts.remindersToday = reminders->todayCount();
            inputs.counts.remindersNeedingAttention = int(reminders->needsAttention().size());
        }
        thread->setFrontDoorInputs(inputs);
    };
    pushFirstName();
    connect(&coordinator.auth(), &AuthCore::isSignedInChanged, thread, pushFirstName);
    // The signal is connected only if the store is registered by now; one registered after the
    // pane is built would be counted at the next push but would not cause one.
    if (ScheduledStore *scheduled = ScheduledStore::registered())
        connect(scheduled, &ScheduledStore::changed, thread, pushFirstName);
    connect(&chat, &ChatViewModel::messagesChanged, thread, pushFirstName);
    if (RemindersStore *reminders = RemindersStore::registered())
        connect(reminders, &RemindersStore::changed, thread, pushFirstName);
    if (ExternalTasksStore *external = ExternalTasksStore::registered())
        connect(external, &ExternalTasksStore::changed, thread, pushFirstName);
    connect(thread, &ThreadPane::inviteRequested, this, &MainPane::inviteRequested);
    connect(thread, &ThreadPane::addIntegrationsRequested, &coordinator,
            [&coordinator] { coordinator.openIntegrations(std::nullopt, false); });
    // The connect cards open the sheet on their provider and look again once it closes.
    if (CardActions *cards = thread->cardActions()) {
        connect(cards, &CardActions::integrationsRequested, &coordinator,
                [&coordinator](const QString &provider, bool autoConnect) {
                    coordinator.openIntegrations(provider, autoConnect);
                });
        // The signal also comes when a request is made, so the cards are told only when the
        // request is gone, which means that the sheet has closed.
        connect(&coordinator, &AppCoordinator::integrationsSheetRequestChanged, cards, [cards, &coordinator] {
            if (!coordinator.integrationsSheetRequest())
                Q_EMIT cards->integrationsSheetClosed();
        });
    }
    const auto assistantKey = [thread, &coordinator] {
        thread->setAssistantKeyLabel(coordinator.assistantKeyLabel());
        thread->setAssistantKeyReaches(coordinator.keysReach().assistant);
    };
    assistantKey();
    connect(&coordinator, &AppCoordinator::assistantKeyLabelChanged, thread, assistantKey);
    connect(&coordinator, &AppCoordinator::keysReachChanged, thread, assistantKey);
    using View = ChatViewModel::AppView;
    // The array is indexed by the view's number, so a new view needs an entry here before the loop
    // below adds them all to the stack.
    m_screens[int(View::thread)] = thread;
    m_screens[int(View::catchup)] = built(slots.catchupScreen, coordinator, this, QStringLiteral("Catchup"),
                                          QStringLiteral("catchupPlaceholder"));
    m_screens[int(View::reminders)] = built(slots.remindersScreen, coordinator, this, QStringLiteral("Reminders"),
                                            QStringLiteral("remindersPlaceholder"));
    m_screens[int(View::tasks)]
        = built(slots.tasksScreen, coordinator, this, QStringLiteral("Tasks"), QStringLiteral("tasksPlaceholder"));
    m_screens[int(View::helpers)] = built(slots.helpersScreen, coordinator, this, QStringLiteral("Helpers"),
                                          QStringLiteral("helpersPlaceholder"));
    if (auto *catchup = qobject_cast<CatchupView *>(m_screens[int(View::catchup)]))
        connect(catchup, &CatchupView::inviteRequested, this, &MainPane::inviteRequested);
    // The stack makes the first widget added its current one. If that is also the active view,
    // showScreen() below finds no change and announces nothing at startup.
    for (QWidget *screen : m_screens)
        addWidget(screen);
    // Beside the pane rather than in it: what a tool reads as the shown screen's first words is the screen's.
    m_announcer = new Announcer(parentWidget() ? parentWidget() : this); // parent: the pane's, else this
    // Connected after the screens and the announcer exist, as showScreen() uses both.
    connect(&chat, &ChatViewModel::activeViewChanged, this, [this] { showScreen(m_coordinator.chat().activeView()); });
    showScreen(chat.activeView());
}

QWidget *MainPane::screen(ChatViewModel::AppView view) const
{
    return m_screens[int(view)];
}

void MainPane::showScreen(ChatViewModel::AppView view)
{
    qCInfo(Log::mainPane, "MainPane render: activeView=%s",
           QMetaEnum::fromType<ChatViewModel::AppView>().valueToKey(int(view)));
    // Focus in the screen that goes would be left nowhere: it goes to the new one's first control. Focus
    // elsewhere (the sidebar's row that chose the screen) stays where the person put it.
    QWidget *leaving = currentWidget();
    const QWidget *focused = QApplication::focusWidget();
    // Worked out before the switch, because hiding the old screen moves the focus. Choosing Tasks
    // in the sidebar leaves the focus on its row; a switch made from a button inside the old
    // screen takes it along to the new one.
    const bool focusLeaves = !focused || (leaving && leaving->isAncestorOf(focused));
    setCurrentWidget(screen(view));
    // Asking for the screen already shown must neither move the focus nor repeat the heading.
    if (leaving == currentWidget())
        return;
    if (focusLeaves)
        FirstFocus::enter(*currentWidget());
    // The focus stays on the sidebar's row, or reads one control of the new screen: its heading is said.
    m_announcer->announce(ScreenTitle::of(*currentWidget()));
}

// The empty action slots are filled before the move, so m_slots holds callable actions from the
// start, including for the pane built from it below.
MainAppView::MainAppView(AppCoordinator &coordinator, MainWindowSlots slots, QWidget *parent)
    : QWidget(parent)
    , m_coordinator(coordinator)
    , m_slots(std::move(slots.withNullsForMissing()))
{
    setObjectName(QStringLiteral("mainAppView"));
    setMinimumSize(MinimumWidth, MinimumHeight);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_keyring = new KeyringBanner(this); // parent: this
    column->addWidget(m_keyring);
    m_accessibility = new AccessibilityBanner(this); // parent: this
    column->addWidget(m_accessibility);
    m_storage = new StorageBanner(this); // parent: this
    column->addWidget(m_storage);
    m_linkNotOpened = new LinkNotOpenedBanner(this); // parent: this
    column->addWidget(m_linkNotOpened);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    m_sidebar
        = built(m_slots.sidebar, coordinator, this, QStringLiteral("Sidebar"), QStringLiteral("sidebarPlaceholder"));
    // A placeholder label has no width of its own to suit a sidebar, so it gets one here; a real
    // sidebar sets its own.
    if (!m_slots.sidebar)
        m_sidebar->setFixedWidth(240);
    row->addWidget(m_sidebar);
    m_pane = new MainPane(coordinator, m_slots, this); // parent: this
    connect(m_pane, &MainPane::inviteRequested, this, &MainAppView::openInviteSheet);
    row->addWidget(m_pane, 1);
    column->addLayout(row, 1);

    // The key is worked out once and captured, so the acknowledgement is written under the same
    // account key that the seen version was read from, even if the bound account changes in
    // between.
    const QString seenKey = LegalNoticeModel::seenVersionKey(AccountScope::currentId());
    // The notice and the overlays are children outside the layout: they float over the content,
    // and placeOverlays() gives them their place.
    m_legalNotice = new LegalNoticeBanner(
        coordinator.didCompleteOnboarding(), coordinator.defaults().string(seenKey).value_or(QString()),
        SupportLinks::webURL(SupportLinks::webBase(), QStringLiteral("/privacy")), {}, this); // parent: this
    connect(m_legalNotice, &LegalNoticeBanner::acknowledged, this,
            [this, seenKey](const QString &version) { m_coordinator.defaults().set(seenKey, version); });

    if (m_slots.tourOverlay)
        m_tourOverlay = m_slots.tourOverlay(coordinator, this);
    m_lightbox = new ImageLightboxOverlay(this); // parent: this

    connect(&coordinator, &AppCoordinator::didCompleteOnboardingChanged, this, [this] {
        m_legalNotice->setDidCompleteOnboarding(m_coordinator.didCompleteOnboarding());
        refreshAccessibility();
    });
    PermissionsService &permissions = coordinator.permissions();
    connect(&permissions, &PermissionsService::accessibilityChanged, this, &MainAppView::refreshAccessibility);
    connect(&permissions, &PermissionsService::needsRelaunchForAccessibilityChanged, this,
            &MainAppView::refreshAccessibility);
    connect(m_accessibility, &AccessibilityBanner::turnOnRequested, &coordinator,
            &AppCoordinator::enterAccessibilityPermissionGate);
    connect(m_accessibility, &AccessibilityBanner::relaunchRequested, this, [] { AppRelauncher::relaunchSelf(); });
    new KeyringBannerBinder(*m_keyring, coordinator.keychain()); // parent: the strip
    connect(&coordinator.chat(), &ChatViewModel::showNewProjectSheetChanged, this, &MainAppView::updateNewProjectSheet);
    connect(&coordinator, &AppCoordinator::integrationsSheetRequestChanged, this,
            &MainAppView::updateIntegrationsSheet);
    // The permissions service refreshes itself on activation; a second probe here would block twice.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            refreshBadgeSources(true);
    });
    StorageHealth &storage = StorageHealth::shared();
    // Retries run on a pool thread. With this window as receiver, a change signalled from there is
    // queued to the window's thread, where widgets may be touched.
    connect(&storage, &StorageHealth::changed, this, &MainAppView::refreshStorage);
    connect(m_storage, &StorageBanner::retryRequested, this, [] {
        // Off the window's thread: a disk that hangs must not hang the window.
        QThreadPool::globalInstance()->start([] { StorageHealth::shared().retryPending(); });
    });
    connect(m_storage, &StorageBanner::acknowledged, this, [] { StorageHealth::shared().acknowledgeDamaged(); });
    // The strip's own two-argument show() is meant, which hides the one from QWidget; the signal's
    // URL and no-opener flag go straight into it.
    connect(&ExternalOpener::shared(), &ExternalOpener::webLinkNotOpened, m_linkNotOpened, &LinkNotOpenedBanner::show);
    // The signals above bring only later changes, so the present state is read once here. This
    // comes last because updateNewProjectSheet() may call placeOverlays(), which needs the notice
    // and the lightbox to exist.
    refreshAccessibility();
    refreshStorage();
    updateNewProjectSheet();
    updateIntegrationsSheet();
}

void MainAppView::refreshStorage()
{
    const StorageHealth &storage = StorageHealth::shared();
    m_storage->setNotice(StorageNotice::from(storage.worstFailure(), storage.damagedFiles()));
}

void MainAppView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window returns;
    // they only place the overlays again and do not repeat the work of appearing.
    if (!event->spontaneous())
        appear();
    placeOverlays();
}

// Runs at each showing by the program, so every call here has to bear repetition.
void MainAppView::appear()
{
    m_coordinator.wireHotkey();
    maybeShowDictationEducation();
    maybeStartMainTour();
    m_slots.refreshIntegrations(false);
    m_coordinator.permissions().refresh();
    // Called outside the throttle, as refreshBadgeSources(false) covers only the reminders.
    // External tasks are left to the polling below.
    m_slots.refreshScheduled();
    refreshBadgeSources(false);
    // The store refuses a second loop, so a later appearance starts none.
    m_slots.runExternalTaskPolling();
}

void MainAppView::maybeShowDictationEducation()
{
    // Returns before the key is written, so a showing before onboarding does not use up the one
    // time the sheet may appear.
    if (!m_coordinator.didCompleteOnboarding())
        return;
    Defaults &defaults = m_coordinator.defaults();
    if (defaults.boolean(educationShownKey).value_or(false))
        return;
    // Written before the sheet shows, so quitting while it is open never shows it again.
    defaults.set(educationShownKey, true);
    // Read by the tour's start once its delay is over, so the tour can know that this sheet is
    // still open.
    m_showDictationEducation = true;
    m_education
        = makeDictationEducationSheet(m_coordinator.dictationKeyLabel(), m_coordinator.keysReach().dictation, this);
    // The sheet deletes itself on closing, so the flag, not the pointer, is what the tour start
    // reads.
    connect(m_education, &QDialog::finished, this, [this] { m_showDictationEducation = false; });
    m_education->open();
}

void MainAppView::maybeStartMainTour()
{
    // The tour may call back long after this method has returned, so the chat is held by a guarded
    // pointer and tested then.
    const QPointer<ChatViewModel> chat(&m_coordinator.chat());
    auto onBegin = [chat] {
        if (chat)
            chat->selectThread(ChatSession::assistantId);
    };
    const QPointer<MainAppView> self(this);
    // The values are read when the delay ends, not now: onboarding, the education sheet or the
    // account may have changed meanwhile.
    auto start = [self, onBegin] {
        self->m_slots.maybeAutoStartTour(self->m_coordinator.didCompleteOnboarding(), self->m_showDictationEducation,
                                         AccountScope::currentId(), onBegin);
    };
    detach(startTourAfterWait(self, std::move(start), m_lifetime.token()), "MainAppView.maybeStartMainTour");
}

void MainAppView::refreshBadgeSources(bool reactivation)
{
    // One throttle serves both paths, so an activation right after the window appears is dropped
    // whole, scheduled jobs and external tasks included.
    if (!m_badgeThrottle.accept(Clock::shared().monotonicMs()))
        return;
    m_slots.refreshReminders();
    if (reactivation) {
        m_slots.refreshScheduled();
        m_slots.refreshExternalTasks();
    }
}

void MainAppView::refreshAccessibility()
{
    const PermissionsService &permissions = m_coordinator.permissions();
    m_accessibility->setState(m_coordinator.didCompleteOnboarding(), permissions.accessibility(),
                              permissions.needsRelaunchForAccessibility());
}

// Brings the sheet in line with the chat's flag. Flag down: fade out the sheet if there is one not
// already leaving. Flag up: turn back a leaving sheet or build a new one. The sheet's own signals
// only lower the flag, and closing then comes back through here.
void MainAppView::updateNewProjectSheet()
{
    ChatViewModel &chat = m_coordinator.chat();
    if (!chat.showNewProjectSheet()) {
        if (!m_newProject || m_newProject->isLeaving())
            return;
        // Present until it has faded out. The sheet may be the sender of the signal that lowered
        // the flag, and a fade nobody can watch ends at once.
        m_newProject->leave([this, sheet = m_newProject.data()] {
            // The pointer is cleared only if it still names this sheet. Deletion is deferred
            // because the sheet may be in the middle of emitting the signal that led here.
            if (m_newProject == sheet)
                m_newProject = nullptr;
            sheet->deleteLater();
        });
        return;
    }
    if (m_newProject) {
        // Raised again while it fades out: the same sheet turns back.
        m_newProject->enter();
        return;
    }
    // A fresh sheet each time, so the field starts empty and takes the focus.
    m_newProject = new NewProjectSheet(this); // parent: this
    connect(m_newProject, &NewProjectSheet::createRequested, this, [this](const QString &name) {
        // The project is created first; lowering the flag starts the sheet's departure.
        m_coordinator.chat().createProject(name);
        m_coordinator.chat().setShowNewProjectSheet(false);
    });
    connect(m_newProject, &NewProjectSheet::dismissed, this,
            [this] { m_coordinator.chat().setShowNewProjectSheet(false); });
    // The sheet gets its size and its place in the stacking before it fades in.
    placeOverlays();
    m_newProject->enter();
}

// Keeps the open sheet matched to the coordinator's request, told apart by id: no request closes
// it, the same id leaves it alone, a new id replaces it.
void MainAppView::updateIntegrationsSheet()
{
    if (!m_coordinator.integrationsSheetRequest()) {
        if (m_integrationsSheet)
            m_integrationsSheet->close();
        return;
    }
    const QUuid wanted = m_coordinator.integrationsSheetRequest()->id;
    if (m_integrationsSheet) {
        if (m_integrationsSheetId == wanted)
            return;
        // A new request gets a fresh sheet; the old one's close must not clear the new request.
        QDialog *replaced = m_integrationsSheet;
        // This also skips the old sheet's refreshIntegrations(true); the refresh comes when the
        // new sheet finishes.
        replaced->disconnect(this);
        replaced->close();
    }
    m_integrationsSheetId = wanted;
    m_integrationsSheet = builtSheet(m_slots.integrationsSheet, m_coordinator, this, QStringLiteral("Integrations"),
                                     QStringLiteral("integrationsSheet"));
    m_integrationsSheet->setAttribute(Qt::WA_DeleteOnClose);
    // Clearing the request signals a change and leads back into updateIntegrationsSheet(), which
    // then takes the no-request branch.
    connect(m_integrationsSheet, &QDialog::finished, this, [this] {
        m_coordinator.clearIntegrationsSheetRequest();
        m_slots.refreshIntegrations(true);
    });
    m_integrationsSheet->open();
}

void MainAppView::openInviteSheet()
{
    QDialog *sheet = builtSheet(m_slots.inviteSheet, m_coordinator, this, QStringLiteral("Invite your team"),
                                QStringLiteral("inviteSheet"));
    // Nothing keeps a pointer to this sheet, so it has to delete itself when closed. open()
    // returns at once and does not wait for the person.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void MainAppView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
}

void MainAppView::placeOverlays()
{
    const int noticeHeight = m_legalNotice->heightForWidth(LegalNoticeBanner::cardWidth);
    // The notice sits 16 in from the right edge: in a window 1000 wide it starts at 644 and ends
    // at 984. heightForWidth() can give -1 when the layout has no such height, and then the size
    // hint serves.
    m_legalNotice->setGeometry(width() - 16 - LegalNoticeBanner::cardWidth, 72, LegalNoticeBanner::cardWidth,
                               noticeHeight > 0 ? noticeHeight : m_legalNotice->sizeHint().height());
    // Each raise puts a widget above the ones before it, so from bottom to top the order is
    // notice, new-project sheet, tour, lightbox.
    m_legalNotice->raise();
    if (m_newProject) {
        m_newProject->setGeometry(rect());
        m_newProject->raise();
    }
    if (m_tourOverlay) {
        m_tourOverlay->setGeometry(rect());
        m_tourOverlay->raise();
    }
    m_lightbox->raise();
}

void MainAppView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColor::bgElev());
}

namespace {

// `key` is rich text.
QString educationBody(const QString &key, KeyReach reach)
{
    const QString cannot = GlobalKeysRules::cannotReach(reach, key, GlobalKeysRules::Microphone::away);
    QString hold;
    switch (reach) {
    case KeyReach::reaches:
        hold = QStringLiteral("Hold ") + key;
        break;
    // Here the key shown may not be the one that ends up assigned, so the sentence says "hold it"
    // without naming a key.
    case KeyReach::keyTaken:
    case KeyReach::unassigned:
        hold = cannot + QStringLiteral(". Then hold it");
        break;
    case KeyReach::refused:
        hold = cannot + QStringLiteral(". Then hold ") + key;
        break;
    case KeyReach::noHotkeys:
        // The composer's microphone types into no other app: there is nothing to hold here.
        return cannot + QLatin1Char('.');
    }
    return hold
        + QStringLiteral(" and speak: your words type straight into the focused field, transcribed fully on this "
                         "computer. Nothing leaves it.");
}

} // namespace

// Returns the sheet unopened. It deletes itself on closing, so a caller that keeps it needs a
// guarded pointer.
QDialog *makeDictationEducationSheet(const QString &keyLabel, KeyReach reach, QWidget *parent)
{
    auto *sheet = new QDialog(parent); // parent: the caller's
    sheet->setObjectName(QStringLiteral("dictationEducationSheet"));
    sheet->setWindowTitle(QStringLiteral("Dictate anywhere"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setFixedWidth(420);
    setGround(sheet, AppColor::bgElev());
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(18);
    QLabel *keycap = textLabel(keyLabel, AppFont::geist(22, QFont::DemiBold), AppColor::fg(),
                               QStringLiteral("educationKeycap"), sheet);
    keycap->setAlignment(Qt::AlignCenter);
    keycap->setMinimumSize(96, 96);
    // The border colour is written with its alpha in front, a form style sheets read; the plain
    // name would lose the transparency.
    keycap->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 18px; padding: 0 16px; }")
            .arg(AppColor::paper().name(), AppColor::hairlineStrong().name(QColor::HexArgb)));
    // No key to draw where the desktop serves none, or will give one of its own choosing.
    keycap->setVisible(reach != KeyReach::noHotkeys && reach != KeyReach::unassigned);
    column->addWidget(keycap, 0, Qt::AlignCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    QLabel *headline = textLabel(QStringLiteral("Dictate into any app"), AppFont::geist(17, QFont::DemiBold),
                                 AppColor::fg(), QStringLiteral("educationHeadline"), sheet);
    headline->setAlignment(Qt::AlignCenter);
    texts->addWidget(headline);
    auto *body = new QLabel(sheet);
    body->setObjectName(QStringLiteral("educationBody"));
    body->setTextFormat(Qt::RichText);
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignCenter);
    body->setMaximumWidth(360);
    body->setFont(AppFont::geist(13));
    // The label is escaped because the body is rich text: a key named "<" would otherwise be read
    // as the start of a tag.
    const QString key = QStringLiteral("<b>") + keyLabel.toHtmlEscaped() + QStringLiteral("</b>");
    // Both values go in through one arg() call, so a "%1" inside the body text is not taken for a
    // place to fill.
    body->setText(
        QStringLiteral("<span style=\"color:%1\">%2</span>").arg(AppColor::muted().name(), educationBody(key, reach)));
    texts->addLayout(placedRow(body, Qt::AlignHCenter));
    column->addLayout(texts);
    auto *gotIt = new AccentPillButton(QStringLiteral("Got it"), AppFont::geist(13, QFont::DemiBold),
                                       QMargins(22, 8, 22, 8), sheet);
    gotIt->setObjectName(QStringLiteral("educationGotIt"));
    QObject::connect(gotIt, &QAbstractButton::clicked, sheet, &QDialog::accept);
    column->addWidget(gotIt, 0, Qt::AlignCenter);
    return sheet;
}

} // namespace quillstead
