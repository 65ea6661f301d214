#pragma once

// A context-gather view model over the stand-in backend, on a manual clock, with the analytics it
// reports recorded and the reported runs in a temporary defaults store.

#include "app/Main/GettingToKnowYou/ContextGatherViewModel.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Config/AppConfig.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/GatherScriptRoutes.h"
#include "tools/devbackend/MemoryRoutes.h"

#include <QCoreApplication>

#include <memory>

namespace quillstead::test {

struct GatherFixture
{
    GatherFixture()
    {
        backend.start();
        config.emplace(QHash<QString, QString>{{AppConfig::ContactsApiBaseUrl, backend.baseUrl()}});
    }
    ~GatherFixture()
    {
        vm.reset();
        if (settleOnExit)
            processEventsUntil([] { return detachedTasksRunning() == 0; }, 2000);
    }

    ContextGatherViewModel &make()
    {
        ContextGatherViewModel::Dependencies deps;
        deps.clock = &clock;
        deps.defaults = &defaults.store();
        deps.capture = [this](const QString &event, const AnalyticsProperties &properties) {
            events.append({event, properties});
        };
        vm = std::make_unique<ContextGatherViewModel>(std::move(deps));
        return *vm;
    }

    std::vector<std::string> targets() { return devbackend::memoryTargets(backend); }
    // Waits until the stand-in has seen `count` memory requests and every task they started settled.
    bool settleAfter(size_t count)
    {
        return processEventsUntil([&] { return targets().size() >= count && !inFlight(); });
    }
    bool inFlight() const { return detachedTasksRunning() > 0 && clock.pendingSleeps() == 0; }
    // Runs the poll's wait and lets the fetch after it land.
    bool nextPoll()
    {
        const size_t before = targets().size();
        if (!processEventsUntil([&] { return clock.pendingSleeps() > 0; }))
            return false;
        clock.advance(ContextGatherViewModel::pollInterval);
        return settleAfter(before + 1);
    }
    QStringList eventNames() const
    {
        QStringList names;
        for (const auto &event : events)
            names << event.first;
        return names;
    }

    // Off beside a coordinator, whose own background tasks outlive the test.
    bool settleOnExit = true;
    ScopedTokenProvider tokens;
    devbackend::DevBackend backend;
    std::optional<ScopedAppConfig> config;
    ScopedTempDefaults defaults;
    ManualClock clock;
    QList<std::pair<QString, AnalyticsProperties>> events;
    std::unique_ptr<ContextGatherViewModel> vm;
};

} // namespace quillstead::test
