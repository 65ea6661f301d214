/*
 * Turns a capacity snapshot, an address or a pair of times into the words and numbers the waitlist
 * screen shows. The functions read only their arguments and the constant texts, so the caller
 * supplies the current time. A missing snapshot is a normal input: it counts as not admitted, has
 * no position and gets the "line." headline.
 */
#include "app/Onboarding/WaitlistRules.h"

namespace quillstead {
namespace WaitlistCopy {

const QString admittedParagraph
    = QStringLiteral("Setup takes a few minutes; you can keep using dictation while it runs.");

const QString titleWaiting = QStringLiteral("You're on the list");
const QString titleAdmitted = QStringLiteral("Your spot is ready");
const QString onTheHead = QStringLiteral("You're on the");
const QString onTheItalic = QStringLiteral("list.");
const QString inLineHead = QStringLiteral("You're in");
const QString inLineItalic = QStringLiteral("line.");
const QString admittedHead = QStringLiteral("Your spot");
const QString admittedItalic = QStringLiteral("opened up.");
const QString checking = QStringLiteral("Checking for an opening");
const QString middleDot = QStringLiteral("·");
const QString checkingNow = QStringLiteral("checking now");
const QString waitingForFirstCheck = QStringLiteral("waiting for first check");
const QString dictationTitle = QStringLiteral("Verbatim dictation works right now.");
const QString dictationBody = QStringLiteral("Hold the key and talk. On-device, nothing to set up.");
const QString useDictation = QStringLiteral("Use dictation while you wait");
const QString claim = QStringLiteral("Claim my spot");

} // namespace WaitlistCopy
} // namespace quillstead

namespace quillstead {

QString WaitlistCopy::waitingParagraph(const std::optional<QString> &email)
{
    // The 72 hours are fixed wording, not worked out from a snapshot's expiry.
    return QStringLiteral("Every Ondi runs on its own private computer, and we're out of them for the moment. New ones "
                          "come online all week. We'll email ")
        + email.value_or(QStringLiteral("you"))
        + QStringLiteral(" the moment yours is ready, and you'll have 72 hours to claim it.");
}

namespace WaitlistRules {

bool isAdmitted(const std::optional<CapacitySnapshot> &capacity)
{
    return capacity && capacity->standing == CapacitySnapshot::Standing::admitted;
}

Headline headline(const std::optional<CapacitySnapshot> &capacity)
{
    // Tests presence only, unlike cardPosition: position 0 gives "list." here but no number on the
    // card.
    if (capacity && capacity->position)
        return {WaitlistCopy::onTheHead, WaitlistCopy::onTheItalic};
    return {WaitlistCopy::inLineHead, WaitlistCopy::inLineItalic};
}

std::optional<qint64> cardPosition(const std::optional<CapacitySnapshot> &capacity)
{
    // The order matters: the position is read only once both the snapshot and the position are
    // known to exist.
    if (capacity && capacity->position && *capacity->position > 0)
        return capacity->position;
    return std::nullopt;
}

QString updatedLabel(const std::optional<QDateTime> &lastChecked, bool checking, const QDateTime &now)
{
    // Before the first successful check there is no age to show, so the text depends on whether a
    // check is running.
    if (!lastChecked)
        return checking ? WaitlistCopy::checkingNow : WaitlistCopy::waitingForFirstCheck;
    // Whole seconds, rounded down: 1999 ms reads as 1s. A check can end after the caller's last
    // redraw time, making the difference negative; -400 ms then shows as 0s.
    const qint64 seconds = std::max<qint64>(0, lastChecked->msecsTo(now) / 1000);
    return QStringLiteral("updated %1s ago").arg(seconds);
}

} // namespace WaitlistRules

} // namespace quillstead
