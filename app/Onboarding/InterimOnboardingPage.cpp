#include "app/Onboarding/InterimOnboardingPage.h"

#include "app/Coordinator/AppCoordinator.h"
#include "core/Services/Account/AuthCore.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillstead {

namespace {

QCoro::Task<void> runSignIn(QPointer<InterimOnboardingPage> page, QPointer<AuthCore> auth,
                            std::function<void(QString)> failed)
{
    if (!auth)
        co_return;
    try {
        co_await auth->signIn();
    } catch (const std::exception &error) {
        if (page)
            failed(QString::fromUtf8(error.what()));
    }
}

} // namespace

InterimOnboardingPage::InterimOnboardingPage(AppCoordinator &coordinator, QWidget *parent)
    : QWidget(parent)
    , m_coordinator(coordinator)
{
    setObjectName(QStringLiteral("interimOnboarding"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Welcome to Ondi"), this);
    title->setObjectName(QStringLiteral("onboardingTitle"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("onboardingStatus"));
    m_status->setWordWrap(true);
    m_signIn = new QPushButton(QStringLiteral("Sign in"), this);
    m_signIn->setObjectName(QStringLiteral("signInButton"));
    m_finish = new QPushButton(QStringLiteral("Finish setup"), this);
    m_finish->setObjectName(QStringLiteral("finishSetupButton"));
    layout->addStretch();
    for (QWidget *widget : {static_cast<QWidget *>(title), static_cast<QWidget *>(m_status),
                            static_cast<QWidget *>(m_signIn), static_cast<QWidget *>(m_finish)})
        layout->addWidget(widget, 0, Qt::AlignCenter);
    layout->addStretch();

    connect(m_signIn, &QPushButton::clicked, this, &InterimOnboardingPage::signIn);
    connect(m_finish, &QPushButton::clicked, this, [this] { m_coordinator.completeOnboarding(); });
    m_wasSignedIn = coordinator.auth().isSignedIn();
    connect(&coordinator.auth(), &AuthCore::isSignedInChanged, this, &InterimOnboardingPage::onSignedInChanged,
            Qt::QueuedConnection);
    refresh();
}

void InterimOnboardingPage::refresh()
{
    const bool signedIn = m_coordinator.auth().isSignedIn();
    m_signIn->setVisible(!signedIn);
    m_signIn->setEnabled(!m_signingIn);
    m_finish->setVisible(signedIn);
    if (!signedIn)
        m_status->setText(m_signingIn ? QStringLiteral("Finish signing in in your browser.")
                                      : QStringLiteral("Sign in to get started."));
    else
        m_status->setText(QStringLiteral("Signed in. Onboarding step: %1.").arg(rawValue(m_coordinator.onboardingEntry())));
}

void InterimOnboardingPage::signIn()
{
    m_signingIn = true;
    refresh();
    const QPointer<InterimOnboardingPage> self(this);
    detach(runSignIn(self, QPointer<AuthCore>(&m_coordinator.auth()),
                     [self](QString error) {
                         self->m_signingIn = false;
                         self->refresh();
                         self->m_status->setText(QStringLiteral("Sign-in failed: ") + error);
                     }),
           "InterimOnboardingPage.signIn");
}

void InterimOnboardingPage::onSignedInChanged(bool signedIn)
{
    m_signingIn = false;
    // The flag is published on every assignment: only a sign-in hands the account over.
    const bool signedInNow = signedIn && !std::exchange(m_wasSignedIn, signedIn);
    m_wasSignedIn = signedIn;
    if (signedInNow && m_coordinator.resumeAfterSignIn())
        return; // the coordinator took the account to its session
    refresh();
}

} // namespace quillstead
