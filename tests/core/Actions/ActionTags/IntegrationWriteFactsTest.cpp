#include "core/Actions/ActionTags/IntegrationWriteFacts.h"

#include <gtest/gtest.h>

using namespace quillstead;
using IntegrationWriteFacts::Fact;

TEST(IntegrationWriteFacts, TopLevelFactsInKeyOrder)
{
    const QString note(70, u'n');
    const QString body = QStringLiteral(R"({"title":"T","Archived":true,"tags":["a","b"],"owner":{"id":1},"note":"%1"})")
                             .arg(note);
    EXPECT_EQ(IntegrationWriteFacts::facts(body, 8),
              (QList<Fact>{{"Archived", "true"},
                           {"note", QString(60, u'n') + QStringLiteral("…")},
                           {"owner", "{…}"},
                           {"tags", "[2 items]"},
                           {"title", "T"}}));

    struct Case
    {
        const char *name;
        std::optional<QString> body;
        QList<Fact> facts;
    };
    const std::vector<Case> cases = {
        {"no body", std::nullopt, {}},
        {"not JSON", "title=x", {}},
        {"an array", "[1,2]", {}},
        {"null, numbers and one item",
         R"({"a":null,"b":3,"c":0.5,"d":[1],"e":[]})",
         {{"a", "null"}, {"b", "3"}, {"c", "0.5"}, {"d", "[1 item]"}, {"e", "[0 items]"}}},
        {"ten keys keep the first eight",
         R"({"j":0,"i":0,"h":0,"g":0,"f":0,"e":0,"d":0,"c":0,"b":0,"a":0})",
         {{"a", "0"}, {"b", "0"}, {"c", "0"}, {"d", "0"}, {"e", "0"}, {"f", "0"}, {"g", "0"}, {"h", "0"}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IntegrationWriteFacts::facts(c.body), c.facts) << c.name;
}

TEST(IntegrationWriteFacts, PrettyBodyKeepsWhatIsNoJson)
{
    EXPECT_EQ(IntegrationWriteFacts::prettyBody(std::nullopt), std::nullopt);
    EXPECT_EQ(IntegrationWriteFacts::prettyBody(QString()), std::nullopt);
    EXPECT_EQ(IntegrationWriteFacts::prettyBody(QStringLiteral("title=x")), QStringLiteral("title=x"));
    EXPECT_EQ(IntegrationWriteFacts::prettyBody(QStringLiteral(R"({"b":1,"a":2})")),
              QStringLiteral("{\n    \"a\": 2,\n    \"b\": 1\n}"));
    EXPECT_EQ(IntegrationWriteFacts::prettyBody(QStringLiteral("[1]")), QStringLiteral("[\n    1\n]"));
}
