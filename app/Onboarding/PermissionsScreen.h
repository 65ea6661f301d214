#pragma once

#include "app/Onboarding/PermissionsScreenRules.h"
#include "core/Services/Async/Cancellation.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace quillstead {

class AppCoordinator;
class Clock;
class OnbButton;
class OnbCallout;
class OnboardingCoordinator;

// The permissions step's body from one reading: the heading, a row per permission with its "Allow"
// button, the callout, the privacy pill and the primary button. Values in, intents out.
class PermissionsScreenView : public QWidget
{
    Q_OBJECT
public:
    explicit PermissionsScreenView(QWidget *parent = nullptr);
    void setFacts(const PermissionFacts &facts);
    // Where the hot-key callout sends a reader to change a key; the next step until told otherwise.
    void setKeyPicker(PermissionsScreenRules::KeyPicker picker);
    const PermissionFacts &facts() const { return m_facts; }
    OnbButton *primaryButton() const { return m_primary; }

Q_SIGNALS:
    void allowRequested(PermissionsScreenRules::RowKind kind);
    void primaryRequested();

private:
    void render();

    PermissionFacts m_facts;
    PermissionsScreenRules::KeyPicker m_keyPicker = PermissionsScreenRules::KeyPicker::nextStep;
    QVBoxLayout *m_rows = nullptr;  // the rows and, after them, the callouts
    QList<OnbCallout *> m_callouts; // parent: the body; made as many as a reading needs, hidden when not
    OnbButton *m_primary = nullptr; // parent: the body
};

// The permissions step in the onboarding chrome: follows the permissions service while shown (a
// refresh every second on the clock, stopped when hidden), passes at once when everything is already
// granted, and moves the flow on, or calls `relaunch` when a fresh grant needs one.
class PermissionsScreen : public QWidget
{
    Q_OBJECT
public:
    PermissionsScreen(OnboardingCoordinator &onboarding, PermissionsService &permissions, Clock &clock,
                      std::function<void()> relaunch, QWidget *parent = nullptr);
    // Records the upcoming step as the resume point (nothing in the permissions-only mode) and
    // relaunches the application.
    static std::function<void()> relaunchThrough(AppCoordinator &app, OnboardingCoordinator &onboarding);
    // The step as the onboarding window shows it: the application's permissions, clock and relaunch.
    static PermissionsScreen *make(OnboardingCoordinator &onboarding, AppCoordinator &app);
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

    OnboardingCoordinator &m_onboarding;
    PermissionsService &m_permissions;
    Clock &m_clock;
    std::function<void()> m_relaunch;
    PermissionsScreenView *m_view = nullptr; // parent: this
    std::optional<CancellationSource> m_polling;
};

} // namespace quillstead
