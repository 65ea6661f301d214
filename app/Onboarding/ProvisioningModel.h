#pragma once

#include "app/Onboarding/ProvisioningRules.h"
#include "core/Services/Async/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <optional>

namespace quillstead {

class OnboardingScreenFlow;

// The provisioning screen's state and waits: one status check when shown and on "Retry" (which may
// provision), then a poll every 4 s, at most 75 requests, on the shared clock; a running clock of
// the attempt's seconds. Hiding the screen cancels the poll, the check and the clock. Main thread.
class ProvisioningModel final : public QObject
{
    Q_OBJECT
public:
    ProvisioningModel(OnboardingScreenFlow &flow, const InstanceClient &instance, QObject *parent = nullptr);
    ~ProvisioningModel() override;

    const QString &statusText() const { return m_statusText; }
    const std::optional<QString> &error() const { return m_error; }
    // The error ends a wait that ran out rather than reports a failure.
    bool timedOut() const { return m_timedOut; }
    int activeIdx() const { return m_activeIdx; }
    qint64 elapsed() const { return m_elapsed; }
    bool isPolling() const { return m_poll.has_value(); }

    // The screen came into view: restarts the clock and runs the first check.
    void appear();
    // The screen left the view: the poll, a check in flight and the clock stop.
    void disappear();
    void retry();
    // The setup-help mail for the error shown; none when no link can be formed.
    std::optional<QUrl> supportMailURL(const std::optional<QString> &supportEmail) const;

Q_SIGNALS:
    void changed();

private:
    void startRun();
    void startPolling();
    void startElapsed();
    void setStatus(const std::optional<QString> &text, std::optional<int> activeIdx);
    void fail(const QString &message, bool timedOut = false);
    static QCoro::Task<void> run(QPointer<ProvisioningModel> self, CancellationToken token);
    static QCoro::Task<void> poll(QPointer<ProvisioningModel> self, CancellationToken token);
    static QCoro::Task<void> tickElapsed(QPointer<ProvisioningModel> self, CancellationToken token);

    OnboardingScreenFlow &m_flow;
    const InstanceClient &m_instance;
    QDateTime m_startedAt;
    QString m_statusText = ProvisioningCopy::settingUp;
    std::optional<QString> m_error;
    bool m_timedOut = false;
    int m_activeIdx = ProvisioningRules::initialActiveIdx;
    qint64 m_elapsed = 0;
    std::optional<CancellationSource> m_shown;   // the checks started while shown
    std::optional<CancellationSource> m_poll;    // the running poll
    std::optional<CancellationSource> m_ticking; // the clock
};

} // namespace quillstead
