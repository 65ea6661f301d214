#include "core/Actions/ActionTags/IntegrationWriteFacts.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace quillstead;
using IntegrationWriteFacts::Fact;

TEST(IntegrationWriteFacts, TopLevelFactsInKeyOrder)
{
    const QString note(70, u'n');
    const QString body
        = QStringLiteral(R"({"title":"T","Archived":true,"tags":["a","b"],"owner":{"id":1},"note":"%1"})").arg(note);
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

// Bytes that are no UTF-8 become U+FFFD beside Latin-1 letters; Qt's object then keeps a member named
// twice, and each label must still show once.
TEST(IntegrationWriteFacts, AMemberNamedTwiceShowsOnce)
{
    const QString body
        = QString::fromUtf8("{\"\xc3\":false,\"n\xc3\xc3\xc3\x83\xc3\xc3\xbf\xc3\xc3\xc3\":false,"
                            "\"n\xc3\xc3\xc3\x83\xc3\xc3\xbf\xc3\xc3\xc3|,:4\n\xc3\xd3\\\\ys\xff\xff\x81ne\":false,"
                            "\"n\xc3\xc3\xc3\x83\xc3\xc3\xbf\xc3\xc3l}ee\":false,\"\":false,"
                            "\"n\xc3\xc3\xc3\x83\xc3\xc3\xbf\xc3\xc3\xc3|,:4\n\xc3\xd3\\\\ys\xff\xff\x81ne\":false,"
                            "\"\":false,\"\":null}");
    const QList<Fact> facts = IntegrationWriteFacts::facts(body);
    ASSERT_EQ(facts.size(), 5);
    for (qsizetype i = 1; i < facts.size(); ++i)
        EXPECT_LT(facts[i - 1].label.toUcs4(), facts[i].label.toUcs4()) << i;
    // Written out again, both members would show, and read back they would say something else: the
    // body is shown as the server receives it.
    EXPECT_EQ(IntegrationWriteFacts::prettyBody(body), body);
    const QString nested = QStringLiteral(R"({"outer":[1,%1]})").arg(body);
    EXPECT_EQ(IntegrationWriteFacts::prettyBody(nested), nested);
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

// A hostile server's bodies: 5 MB strings at the bottom of deep nesting, cut halfway. Each call reads
// the body a fixed number of times; the checks compare whole texts with == (a failing EXPECT_EQ would
// print megabytes) and the body's text is checked by reading it back, never by searching for a 5 MB
// needle (Qt's search is slow on long runs of one letter).
TEST(IntegrationWriteFacts, HostileBodiesGiveBoundedFactsAndKeepTheBody)
{
    const QString huge(5 * 1024 * 1024, u'x');
    const auto nested = [&](int depth) {
        return QStringLiteral(R"({"k":)").repeated(depth) + u'"' + huge + u'"' + QString(depth, u'}');
    };
    // Deeper than the JSON reader goes: shown as written, no facts.
    const QString tooDeep = nested(10'000);
    EXPECT_TRUE(IntegrationWriteFacts::facts(tooDeep).isEmpty());
    EXPECT_TRUE(IntegrationWriteFacts::prettyBody(tooDeep) == tooDeep);

    // Deep but readable: one fact, its nested value never expanded; the indented body says the same.
    const QString deep = nested(500);
    EXPECT_EQ(IntegrationWriteFacts::facts(deep), (QList<Fact>{{"k", "{…}"}}));
    const std::optional<QString> pretty = IntegrationWriteFacts::prettyBody(deep);
    ASSERT_TRUE(pretty);
    EXPECT_TRUE(QJsonDocument::fromJson(pretty->toUtf8()) == QJsonDocument::fromJson(deep.toUtf8()));

    // A long string at the top is capped in its fact, whole in the body.
    const QString flat = QStringLiteral(R"({"note":"%1"})").arg(huge);
    EXPECT_EQ(IntegrationWriteFacts::facts(flat), (QList<Fact>{{"note", QString(60, u'x') + QStringLiteral("…")}}));
    EXPECT_TRUE(IntegrationWriteFacts::prettyBody(flat) == QStringLiteral("{\n    \"note\": \"%1\"\n}").arg(huge));

    // Cut bodies are no JSON: no facts, shown as written.
    for (const QString &cut : {deep.left(deep.size() / 2), QStringLiteral(R"({"a":)"), QStringLiteral("{")}) {
        EXPECT_TRUE(IntegrationWriteFacts::facts(cut).isEmpty()) << cut.size();
        EXPECT_TRUE(IntegrationWriteFacts::prettyBody(cut) == cut) << cut.size();
    }
}

// The cap counts characters the reader sees: an emoji or an accented letter is one.
TEST(IntegrationWriteFacts, ValueCapCountsCharacters)
{
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const QString accented = QStringLiteral("e\u0301");
    struct Case
    {
        const char *name;
        QString value;
        QString shown;
    };
    const std::vector<Case> cases = {
        {"sixty emoji fit", family.repeated(60), family.repeated(60)},
        {"sixty-one emoji are cut", family.repeated(61), family.repeated(60) + QStringLiteral("…")},
        {"sixty accented letters fit", accented.repeated(60), accented.repeated(60)},
        {"sixty-one accented letters are cut", accented.repeated(61), accented.repeated(60) + QStringLiteral("…")},
        {"empty", QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IntegrationWriteFacts::display(QJsonValue(c.value)), c.shown) << c.name;
}
