#pragma once

#include <QString>
#include <array>
#include <chrono>

namespace quillstead {

// The sign-in screen's own texts.
namespace SignInCopy {

inline const QString windowTitle = QStringLiteral("Sign in");
inline const QString title = QStringLiteral("Welcome.");
inline const QString subtitle = QStringLiteral("Sign in to set up Ondi — it takes about two minutes.");
inline const QString continueWithGoogle = QStringLiteral("Continue with Google");
inline const QString openingBrowser = QStringLiteral("Opening browser…");
inline const QString signInWithSSO = QStringLiteral("Sign in with SSO");
inline const QString workEmail = QStringLiteral("Work email");
inline const QString continueLabel = QStringLiteral("Continue");
inline const QString agreePrefix = QStringLiteral("By continuing, you agree to our");
inline const QString contactSupport = QStringLiteral("Contact support");
inline const QString supportStep = QStringLiteral("Sign in");
inline const QString stars = QStringLiteral("★★★★★");
inline const QString operatorsBadge = QStringLiteral("from 120+ operators");

} // namespace SignInCopy

// Which sign-in attempt is current: each start takes generation + 1 as its token, and only the
// attempt whose token still equals the generation when it ends may change the screen or the flow.
struct SignInAttemptGate
{
    qint64 generation = 0;
    bool isBusy = false;

    // Starts an attempt and returns its token.
    qint64 begin()
    {
        ++generation;
        isBusy = true;
        return generation;
    }
    bool isCurrent(qint64 token) const { return token == generation; }

    bool operator==(const SignInAttemptGate &) const = default;
};

namespace SignInRules {

inline constexpr std::chrono::milliseconds reArmDelay{800};
inline constexpr std::chrono::milliseconds photoWaitStep{100};
inline constexpr std::chrono::milliseconds photoWaitLimit{2000};
inline constexpr std::chrono::milliseconds rotationInterval{2400};

// The roster index at `offset` from `cycle` in a roster of `count` (> 0); negative offsets wrap.
int testimonialIndex(qint64 cycle, int offset, int count);

// The roster indices the column shows for a cycle: two above, the main one, three below.
struct TestimonialColumn
{
    std::array<int, 2> above;
    int main = 0;
    std::array<int, 3> below;
    bool operator==(const TestimonialColumn &) const = default;
};
TestimonialColumn testimonialColumn(qint64 cycle, int count);

} // namespace SignInRules

} // namespace quillstead
