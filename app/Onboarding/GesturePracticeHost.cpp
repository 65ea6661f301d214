#include "app/Onboarding/GesturePracticeHost.h"

#include "app/Coordinator/AppCoordinator.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Account/AuthCore.h"

namespace quillstead {

AppGesturePracticeHost::AppGesturePracticeHost(AppCoordinator &app, std::function<bool()> verbatimOnly,
                                               std::function<void()> advance, QObject *parent)
    : GesturePracticeHost(parent)
    , m_app(app)
    , m_verbatimOnly(std::move(verbatimOnly))
    , m_advance(std::move(advance))
{
    connect(&app, &AppCoordinator::practiceTranscriptChanged, this, &GesturePracticeHost::practiceTranscriptChanged);
}

bool AppGesturePracticeHost::verbatimOnly() const
{
    return m_verbatimOnly && m_verbatimOnly();
}

void AppGesturePracticeHost::advance()
{
    if (m_advance)
        m_advance();
}

bool AppGesturePracticeHost::isSignedIn() const
{
    return m_app.auth().isSignedIn();
}

std::optional<QString> AppGesturePracticeHost::accountId() const
{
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
