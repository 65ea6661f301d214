#pragma once

#include "core/Services/Instance/ConnectionStore.h"
#include "core/Services/Instance/InstanceClient.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingOnboardingFlow.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/InstanceRoutes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quillstead::test {

// The waiting screens' surroundings: the stand-in's instance service with a signed-in token, a
// manual clock, temporary defaults and a recording flow.
class OnboardingStandIn : public ::testing::Test
{
protected:
    ~OnboardingStandIn() override { settleDetachedTasks(); }

    int instanceReads() const { return requestsTo("GET", "/instance/me"); }
    int provisions() const { return requestsTo("POST", "/provision"); }
    int requestsTo(const std::string &method, const std::string &path) const
    {
        int count = 0;
        for (const auto &seen : backend.requests())
            count += seen.method == method && seen.path == path ? 1 : 0;
        return count;
    }
    bool waitFor(const std::function<bool()> &done) { return processEventsUntil(done, 5000); }
    // Waits until the poll sleeps (a sleep of pollInterval not yet moved past), moves the clock on and
    // waits for the state read that releases.
    bool advanceToRead(std::chrono::milliseconds by)
    {
        if (!waitFor([&] { return pollSleeps() > m_pollSleepsPassed; }))
            return false;
        m_pollSleepsPassed = pollSleeps();
        const int before = instanceReads();
        clock.clock.advance(by);
        return waitFor([&] { return instanceReads() > before; });
    }
    int pollSleeps() const
    {
        const auto &asked = clock.clock.requestedSleeps();
        return int(std::count(asked.begin(), asked.end(), pollInterval));
    }

    std::chrono::milliseconds pollInterval{0}; // the screen's wait between reads
    ScopedTempDefaults defaults;
    ScopedManualClock clock;
    ScopedTokenProvider tokens;
    devbackend::DevBackend backend;
    bool started = backend.start();
    InstanceClient instance{backend.baseUrl()};
    RecordingOnboardingFlow flow;

private:
    int m_pollSleepsPassed = 0;
};

} // namespace quillstead::test
