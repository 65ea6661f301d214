/*
 * Runs sign-in attempts as detached coroutines and turns their outcomes into state that the screen
 * reads after changed(). A click or a finished realm lookup goes through signInDirect(), which
 * takes a token from the gate; attempt() awaits the service and drops its outcome if the model is
 * gone or the token is no longer current. A success goes on to afterSignIn(), which refreshes the
 * capacity and moves the flow. The coroutines are static and hold the model through a QPointer, so
 * it must be tested again after each await before it is used. The rotation runs beside this with
 * its own cancellation.
 */
#include "app/Onboarding/SignInModel.h"

#include "app/Onboarding/OnboardingScreenFlow.h"
#include "app/Onboarding/OnboardingTestimonials.h"
#include "app/Services/Diagnostics/SupportLinks.h"
#include "app/Services/Onboarding/CoordinatorKeys.h"
#include "core/Services/Account/AuthCore.h"
#include "core/Services/Account/AuthError.h"
#include "core/Services/Account/HomeRealm.h"
#include "core/Services/Account/SSOAuthError.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Instance/InstanceClient.h"

#include <QDir>
#include <QGuiApplication>

namespace quillstead {

namespace {

// A build without backend settings fails before any page opens, with a code and no words of its own.
QString signInFailureText(const std::exception_ptr &failure)
{
    // Rethrowing is the way to learn the type behind an exception_ptr. The pointer must not be
    // null, which attempt() ensures by calling this only after a failure.
    try {
        std::rethrow_exception(failure);
    } catch (const AuthError &error) {
        if (error.kind() == AuthError::Kind::configuration || error.isAuth(AuthErrorCode::webBaseUrlMissing)
            || error.isAuth(AuthErrorCode::launchUrlInvalid))
            return SignInRules::notSetUpText(AppConfig::defaultIniPath(), QDir::homePath());
    } catch (...) {
    }
    return onboardingErrorText(failure);
}

} // namespace

QCoro::Task<void> refreshCapacitySnapshot(OnboardingScreenFlow &flow, const InstanceClient &instance,
                                          QPointer<QObject> owner)
{
    std::optional<CapacitySnapshot> snapshot;
    // The try covers both the request and the reading of its answer, so a failure in either leaves
    // the stored capacity as it was.
    try {
        const InstanceClient::InstanceState state = co_await instance.current(false);
        snapshot = CapacitySnapshot::fromState(state);
    } catch (...) {
        qCInfo(Log::app, "sign-in: the instance state could not be read; the capacity stays");
        co_return;
    }
    if (!owner)
        co_return;
    flow.setCapacity(snapshot);
    flow.noteCapacity(snapshot);
}

SignInModel::SignInModel(OnboardingScreenFlow &flow, AuthCore &auth, const InstanceClient &instance, Services services,
                         QObject *parent)
    : QObject(parent)
    , m_flow(flow)
    , m_auth(auth)
    , m_instance(instance)
    , m_services(std::move(services))
{
    // Both functions get a default here, so the rest of the class calls them without testing for
    // an empty one.
    if (!m_services.altHeld)
        m_services.altHeld = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier); };
    if (!m_services.photosLoaded) {
        // The cache is watched through a QPointer. If it is deleted, the photos count as loaded
        // and the rotation does not wait for them.
        m_services.photosLoaded
            = [photos = QPointer<TestimonialPhotoCache>(m_services.photos)] { return !photos || photos->allLoaded(); };
    }
    connect(&m_auth, &AuthCore::signInPageNotOpened, this, &SignInModel::pageNotOpened);
}

void SignInModel::pageNotOpened(const QUrl &page, SignInPageFailure why)
{
    // The service reports only pages of attempts still waiting; one this screen started is current.
    if (m_gate.generation == 0)
        return;
    m_linkNotice = SignInLinkNotice{SignInRules::pageNotOpenedText(why), page};
    // The attempt goes on waiting for the link to come back; the button may start another.
    m_gate.isBusy = false;
    Q_EMIT changed();
}

