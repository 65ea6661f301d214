/*
 * Keeps the main tour's state as one optional run and announces each change through setRun. begin
 * installs a fresh run, advance and back move its index, and the last advance or a skip marks it
 * finished; finish then stores the seen flag, reports the event and clears the run. The account
 * given to begin is kept, so the flag is stored for the account that started the run.
 */
#include "app/Main/Tour/MainTourController.h"

#include "core/Services/Config/Defaults.h"
#include "core/Services/Config/SharedInstance.h"

namespace quillstead {

MainTourController::MainTourController(Defaults *defaults, Capture capture, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_capture(std::move(capture))
    , m_stepCount(int(MainTourScript::steps({}, {}).size()))
{
}

Defaults &MainTourController::defaults() const
{
    return m_defaults ? *m_defaults : Defaults::shared();
}

MainTourController &MainTourController::shared()
{
    return SharedInstance<MainTourController>::get();
}

MainTourController *MainTourController::makeDefault()
{
    return new MainTourController(nullptr, [](const QString &event, const AnalyticsProperties &properties) {
        Analytics::shared().capture(event, properties);
    });
}

bool MainTourController::maybeAutoStart(bool onboardingComplete, bool blocked, const std::optional<QString> &accountId)
{
    // An account with no stored flag counts as not having seen the tour.
    const bool seen = defaults().boolean(TourSeenStore::key(TourID::main, accountId)).value_or(false);
    if (!onboardingComplete || blocked || seen || isRunning())
        return false;
    begin(accountId);
    return true;
}

void MainTourController::begin(const std::optional<QString> &accountId)
{
    m_runAccountId = accountId;
    if (m_onBegin)
        m_onBegin();
    setRun(TourRun::start(TourID::main, m_stepCount));
    if (m_capture)
        m_capture(QStringLiteral("tour_started"),
                  {{QStringLiteral("tour_id"), rawValue(TourID::main)}, {QStringLiteral("step_count"), m_stepCount}});
}

void MainTourController::replay(const std::optional<QString> &accountId)
{
    if (!isRunning())
        begin(accountId);
}

void MainTourController::advance()
{
    if (!isRunning())
        return;
    TourRun run = *m_run;
    // With a count of 5, index 3 moves on to 4, and an advance from 4 finishes the run.
    if (run.index + 1 < m_stepCount) {
        ++run.index;
        setRun(run);
        return;
    }
    run.isFinished = true;
    // Listeners get two signals at the end: this one with a finished run, then one from finish
    // with none. isRunning is false from here on.
    setRun(run);
    finish(run, m_stepCount - 1, false);
}

void MainTourController::back()
{
    if (!isRunning() || m_run->index == 0)
        return;
    TourRun run = *m_run;
    --run.index;
    setRun(run);
}

void MainTourController::skip()
{
    if (!isRunning())
        return;
    TourRun run = *m_run;
    run.isFinished = true;
    setRun(run);
    finish(run, run.index, true);
}

void MainTourController::finish(const TourRun &run, int at, bool skipped)
{
    // Stored after a skip too, so maybeAutoStart will not offer the tour to this account again.
    defaults().set(TourSeenStore::key(TourID::main, m_runAccountId), true);
    if (m_capture)
        m_capture(QStringLiteral("tour_completed"),
                  {{QStringLiteral("tour_id"), rawValue(TourID::main)},
                   {QStringLiteral("step_index"), at},
                   {QStringLiteral("step_count"), run.stepCount},
                   {QStringLiteral("skipped"), skipped}});
    setRun(std::nullopt);
}

void MainTourController::setRun(std::optional<TourRun> run)
{
    m_run = std::move(run);
    Q_EMIT runChanged();
}

} // namespace quillstead
