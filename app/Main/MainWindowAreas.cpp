/*
 * Fills the table of callables through which the main window reaches its separate areas: screens,
 * sheets, the sidebar, the tour and background refreshes. Filling it builds nothing; each widget
 * or task comes into being when its slot is called, from the coordinator and parent passed in
 * then. The widget slots reach shared state through the coordinator, the registered stores and the
 * shared() singletons. The refreshing and polling slots start coroutines, hand them to detach
 * under a label and return without waiting. A store is looked up at the call, so the table can be
 * made before the stores are registered.
 */
#include "app/Main/MainWindowAreas.h"

#include "app/Coordinator/AppCoordinator.h"
#include "app/Main/Catchup/CatchupView.h"
#include "app/Main/Design/FreshScreenHost.h"
#include "app/Main/HelpersScreen.h"
#include "app/Main/Integrations/IntegrationsSheet.h"
#include "app/Main/Reminders/RemindersView.h"
#include "app/Main/Sidebar/NavCounts.h"
#include "app/Main/Sidebar/SidebarFooter.h"
#include "app/Main/Sidebar/SidebarView.h"
#include "app/Main/Tasks/TasksView.h"
#include "app/Main/Team/InviteSheet.h"
#include "app/Main/Thread/InviteHeaderButton.h"
#include "app/Main/Tour/MainTourController.h"
#include "app/Main/Tour/MainTourOverlay.h"
#include "app/Main/Tour/TourAnchors.h"
#include "app/Main/UpdateRequiredView.h"
#include "app/Services/Desktop/ExternalOpener.h"
#include "app/Services/LocalSources/EventKitService.h"
#include "app/Services/LocalSources/IMessagePermissions.h"
#include "app/Services/Reminders/RemindersStore.h"
#include "app/Services/Setup/SetupTasksModel.h"
#include "app/Services/Tasks/ExternalTasksStore.h"
#include "app/Services/Updates/ClientUpdateGate.h"
#include "core/Actions/Policy/EffectivePolicyStore.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Cancellation.h"

#include <QPointer>