// Cancels the rotation. The other tasks are not cancelled; they find their QPointer null when they
// resume.
SignInModel::~SignInModel()
{
    disappear();
}

int SignInModel::stepCount() const
{
    return m_flow.stepCount();
}

bool SignInModel::dictationOnly() const
{
    return m_flow.verbatimOnly();
}

QString SignInModel::primaryTitle() const
{
    return m_gate.isBusy ? SignInCopy::openingBrowser : SignInCopy::continueWithGoogle;
}

bool SignInModel::continueEnabled() const
{
    return !m_gate.isBusy && HomeRealm::isPlausibleEmail(m_workEmail);
}

std::optional<QUrl> SignInModel::supportMailURL(const std::optional<QString> &supportEmail) const
{
    return SupportLinks::setupHelpMailtoURL(supportEmail, SignInCopy::supportStep, m_error.value_or(QString()));
}

void SignInModel::setWorkEmail(const QString &email)
{
    if (email == m_workEmail)
        return;
    m_workEmail = email;
    Q_EMIT changed();
}

// One way: once shown, the work e-mail part stays shown for the life of the model.
void SignInModel::openSSO()
{
    if (m_showSSO)
        return;
    m_showSSO = true;
    Q_EMIT changed();
}

// Does not test isBusy, so a new call replaces an attempt still under way. Alt is read now and
// passed along as a value, so releasing the key later does not change the path.
void SignInModel::signInDirect(const std::optional<QString> &ssoIdp)
{
    const bool option = m_services.altHeld();
    const qint64 token = m_gate.begin();
    m_error.reset();
    m_linkNotice.reset();
    Q_EMIT changed();
    detach(attempt(QPointer<SignInModel>(this), token, ssoIdp, option), "SignInModel.attempt");
}

// Checks for itself what continueEnabled() tells the button, because Return in the field also
// leads here.
void SignInModel::signInEmailFirst()
{
    if (!HomeRealm::isPlausibleEmail(m_workEmail) || m_gate.isBusy)
        return;
    detach(lookUpRealm(QPointer<SignInModel>(this), m_workEmail), "SignInModel.realm");
}

void SignInModel::applicationBecameActive()
{
    if (m_gate.isBusy)
        detach(reArm(QPointer<SignInModel>(this)), "SignInModel.reArm");
}

// With an error already on screen the pending notice is not consumed, so it neither replaces that
// error nor gets lost; a later appear() can still take it.
void SignInModel::appear()
{
    if (m_services.photos)
        m_services.photos->prefetchAll(OnbTestimonialRoster::all());
    startRotationWhenReady();
    if (m_error)
        return;
    if (const std::optional<QString> notice = SignInNotice::consume()) {
        m_error = notice;
        m_showSSO = true;
        Q_EMIT changed();
    }
}

// Does nothing when no rotation runs, so the destructor and a restart can call it freely.
// Resetting the source also turns isRotating() false.
void SignInModel::disappear()
{
    if (m_rotation)
        m_rotation->cancel();
    m_rotation.reset();
}

// Ends the old rotation first. Two running at once would both advance the cycle, and the portraits
// would change too often.
void SignInModel::startRotationWhenReady()
{
    disappear();
    m_rotation.emplace();
    detach(rotate(QPointer<SignInModel>(this), m_rotation->token()), "SignInModel.rotation");
}

