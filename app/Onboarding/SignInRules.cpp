#include "app/Onboarding/SignInRules.h"

namespace quillstead {
namespace SignInCopy {

const QString windowTitle = QStringLiteral("Sign in");
const QString title = QStringLiteral("Welcome.");
const QString subtitle = QStringLiteral("Sign in to set up Ondi — it takes about two minutes.");
const QString continueWithGoogle = QStringLiteral("Continue with Google");
const QString openingBrowser = QStringLiteral("Opening browser…");
const QString signInWithSSO = QStringLiteral("Sign in with SSO");
const QString workEmail = QStringLiteral("Work email");
const QString continueLabel = QStringLiteral("Continue");
const QString agreePrefix = QStringLiteral("By continuing, you agree to our");
const QString contactSupport = QStringLiteral("Contact support");
const QString supportStep = QStringLiteral("Sign in");
const QString stars = QStringLiteral("★★★★★");
const QString operatorsBadge = QStringLiteral("from 120+ operators");

} // namespace SignInCopy
} // namespace quillstead

namespace quillstead::SignInRules {

int testimonialIndex(qint64 cycle, int offset, int count)
{
    return static_cast<int>(((cycle + offset) % count + count) % count);
}

TestimonialColumn testimonialColumn(qint64 cycle, int count)
{
    const auto at = [&](int offset) { return testimonialIndex(cycle, offset, count); };
    return {{at(-2), at(-1)}, at(0), {at(1), at(2), at(3)}};
}

} // namespace quillstead::SignInRules
