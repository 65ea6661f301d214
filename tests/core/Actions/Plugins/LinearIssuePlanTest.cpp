/*
 * Follows a Linear issue from tag fields to the card's final words. Plan::parse checks the fields
 * and yields a pending payload or an error line, Plan::requestBody picks what is sent,
 * Plan::parseCreated reads the reply, and the label functions word the priority, scope and result.
 * Names meant for display travel in the payload beside the ids, but stay out of the request.
 */
#include "core/Actions/Plugins/LinearIssuePlan.h"
#include "tests/support/QtPrinters.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace quillstead;
namespace Plan = LinearIssuePlan;

namespace {

// Wraps a reason in the full error line that parse returns, so that rows hold just the reason.
QString line(const QString &reason)
{
    return QStringLiteral("_\u2717 Linear issue failed: ") + reason + QStringLiteral("_");
}

// Fills in a valid team id and title where a row gives none, so each row can break one field
// alone. The check is for the key, not for its text: a row that passes a blank title keeps it and
// still reaches the "missing title" error.
TagFields with(TagFields fields)
{
    if (!fields.contains(QStringLiteral("team_id")))
        fields.insert(QStringLiteral("team_id"), QStringLiteral("0123abcd"));
    if (!fields.contains(QStringLiteral("title")))
        fields.insert(QStringLiteral("title"), QStringLiteral("Fix the login"));
    return fields;
}

} // namespace

