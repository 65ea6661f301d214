/*
 * Checks the mail thread's data types without any network: which link targets may be opened, how a
 * sender and a tooltip read, how messages are ordered, and how a JSON answer becomes a result.
 * Most tests walk a table of rows, build a value straight from its fields and compare what its
 * methods derive from them. The last one goes through MailThreadFetchResult::decode and draws the
 * line between damage that is tolerated and damage that throws DecodingError.
 */
#include "core/Actions/Mail/MailThread.h"
#include "core/Services/Coding/ChatDateCoding.h"
#include "tests/support/QtPrinters.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

// Takes the target first because the tests vary it most; the run itself is built in the order
// text, target, warning.
MailRichRun link(const QString &href, bool warn = false, const QString &text = QStringLiteral("site"))
{
    return {text, href, warn};
}

TEST(MailRichRunTest, OnlySafeHttpTargetsBecomeLinks)
{
    // The prefix is 15 characters long, so 1985 more reach 2000, the longest target accepted. The
    // row that appends one "y" is the first length refused.
    const QString longHttps = QStringLiteral("https://a.test/") + QString(2000 - 15, u'x');
    ASSERT_EQ(longHttps.size(), 2000);
    struct Row
    {
        const char *name;
        // An absent target and a refused one give the same outcome: no URL and no tooltip.
        std::optional<QString> href;
        bool safe;
    };
    const std::vector<Row> rows{
        {"https", QStringLiteral("https://example.test/path?q=1"), true},
        {"http", QStringLiteral("http://example.test"), true},
        {"scheme in capitals", QStringLiteral("HTTPS://example.test"), true},
        {"2000 characters", longHttps, true},
        {"2001 characters", longHttps + u'y', false},
        {"absent", std::nullopt, false},
        {"space", QStringLiteral("https://example.test/a b"), false},
        {"tab", QStringLiteral("https://example.test/\tb"), false},
        {"line feed", QStringLiteral("https://example.test/\nb"), false},
        {"line separator", QStringLiteral("https://example.test/\u2028b"), false},
        {"next line", QStringLiteral("https://example.test/\u0085b"), false},
        {"control", QStringLiteral("https://example.test/\u0001"), false},
        {"delete", QStringLiteral("https://example.test/\u007F"), false},
        {"mailto", QStringLiteral("mailto:a@example.test"), false},
        {"javascript", QStringLiteral("javascript:alert(1)"), false},
        {"file", QStringLiteral("file:///etc/passwd"), false},
        {"relative", QStringLiteral("/inbox"), false},
        {"no host", QStringLiteral("https:///path"), false},
        {"user name", QStringLiteral("http://user@example.test"), false},
        {"user and password", QStringLiteral("https://user:pw@example.test"), false},
    };
    for (const Row &row : rows) {
        const MailRichRun run{QStringLiteral("t"), row.href, false};
        EXPECT_EQ(run.safeURL().has_value(), row.safe) << row.name;
        // The tooltip follows safeURL, so a run whose target is refused never shows that target as
        // if it were a link.
        EXPECT_EQ(run.linkTooltip().has_value(), row.safe) << row.name;
    }
}

TEST(MailRichRunTest, TooltipWarnsOnTwoLinesOnlyForAWarnedSafeLink)
{
    // The first line sets the visible text, bank.example, against the host taken from the target,
    // phish.test; the second gives the full address. U+FE0E asks for the warning sign in its text
    // form rather than as an emoji.
    EXPECT_EQ(link(QStringLiteral("https://phish.test/login"), true, QStringLiteral("bank.example")).linkTooltip(),
              QStringLiteral("\u26A0\uFE0E This link says \u201Cbank.example\u201D but goes to phish.test\n"
                             "https://phish.test/login"));
    EXPECT_EQ(link(QStringLiteral("https://docs.test/deck")).linkTooltip(), QStringLiteral("https://docs.test/deck"));
    // The safety check comes before the warning: a refused target has no tooltip even when the run
    // is flagged.
    EXPECT_FALSE(link(QStringLiteral("javascript:x"), true).linkTooltip());
}

TEST(MailThreadMessageTest, SenderDisplayName)
{
    struct Row
    {
        const char *name;
        std::optional<QString> from;
        QString expected;
    };
    const std::vector<Row> rows{
        {"absent", std::nullopt, QStringLiteral("Unknown sender")},
        {"empty", QString(), QStringLiteral("Unknown sender")},
        {"quoted name", QStringLiteral("\"Priya Raman\" <priya@x.test>"), QStringLiteral("Priya Raman")},
        {"plain name", QStringLiteral("  Sam Okafor\t<sam@x.test>"), QStringLiteral("Sam Okafor")},
        {"only an address", QStringLiteral(" <lee@x.test> "), QStringLiteral("lee@x.test")},
        // Nothing but quotes before "<": the whole value loses only its outer angle brackets.
        {"quotes only before it", QStringLiteral("\"\" <q@x.test>"), QStringLiteral("\"\" <q@x.test")},
        {"no angle bracket", QStringLiteral("  raw@x.test "), QStringLiteral("  raw@x.test ")},
    };
    for (const Row &row : rows) {
        MailThreadMessage message;
        message.from = row.from;
        EXPECT_EQ(message.senderDisplayName(), row.expected) << row.name;
    }
}

