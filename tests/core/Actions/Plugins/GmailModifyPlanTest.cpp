/*
 * Follows a Gmail change from tag fields to request and card words. Plan::parse turns the fields
 * into a pending payload or an error line, Plan::requestBody turns a payload into the JSON to
 * send, and the label functions word its scope and result. A payload addresses either single
 * messages or one thread, and the tests pin how that choice is made at both the parse and the
 * request step.
 */
#include "core/Actions/Plugins/GmailModifyPlan.h"
#include "tests/support/QtPrinters.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace quillstead;
using Action = GmailModifyProposalPayload::Action;
namespace Plan = GmailModifyPlan;

namespace {

// Builds the whole error line around a reason, so the rows below spell out just the part that
// differs. Parse must match it to the character, cross mark and underscores included.
QString line(const QString &reason)
{
    return QStringLiteral("_\u2717 Gmail modify failed: ") + reason + QStringLiteral("_");
}

// Gives a comma-separated list of distinct ids: ids(3) is "m0,m1,m2". It serves to reach the limit
// of 50 and step one past it.
QString ids(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("m%1").arg(i));
    return list.join(QLatin1Char(','));
}

} // namespace

TEST(GmailModifyPlanTest, ParseRowsOfActionsIdsAndThreads)
{
    struct Row
    {
        const char *name;
        TagFields fields;
        // When set, parse must fail with exactly this line and the fields below are not looked at,
        // which is why error rows leave them out.
        std::optional<QString> error;
        Action action = Action::archive;
        QStringList messageIds = {};
        std::optional<QString> threadId = std::nullopt;
        // Left empty, the summary is not compared; the rows for 50 ids and for the blank thread
        // use this.
        QString summary = {};
    };
    // The action is trimmed and lower-cased before it is matched, and it is checked before the
    // ids. Ids are split at commas alone: " a , ,b;c,a,," gives "a", "b;c" and "a", so the default
    // summary counts 3 emails. A thread id or id list that holds nothing after trimming counts as
    // absent, so " , " together with a thread is not a conflict.
    const std::vector<Row> rows{
        {"mixed-case action with blanks",
         {{"action", " Mark_READ "}, {"message_ids", "a"}},
         std::nullopt,
         Action::markRead,
         {"a"},
         std::nullopt,
         "Mark 1 email as read"},
        {"blank instead of underscore",
         {{"action", "mark read"}, {"message_ids", "a"}},
         line("action 'mark read' not supported")},
        {"missing action", {{"message_ids", "a"}}, line("action '' not supported")},
        {"bad action is reported before missing ids", {{"action", "Delete"}}, line("action 'delete' not supported")},
        {"ids trimmed, blanks and trailing commas dropped, duplicates kept",
         {{"action", "archive"}, {"message_ids", " a , ,b;c,a,,"}},
         std::nullopt,
         Action::archive,
         {"a", "b;c", "a"},
         std::nullopt,
         "Archive 3 emails"},
        {"50 ids",
         {{"action", "archive"}, {"message_ids", ids(50)}},
         std::nullopt,
         Action::archive,
         ids(50).split(',')},
        {"51 ids", {{"action", "archive"}, {"message_ids", ids(51)}}, line("too many ids (51 > 50)")},
        {"blank thread with ids is the message form",
         {{"action", "archive"}, {"message_ids", "a"}, {"thread_id", "   "}},
         std::nullopt,
         Action::archive,
         {"a"}},
        {"blank thread without ids",
         {{"action", "archive"}, {"thread_id", "  "}},
         line("missing message_ids / thread_id")},
        {"ids and thread",
         {{"action", "archive"}, {"message_ids", "a"}, {"thread_id", "t"}},
         line("pass message_ids OR thread_id, not both")},
        {"a lone comma with a thread is the thread form",
         {{"action", "mark_unread"}, {"message_ids", " , "}, {"thread_id", " t1 "}},
         std::nullopt,
         Action::markUnread,
         {},
         QStringLiteral("t1"),
         "Mark conversation as unread"},
        {"given summary kept trimmed",
         {{"action", "archive"}, {"message_ids", "a"}, {"summary", " Tidy up "}},
         std::nullopt,
         Action::archive,
         {"a"},
         std::nullopt,
         "Tidy up"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Plan::ParseResult result = Plan::parse(row.fields);
        if (row.error) {
            EXPECT_EQ(result, Plan::ParseResult::error(*row.error));
            continue;
        }
        // ASSERT rather than EXPECT, because the payload is dereferenced next. The streamed error
        // line is evaluated only when the check fails, so a good result is never asked for its
        // error.
        ASSERT_TRUE(result.payload()) << result.errorLine()->toStdString();
        const GmailModifyProposalPayload &p = *result.payload();
        EXPECT_EQ(p.action, row.action);
        EXPECT_EQ(p.messageIds, row.messageIds);
        EXPECT_EQ(p.threadId, row.threadId);
        if (!row.summary.isEmpty()) {
            EXPECT_EQ(p.summary, row.summary);
        }
        EXPECT_EQ(p.status, ProposalStatus::pending);
        // Tests that both are absent, so even a modified count of 0 would fail here: a fresh
        // proposal has no outcome yet.
        EXPECT_FALSE(p.errorMessage || p.modifiedCount);
    }
}

TEST(GmailModifyPlanTest, RequestBodySendsOneForm)
{
    // Carries a message id and a thread id at once, which parse would refuse. The thread wins and
    // the message ids are left out of the body.
    const GmailModifyProposalPayload thread(Action::archive, {QStringLiteral("x")}, QStringLiteral("t1"),
                                            QStringLiteral("s"), ProposalStatus::pending);
    // QJsonObject keeps its keys sorted, so comparing the compact text does not depend on the
    // order of insertion.
    EXPECT_EQ(QJsonDocument(Plan::requestBody(thread).jsonObject()).toJson(QJsonDocument::Compact),
              R"({"action":"archive","thread_id":"t1"})");
    // The thread id here is an empty string, not an absent one, and it still leads to the message
    // form.
    const GmailModifyProposalPayload messages(Action::markRead, {QStringLiteral("a"), QStringLiteral("b")}, QString(),
                                              QStringLiteral("s"), ProposalStatus::pending);
    EXPECT_EQ(QJsonDocument(Plan::requestBody(messages).jsonObject()).toJson(QJsonDocument::Compact),
              R"({"action":"mark_read","message_ids":["a","b"]})");
    // With neither form given, message_ids is still sent, as an empty array.
    const GmailModifyProposalPayload none(Action::markUnread, {}, std::nullopt, QStringLiteral("s"),
                                          ProposalStatus::pending);
    EXPECT_EQ(QJsonDocument(Plan::requestBody(none).jsonObject()).toJson(QJsonDocument::Compact),
              R"({"action":"mark_unread","message_ids":[]})");
}

TEST(GmailModifyPlanTest, Labels)
{
    // Just 1 takes the singular, so 0 reads "0 messages". When the second argument is true the
    // count is ignored.
    EXPECT_EQ(Plan::scopeLabel(1, false), QStringLiteral("1 message"));
    EXPECT_EQ(Plan::scopeLabel(0, false), QStringLiteral("0 messages"));
    EXPECT_EQ(Plan::scopeLabel(12, false), QStringLiteral("12 messages"));
    EXPECT_EQ(Plan::scopeLabel(5, true), QStringLiteral("Entire conversation"));
    // An absent count and a count of 0 are different: the first leaves the number out, the second
    // prints it as "Archived 0".
    EXPECT_EQ(Plan::appliedLabel(Action::archive, std::nullopt), QStringLiteral("Archived"));
    EXPECT_EQ(Plan::appliedLabel(Action::archive, 0), QStringLiteral("Archived 0"));
    EXPECT_EQ(Plan::appliedLabel(Action::markRead, 3), QStringLiteral("Marked 3 read"));
    EXPECT_EQ(Plan::appliedLabel(Action::markRead, std::nullopt), QStringLiteral("Marked read"));
    EXPECT_EQ(Plan::appliedLabel(Action::markUnread, std::nullopt), QStringLiteral("Marked unread"));
    EXPECT_EQ(Plan::appliedLabel(Action::markUnread, 2), QStringLiteral("Marked 2 unread"));
}