// A given identity provider goes before Alt, and with neither the web application is used. The
// failure is kept until after the catch, so one check drops an outdated attempt's failure and
// success alike.
QCoro::Task<void> SignInModel::attempt(QPointer<SignInModel> self, qint64 token, std::optional<QString> ssoIdp,
                                       bool altHeld)
{
    AuthCore &auth = self->m_auth;
    std::exception_ptr failure;
    try {
        if (ssoIdp)
            co_await auth.signInWithSSO(*ssoIdp);
        else if (altHeld)
            co_await auth.signIn(std::optional<QString>());
        else
            co_await auth.signInViaWeb();
    } catch (...) {
        failure = std::current_exception();
    }
    // A screen that went away takes its attempts' outcomes with it.
    if (!self || !self->m_gate.isCurrent(token))
        co_return;
    self->m_gate.isBusy = false;
    self->m_linkNotice.reset();
    if (failure) {
        self->m_error = signInFailureText(failure);
        // The words the person reads, without the link or any token.
        qCInfo(Log::auth, "sign-in screen: the current attempt failed: %s", qUtf8Printable(*self->m_error));
        Q_EMIT self->changed();
        co_return;
    }
    Q_EMIT self->changed();
    co_await afterSignIn(self);
}

QCoro::Task<void> SignInModel::afterSignIn(QPointer<SignInModel> self)
{
    OnboardingScreenFlow &flow = self->m_flow;
    // Taking over may route the application away from onboarding: nothing of the screen is touched then.
    if (flow.resumeAfterSignIn() || !self)
        co_return;
    co_await refreshCapacitySnapshot(flow, self->m_instance, QPointer<QObject>(self.data()));
    if (!self)
        co_return;
    const std::optional<OnboardingScreenFlow::Step> resume = flow.onboardingResumeStep();
    // The saved step is used only when no capacity is known; with a snapshot the flow simply
    // advances, even if a step was saved. A missing skip setting counts as false.
    if (!flow.capacity() && resume) {
        if (flow.defaults().boolean(CoordinatorKeys::skipAssistantSetup).value_or(false))
            flow.setVerbatimOnly(true);
        flow.jump(*resume);
        co_return;
    }
    flow.advance();
}

// The address is a copy, so typing on during the lookup does not change what is asked. A realm
// without single sign-on passes no provider, which leaves signInDirect() its usual choice between
// the web application and Alt.
QCoro::Task<void> SignInModel::lookUpRealm(QPointer<SignInModel> self, QString email)
{
    HomeRealmClient &realms = self->m_services.realm ? *self->m_services.realm : HomeRealmClient::shared();
    const SignInRealm realm = co_await realms.lookup(email);
    if (!self)
        co_return;
    self->signInDirect(realm.kind == SignInRealm::Kind::sso ? std::optional<QString>(realm.idpName) : std::nullopt);
}

QCoro::Task<void> SignInModel::reArm(QPointer<SignInModel> self)
{
    co_await Clock::shared().sleep(SignInRules::reArmDelay);
    if (!self)
        co_return;
    // Only the button is freed. The gate's generation stays, so an attempt still waiting for the
    // browser remains current and can yet succeed.
    self->m_gate.isBusy = false;
    Q_EMIT self->changed();
}

QCoro::Task<void> SignInModel::rotate(QPointer<SignInModel> self, CancellationToken token)
{
    const qint64 start = Clock::shared().monotonicMs();
    // Looks again after each short sleep until the photos are there or the limit has passed. At
    // the limit the rotation starts without them, so a slow network delays it but cannot stop it.
    while (self && !self->m_services.photosLoaded()
           && Clock::shared().monotonicMs() - start < SignInRules::photoWaitLimit.count()) {
        co_await Clock::shared().sleep(SignInRules::photoWaitStep, token);
        if (token.isCancelled())
            co_return;
    }
    while (self && !token.isCancelled()) {
        // Named, not a temporary inside the condition: GCC 12 frees the awaiting frame too early there.
        QCoro::Task<bool> sleeping = Clock::shared().sleep(SignInRules::rotationInterval, token);
        const bool slept = co_await std::move(sleeping);
        // The model can vanish during the sleep even when the sleep ran its full time, so both are
        // tested before the cycle is touched.
        if (!slept || !self)
            co_return;
        // Counts on without wrapping and is not reset when the screen is hidden, so the rotation
        // goes on from where it was.
        ++self->m_cycle;
        Q_EMIT self->changed();
    }
}

} // namespace quillstead
