#pragma once

#include <QString>
#include <array>
#include <chrono>

namespace quillstead {

enum class SignInPageFailure;

// The sign-in screen's own texts.
namespace SignInCopy {

// Defined in the source file: an inline QString is initialised at start by every file that includes this.
extern const QString windowTitle;
extern const QString title;
extern const QString subtitle;
// The dictation-only path's: it sets up dictation, not the assistant.
extern const QString dictationSubtitle;
extern const QString continueWithGoogle;
extern const QString openingBrowser;
extern const QString signInWithSSO;
extern const QString workEmail;
extern const QString continueLabel;
extern const QString agreePrefix;
extern const QString contactSupport;
extern const QString supportStep;
extern const QString stars;
extern const QString operatorsBadge;
extern const QString pageOpenerFailed;
extern const QString pageOpenerMissing;
extern const QString pageOpenerSilent;
extern const QString signInLink;
extern const QString notSetUp; // %1: the configuration file
extern const QString copyLink;
extern const QString copyLinkName;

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

// What the screen says when the browser did not show the sign-in page, above the link to open by hand.
QString pageNotOpenedText(SignInPageFailure why);
// What the screen says when the build has no sign-in settings, naming the file they go in (the
// home folder written "~").
QString notSetUpText(const QString &configFile, const QString &home);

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
