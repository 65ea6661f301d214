#pragma once

#include "core/Services/Async/Cancellation.h"
#include "core/Services/Memory/ContextGather.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <optional>

namespace quillstead {

class Clock;
class Defaults;

// Drives one context-gather run for one view: starts a run (the getting-to-know-you screen) or
// follows one by its id (the chat's card), fetches it every 1.5 s while the backend works, lays the
// user's reviews over every copy, applies a review at once and sends it afterwards, undoes one the
// backend refuses, and reports the completion and review analytics. GUI thread.
//
// The poll task is cancelled through pollTask's source; every task holds a QPointer to the model and
// does nothing more once it is gone (the model's destruction also wakes a poll from its wait). Review
// tasks are detached, several at once, and never cancelled.
class ContextGatherViewModel final : public QObject
{
    Q_OBJECT
public:
    // The backend calls; each throws on failure, whatever the kind.
    struct Calls
    {
        std::function<QCoro::Task<GatherStartEnvelope>(GatherTrigger, std::optional<bool>)> start;
        std::function<QCoro::Task<GatherEnvelope>(std::optional<QString>)> fetch;
        std::function<QCoro::Task<void>(QString factId)> confirm;
        std::function<QCoro::Task<void>(QString factId, QString text)> editFact;
        std::function<QCoro::Task<void>(QString factId)> deleteFact;
        std::function<QCoro::Task<void>(QString runId)> forget;

        // The context-gather and learned-memory clients.
        static Calls live();
    };

    struct Dependencies
    {
        Calls calls = Calls::live();
        Clock *clock = nullptr;                  // Clock::shared()
        Defaults *defaults = nullptr;            // Defaults::shared(), for the runs already reported
        ContextGatherAnalytics::Capture capture; // ContextGatherAnalytics::liveCapture()
    };

    static constexpr std::chrono::milliseconds pollInterval{1500};
    static inline const QString reviewFailureMessage = QStringLiteral("Couldn't save that — try again.");

    explicit ContextGatherViewModel(QObject *parent = nullptr);
    explicit ContextGatherViewModel(Dependencies dependencies, QObject *parent = nullptr);
    ~ContextGatherViewModel() override;

    const std::optional<GatherRun> &run() const { return m_run; }
    bool failedToLoad() const { return m_failedToLoad; }
    const std::optional<QString> &reviewError() const { return m_reviewError; }
    // The fact whose review the error answers, drawn beside it; empty for forgetting everything.
    const QString &reviewErrorKey() const { return m_reviewErrorKey; }
    const QList<GatherReview> &reviews() const { return m_reviews; }
    GatherAct act() const { return gatherAct(m_run); }
    // Seconds since this model started its run; none for a run it only follows.
    std::optional<qint64> elapsedSeconds() const;

    // Starts a new run and follows it; replaces the poll task.
    void start(GatherTrigger trigger, std::optional<bool> enabled);
    // Follows an existing run, fetching at once; nothing when that run is followed already.
    void attach(const QString &runId);
    // Applies the review now and sends it; a review that changes nothing sends nothing.
    void review(const GatherReview &review);
    // "context_gather_reviewed", once per model and only for a done run.
    void finishReview();

    // Whether a poll task was started and not cancelled (it may have ended).
    bool hasPollTask() const { return m_pollTask.has_value(); }
    // The owner's stop: the poll ends without another fetch.
    void cancelPoll();

Q_SIGNALS:
    // run, failedToLoad or reviewError changed.
    void changed();

private:
    void publish(GatherRun fetched);
    void setFailedToLoad(bool failed);
    CancellationToken replacePollTask();
    void reviewRefused(const GatherReview &review, const GatherRun &before, const GatherRun &after);

    static QCoro::Task<void> runStart(QPointer<ContextGatherViewModel> self, Calls calls, Clock *clock,
                                      CancellationToken token, GatherTrigger trigger, std::optional<bool> enabled);
    static QCoro::Task<void> pollLoop(QPointer<ContextGatherViewModel> self, Calls calls, Clock *clock,
                                      CancellationToken token, QString runId, bool fetchFirst);
    static QCoro::Task<void> sendReview(QPointer<ContextGatherViewModel> self, Calls calls, GatherReview review,
                                        GatherRun before, GatherRun after);

    Dependencies m_deps;
    std::optional<GatherRun> m_run;
    bool m_failedToLoad = false;
    std::optional<QString> m_reviewError;
    QString m_reviewErrorKey;
    QList<GatherReview> m_reviews;
    std::optional<CancellationSource> m_pollTask;
    bool m_reviewedReported = false;
    std::optional<QDateTime> m_startedAt;
};

} // namespace quillstead
