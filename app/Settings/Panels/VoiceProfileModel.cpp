/*
 * Runs the two background jobs behind the voice profile tab, a rebuild and the writes of a changed
 * nudge, and words their outcomes for display. Both are coroutines that can outlive the model, so
 * each holds a QPointer to it and tests that after a wait before touching a member. State changes
 * are announced through changed(), and a listener then reads the new state back.
 */
#include "app/Settings/Panels/VoiceProfileModel.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Http/FailureSentence.h"

#include <QPointer>

namespace quillstead {

// The strings come by value so that the coroutine frame owns them across the wait; references
// could dangle once the caller moves on.
QCoro::Task<void> LiveVoiceProfileService::setOverride(QString channel, QString category, QString key, bool value)
{
    co_await m_client.setOverride(std::move(channel), std::move(category), std::move(key), value);
}

QString VoiceProfileCopy::summaryLine(const VoiceBuildSummary &summary)
{
    if (summary.built.isEmpty())
        return QStringLiteral("No samples \u2014 connect Gmail/Slack first.");
    // Buckets of 120 and 30 samples, for example, give "Built from 150 sent messages across 2
    // buckets."
    qint64 total = 0;
    for (const VoiceBuildSummary::Bucket &bucket : summary.built)
        total += bucket.sampleCount;
    return QStringLiteral("Built from ") + QString::number(total) + QStringLiteral(" sent messages across ")
        + QString::number(summary.built.size()) + QStringLiteral(" buckets.");
}

namespace {

QString whyOf(const std::exception_ptr &failure)
{
    return FailureSentence::of(failure).value_or(QStringLiteral("Try again."));
}

} // namespace

QString VoiceProfileCopy::failureText(const std::exception_ptr &failure)
{
    return rebuildFailed + u' ' + whyOf(failure);
}

QString VoiceProfileCopy::nudgeFailed(const QString &key, const std::exception_ptr &failure)
{
    const QString label = key == terseKey ? terseLabel : greetingLabel;
    return QStringLiteral("Couldn't save \u201C") + label + QStringLiteral("\u201D. ") + whyOf(failure);
}

VoiceProfileModel::VoiceProfileModel(VoiceProfileService &service, QObject *parent)
    : QObject(parent)
    , m_service(service)
{
}

QCoro::Task<void> VoiceProfileModel::rebuild()
{
    if (m_building)
        co_return;
    const QPointer<VoiceProfileModel> self(this);
    m_building = true;
    m_lastError.reset();
    Q_EMIT changed();
    std::optional<VoiceBuildSummary> summary;
    std::exception_ptr failure;
    try {
        summary = co_await m_service.build();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_building = false;
    // A failed rebuild leaves an earlier summary in place, so summary and error can both be set.
    // After a success the error stays empty, as it was cleared at the start.
    if (summary)
        m_summary = std::move(summary);
    else
        m_lastError = VoiceProfileCopy::failureText(failure);
    Q_EMIT changed();
}

void VoiceProfileModel::setNudge(const QString &key, bool value)
{
    m_wanted.insert(key, value);
    // The counter, not the value, marks a change: switching off and on again during one request
    // ends at the same value but still restarts the sequence.
    m_changes[key] += 1;
    m_nudgeError.reset();
    // A running sequence notices the change after its request in flight and starts over.
    if (!m_running.contains(key))
        detach(persist(key), "VoiceProfile.persist");
    Q_EMIT changed();
}

QCoro::Task<void> VoiceProfileModel::persist(QString key)
{
    const QPointer<VoiceProfileModel> self(this);
    VoiceProfileService &service = m_service; // the application's; outlives the panel
    m_running.insert(key);
    bool again = true;
    // If the count goes from 1 to 2 while gmail/personal is being written, the difference is seen
    // when that write returns; both loops break and the writes begin again at gmail/work with the
    // new value.
    while (again) {
        again = false;
        const int change = m_changes.value(key);
        const bool value = m_wanted.value(key);
        for (const QString &channel : VoiceProfileCopy::channels) {
            for (const QString &category : VoiceProfileCopy::categories) {
                std::exception_ptr failed;
                try {
                    co_await service.setOverride(channel, category, key, value);
                } catch (...) {
                    failed = std::current_exception();
                }
                // A closed panel lets its last sequence finish with the value it had.
                if (!self)
                    continue;
                // A failed pair does not stop the remaining ones, and the first failure's message
                // is the one kept.
                if (failed && !m_nudgeError) {
                    m_nudgeError = VoiceProfileCopy::nudgeFailed(key, failed);
                    Q_EMIT changed();
                }
                if (m_changes.value(key) != change) {
                    again = true;
                    break;
                }
            }
            if (again)
                break;
        }
    }
    if (!self)
        co_return;
    m_running.remove(key);
    Q_EMIT changed();
}

} // namespace quillstead
