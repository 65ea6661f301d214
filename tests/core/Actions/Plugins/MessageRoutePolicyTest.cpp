/*
 * Table-driven checks of how a message gets its channel, which tag fields that channel receives
 * and how an email subject is taken from the body. Contacts come from one helper driven by three
 * flags, so a row states just which addresses exist and what is known about the message. The
 * policy functions are called directly, with no plugin or account behind them. Expectations sit in
 * loops and do not stop a test, so one run reports each failing row by name.
 */
#include "core/Actions/Plugins/MessageRoutePolicy.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// A flag that is false leaves the address field as ResolvedContact initialises it, which is how a
// row expresses that the contact cannot be reached on that channel.
ResolvedContact contactWith(bool imessage, bool slack, bool gmail)
{
    ResolvedContact contact;
    contact.id = QStringLiteral("c1");
    contact.displayName = QStringLiteral("Marlo");
    if (imessage)
        contact.imessageAddress = QStringLiteral("+15550100");
    if (slack)
        contact.slackUserId = QStringLiteral("U0123ABCD");
    if (gmail)
        contact.gmailAddress = QStringLiteral("marlo@example.com");
    return contact;
}

// The sources are tried in order: stored preference, category, last used channel, then iMessage,
// Slack, Gmail. A source that names a channel the contact has no address for is skipped and does
// not end the search, so "none" comes out just when the contact has no address.
TEST(MessageRoutePolicy, ChannelChoice)
{
    struct Row
    {
        const char *name;
        ResolvedContact contact;
        std::optional<MessageCategory> category;
        std::optional<QString> preferred;
        std::optional<QString> lastUsed;
        QString channel;
    };
    // Rows are built so that a wrong order changes the answer. Family with Slack and Gmail but no
    // iMessage, last used Gmail, gives "gmail"; going straight to the fixed order would give
    // "slack". In the exact-compare row "iMessage" and "email" match no channel word, so both are
    // passed over and the fixed order yields "imessage".
    const Row rows[] = {
        {"stored preference wins", contactWith(true, true, true), MessageCategory::personal, QStringLiteral("gmail"),
         std::nullopt, QStringLiteral("gmail")},
        {"preference without its address falls through", contactWith(true, false, true), MessageCategory::work,
         QStringLiteral("slack"), std::nullopt, QStringLiteral("gmail")},
        {"preference words compare exactly", contactWith(true, true, true), std::nullopt, QStringLiteral("iMessage"),
         QStringLiteral("email"), QStringLiteral("imessage")},
        {"work prefers Slack", contactWith(true, true, true), MessageCategory::work, std::nullopt, std::nullopt,
         QStringLiteral("slack")},
        {"work without Slack takes Gmail", contactWith(true, false, true), MessageCategory::work, std::nullopt,
         std::nullopt, QStringLiteral("gmail")},
        {"work with neither goes on to the fixed order", contactWith(true, false, false), MessageCategory::work,
         std::nullopt, std::nullopt, QStringLiteral("imessage")},
        {"personal takes iMessage", contactWith(true, false, true), MessageCategory::personal, std::nullopt,
         std::nullopt, QStringLiteral("imessage")},
        {"family without iMessage uses the last channel", contactWith(false, true, true), MessageCategory::family,
         std::nullopt, QStringLiteral("gmail"), QStringLiteral("gmail")},
        {"unknown: last used before the fixed order", contactWith(true, true, true), MessageCategory::unknown,
         std::nullopt, QStringLiteral("gmail"), QStringLiteral("gmail")},
        {"fixed order: Slack before Gmail", contactWith(false, true, true), std::nullopt, std::nullopt, std::nullopt,
         QStringLiteral("slack")},
        {"nothing fits", contactWith(false, false, false), MessageCategory::work, QStringLiteral("slack"),
         QStringLiteral("imessage"), QStringLiteral("none")},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(MessageRoutePolicy::pickChannel(row.contact, row.category, row.preferred, row.lastUsed), row.channel)
            << row.name;
    }
}

TEST(MessageRoutePolicy, FieldsOfEachChannel)
{
    const ResolvedContact contact = contactWith(true, false, true);
    struct Row
    {
        const char *name;
        QString channel;
        std::optional<MessageCategory> category;
        TagFields fields;
    };
    // An absent category leaves "context" out, while MessageCategory::unknown is a value and is
    // written as "unknown". This contact has no Slack id, yet the Slack row still expects a "to"
    // key, with empty text.
    const Row rows[] = {
        {"imessage with context",
         QStringLiteral("imessage"),
         MessageCategory::family,
         {{"body", "Hi\nthere"}, {"context", "family"}, {"to", "+15550100"}}},
        {"slack without an id", QStringLiteral("slack"), std::nullopt, {{"body", "Hi\nthere"}, {"to", ""}}},
        {"gmail adds a subject",
         QStringLiteral("gmail"),
         MessageCategory::unknown,
         {{"body", "Hi\nthere"}, {"context", "unknown"}, {"to", "marlo@example.com"}, {"subject", "Hi"}}},
        {"other channel adds nothing", QStringLiteral("teams"), std::nullopt, {{"body", "Hi\nthere"}}},
    };
    for (const Row &row : rows) {
        // The body has two lines so that the Gmail row can show both uses of it: "body" keeps the
        // line feed, and "subject" takes just "Hi".
        EXPECT_EQ(MessageRoutePolicy::channelFields(row.channel, contact, QStringLiteral("Hi\nthere"), row.category),
                  row.fields)
            << row.name;
    }
}

TEST(MessageRoutePolicy, SubjectLine)
{
    // Sixty characters is the longest subject kept whole. With one more, the first 57 stay and a
    // single ellipsis character follows, so 61 characters come out as 58.
    const QString sixty(60, u'a');
    struct Row
    {
        const char *name;
        QString body;
        QString subject;
    };
    const Row rows[] = {
        {"first non-empty line", QStringLiteral("\n\n  Lunch?  \nMore"), QStringLiteral("Lunch?")},
        {"only line feeds", QStringLiteral("\n\n"), QStringLiteral("(no subject)")},
        {"blank line", QStringLiteral("   "), QStringLiteral("(no subject)")},
        {"sixty characters kept", sixty, sixty},
        {"sixty-one cut to 57 and an ellipsis", sixty + u'b', QString(57, u'a') + QChar(0x2026)},
    };
    for (const Row &row : rows)
        EXPECT_EQ(MessageRoutePolicy::deriveSubject(row.body), row.subject) << row.name;
}

} // namespace
