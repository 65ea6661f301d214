#include "app/Main/MainWindowAreas.h"

#include "app/Coordinator/AppCoordinator.h"
#include "app/Main/Catchup/CatchupView.h"
#include "app/Main/Sidebar/NavCounts.h"
#include "app/Main/Sidebar/SidebarFooter.h"
#include "app/Main/Sidebar/SidebarView.h"
#include "app/Services/Reminders/RemindersStore.h"
#include "app/Services/Setup/SetupTasksModel.h"
#include "app/Main/Team/InviteSheet.h"
#include "app/Main/Tour/MainTourController.h"
#include "app/Main/Tour/MainTourOverlay.h"
#include "app/Main/Tour/TourAnchors.h"
#include "app/Main/UpdateRequiredView.h"
#include "app/Services/Updates/ClientUpdateGate.h"
#include "core/Services/Async/Async.h"

namespace quillstead {

namespace {

QWidget *tourOverlay(AppCoordinator &coordinator, QWidget *host)
{
    MainTourOverlay *overlay = MainTourOverlay::install(host, MainTourController::shared(), TourAnchors::shared());
    const auto labels = [overlay, &coordinator] {
        overlay->setHotkeyLabels(coordinator.hotkeyLabel(), coordinator.dictationKeyLabel());
    };
    labels();
    QObject::connect(&coordinator, &AppCoordinator::hotkeyLabelChanged, overlay, labels);
    QObject::connect(&coordinator, &AppCoordinator::dictationKeyLabelChanged, overlay, labels);
    return overlay;
}

} // namespace

MainWindowSlots mainWindowAreas()
{
    MainWindowSlots slots;
    slots.tourOverlay = tourOverlay;
    slots.sidebar = [](AppCoordinator &coordinator, QWidget *parent) -> QWidget * {
        auto *counts = new ChatNavCounts(coordinator.chat(), RemindersStore::registered());
        auto *sidebar = new SidebarView(coordinator, {counts}, parent);
        counts->setParent(sidebar);
        if (auto *main = qobject_cast<MainAppView *>(parent))
            QObject::connect(sidebar->footer(), &SidebarFooter::inviteRequested, main, &MainAppView::openInviteSheet);
        return sidebar;
    };
    slots.catchupScreen = [](AppCoordinator &coordinator, QWidget *parent) -> QWidget * {
        return new CatchupView(coordinator.chat(), parent);
    };
    // The window has already waited its pause before it asks.
    slots.maybeAutoStartTour = [](bool onboardingComplete, bool blocked, std::optional<QString> accountId,
                                  std::function<void()> onBegin) {
        MainTourController &tour = MainTourController::shared();
        tour.setOnBegin(std::move(onBegin));
        tour.maybeAutoStart(onboardingComplete, blocked, accountId);
    };
    slots.refreshIntegrations = [](bool force) {
        detach(SetupTasksModel::shared().refreshIntegrations(force), "SetupTasksModel.refreshIntegrations");
    };
    slots.inviteSheet = [](AppCoordinator &coordinator, QWidget *parent) -> QWidget * {
        return presentInviteSheet(parent, coordinator.teamClient(), inviteKindFrom(coordinator.inviteKind()));
    };
    return slots;
}

QWidget *boundUpdateRequiredView(UpdateService &updates)
{
    auto *view = new UpdateRequiredView; // parent: the root, which takes it
    bindUpdateRequiredView(*view, updates, ClientUpdateGate::downloadURL());
    return view;
}

} // namespace quillstead
