/*
 * Shows either a sign-in or a finish button, depending on the account's state. Clicking sign-in
 * starts a detached coroutine; a failure comes back through a callback, while success arrives
 * separately as the account's signed-in signal. That signal offers the account to the coordinator,
 * and only when the coordinator declines does the page redraw itself. The labels and buttons
 * follow the live signed-in state and the flag for a sign-in in progress, so refresh() has to run
 * after either changes.
 */
#include "app/Onboarding/InterimOnboardingPage.h"

#include "app/Coordinator/AppCoordinator.h"
#include "app/Main/Design/AccentPillButton.h"
#include "core/Services/Account/AuthCore.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Diagnostics/Logger.h"
#include "ui/BrandMark.h"
#include "ui/DesignTokens.h"
#include "ui/TextLabel.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace quillstead {

namespace {

constexpr int columnWidth = 420;

// Takes its arguments by value because they must outlive the caller while the coroutine is
// suspended. Only exceptions derived from std::exception reach the callback; a normal return
// reports nothing here.
QCoro::Task<void> runSignIn(QPointer<InterimOnboardingPage> page, QPointer<AuthCore> auth,
                            std::function<void(QString)> failed)
{
    if (!auth)
        co_return;
    try {
        co_await auth->signIn();
    } catch (const std::exception &error) {
        // The page can be destroyed during the wait. The callback dereferences its own pointer
        // unchecked, so this test has to come first.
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
    setAutoFillBackground(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, AppColor::bgElev());
    setPalette(ground);

    // One column in the middle of the window: the mark, a title, a line of status and the action.
    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("onboardingColumn"));
    column->setFixedWidth(columnWidth);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(new BrandMark(44, true, true, column), 0, Qt::AlignLeft);
    stack->addSpacing(24);
    QLabel *title = textLabel(QStringLiteral("Welcome to Ondi"), AppFont::geist(32, QFont::Medium), AppColor::fg(),
                              QStringLiteral("onboardingTitle"), column);
    title->setWordWrap(true);
    stack->addWidget(title);
    stack->addSpacing(10);
    m_status = textLabel(QString(), AppFont::geist(15), AppColor::muted(), QStringLiteral("onboardingStatus"), column);
    m_status->setWordWrap(true);
    stack->addWidget(m_status);
    m_error = textLabel(QString(), AppFont::geist(12), AppColor::dangerFg(), QStringLiteral("onboardingError"), column);
    m_error->setWordWrap(true);
    m_error->hide();
    stack->addSpacing(8);
    stack->addWidget(m_error);
    stack->addSpacing(22);
    const QFont buttonFont = AppFont::geist(14, QFont::DemiBold);
    const QMargins buttonPadding(22, 10, 22, 10);
    m_signIn = new AccentPillButton(QStringLiteral("Sign in"), buttonFont, buttonPadding, column);
    m_signIn->setObjectName(QStringLiteral("signInButton"));
    stack->addWidget(m_signIn, 0, Qt::AlignLeft);
    m_finish = new AccentPillButton(QStringLiteral("Finish setup"), buttonFont, buttonPadding, column);
    m_finish->setObjectName(QStringLiteral("finishSetupButton"));
    stack->addWidget(m_finish, 0, Qt::AlignLeft);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(56, 32, 56, 32);
    // Spare height is split 2 to 3, which puts the column slightly above the middle: 500 spare
    // pixels give 200 above and 300 below.
    page->addStretch(2);
    page->addWidget(column, 0, Qt::AlignHCenter);
    page->addStretch(3);

    connect(m_signIn, &QAbstractButton::clicked, this, &InterimOnboardingPage::signIn);
    connect(m_finish, &QAbstractButton::clicked, this, [this] { m_coordinator.completeOnboarding(); });
    // Seeded before the signal is connected, so a page opened with an account already signed in
    // does not treat a repeated true as a new sign-in.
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
    if (signedIn)
        m_status->setText(QStringLiteral("You're signed in. Finish setup to start using Ondi."));
    else if (m_signingIn)
        m_status->setText(QStringLiteral("Finish signing in in your browser."));
    else
        m_status->setText(QStringLiteral("Sign in to get started."));
    // An old error disappears when a new attempt starts or the account is signed in, but stays
    // when neither holds.
    if (signedIn || m_signingIn)
        m_error->hide();
}

void InterimOnboardingPage::signIn()
{
    m_signingIn = true;
    // Disables the button until the attempt ends, so a second click cannot start a parallel
    // sign-in.
    refresh();
    const QPointer<InterimOnboardingPage> self(this);
    detach(runSignIn(self, QPointer<AuthCore>(&m_coordinator.auth()),
                     [self](QString error) {
                         // Cleared before refresh(), which would otherwise keep the button
                         // disabled and the browser prompt showing. The error is shown last
                         // because refresh() may hide it.
                         self->m_signingIn = false;
                         self->refresh();
                         self->m_error->setText(QStringLiteral("Sign-in failed: ") + error);
                         self->m_error->show();
                     }),
           "InterimOnboardingPage.signIn");
}

void InterimOnboardingPage::onSignedInChanged(bool signedIn)
{
    m_signingIn = false;
    // The flag is published on every assignment: only a sign-in hands the account over.
    const bool signedInNow = signedIn && !std::exchange(m_wasSignedIn, signedIn);
    // When signedIn is false, && stops before the exchange runs, so this line is what records a
    // sign-out. Starting from false, the values true, true, false, true hand the account over at
    // the first and last only.
    m_wasSignedIn = signedIn;
    if (signedInNow && m_coordinator.resumeAfterSignIn())
        return; // the coordinator took the account to its session
    refresh();
}

} // namespace quillstead
