/*
 * Builds a simple page for one onboarding step: a headline, a hidden error line and one button
 * inside the onboarding window. Away from sign-in the button advances the coordinator directly. At
 * sign-in it starts a detached coroutine, and success comes back through the account's
 * isSignedInChanged signal, not through the coroutine, which only reports failure and frees the
 * button.
 */
#include "app/Onboarding/OnboardingPlaceholder.h"

#include "app/Coordinator/AppCoordinator.h"
#include "app/Onboarding/OnboardingChrome.h"
#include "app/Onboarding/OnboardingScaffold.h"
#include "app/Onboarding/OnboardingScreens.h"
#include "core/Services/Account/AuthCore.h"
#include "core/Services/Async/Async.h"

#include <QPointer>
#include <QVBoxLayout>

namespace quillstead {

namespace {

using Step = OnboardingCoordinator::Step;

// Runs detached, so the page may be closed while the sign-in is still waiting. Each object is held
// by a QPointer and tested before use.
QCoro::Task<void> runSignIn(QPointer<AuthCore> auth, QPointer<QLabel> error, QPointer<OnbButton> button)
{
    if (!auth)
        co_return;
    try {
        co_await auth->signIn();
    } catch (const std::exception &failure) {
        if (error) {
            error->setText(QStringLiteral("Sign-in failed: ") + QString::fromUtf8(failure.what()));
            error->show();
        }
    }
    // Reached after success and after a caught failure alike, undoing the disabling in signIn() so
    // the user can try again.
    if (button)
        button->setEnabled(true);
}

} // namespace

OnboardingPlaceholder::OnboardingPlaceholder(OnboardingCoordinator &onboarding, AppCoordinator &app, Step step,
                                             QWidget *parent)
    : QWidget(parent)
    , m_onboarding(onboarding)
    , m_app(app)
    , m_step(step)
{
    setObjectName(QStringLiteral("onboardingPlaceholder"));
    auto *scaffold = new OnbScreenScaffold(true);
    const bool atSignIn = step == Step::signIn;
    scaffold->addItem(atSignIn
                          ? new CenteredHeadline(QStringLiteral("Welcome to"), QStringLiteral("Ondi"), std::nullopt, 34)
                          : new CenteredHeadline(onboardingStepTitle(step), QString(), std::nullopt, 34));
    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("onboardingError"));
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    QPalette palette = m_error->palette();
    palette.setColor(QPalette::WindowText, OnbColor::errorRed());
    m_error->setPalette(palette);
    m_error->setFont(OnbFont::sans(13));
    // Hidden until a sign-in fails; runSignIn fills and shows it.
    m_error->hide();
    scaffold->addItem(m_error);
    m_action = new OnbButton(atSignIn ? QStringLiteral("Sign in") : QStringLiteral("Continue"),
                             OnbButton::Style::primary, true);
    m_action->setObjectName(atSignIn ? QStringLiteral("signInButton") : QStringLiteral("continueButton"));
    auto *buttonRow = new QWidget;
    auto *row = new QHBoxLayout(buttonRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(m_action);
    row->addStretch(1);
    scaffold->addItem(buttonRow);

    m_window
        = new OnbWindow(onboarding.stepNumber(), onboarding.totalSteps(), onboardingStepTitle(step), scaffold, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_window);

    if (atSignIn) {
        connect(m_action, &QAbstractButton::clicked, this, &OnboardingPlaceholder::signIn);
        // Queued, so the page reacts from the event loop after the code that changed the flag has
        // returned, and not in the middle of it.
        connect(&app.auth(), &AuthCore::isSignedInChanged, this, &OnboardingPlaceholder::onSignedInChanged,
                Qt::QueuedConnection);
    } else {
        connect(m_action, &QAbstractButton::clicked, &onboarding, &OnboardingCoordinator::advance);
    }
}

void OnboardingPlaceholder::signIn()
{
    // With an account already signed in there is no sign-in to wait for, so the handler is called
    // directly.
    if (m_app.auth().isSignedIn()) {
        onSignedInChanged(true);
        return;
    }
    m_error->hide();
    // Disabled while the attempt runs, so a second click cannot start another.
    m_action->setEnabled(false);
    detach(runSignIn(QPointer<AuthCore>(&m_app.auth()), QPointer<QLabel>(m_error), QPointer<OnbButton>(m_action)),
           "OnboardingPlaceholder.signIn");
}

void OnboardingPlaceholder::onSignedInChanged(bool signedIn)
{
    // The flag is published on every assignment; once the flow has left sign-in a repeat does nothing.
    if (!signedIn || m_onboarding.step() != Step::signIn)
        return;
    // True means the application has taken the account onward itself; advancing as well would move
    // the flow a second time.
    if (m_app.resumeAfterSignIn())
        return;
    m_onboarding.advance();
}

} // namespace quillstead
