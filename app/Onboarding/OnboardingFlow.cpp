/*
 * Carries out the onboarding moves that touch more than the flow itself, writing the shared state
 * first and moving the flow last.
 */
#include "app/Onboarding/OnboardingFlow.h"

#include "app/Coordinator/AppCoordinator.h"
#include "app/Services/Onboarding/CoordinatorKeys.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Instance/ConnectionStore.h"

#include <QPointer>

namespace quillstead::OnboardingFlow {

namespace {

// Makes one attempt: true is ready, false is failed, and nullopt leaves the question open.
QCoro::Task<std::optional<bool>> probeInstance(QPointer<AppCoordinator> app)
{
    using Status = InstanceClient::InstanceStatus;
    if (!app)
        co_return std::nullopt;
    try {
        const InstanceClient::InstanceState state = co_await app->currentInstanceState(false);
        // The application may have gone during the await, so the pointer is tested again before
        // use.
        if (!app)
            co_return std::nullopt;
        if (state.status == Status::running && state.connectionHost) {
            app->connections().setConnectionHost(state.connectionHost);
            co_return true;
        }
        if (state.status == Status::failed)
            co_return false;
    } catch (const std::exception &) {
        // An error costs one attempt, never the loop.
    }
    co_return std::nullopt;
}

} // namespace

void startInstanceReadinessProbes(OnboardingCoordinator &onboarding, AppCoordinator &app)
{
    // A repeated call must not start a second series of probes.
    if (onboarding.probesStarted())
        return;
    QPointer<AppCoordinator> weakApp(&app);
    onboarding.startReadinessProbes([weakApp] { return probeInstance(weakApp); }, readinessProbeInterval,
                                    readinessProbeAttempts);
}

void routeToWaitlist(const CapacitySnapshot &snapshot, OnboardingCoordinator &onboarding, AppCoordinator &app)
{
    // The snapshot is stored before the jump, so the waitlist step finds it.
    onboarding.setCapacity(snapshot);
    app.noteCapacity(snapshot);
    onboarding.jump(OnboardingCoordinator::Step::waitlist);
}

void continueOnDictationOnlyPath(OnboardingCoordinator &onboarding, Defaults &defaults)
{
    defaults.set(CoordinatorKeys::skipAssistantSetup, true);
    // Marked before advance(), which then moves on with the dictation-only steps.
    onboarding.setVerbatimOnly(true);
    onboarding.advance();
}

} // namespace quillstead::OnboardingFlow
