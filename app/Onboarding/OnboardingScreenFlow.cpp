#include "app/Onboarding/OnboardingScreenFlow.h"

#include "core/Services/Account/AuthError.h"
#include "core/Services/Instance/InstanceClient.h"

namespace quillstead {

void OnboardingScreenFlow::advance()
{
    if (const std::optional<Step> next = upcomingStep())
        jump(*next);
    else
        finish();
}

QString onboardingErrorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AuthError &failure) {
        return failure.localizedDescription();
    } catch (const InstanceClient::InstanceError &failure) {
        return QStringLiteral("The operation couldn't be completed. (InstanceClient.InstanceError error %1.)")
            .arg(static_cast<int>(failure.kind()));
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        return QStringLiteral("The operation couldn't be completed.");
    }
}

} // namespace quillstead