TEST(LinearIssuePlanTest, ParseRejectsInTheFieldOrder)
{
    struct Row
    {
        const char *name;
        TagFields fields;
        std::optional<QString> error; // nothing: accepted
    };
    const QString uuid = QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    // The first row skips the helper so that both required fields are missing, and the team id is
    // the one reported. Lengths are counted after trimming: the accepted title has 258 characters
    // as written and 255 without its blanks. Fullwidth forms pass as hex digits in a team id.
    // Error lines quote the trimmed value, so " high " appears as 'high'. The account key is
    // stricter than the ids: 15 or 17 characters or upper-case letters are refused.
    const std::vector<Row> rows{
        {"team id missing with the title missing too", {}, line("missing team_id")},
        {"team id of 7", with({{"team_id", "0123abc"}}), line("invalid team_id")},
        {"team id of 8 hex digits", with({{"team_id", "0123abcd"}}), std::nullopt},
        {"team id of 65", with({{"team_id", QString(65, QLatin1Char('a'))}}), line("invalid team_id")},
        {"upper-case UUID", with({{"team_id", uuid}}), std::nullopt},
        {"fullwidth digits", with({{"team_id", QStringLiteral("\uFF10\uFF11\uFF12\uFF13\uFF41\uFF42\uFF43\uFF44")}}),
         std::nullopt},
        {"team id with g", with({{"team_id", "0123abcg"}}), line("invalid team_id")},
        {"team id with a blank", with({{"team_id", "0123 abcd"}}), line("invalid team_id")},
        {"missing title", with({{"title", "   "}}), line("missing title")},
        {"title of 255", with({{"title", QStringLiteral("  ") + QString(255, QLatin1Char('t')) + QStringLiteral(" ")}}),
         std::nullopt},
        {"title of 256", with({{"title", QString(256, QLatin1Char('t'))}}), line("title too long (256 > 255)")},
        {"priority five", with({{"priority", "5"}}), line("priority '5' not recognized")},
        {"priority minus one", with({{"priority", "-1"}}), line("priority '-1' not recognized")},
        {"priority 2.0", with({{"priority", "2.0"}}), line("priority '2.0' not recognized")},
        {"priority by name", with({{"priority", " high "}}), line("priority 'high' not recognized")},
        {"priority beyond 64 bits", with({{"priority", "99999999999999999999"}}),
         line("priority '99999999999999999999' not recognized")},
        {"blank assignee id is absent", with({{"assignee_id", "   "}}), std::nullopt},
        {"short assignee id", with({{"assignee_id", "abc"}}), line("invalid assignee_id")},
        {"account key of 16", with({{"account_key", "0123456789abcdef"}}), std::nullopt},
        {"account key upper case", with({{"account_key", "0123456789ABCDEF"}}), line("invalid account_key")},
        {"account key of 15", with({{"account_key", "0123456789abcde"}}), line("invalid account_key")},
        {"account key of 17", with({{"account_key", "0123456789abcdef0"}}), line("invalid account_key")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Plan::ParseResult result = Plan::parse(row.fields);
        // Errors are compared as whole results, text included. An accepted row just needs a
        // payload, whose values are checked in the tests below.
        if (row.error)
            EXPECT_EQ(result, Plan::ParseResult::error(*row.error));
        else
            EXPECT_TRUE(result.payload()) << result.errorLine()->toStdString();
    }
}

TEST(LinearIssuePlanTest, PriorityLabelsAndDisplayFields)
{
    struct Row
    {
        const char *name;
        TagFields fields;
        std::optional<qint64> priority;
        std::optional<QString> label;
    };
    // Without a given label the number supplies one, so 2 reads "High"; a given label is trimmed
    // and wins over it. A label with an empty priority is dropped, because there is no number for
    // it to describe.
    const std::vector<Row> rows{
        {"two", with({{"priority", "2"}}), 2, QStringLiteral("High")},
        {"plus two", with({{"priority", "+2"}}), 2, QStringLiteral("High")},
        {"zero", with({{"priority", "0"}}), 0, QStringLiteral("No priority")},
        {"given label", with({{"priority", "1"}, {"priority_label", " P1 "}}), 1, QStringLiteral("P1")},
        {"label without priority", with({{"priority", ""}, {"priority_label", "High"}}), std::nullopt, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The copy is needed: the parse result is a temporary that ends with this statement, and a
        // reference into it would dangle. There is no check before the dereference, so rows here
        // must be ones that parse accepts.
        const auto payload = *Plan::parse(row.fields).payload();
        EXPECT_EQ(payload.priority, row.priority);
        EXPECT_EQ(payload.priorityLabel, row.label);
    }
    // Numbers without a word of their own are still labelled, even -1, which parse refuses.
    EXPECT_EQ(Plan::priorityLabel(7), QStringLiteral("Priority 7"));
    EXPECT_EQ(Plan::priorityLabel(-1), QStringLiteral("Priority -1"));
    EXPECT_EQ(Plan::priorityLabel(4), QStringLiteral("Low"));
    EXPECT_EQ(Plan::priorityLabel(3), QStringLiteral("Medium"));
    EXPECT_EQ(Plan::priorityLabel(1), QStringLiteral("Urgent"));

    // A blank team name falls back to the trimmed team id, so the card has something to show. The
    // other blank or missing optional fields end up absent rather than empty.
    const auto bare = *Plan::parse(with({{"team_id", " 0123abcd "}, {"team", " "}, {"description", " "}})).payload();
    EXPECT_EQ(bare.team, QStringLiteral("0123abcd"));
    EXPECT_FALSE(bare.description || bare.assignee || bare.account || bare.accountKey || bare.assigneeId);
    EXPECT_EQ(bare.status, ProposalStatus::pending);
}

TEST(LinearIssuePlanTest, RequestBodySendsTheConnectionKeyNotTheWorkspaceName)
{
    auto payload = *Plan::parse(with({{"account", "Acme"},
                                      {"team", "Platform"},
                                      {"priority", "3"},
                                      {"assignee_id", "abcdef01"},
                                      {"assignee", "Ann"},
                                      {"description", "Body"}}))
                        .payload();
    // Account, team and assignee names are set but do not appear in the body; the ids stand for
    // the team and the person. The priority goes out as a number, not as its label.
    EXPECT_EQ(
        QJsonDocument(Plan::requestBody(payload).jsonObject()).toJson(QJsonDocument::Compact),
        R"({"assignee_id":"abcdef01","description":"Body","priority":3,"team_id":"0123abcd","title":"Fix the login"})");
    // The request's account is filled from the key, although the payload still holds the workspace
    // name as well.
    payload.accountKey = QStringLiteral("0123456789abcdef");
    EXPECT_EQ(Plan::requestBody(payload).account, QStringLiteral("0123456789abcdef"));
}

TEST(LinearIssuePlanTest, CreatedIssueIsReadLeniently)
{
    struct Row
    {
        const char *name;
        QByteArray body;
        Plan::CreatedIssue issue;
    };
    // An unreadable reply gives an empty issue instead of an error. A blank identifier becomes
    // absent while the url is kept, but one with text keeps its outer blanks. A missing "ok" does
    // no harm, whereas an "ok" that is a string discards the identifier beside it.
    const std::vector<Row> rows{
        {"both",
         R"({"ok":true,"issue":{"identifier":"ENG-1","url":"https://l/ENG-1"}})",
         {QStringLiteral("ENG-1"), QStringLiteral("https://l/ENG-1")}},
        {"blank identifier",
         R"({"issue":{"identifier":"  ","url":"https://l/2"}})",
         {std::nullopt, QStringLiteral("https://l/2")}},
        {"untrimmed identifier kept as it came",
         R"({"issue":{"identifier":" ENG-3 "}})",
         {QStringLiteral(" ENG-3 "), std::nullopt}},
        {"not JSON", "<html>", {}},
        {"no issue", R"({"ok":true})", {}},
        {"null issue", R"({"issue":null})", {}},
        {"ok of the wrong type", R"({"ok":"yes","issue":{"identifier":"ENG-4"}})", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Plan::parseCreated(row.body), row.issue);
    }
    EXPECT_EQ(Plan::appliedLabel(QStringLiteral("ENG-1")), QStringLiteral("Created ENG-1"));
    EXPECT_EQ(Plan::appliedLabel(std::nullopt), QStringLiteral("Issue created"));
    // An empty identifier is treated like an absent one, so the label does not end after
    // "Created".
    EXPECT_EQ(Plan::appliedLabel(QString()), QStringLiteral("Issue created"));
}

TEST(LinearIssuePlanTest, ScopeLabel)
{
    auto payload = *Plan::parse(with({{"team", "Platform"}, {"priority", "2"}})).payload();
    // With the label removed, the scope text has to derive "High" from priority 2 by itself.
    payload.priorityLabel.reset();
    EXPECT_EQ(Plan::scopeLabel(payload), QStringLiteral("Platform \u00b7 High"));
    payload.priorityLabel = QStringLiteral("Important");
    // A blank assignee is skipped together with its separator dot.
    payload.assignee = QStringLiteral("  ");
    EXPECT_EQ(Plan::scopeLabel(payload), QStringLiteral("Platform \u00b7 Important"));
    payload.assignee = QStringLiteral("Ann");
    EXPECT_EQ(Plan::scopeLabel(payload), QStringLiteral("Platform \u00b7 Important \u00b7 Ann"));
    // Priority 0 means none, so that part disappears even though the label "Important" is still
    // set from above.
    payload.priority = 0;
    payload.assignee.reset();
    EXPECT_EQ(Plan::scopeLabel(payload), QStringLiteral("Platform"));
}
