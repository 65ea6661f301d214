#include "app/Main/MainWindowAreas.h"

#include "app/Coordinator/AppCoordinator.h"
#include "app/Main/Catchup/CatchupView.h"
#include "app/Main/Thread/InviteHeaderButton.h"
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
    slots.catchupScreen = [](AppCoordinator &coordinator, QWidget *parent) -> QWidget * {
        CatchupView::Options options;
        options.coordinator = &coordinator;
        options.inviteButton = makeInviteHeaderButton;
        return new CatchupView(coordinator.chat(), options, parent);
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
