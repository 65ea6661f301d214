/*
 * Runs each watch as a detached coroutine that polls the field between sleeps and remembers the
 * newest detected correction. A watch that may report ends in check(), which takes the armed state
 * out before its first suspension, so the first caller settles and later ones find nothing. A
 * generation number ties a coroutine to the arm() that started it. The object may be gone or armed
 * anew after a co_await, which is why the code tests for that before it goes on.
 */
#include "app/Services/Dictation/DictationCorrectionTracker.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QPointer>

#include <algorithm>
#include <utility>

namespace quillstead {

DictationCorrectionTracker::DictationCorrectionTracker(Clock &clock, std::function<bool()> isVerbatimNow,
                                                       Report onCorrection, std::chrono::milliseconds timeout,
                                                       std::chrono::milliseconds pollInterval, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_isVerbatimNow(std::move(isVerbatimNow))
    , m_onCorrection(std::move(onCorrection))
    , m_timeout(timeout)
    , m_pollInterval(pollInterval)
{
}

DictationCorrectionTracker::~DictationCorrectionTracker()
{
    if (m_watch)
        m_watch->cancel();
}

void DictationCorrectionTracker::disarm()
{
    if (m_watch)
        m_watch->cancel();
    m_watch.reset();
    m_armed.reset();
    m_lastGood.reset();
}

void DictationCorrectionTracker::arm(const DictationCorrectionArm &arm, DictationFieldProbe probe)
{
    disarm();
    if (m_isVerbatimNow())
        return;
    const quint64 generation = ++m_generation;
    m_armed = Armed{arm, std::move(probe)};
    m_watch.emplace();
    detach(watch(generation, m_watch->token()), "DictationCorrectionTracker.watch");
}

void DictationCorrectionTracker::settleNow()
{
    // check() runs up to its first co_await before this returns, because a QCoro task starts at
    // once. The armed state is then already taken, and an arm() that follows does not drop this
    // report.
    detach(check(m_generation), "DictationCorrectionTracker.settleNow");
}

QCoro::Task<void> DictationCorrectionTracker::watch(quint64 generation, CancellationToken token)
{
    // The tracker may go while this waits: `self` tells, and nothing of it is touched then.
    QPointer<DictationCorrectionTracker> self(this);
    Clock &clock = m_clock;
    const qint64 deadline = clock.monotonicMs() + m_timeout.count();
    const std::chrono::milliseconds poll = m_pollInterval;
    for (;;) {
        if (token.isCancelled() || !self)
            co_return;
        const qint64 left = deadline - clock.monotonicMs();
        if (left <= 0) {
            co_await check(generation);
            co_return;
        }
        // With the default 90 s limit and 1.5 s poll, 700 ms left gives a pause of 700 ms, so the
        // last sleep is not planned past the deadline.
        const std::chrono::milliseconds pause = std::min(std::chrono::milliseconds(left), poll);
        co_await clock.sleep(pause, token);
        if (token.isCancelled() || !self)
            co_return;
        if (clock.monotonicMs() >= deadline) {
            co_await check(generation);
            co_return;
        }
        if (!m_armed)
            co_return;
        // Copied, because disarm() or check() may reset m_armed while the probe is awaited.
        const DictationFieldProbe probe = m_armed->probe;
        const bool focused = co_await probe.stillFocused();
        if (!self)
            co_return;
        if (!focused) {
            // No token test is needed first: after a disarm() m_armed is empty, after a new arm()
            // the generation differs, and check() returns on either.
            co_await check(generation);
            co_return;
        }
        if (token.isCancelled())
            co_return;
        const std::optional<QString> value = co_await probe.readValue();
        if (!self)
            co_return;
        // A slow read may answer after a new arm(); its value must not be compared with the new
        // insertion.
        if (m_generation == generation && value && m_armed) {
            const DictationCorrectionArm &arm = m_armed->arm;
            std::optional<DictationCorrection> found = DictationCorrectionDetector::detect(
                arm.fieldValueAfterInsert, arm.insertStart, arm.insertedText.size(), *value);
            // A poll that detects nothing keeps the earlier find, which check() hands to
            // resolve().
            if (found)
                m_lastGood = std::move(found);
        }
    }
}

QCoro::Task<void> DictationCorrectionTracker::check(quint64 generation)
{
    if (generation != m_generation || !m_armed)
        co_return;
    const Armed armed = std::move(*m_armed);
    const std::optional<DictationCorrection> lastGood = m_lastGood;
    // Moving the value out leaves the optional engaged, so it is reset explicitly.
    m_armed.reset();
    m_lastGood.reset();
    if (m_watch)
        m_watch->cancel();
    m_watch.reset();

    QPointer<DictationCorrectionTracker> self(this);
    const std::optional<QString> final = co_await armed.probe.readValue();
    if (!self)
        co_return;
    // Asked again, since verbatim may have been switched on during the watch or the read.
    if (m_isVerbatimNow())
        co_return;
    const DictationCorrectionArm &arm = armed.arm;
    const std::optional<DictationCorrection> correction = DictationCorrectionDetector::resolve(
        arm.fieldValueAfterInsert, arm.insertStart, arm.insertedText.size(), final, lastGood);
    if (!correction)
        co_return;
    qCInfo(Log::app, "dictation correction: %s edit in %s (revise=%d)", qPrintable(rawValue(correction->editSize)),
           qPrintable(rawValue(arm.appKind)), int(arm.wasRevise));
    m_onCorrection(
        DictationCorrectionSubmission{arm.rawTranscript, *correction, arm.appKind, arm.recipientHint, arm.wasRevise});
}

} // namespace quillstead