// Sets only the id and the date, the two fields the ordering test needs.
MailThreadMessage dated(const char *id, std::optional<QString> date)
{
    MailThreadMessage message;
    message.messageId = QString::fromLatin1(id);
    message.date = std::move(date);
    return message;
}

TEST(MailThreadFetchResultTest, NewestFirstKeepsUndatedAndTiedMessagesInOrder)
{
    MailThreadFetchResult result;
    // The input is shuffled on purpose. tie-a and tie-b name the same instant, one without and one
    // with a fraction, so comparing the date texts would not see a tie. "yesterday" does not parse
    // and counts as undated.
    result.messages = {dated("undated-1", std::nullopt),
                       dated("old", QStringLiteral("2026-03-01T08:00:00Z")),
                       dated("bad-date", QStringLiteral("yesterday")),
                       dated("new-fraction", QStringLiteral("2026-03-04T08:00:00.500Z")),
                       dated("tie-a", QStringLiteral("2026-03-02T08:00:00Z")),
                       dated("tie-b", QStringLiteral("2026-03-02T08:00:00.000Z"))};
    QStringList order;
    for (const MailThreadMessage &message : result.messagesNewestFirst())
        order.append(message.messageId);
    // Dated messages run from 4 March down to 1 March. Ties and undated messages keep their input
    // order, so the sort has to be stable: undated-1 stood before bad-date and still does at the
    // end.
    EXPECT_EQ(order,
              QStringList({QStringLiteral("new-fraction"), QStringLiteral("tie-a"), QStringLiteral("tie-b"),
                           QStringLiteral("old"), QStringLiteral("undated-1"), QStringLiteral("bad-date")}));
}

TEST(MailThreadFetchResultTest, UnavailableReasonBySource)
{
    // Sources are matched exactly. "LIVE" in capitals is not live and falls through to the general
    // sentence, as an unknown source would.
    const std::vector<std::pair<QString, std::optional<QString>>> rows{
        {QStringLiteral("live"), std::nullopt},
        {QStringLiteral("reauth_required"),
         QStringLiteral("Mail sign-in expired — reconnect the account in Integrations to view the thread.")},
        {QStringLiteral("scope_not_granted"),
         QStringLiteral(
             "Mail access wasn't granted — reconnect the account with mail permissions to view the thread.")},
        {QStringLiteral("not_connected"),
         QStringLiteral("This mail account isn't connected, so the thread can't be loaded.")},
        {QStringLiteral("LIVE"), QStringLiteral("The thread couldn't be loaded.")},
    };
    for (const auto &[source, reason] : rows) {
        MailThreadFetchResult result;
        result.source = source;
        EXPECT_EQ(result.unavailableReason(), reason) << source.toStdString();
        // Only the live source goes without a reason, so isLive and an absent reason must agree in
        // each row.
        EXPECT_EQ(result.isLive(), source == u"live");
    }
}

// Text that does not parse yields an empty object instead of a failure, so the literals passed in
// must be valid JSON.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

TEST(MailThreadFetchResultTest, DecodingToleratesABrokenRichBodyButNotAMissingBody)
{
    const MailThreadFetchResult result = MailThreadFetchResult::decode(parse(R"({
        "thread_id": "t", "source": "live", "account_email": null,
        "messages": [
          {"message_id": "a", "body": "x", "body_rich": [[{"href": "https://a.test"}]]},
          {"message_id": "b", "body": "y", "from": null,
           "body_rich": [[{"t": "go", "href": 5, "warn": "yes"}, {"t": "!", "warn": true}], []]}
        ]})"));
    ASSERT_EQ(result.messages.size(), 2);
    // The run in message "a" has no "t", which costs the message its whole rich body but not the
    // message itself; the plain body remains to be shown.
    EXPECT_FALSE(result.messages[0].bodyRich);
    EXPECT_FALSE(result.accountEmail);
    EXPECT_FALSE(result.messages[1].from);
    // Inside a run only the text is required. The number given as href becomes no link, the string
    // given as warn becomes false, and the empty second paragraph is kept.
    const MailRichParagraphs expected{
        {{QStringLiteral("go"), std::nullopt, false}, {QStringLiteral("!"), std::nullopt, true}}, {}};
    EXPECT_EQ(result.messages[1].bodyRich, expected);

    // A message without its plain body has nothing to fall back on, so the whole decode throws.
    EXPECT_THROW(
        MailThreadFetchResult::decode(parse(R"({"thread_id":"t","source":"live","messages":[{"message_id":"a"}]})")),
        DecodingError);
    // An optional field may be null or missing, but a value of the wrong type is an error: "to" is
    // the number 3 here.
    EXPECT_THROW(MailThreadFetchResult::decode(
                     parse(R"({"thread_id":"t","source":"live","messages":[{"message_id":"a","body":"b","to":3}]})")),
                 DecodingError);
    // The source decides whether the thread is live, so it has no default.
    EXPECT_THROW(MailThreadFetchResult::decode(parse(R"({"thread_id":"t","messages":[]})")), DecodingError);
}

} // namespace
} // namespace quillstead
