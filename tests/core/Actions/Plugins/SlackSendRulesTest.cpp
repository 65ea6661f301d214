/*
 * Checks two pure text functions behind Slack sends: the sentence shown when a send fails, and the
 * decision whether a target has to be repointed before sending. Each test walks a table in which
 * every row carries its whole input and expected result, so rows are independent and new ones can
 * go anywhere. Sentences are compared in full, which means any change of wording has to be made
 * here too.
 */
#include "core/Actions/Plugins/SlackSendRules.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

TEST(SlackSendRules, FailureCopyByCode)
{
    struct Row
    {
        const char *code;
        const char *destination;
        const char *text;
    };
    // Codes match exactly. "ratelimited" without the underscore, a capitalised code and one with a
    // leading space all reach the generic line, which repeats the code as received; that is why
    // one expected text has two spaces after the colon. A blank destination becomes "that
    // channel", while " \n#ops\t" is trimmed to "#ops".
    const Row rows[] = {
        {"channel_not_found", "#general",
         "Couldn't find #general in your Slack \u2014 check the name, or make sure you're a member if it's a private "
         "channel."},
        {"not_in_channel", "   ", "You're not a member of that channel yet \u2014 join it in Slack, then send again."},
        {"not_in_channel", " \n#ops\t", "You're not a member of #ops yet \u2014 join it in Slack, then send again."},
        {"is_archived", "#old-news", "#old-news is archived, so nothing can be posted to it."},
        {"restricted_action", "#x", "Your Slack workspace doesn't allow posting to #x."},
        {"restricted_action_read_only_channel", "#announcements",
         "Your Slack workspace doesn't allow posting to #announcements."},
        {"msg_too_long", "#x", "That message is too long for Slack \u2014 shorten it and send again."},
        {"invalid_auth", "#x", "Slack disconnected \u2014 reconnect it in Integrations and try again."},
        {"token_revoked", "#x", "Slack disconnected \u2014 reconnect it in Integrations and try again."},
        {"account_inactive", "", "Slack disconnected \u2014 reconnect it in Integrations and try again."},
        {"rate_limited", "#x", "Slack is rate-limiting us \u2014 wait a moment and send again."},
        {"ratelimited", "#x", "Slack send failed: ratelimited"},
        {"Channel_Not_Found", "#x", "Slack send failed: Channel_Not_Found"},
        {" channel_not_found", "#x", "Slack send failed:  channel_not_found"},
        {"", "#x", "Slack send failed: "},
    };
    // The dashes are non-ASCII characters in narrow literals, so the text is decoded as UTF-8
    // before comparing.
    for (const Row &row : rows)
        EXPECT_EQ(SlackSendRules::failureCopy(QString::fromUtf8(row.code), QString::fromUtf8(row.destination)),
                  QString::fromUtf8(row.text))
            << row.code << " / " << row.destination;
}

TEST(SlackSendRules, RepointOnlyAMemberOfAnotherWorkspace)
{
    struct Row
    {
        const char *name;
        QString target;
        std::optional<QString> posting;
        std::optional<QString> owner;
        bool repoint;
    };
    const QString a = QStringLiteral("T0AAAAAAA");
    const QString b = QStringLiteral("T0BBBBBBB");
    // True needs both workspaces present, not blank and different, plus a target shaped like a
    // member id starting with U or W. Spaces and tabs around the target are tolerated, a line feed
    // is not. "W0123" has the right first letter but is too short.
    const Row rows[] = {
        {"different workspaces", "U0123ABCD", a, b, true},
        {"a W member", "W0123ABCD", a, b, true},
        {"blanks around the target", " U0123ABCD\t", a, b, true},
        {"blanks around the teams", "U0123ABCD", " " + a, b + "\t", true},
        {"the same workspace", "U0123ABCD", a, a, false},
        {"no posting workspace", "U0123ABCD", std::nullopt, b, false},
        {"no owner", "U0123ABCD", a, std::nullopt, false},
        {"a blank owner", "U0123ABCD", a, QStringLiteral(" \t"), false},
        {"a blank posting workspace", "U0123ABCD", QString(), b, false},
        {"too short", "W0123", a, b, false},
        {"a channel id", "C0123ABCD", a, b, false},
        {"a channel name", "#general", a, b, false},
        {"a name", "Marlo", a, b, false},
        {"a line break around", "\nU0123ABCD", a, b, false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(SlackSendRules::targetNeedsRepoint(row.target, row.posting, row.owner), row.repoint) << row.name;
}

} // namespace