namespace quillstead {

namespace {

// Installs the overlay on the host and keeps its key labels in step with the coordinator. The
// overlay is the context object of every connection, so destroying it ends the updates; the
// coordinator is held by reference and has to outlive it.
QWidget *tourOverlay(AppCoordinator &coordinator, QWidget *host)
{
    MainTourOverlay *overlay = MainTourOverlay::install(host, MainTourController::shared(), TourAnchors::shared());
    // Reads all three values afresh on each call, so one function serves every change signal and
    // the labels cannot show a mix of old and new.
    const auto labels = [overlay, &coordinator] {
        overlay->setHotkeyLabels(coordinator.assistantKeyLabel(), coordinator.dictationKeyLabel(),
                                 coordinator.keysReach());
    };
    // The signals report changes only, so without this first call the overlay would have no labels
    // until a key setting changed.
    labels();
    QObject::connect(&coordinator, &AppCoordinator::assistantKeyLabelChanged, overlay, labels);
    QObject::connect(&coordinator, &AppCoordinator::dictationKeyLabelChanged, overlay, labels);
    QObject::connect(&coordinator, &AppCoordinator::keysReachChanged, overlay, labels);
    return overlay;
}

// The invite button of a screen's head, which asks the main pane for the sheet.
QWidget *inviteButton(QWidget *pane)
{
    // The cast gives null when the pane is not a MainPane, and the guarded pointer turns null when
    // the pane is destroyed; in both cases a press on the button does nothing.
    const QPointer<MainPane> mainPane = qobject_cast<MainPane *>(pane);
    return makeInviteHeaderButton(
        [mainPane] {
            if (mainPane)
                Q_EMIT mainPane->inviteRequested();
        },
        nullptr);
}

// Hands the host a factory instead of a finished view. Each run of it makes a new environment, a
// new invite button and a view parented to the host, and picks up whichever store is registered at
// that moment, possibly none.
QWidget *remindersScreen(AppCoordinator &, QWidget *pane)
{
    return new FreshScreenHost(
        [pane](QWidget *host) -> QWidget * {
            RemindersView::Environment environment;
            environment.store = RemindersStore::registered();
            environment.ensureAccess = [] { EventKitService::shared().ensureRemindersAccess(); };
            environment.headTrailing = inviteButton(pane);
            return new RemindersView(environment, host);
        },
        pane);
}

// Works like remindersScreen, but its factory also keeps a reference to the coordinator, for the
// chat model and for opening the integrations of a provider. The coordinator must therefore
// outlive the screen and its callbacks.
QWidget *tasksScreen(AppCoordinator &coordinator, QWidget *pane)
{
    return new FreshScreenHost(
        [pane, &coordinator](QWidget *host) -> QWidget * {
            TasksView::Environment environment;
            environment.vm = &coordinator.chat();
            environment.store = ExternalTasksStore::registered();
            environment.headTrailing = inviteButton(pane);
            environment.openIntegrations
                = [&coordinator](const QString &provider) { coordinator.openIntegrations(provider, false); };
            return new TasksView(environment, host);
        },
        pane);
}

// Finishes at once when no store is registered, so the slot can be called at any time.
QCoro::Task<void> refreshReminders()
{
    if (RemindersStore *store = RemindersStore::registered())
        co_await store->refresh();
}

QCoro::Task<void> refreshExternalTasks()
{
    if (ExternalTasksStore *store = ExternalTasksStore::registered())
        co_await store->refresh();
}

// Lives as long as the process: the window that starts the loop lives as long.
QCoro::Task<void> pollExternalTasks()
{
    // Being static, the source outlives the coroutine frame, and every call of this function
    // passes a token of the same source. Nothing here cancels it.
    static CancellationSource lifetime;
    if (ExternalTasksStore *store = ExternalTasksStore::registered())
        co_await store->runPolling(lifetime.token());
}

} // namespace

// Returns the table by value. Its lambdas capture nothing, so the table can be copied and kept
// without tying it to any object's lifetime.
MainWindowSlots mainWindowAreas()
{
    MainWindowSlots slots;
    slots.tourOverlay = tourOverlay;
    slots.remindersScreen = remindersScreen;
    slots.tasksScreen = tasksScreen;
    slots.refreshReminders = [] { detach(refreshReminders(), "MainWindow.refreshReminders"); };
    slots.refreshExternalTasks = [] { detach(refreshExternalTasks(), "MainWindow.refreshExternalTasks"); };
    slots.runExternalTaskPolling = [] { detach(pollExternalTasks(), "MainWindow.pollExternalTasks"); };
    slots.sidebar = [](AppCoordinator &coordinator, QWidget *parent) -> QWidget * {
        // The sidebar's constructor takes the counts, so they have to exist first and start
        // without a parent. Once the sidebar is there it becomes their owner, and they are deleted
        // with it.
        auto *counts = new ChatNavCounts(coordinator.chat(), RemindersStore::registered());
        auto *sidebar = new SidebarView(coordinator, {counts}, parent);
        counts->setParent(sidebar);
        // Only a MainAppView can open the invite sheet. Under another parent the sidebar is still
        // built, but its footer's invite request is left unconnected here.
        if (auto *main = qobject_cast<MainAppView *>(parent))
            QObject::connect(sidebar->footer(), &SidebarFooter::inviteRequested, main, &MainAppView::openInviteSheet);
        return sidebar;
    };
    slots.catchupScreen = [](AppCoordinator &coordinator, QWidget *parent) -> QWidget * {
        CatchupView::Options options;
        options.coordinator = &coordinator;
        options.inviteButton = makeInviteHeaderButton;
        return new CatchupView(coordinator.chat(), options, parent);
    };
    slots.helpersScreen = makeHelpersScreen;
    slots.refreshScheduled = refreshScheduledJobs;
    // The window has already waited its pause before it asks.
    slots.maybeAutoStartTour
        = [](bool onboardingComplete, bool blocked, std::optional<QString> accountId, std::function<void()> onBegin) {
              MainTourController &tour = MainTourController::shared();
              // The callback is set before the start is attempted, because a tour that began
              // within maybeAutoStart would otherwise run without it, or with the one from an
              // earlier call.
              tour.setOnBegin(std::move(onBegin));
              tour.maybeAutoStart(onboardingComplete, blocked, accountId);
          };
    slots.refreshIntegrations = [](bool force) {
        detach(SetupTasksModel::shared().refreshIntegrations(force), "SetupTasksModel.refreshIntegrations");
    };
    slots.integrationsSheet = [](AppCoordinator &coordinator, QWidget *parent) -> QWidget * {
        IntegrationsSheetController::Dependencies deps;
        deps.open = [](const QUrl &address) { ExternalOpener::openWebLink(address); };
        // The controller's dependencies are moved into the dialog, while the request comes from
        // the coordinator and the policy store and permissions are the shared ones.
        return makeIntegrationsSheetDialog(parent, coordinator.integrationsSheetRequest(), std::move(deps),
                                           EffectivePolicyStore::shared(), IMessagePermissions::shared());
    };
    slots.inviteSheet = [](AppCoordinator &coordinator, QWidget *parent) -> QWidget * {
        return presentInviteSheet(parent, coordinator.teamClient(), inviteKindFrom(coordinator.inviteKind()));
    };
    return slots;
}

// Whether there is a download address is settled once, here: the same optional decides how the
// view is constructed and is then passed to the binding, so the two agree.
QWidget *boundUpdateRequiredView(UpdateService &updates)
{
    const std::optional<QUrl> download = ClientUpdateGate::downloadURL();
    auto *view = new UpdateRequiredView(download.has_value()); // parent: the root, which takes it
    bindUpdateRequiredView(*view, updates, download);
    return view;
}

} // namespace quillstead
