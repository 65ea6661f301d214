/*
 * Words a failed Slack post for the user and decides whether a chosen member id belongs to another
 * workspace than the posting token. Both halves rest on one trimming loop: place names lose line
 * breaks too, ids and team names only spaces and tabs. The error codes are tried from top to
 * bottom and the raw code ends the list, so a code without its own sentence still reaches the
 * user.
 */
#include "core/Actions/Plugins/SlackSendRules.h"

#include "core/Services/Contacts/SlackIds.h"

namespace quillstead::SlackSendRules {

namespace {

// Walks inward from both ends and copies what lies between. The second loop stops at begin, so a
// text of blanks alone gives an empty string. QString::trimmed() would not do for ids, since it
// strips line breaks as well.
QString trimmedOf(const QString &text, bool lineBreaksToo)
{
    const auto blank
        = [lineBreaksToo](QChar c) { return c == u' ' || c == u'\t' || (lineBreaksToo && (c == u'\n' || c == u'\r')); };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QString destinationName(const QString &destination)
{
    const QString where = trimmedOf(destination, true);
    return where.isEmpty() ? QStringLiteral("that channel") : where;
}

QString failureCopy(const QString &code, const QString &destination)
{
    const QString where = destinationName(destination);
    if (code == QLatin1String("channel_not_found"))
        return QStringLiteral("Couldn't find ") + where
            + QStringLiteral(
                   " in your Slack \u2014 check the name, or make sure you're a member if it's a private channel.");
    if (code == QLatin1String("not_in_channel"))
        return QStringLiteral("You're not a member of ") + where
            + QStringLiteral(" yet \u2014 join it in Slack, then send again.");
    if (code == QLatin1String("is_archived"))
        return where + QStringLiteral(" is archived, so nothing can be posted to it.");
    if (code == QLatin1String("msg_too_long"))
        return QStringLiteral("That message is too long for Slack \u2014 shorten it and send again.");
    if (code == QLatin1String("restricted_action") || code == QLatin1String("restricted_action_read_only_channel"))
        return QStringLiteral("Your Slack workspace doesn't allow posting to ") + where + u'.';
    // The predicate holds the list of codes, so this sentence covers the same set as a caller that
    // forgets its tokens on them.
    if (isRevokedTokenCode(code))
        return QStringLiteral("Slack disconnected \u2014 reconnect it in Integrations and try again.");
    if (code == QLatin1String("rate_limited"))
        return QStringLiteral("Slack is rate-limiting us \u2014 wait a moment and send again.");
    if (code == QLatin1String("unknown"))
        return QStringLiteral("Slack didn't post it and gave no reason — try again in a moment.");
    return QStringLiteral("Slack send failed: ") + code;
}

bool targetNeedsRepoint(const QString &target, const std::optional<QString> &postingTeam,
                        const std::optional<QString> &idTeam)
{
    const QString id = trimmedOfBlanks(target);
    // A channel id starting with C fails the prefix test and never asks for a repoint. A name such
    // as "Uma" passes it, which is why the id test follows.
    if (id.isEmpty() || !(id.startsWith(u'U') || id.startsWith(u'W')) || !targetLooksLikeId(id))
        return false;
    // An unknown workspace on either side counts as no mismatch.
    if (!postingTeam || !idTeam)
        return false;
    const QString posting = trimmedOfBlanks(*postingTeam);
    const QString owner = trimmedOfBlanks(*idTeam);
    return !posting.isEmpty() && !owner.isEmpty() && posting != owner;
}

bool targetLooksLikeId(QStringView text)
{
    return SlackMentionPolicy::looksLikeSlackId(text);
}

QString trimmedOfBlanks(const QString &text)
{
    return trimmedOf(text, false);
}

bool isRevokedTokenCode(const QString &code)
{
    return code == QLatin1String("invalid_auth") || code == QLatin1String("token_revoked")
        || code == QLatin1String("account_inactive");
}

} // namespace quillstead::SlackSendRules
