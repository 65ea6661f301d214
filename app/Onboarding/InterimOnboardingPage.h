#pragma once

#include <QWidget>

class QAbstractButton;
class QLabel;

namespace quillstead {

class AppCoordinator;

// The onboarding window until its screens exist: signed out it offers "Sign in" (the browser flow);
// once signed in it hands the account to resumeAfterSignIn() as the sign-in screen will, and when
// that does not take over offers "Finish setup", which completes onboarding.
class InterimOnboardingPage final : public QWidget
{
    Q_OBJECT
public:
    explicit InterimOnboardingPage(AppCoordinator &coordinator, QWidget *parent = nullptr);

private:
    void refresh();
    void signIn();
    void onSignedInChanged(bool signedIn);

    AppCoordinator &m_coordinator;
    QLabel *m_status = nullptr;          // parent: the column
    QLabel *m_error = nullptr;           // parent: the column
    QAbstractButton *m_signIn = nullptr; // parent: the column
    QAbstractButton *m_finish = nullptr; // parent: the column
    bool m_signingIn = false;
    bool m_wasSignedIn = false;
};

} // namespace quillstead
