/*
 * Connects the practice step to the running application by handing each call on to the object that
 * owns the matter: the onboarding flow for the account's mode and the next step, the application
 * coordinator for nearly everything else. It keeps no state, so each answer is as fresh as its
 * source. Both objects are held by reference and must outlive it.
 */
#include "app/Onboarding/GesturePracticeHost.h"

#include "app/Coordinator/AppCoordinator.h"
#include "app/Services/Onboarding/OnboardingCoordinator.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Account/AuthCore.h"

namespace quillstead {

AppGesturePracticeHost::AppGesturePracticeHost(OnboardingCoordinator &onboarding, AppCoordinator &app, QObject *parent)
    : GesturePracticeHost(parent)
    , m_onboarding(onboarding)
    , m_app(app)
{
    // Signal to signal: the screen hears of a new transcript through the host and reads the text
    // back with practiceTranscript().
    connect(&app, &AppCoordinator::practiceTranscriptChanged, this, &GesturePracticeHost::practiceTranscriptChanged);
}

bool AppGesturePracticeHost::verbatimOnly() const
{
    return m_onboarding.verbatimOnly();
}

void AppGesturePracticeHost::advance()
{
    m_onboarding.advance();
}

bool AppGesturePracticeHost::isSignedIn() const
{
    return m_app.auth().isSignedIn();
}

std::optional<QString> AppGesturePracticeHost::accountId() const
{
    // Taken from the account scope, not from the coordinator that answers isSignedIn().
    return AccountScope::currentId();
}

OnboardingProgressStore &AppGesturePracticeHost::progress()
{
    return m_app.onboardingProgress();
}

void AppGesturePracticeHost::setPracticeArmed(bool armed)
{
    m_app.setPracticeArmed(armed);
}

std::optional<QString> AppGesturePracticeHost::practiceTranscript() const
{
    return m_app.practiceTranscript();
}

void AppGesturePracticeHost::wireHotkey()
{
    m_app.wireHotkey();
}

void AppGesturePracticeHost::prepareForPracticeTurn()
{
    m_app.prepareForPracticeTurn();
}

} // namespace quillstead
