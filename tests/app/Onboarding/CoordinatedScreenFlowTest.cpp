/*
 * Drives the waitlist model from its status check to the claimed seat, with a fixture-built
 * application coordinator, an onboarding coordinator and a screen flow joining the two. A local
 * backend gives the answer, which the test then reads back from the coordinator's snapshot, the
 * stored defaults and the step count.
 */
#include "app/Onboarding/OnboardingScreenFlow.h"
#include "app/Onboarding/WaitlistModel.h"
#include "app/Services/Onboarding/CoordinatorKeys.h"
#include "tests/app/Coordinator/CoordinatorFixture.h"
#include "tests/support/QtPrinters.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/InstanceRoutes.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;
using Step = OnboardingCoordinator::Step;

namespace {

// The waitlist screen's model over the window's real coordinator and the application coordinator:
// a check finds the seat admitted, and "Claim my spot" carries the flow on with the full set of steps.
TEST(CoordinatedScreenFlow, AnAdmittedSeatIsClaimedThroughTheRealCoordinators)
{
    CoordinatorFixture f;
    f.signInBeforeLaunch();
    AppCoordinator &app = f.make();
    ASSERT_TRUE(f.auth->isSignedIn());
    OnboardingCoordinator onboarding([&] { return f.auth->isSignedIn(); });
    CoordinatedScreenFlow flow(onboarding, app);
    devbackend::DevBackend backend;
    ASSERT_TRUE(backend.start());
    devbackend::setInstanceStatus(backend, "admitted");
    InstanceClient instance(backend.baseUrl());

    // This and the verbatim flag are set before the claim so that the checks after claimSpot have
    // something to see cleared.
    f.defaults().set(CoordinatorKeys::skipAssistantSetup, true);
    onboarding.setVerbatimOnly(true);
    onboarding.jump(Step::waitlist);
    WaitlistModel model(flow, instance);
    model.appear();
    // The answer arrives through the event loop, so nothing about the seat can be read before this
    // wait ends.
    ASSERT_TRUE(processEventsUntil([&] { return model.admitted() && !model.checking(); }));
    ASSERT_TRUE(app.capacitySnapshot().has_value());
    EXPECT_EQ(app.capacitySnapshot()->standing, CapacitySnapshot::Standing::admitted);
    EXPECT_EQ(f.defaults().boolean(CoordinatorKeys::waitlistedForBox), true);
    EXPECT_EQ(flow.stepCount(), 4);

    model.claimSpot();
    EXPECT_EQ(onboarding.step(), Step::permissions);
    EXPECT_FALSE(onboarding.verbatimOnly());
    EXPECT_FALSE(f.defaults().contains(CoordinatorKeys::skipAssistantSetup));
    model.disappear();
    // Runs while the locals above still exist, since they are destroyed at the closing brace.
    settleDetachedTasks();
}

} // namespace
