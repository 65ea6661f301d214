#pragma once

#include "app/Onboarding/PermissionsScreenRules.h"
#include "core/Services/Async/Cancellation.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quillstead {

class Clock;

// The permissions step's content from one reading: a row per permission with its "Allow" button,
// the callout, the privacy pill and the primary button. Values in, intents out.
class PermissionsScreenView : public QWidget
{
    Q_OBJECT
public:
    explicit PermissionsScreenView(QWidget *parent = nullptr);
    void setFacts(const PermissionFacts &facts);
    const PermissionFacts &facts() const { return m_facts; }
    QPushButton *primaryButton() const { return m_primary; }

Q_SIGNALS:
    void allowRequested(PermissionsScreenRules::RowKind kind);
    void primaryRequested();

private:
    void render();

    PermissionFacts m_facts;
    QVBoxLayout *m_rows = nullptr;    // parent: this
    QWidget *m_callout = nullptr;     // parent: this
    QLabel *m_calloutTitle = nullptr; // parent: m_callout
    QLabel *m_calloutBody = nullptr;  // parent: m_callout
    QPushButton *m_primary = nullptr; // parent: this
};

// The permissions step: follows the permissions service while shown (a refresh every second on
// the clock, stopped when hidden), passes at once when everything is already granted, and moves
// the flow on through `advance` or, when a fresh grant needs one, `relaunch`.
class PermissionsScreen : public QWidget
{
    Q_OBJECT
public:
    struct Flow
    {
        // Asks the coordinator for the upcoming step and moves there, or finishes.
        std::function<void()> advance;
        // Records the upcoming step as the resume point and relaunches the application.
        std::function<void()> relaunch;
    };

    PermissionsScreen(PermissionsService &permissions, Clock &clock, Flow flow, QWidget *parent = nullptr);
    ~PermissionsScreen() override;

    PermissionsScreenView *view() const { return m_view; }
    bool isPolling() const { return m_polling.has_value(); }

    void appeared();
    void disappeared();
    void performPrimary();
    void requestMic();
    void requestAccessibility();
    void requestNotifications();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void startPolling();
    void stopPolling();
    void render();

    PermissionsService &m_permissions;
    Clock &m_clock;
    Flow m_flow;
    PermissionsScreenView *m_view = nullptr; // parent: this
    std::optional<CancellationSource> m_polling;
    CancellationSource m_lifetime;
};

} // namespace quillstead
