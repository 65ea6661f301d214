#include "core/Chat/Catchup/CatchupEarlierPager.h"

#include <gtest/gtest.h>

using namespace quillstead;
using Control = CatchupEarlierPager::Control;
using Action = CatchupEarlierPager::Action;

namespace {

QList<CatchupContextMessage> messages(int count, const QString &prefix = QStringLiteral("m"))
{
    QList<CatchupContextMessage> out;
    for (int i = 0; i < count; ++i)
        out.append({std::nullopt, QStringLiteral("S"), false, prefix + QString::number(i), false});
    return out;
}

TEST(CatchupEarlierPager, SeededMessagesRevealFiveAtATimeThenHide)
{
    const auto seeded = messages(12);
    CatchupEarlierPager pager(false, std::nullopt);
    EXPECT_EQ(pager.control(seeded), Control::showMore);
    for (qsizetype expected : {5, 10, 12}) {
        EXPECT_EQ(pager.tapShowMore(seeded), Action::none());
        EXPECT_EQ(pager.visible(seeded).size(), expected);
    }
    EXPECT_EQ(pager.visible(seeded), seeded);
    EXPECT_EQ(pager.control(seeded), Control::hide);
    pager.tapHide();
    EXPECT_EQ(pager.control(seeded), Control::showMore);
    EXPECT_EQ(CatchupEarlierPager(false, std::nullopt).control({}), Control::none);
}

TEST(CatchupEarlierPager, FetchesOnceTheLoadedOnesShowAndIgnoresTapsWhileLoading)
{
    CatchupEarlierPager pager(true, QStringLiteral("c"));
    EXPECT_EQ(pager.control({}), Control::showMore);
    EXPECT_EQ(pager.tapShowMore({}), Action::fetchFrom(QStringLiteral("c")));
    EXPECT_EQ(pager.control({}), Control::loading);
    EXPECT_EQ(pager.tapShowMore({}), Action::none());

    pager.didFetch({messages(8, QStringLiteral("old")), QStringLiteral("c2"), true});
    EXPECT_EQ(pager.revealed, 8) << "a page shows whole, not five at a time";
    EXPECT_EQ(pager.cursor, QStringLiteral("c2"));
    EXPECT_EQ(pager.tapShowMore({}), Action::fetchFrom(QStringLiteral("c2")));
    pager.didFetch({messages(1, QStringLiteral("older")), QStringLiteral("c3"), true});
    EXPECT_EQ(pager.visible({}).first().text, QStringLiteral("older0")) << "older pages go in front";
}

struct PageCase
{
    const char *name;
    CatchupEarlierPage page;
    bool hasMore;
    std::optional<QString> cursor;
    Control control;
};

TEST(CatchupEarlierPager, APageThatCannotMoveTheCursorEndsPaging)
{
    const std::vector<PageCase> cases{
        {"new cursor goes on",
         {messages(2), QStringLiteral("c2"), true},
         true,
         QStringLiteral("c2"),
         Control::showMore},
        {"no cursor ends but shows its messages",
         {messages(2), std::nullopt, true},
         false,
         std::nullopt,
         Control::hide},
        {"the same cursor ends", {messages(2), QStringLiteral("c"), true}, false, std::nullopt, Control::hide},
        {"empty page ends whatever it claims", {{}, QStringLiteral("c2"), true}, false, std::nullopt, Control::none},
        {"last page", {messages(2), QStringLiteral("c2"), false}, false, QStringLiteral("c2"), Control::hide},
    };
    for (const PageCase &c : cases) {
        CatchupEarlierPager pager(true, QStringLiteral("c"));
        pager.tapShowMore({});
        pager.didFetch(c.page);
        EXPECT_EQ(pager.hasMore, c.hasMore) << c.name;
        EXPECT_EQ(pager.cursor, c.cursor) << c.name;
        EXPECT_EQ(pager.control({}), c.control) << c.name;
        EXPECT_EQ(pager.visible({}).size(), c.page.messages.size()) << c.name;
        EXPECT_FALSE(pager.isLoading) << c.name;
    }
}

TEST(CatchupEarlierPager, AFailedFetchRetriesTheSameCursor)
{
    CatchupEarlierPager pager(true, QStringLiteral("c"));
    pager.tapShowMore({});
    pager.didFail();
    EXPECT_TRUE(pager.failed);
    EXPECT_EQ(pager.control({}), Control::showMore);
    EXPECT_EQ(pager.tapShowMore({}), Action::fetchFrom(QStringLiteral("c")));
    EXPECT_FALSE(pager.failed);
}

TEST(CatchupEarlierPager, AnEmptyCursorMeansNoMorePages)
{
    CatchupEarlierPager pager(true, QString());
    EXPECT_EQ(pager.control({}), Control::none);
    EXPECT_EQ(pager.tapShowMore({}), Action::none());
    pager.revealed = 50;
    EXPECT_EQ(pager.visible(messages(3)).size(), 3);
    EXPECT_EQ(pager.remaining(messages(3)), 0);
}

} // namespace
