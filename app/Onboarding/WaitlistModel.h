#pragma once

#include "app/Onboarding/WaitlistRules.h"
#include "core/Services/Async/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <optional>

namespace quillstead {

class InstanceClient;
class OnboardingScreenFlow;

// The waitlist screen's state and waits: while shown it checks the instance state at once and then
// 30 s after each check ends (on the shared clock), keeps the flow's capacity snapshot current and
// leaves the step when the account is no longer queued; it redraws the rail every second and the
// claim pill every minute. The two buttons' actions live here too. Main thread.
class WaitlistModel final : public QObject
{
    Q_OBJECT
public:
    WaitlistModel(OnboardingScreenFlow &flow, const InstanceClient &instance, QObject *parent = nullptr);
    ~WaitlistModel() override;

    std::optional<CapacitySnapshot> capacity() const;
    bool admitted() const;
    bool checking() const { return m_checking; }
    const std::optional<QDateTime> &lastChecked() const { return m_lastChecked; }
    // The rail's text (before upper-casing) as of its last redraw.
    QString railLabel() const;
    // The claim pill's text as of its last redraw; none without a known expiry.
    std::optional<QString> claimWindowText() const;
    int stepCount() const;

    void appear();
    void disappear();
    bool isPolling() const { return m_shown.has_value(); }

    void useDictationWhileWaiting();
    void claimSpot();

Q_SIGNALS:
    void changed();

private:
    static QCoro::Task<void> pollLoop(QPointer<WaitlistModel> self, CancellationToken token);
    static QCoro::Task<void> pollOnce(QPointer<WaitlistModel> self, CancellationToken token);
    static QCoro::Task<void> redrawEvery(QPointer<WaitlistModel> self, std::chrono::seconds interval,
                                         QDateTime WaitlistModel::*stamp, CancellationToken token);

    OnboardingScreenFlow &m_flow;
    const InstanceClient &m_instance;
    std::optional<QDateTime> m_lastChecked;
    bool m_checking = false;
    QDateTime m_railNow;
    QDateTime m_pillNow;
    std::optional<CancellationSource> m_shown;
};

} // namespace quillstead
