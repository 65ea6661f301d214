/*
 * Checks the fields of a hand-off tag and builds the pending proposal from them, and holds the
 * texts its card shows. Only a bad id makes parsing fail; a blank site or reason gets a general
 * wording instead. The site kept in the proposal can then be handed to the headline, the resume
 * message and the host label, which falls back to it when the page's address gives no host.
 */
#include "core/Actions/Plugins/BrowserHandoffPlan.h"

#include <QUrl>

namespace quillstead::BrowserHandoffPlan {

const QString passwordBlockedBody = QStringLiteral(
    "Passwords never go through this card \u2014 save the login to your vault instead. Ondi signs in with it and "
    "never sees the password.");
const QString unfinishedBody = QStringLiteral("Finish it in the page above, or continue if you're sure it's done.");

const QString endedMessage = QStringLiteral("Hand-off ended \u2014 ask me to try again");
const QString blockedPasswordField = QStringLiteral("password_field");
const QString passwordBlockedTitle = QStringLiteral("That's a password field");
const QString passwordBlockedSaveLabel = QStringLiteral("Save & continue");
const QString passwordBlockedDismissLabel = QStringLiteral("Not a password");
const QString passwordBlockedSaveError = QStringLiteral("Couldn't save the login. Try again.");
const QString focusHint = QStringLiteral("Click the page to type \u00b7 scroll to move around");
const QString focusedHint = QStringLiteral("Typing goes to the page");
const QString expandLabel = QStringLiteral("Expand");
const QString collapseLabel = QStringLiteral("Close");
const QString unfinishedTitle = QStringLiteral("Looks like the check isn't finished yet");
const QString keepGoingLabel = QStringLiteral("Keep going");
const QString continueAnywayLabel = QStringLiteral("Continue anyway");

ParseResult parse(const TagFields &fields)
{
    // Trimmed here because isValidHandoffId takes its text as it is: blanks around an otherwise
    // good id are forgiven in a tag, but not in a direct call.
    const QString id = TagFieldRules::trimmed(fields, QStringLiteral("handoff_id"));
    if (!isValidHandoffId(id))
        return ParseResult::error(
            TagFieldRules::errorLine(QStringLiteral("Browser hand-off"), QStringLiteral("invalid handoff_id")));
    QString site = TagFieldRules::trimmed(fields, QStringLiteral("site"));
    if (site.isEmpty())
        site = QStringLiteral("the site");
    // Reduced to one line of limited length before the empty test, so the default also covers a
    // reason that this step leaves empty.
    QString reason = TagFieldRules::oneLine(TagFieldRules::trimmed(fields, QStringLiteral("reason")), maxReasonLength);
    if (reason.isEmpty())
        reason = QStringLiteral("A human check needs your hand.");
    return ParseResult::proposal(BrowserHandoffProposalPayload(id, site, reason, ProposalStatus::pending));
}

bool isValidHandoffId(const QString &id)
{
    // The whole text must match: 16 to 64 ASCII letters, digits, underscores or hyphens, so 15
    // characters fail and 16 pass.
    return TagFieldRules::matchesWhole(QString::fromLatin1(idPattern), id);
}

QString headline(const QString &site)
{
    return site + QStringLiteral(" needs you \u2014 human check");
}

QString resumeMessage(const QString &site)
{
    return QStringLiteral("I finished the human check on ") + site + QStringLiteral(" \u2014 continue.");
}

QString hostLabel(const std::optional<QString> &url, const QString &site)
{
    if (url) {
        const QUrl parsed(*url);
        // A valid address can still lack a host: "about:blank" has none, and text without a scheme
        // parses as a relative path. Both end in the site name.
        if (parsed.isValid() && !parsed.host().isEmpty())
            return parsed.host();
    }
    return site;
}

} // namespace quillstead::BrowserHandoffPlan
