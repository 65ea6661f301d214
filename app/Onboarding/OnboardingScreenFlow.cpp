/*
 * Passes what the onboarding screens ask for to one of two coordinators, and turns a failed call's
 * exception into text for the screen. The adapter holds only references to the coordinators, so it
 * keeps no state of its own and both must outlive it. Steps, the verbatim setting and the finish
 * go to the onboarding coordinator; account, defaults and connections go to the application one.
 * Two moves need both and go through OnboardingFlow.
 */
#include "app/Onboarding/OnboardingScreenFlow.h"

#include "app/Coordinator/AppCoordinator.h"
#include "app/Onboarding/OnboardingFlow.h"
#include "core/Services/Account/AuthCore.h"
#include "core/Services/Account/AuthError.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Http/FailureSentence.h"

namespace quillstead {

// Rests only on the virtual upcomingStep, jump and finish, so a flow that supplies those three has
// a working advance.
void OnboardingScreenFlow::advance()
{
    if (const std::optional<Step> next = upcomingStep())
        jump(*next);
    else
        finish();
}

CoordinatedScreenFlow::CoordinatedScreenFlow(OnboardingCoordinator &onboarding, AppCoordinator &app)
    : m_onboarding(onboarding)
    , m_app(app)
{
}

bool CoordinatedScreenFlow::verbatimOnly() const
{
    return m_onboarding.verbatimOnly();
}

void CoordinatedScreenFlow::setVerbatimOnly(bool on)
{
    m_onboarding.setVerbatimOnly(on);
}

std::optional<CapacitySnapshot> CoordinatedScreenFlow::capacity() const
{
    return m_onboarding.capacity();
}

void CoordinatedScreenFlow::setCapacity(const std::optional<CapacitySnapshot> &snapshot)
{
    m_onboarding.setCapacity(snapshot);
}

std::optional<OnboardingScreenFlow::Step> CoordinatedScreenFlow::upcomingStep() const
{
    return m_onboarding.upcomingStep();
}

void CoordinatedScreenFlow::jump(Step step)
{
    m_onboarding.jump(step);
}

void CoordinatedScreenFlow::finish()
{
    m_onboarding.setFinished(true);
}

// Replaces the base sequence: the onboarding coordinator makes the move itself, and this class's
// own jump and finish are not called on the way.
void CoordinatedScreenFlow::advance()
{
    m_onboarding.advance();
}

void CoordinatedScreenFlow::routeToWaitlist(const CapacitySnapshot &snapshot)
{
    OnboardingFlow::routeToWaitlist(snapshot, m_onboarding, m_app);
}

void CoordinatedScreenFlow::continueOnDictationOnlyPath()
{
    OnboardingFlow::continueOnDictationOnlyPath(m_onboarding, m_app.defaults());
}

void CoordinatedScreenFlow::noteCapacity(const std::optional<CapacitySnapshot> &snapshot)
{
    m_app.noteCapacity(snapshot);
}

bool CoordinatedScreenFlow::didCompleteOnboarding() const
{
    return m_app.didCompleteOnboarding();
}

void CoordinatedScreenFlow::completeOnboarding()
{
    m_app.completeOnboarding();
}

bool CoordinatedScreenFlow::resumeAfterSignIn()
{
    return m_app.resumeAfterSignIn();
}

std::optional<OnboardingScreenFlow::Step> CoordinatedScreenFlow::onboardingResumeStep() const
{
    return m_app.onboardingResumeStep();
}

std::optional<QString> CoordinatedScreenFlow::currentEmail() const
{
    return m_app.auth().currentEmail();
}

Defaults &CoordinatedScreenFlow::defaults() const
{
    return m_app.defaults();
}

ConnectionStore &CoordinatedScreenFlow::connections() const
{
    return m_app.connections();
}

// The pointer must hold an exception, because rethrowing a null one is undefined. Handlers are
// tried from the top, so the two specific types have to stay above std::exception.
QString onboardingErrorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AuthError &failure) {
        return failure.localizedDescription();
    } catch (const ClientFailure &failure) {
        // The screen gets a different sentence, so the failure's own wording is kept in the log.
        qCWarning(Log::app, "onboarding: a call failed err=%s", failure.what());
        return FailureSentence::of(failure);
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        return QStringLiteral("The operation couldn't be completed.");
    }
}

} // namespace quillstead
