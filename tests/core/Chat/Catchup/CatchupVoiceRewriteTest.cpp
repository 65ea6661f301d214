#include "core/Chat/Catchup/CatchupVoiceRewrite.h"

#include <gtest/gtest.h>

using namespace quillstead;
using CatchupVoiceRewrite::Request;

namespace {

CatchupDraftPayload withParts(const QStringList &parts, std::optional<qint64> sent)
{
    CatchupDraftPayload p;
    p.channel = QStringLiteral("imessage");
    p.draftParts = parts;
    p.setDraft(parts.join(QLatin1Char('\n')));
    p.sentParts = sent;
    return p;
}

TEST(CatchupVoiceRewrite, RequestLeavesSentPartsAlone)
{
    const QStringList ab{QStringLiteral("A"), QStringLiteral("B")};
    struct Row
    {
        const char *name;
        CatchupDraftPayload payload;
        Request expected;
    };
    const std::vector<Row> rows{
        {"one of three sent",
         withParts({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, 1),
         {QStringLiteral("B\nC"), QStringList{QStringLiteral("B"), QStringLiteral("C")}, {QStringLiteral("A")}}},
        {"all sent rewrites all", withParts(ab, 2), {QStringLiteral("A\nB"), ab, {}}},
        {"none sent", withParts(ab, 0), {QStringLiteral("A\nB"), ab, {}}},
        {"one part has no drafts",
         withParts({QStringLiteral("A")}, std::nullopt),
         {QStringLiteral("A"), std::nullopt, {}}},
        {"two of three sent leaves one",
         withParts({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, 2),
         {QStringLiteral("C"), std::nullopt, ab}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(CatchupVoiceRewrite::request(row.payload), row.expected) << row.name;
}

TEST(CatchupVoiceRewrite, ApplyPutsTheKeptPrefixBackInFront)
{
    CatchupDraftPayload p = withParts({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, 1);
    ASSERT_TRUE(CatchupVoiceRewrite::apply(QString(), QStringList{QStringLiteral(" B2 "), QStringLiteral("C2")},
                                           {QStringLiteral("A")}, p));
    EXPECT_EQ(p.draftParts, (QStringList{QStringLiteral("A"), QStringLiteral("B2"), QStringLiteral("C2")}));
    EXPECT_EQ(p.draft(), QStringLiteral("A\nB2\nC2"));
    EXPECT_EQ(p.sentParts, 1);

    const CatchupDraftPayload before = p;
    EXPECT_FALSE(CatchupVoiceRewrite::apply(QStringLiteral(" \n"), std::nullopt, {}, p));
    EXPECT_EQ(p, before);

    ASSERT_TRUE(CatchupVoiceRewrite::apply(QStringLiteral("Only"), std::nullopt, {}, p));
    EXPECT_EQ(p.draftParts, std::nullopt);
    EXPECT_EQ(p.sentParts, std::nullopt);
    EXPECT_EQ(p.draft(), QStringLiteral("Only"));
}

} // namespace
