/*
 * Checks how ReplyTagBlocks finds tagged blocks in a reply and replaces them one by one. The
 * caller passes a list of rules and asks for blocks by a rule's index. A replacement changes what
 * later searches see, so the second test follows one reply through several replacements.
 */
#include "core/Actions/ActionTags/ReplyTagBlocks.h"

#include "core/Actions/ActionTags/TagPatterns.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

using Rule = ReplyTagBlocks::Rule;
using Reach = ReplyTagBlocks::Reach;

// The tests refer to these by position: 0 is a, 1 is b and 2 is mark. The last one also covers
// elements without a closing tag, whose inner text is then empty. Its pattern reads the quoted
// value as a unit, so a closing angle bracket inside it does not end the tag.
QList<Rule> rules()
{
    return {
        {QStringLiteral("a"), {}, TagPatterns::cached(QStringLiteral("<a>"))},
        {QStringLiteral("b"), {}, TagPatterns::anyCase(QStringLiteral(R"(<b\b[^>]*>)")), true, Qt::CaseInsensitive},
        {QStringLiteral("mark"),
         {QStringLiteral("sign")},
         TagPatterns::cached(QStringLiteral(R"re(<(?:mark|sign) n="([^"]*)"\s*/>)re")),
         false,
         Qt::CaseSensitive,
         Reach::firstCloseOrWhole},
    };
}

QStringList inners(const QList<ReplyTagBlocks::Block> &blocks)
{
    QStringList out;
    for (const ReplyTagBlocks::Block &block : blocks)
        out.append(block.inner);
    return out;
}

} // namespace

TEST(ReplyTagBlocks, BlocksAsAScanOfTheTextSoFarFindsThem)
{
    struct Case
    {
        const char *name;
        QString text;
        qsizetype rule;
        QStringList inners;
    };
    const QList<Case> cases{
        {"the first closing ends a block", "<a>1<a>2</a>3</a>", 0, {"1<a>2"}},
        {"no closing after an opening ends the search", "<a>1</a><a>2<b>", 0, {"1"}},
        {"a case-sensitive closing must match exactly", "<a>1</A>2</a>", 0, {"1</A>2"}},
        {"a case-insensitive one need not", "<B x=1>1</b><b>2</B>", 1, {"1", "2"}},
        {"an opening in code is text, its closing counts", "`<a>`1</a> <a>2</a>", 0, {"2"}},
        {"an opening in a quote is text", "> <a>1</a>\n\n<a>2</a>", 0, {"2"}},
        {"a lone element by either name, its name holding a \">\"", R"(<mark n="x"/><sign n="a>b" />)", 2, {"", ""}},
    };
    for (const Case &row : cases) {
        const ReplyTagBlocks reply(row.text, rules());
        EXPECT_EQ(inners(reply.blocks(row.rule)), row.inners) << row.name;
    }
    const ReplyTagBlocks lone(QStringLiteral(R"(<sign n="a>b" />)"), rules());
    ASSERT_EQ(lone.blocks(2).size(), 1);
    EXPECT_EQ(lone.blocks(2).first().opening.captured(1), QStringLiteral("a>b"));
}

TEST(ReplyTagBlocks, AReplacedBlockCountsByItsReplacement)
{
    ReplyTagBlocks reply(QStringLiteral("x<b><a>1</a> and </b><a>2</a>y<a>3</a>"), rules());
    // These blocks are fetched once, and the third is still replaced correctly after the first
    // replacement has changed the length of the text.
    const QList<ReplyTagBlocks::Block> as = reply.blocks(0);
    ASSERT_EQ(inners(as), (QStringList{"1", "2", "3"}));
    reply.replace(as[0], QStringLiteral("ONE"));
    reply.replace(as[2], QString());
    // Inside a later block the replacement is its text; a block inside a replaced one goes with it.
    const QList<ReplyTagBlocks::Block> bs = reply.blocks(1);
    ASSERT_EQ(inners(bs), QStringList{"ONE and "});
    reply.replace(bs[0], QStringLiteral("[b]"));
    // The first a block went with the b block around it and the third was replaced by nothing, so
    // the second is left.
    EXPECT_EQ(inners(reply.blocks(0)), QStringList{"2"});
    EXPECT_EQ(reply.text(), QStringLiteral("x[b]<a>2</a>y"));
}
