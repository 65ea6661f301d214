/*
 * Turns a vault request tag into a pending proposal or an error line, and supplies the card's
 * wording. The site alone decides whether the tag is accepted; a missing reason or username only
 * leaves its field absent. The site and secret tests rest on the shared tag field rules.
 */
#include "core/Actions/Plugins/VaultRequestPlan.h"

#include "core/Services/Coding/Graphemes.h"

namespace quillstead::VaultRequestPlan {

ParseResult parse(const TagFields &fields)
{
    const std::optional<QString> site = normalizeSite(fields.value(QStringLiteral("site")));
    if (!site)
        return ParseResult::error(
            TagFieldRules::errorLine(QStringLiteral("Vault request"), QStringLiteral("missing or invalid site")));
    // Trimmed before the cut, so blanks at the front do not use up the 300 characters.
    const QString reason
        = TagFieldRules::oneLine(TagFieldRules::trimmed(fields, QStringLiteral("reason")), maxReasonLength);
    std::optional<QString> username
        = TagFieldRules::nonEmpty(TagFieldRules::trimmed(fields, QStringLiteral("suggested_username")));
    // A shortened username would name a different login. Exactly 320 characters still pass.
    if (username && Graphemes::count(*username) > maxUsernameLength)
        username.reset();
    return ParseResult::proposal(
        VaultRequestProposalPayload(*site, TagFieldRules::nonEmpty(reason), username, ProposalStatus::pending));
}

std::optional<QString> normalizeSite(const QString &raw)
{
    return TagFieldRules::normalizeSite(raw, false);
}

bool isValidTotpSecret(const QString &secret)
{
    return TagFieldRules::matchesWhole(QString::fromLatin1(totpSecretPattern), secret);
}

QString savedMessage(const QString &site)
{
    return QStringLiteral("Saved a login for ") + site + QStringLiteral(" \u2014 try again now.");
}

QString headline(const QString &site)
{
    return site + QStringLiteral(" needs a login");
}

} // namespace quillstead::VaultRequestPlan
