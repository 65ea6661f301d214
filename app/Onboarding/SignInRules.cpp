/*
 * Holds the sign-in screen's texts and the small pure functions that choose among them or compute
 * which testimonials to show. The two text functions turn a failure reason or a configuration path
 * into a finished sentence. The two roster functions map a growing rotation count onto valid
 * roster indices, the column being built from six calls to the single-index function. Nothing here
 * keeps state between calls.
 */
#include "app/Onboarding/SignInRules.h"

#include "core/Services/Account/AuthCore.h"

namespace quillstead {
namespace SignInCopy {

const QString windowTitle = QStringLiteral("Sign in");
const QString title = QStringLiteral("Welcome.");
const QString subtitle = QStringLiteral("Sign in to set up Ondi — it takes about two minutes.");
const QString dictationSubtitle = QStringLiteral("Sign in to set up dictation — Ondi types what you say.");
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
const QString pageOpenerFailed
    = QStringLiteral("No browser opened the sign-in page. Open this link in your browser to sign in:");
const QString pageOpenerMissing = QStringLiteral(
    "This computer has no program to open web pages with (xdg-open). Open this link in a browser to sign in:");
const QString pageOpenerSilent
    = QStringLiteral("Your browser hasn't opened yet. If it doesn't, open this link in your browser to sign in:");
const QString signInLink = QStringLiteral("Sign-in link");
const QString notSetUp = QStringLiteral("Sign-in is not set up in this build. Set WEB_BASE_URL, COGNITO_DOMAIN and "
                                        "COGNITO_CLIENT_ID to your backend's addresses in %1, then try again.");
const QString copyLink = QStringLiteral("Copy link");
const QString copyLinkName = QStringLiteral("Copy the sign-in link");

} // namespace SignInCopy
} // namespace quillstead

namespace quillstead::SignInRules {

QString pageNotOpenedText(SignInPageFailure why)
{
    switch (why) {
    case SignInPageFailure::openerFailed:
        return SignInCopy::pageOpenerFailed;
    case SignInPageFailure::openerMissing:
        return SignInCopy::pageOpenerMissing;
    case SignInPageFailure::openerSilent:
        return SignInCopy::pageOpenerSilent;
    }
    // Reached only by a value outside the three cases; the general failure text still introduces
    // the link.
    return SignInCopy::pageOpenerFailed;
}

QString notSetUpText(const QString &configFile, const QString &home)
{
    QString file = configFile;
    // The slash keeps a sibling folder from matching: with home "/home/ann", "/home/anna/x" stays
    // whole, while "/home/ann/x" becomes "~/x".
    if (!home.isEmpty() && file.startsWith(home + u'/'))
        file = u'~' + file.mid(home.size());
    return SignInCopy::notSetUp.arg(file);
}

int testimonialIndex(qint64 cycle, int offset, int count)
{
    // C++ remainders keep the dividend's sign, hence the second step: cycle 0, offset -2, count 5
    // gives -2, then 3.
    return static_cast<int>(((cycle + offset) % count + count) % count);
}

TestimonialColumn testimonialColumn(qint64 cycle, int count)
{
    // A roster of fewer than six repeats entries: cycle 0 with count 4 gives 2, 3, then 0, then 1,
    // 2, 3.
    const auto at = [&](int offset) { return testimonialIndex(cycle, offset, count); };
    return {{at(-2), at(-1)}, at(0), {at(1), at(2), at(3)}};
}

} // namespace quillstead::SignInRules
