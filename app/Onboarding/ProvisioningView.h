#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QLabel;

namespace quillstead {

class CenteredHeadline;
class OnbWindow;
class OnboardingPulseOrbit;

// What the provisioning screen shows.
struct ProvisioningViewState
{
    QString statusText;
    std::optional<QString> error;
    int activeIdx = 1;
    qint64 elapsed = 0;
    QString assistantKeyLabel; // the assistant key's name
    int stepCount = 5;
    bool timedOut = false;         // the error is the wait's end, not the instance's failure
    bool canContactSupport = true; // "Contact support" only when there is a mailbox to write to

    bool operator==(const ProvisioningViewState &) const = default;
};

// The provisioning screen's face: the orbit, the headline and status line, the four progress pills,
// the hot-key tip, the clock and, with an error, "Retry" and "Contact support". A stopped wait shows
// its reason in place of the status line, a still orbit, no tip and the step it stopped at as failed
// or timed out. Values in, intents out.
class ProvisioningView final : public QWidget
{
    Q_OBJECT
public:
    explicit ProvisioningView(QWidget *parent = nullptr);

    void setState(const ProvisioningViewState &state);
    const ProvisioningViewState &state() const { return m_state; }

Q_SIGNALS:
    void retryRequested();
    void contactSupportRequested();

private:
    void render();

    ProvisioningViewState m_state;
    OnbWindow *m_window = nullptr; // parent: this
    OnboardingPulseOrbit *m_orbit = nullptr;
    QLabel *m_status = nullptr;             // parent: the column
    CenteredHeadline *m_headline = nullptr; // parent: the column
    QList<QLabel *> m_pills;                // parent: the pill row
    QWidget *m_tipCard = nullptr;           // parent: the scaffold
    QLabel *m_tip = nullptr;                // parent: the tip card
    QLabel *m_clock = nullptr;              // parent: the clock row
    QWidget *m_errorBox = nullptr;          // parent: the column
    QLabel *m_error = nullptr;              // parent: the heading
    QAbstractButton *m_retry = nullptr;     // parent: the error box
    QAbstractButton *m_support = nullptr;
};

} // namespace quillstead
