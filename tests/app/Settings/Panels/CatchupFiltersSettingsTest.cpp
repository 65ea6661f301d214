/*
 * Drives the catchup filters panel over a fake service, from its first loading state through
 * cards, removals and errors to the empty state. A gate in the fake holds answers back, so the
 * state between a request and its reply can be examined. Failures queued in the fake are used up
 * by the next matching call, after which it answers normally again. The small table test covers
 * the text that says whom a filter applies to.
 */
#include "app/Settings/Panels/CatchupFiltersSettings.h"
#include "core/Services/Async/Async.h"
#include "tests/support/FakeAccountPanelServices.h"
#include "tests/support/QtPrinters.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

// The parameters run label, domain, sender, text, but the struct takes sender before domain and
// the label after both. Domain and sender have the same type, so swapping them would still compile
// and quietly give the wrong target.
CatchupSuppression rule(const char *id, const char *label, std::optional<QString> domain = std::nullopt,
                        std::optional<QString> sender = std::nullopt, std::optional<QString> text = std::nullopt)
{
    return CatchupSuppression{QString::fromLatin1(id),  std::move(sender), std::move(domain),
                              QString::fromUtf8(label), std::move(text),   QStringLiteral("2026-03-01T00:00:00Z")};
}

// Processes events until no detached task is left, giving up with false after five seconds.
bool settled()
{
    return QTest::qWaitFor([] { return detachedTasksRunning() == 0; }, 5000);
}

TEST(CatchupFiltersCopyTest, Targets)
{
    struct Row
    {
        const char *name;
        CatchupSuppression rule;
        QString target;
    };
    const Row rows[] = {
        {"domain wins over sender", rule("1", "x", QStringLiteral("news.com"), QStringLiteral("a@b.com")),
         QStringLiteral("anyone @news.com")},
        {"an empty domain gives the sender", rule("2", "x", QString(), QStringLiteral("a@b.com")),
         QStringLiteral("a@b.com")},
        {"an empty sender stays empty", rule("3", "x", std::nullopt, QString()), QString()},
        {"neither gives an empty line", rule("4", "x"), QString()},
    };
    for (const Row &row : rows)
        EXPECT_EQ(CatchupFiltersCopy::target(row.rule), row.target) << row.name;
    EXPECT_EQ(CatchupFiltersCopy::removeFailed(QStringLiteral("Promos")),
              QStringLiteral("Couldn't remove \u201cPromos\u201d. Try again."));
}

class CatchupFiltersSettingsTest : public ::testing::Test
{
protected:
    // The fake is a member and is still alive here, so tasks that outlast a test's panel can
    // finish with it before it goes.
    void TearDown() override { EXPECT_TRUE(settled()); }
    test::FakeCatchupFiltersService service;
};

TEST_F(CatchupFiltersSettingsTest, LoadingThenCardsAndRemovalsThatWaitForTheServer)
{
    // Three different shapes: a domain with rule text, a sender with empty rule text, and a rule
    // with no target that shares its id with the second.
    service.rules = {
        rule("1", "Newsletters", QStringLiteral("news.com"), std::nullopt, QStringLiteral("Weekly digests")),
        rule("dup", "Promos", std::nullopt, QStringLiteral("deals@shop.com"), QString()), rule("dup", "Promos again")};
    // Held before the panel is built, since otherwise the load might finish before the loading
    // state could be seen.
    service.gate.holding = true;
    CatchupFiltersSettings panel(service);
    EXPECT_EQ(panel.shown(), CatchupFiltersSettings::Shown::loading) << "loading from the first frame";
    panel.show();
    service.gate.open();
    ASSERT_TRUE(settled());
    ASSERT_EQ(panel.shown(), CatchupFiltersSettings::Shown::rules);
    QList<QWidget *> cards = panel.cards();
    ASSERT_EQ(cards.size(), 3);
    EXPECT_EQ(cards[0]->findChild<QLabel *>(QStringLiteral("catchupFilterTarget"))->text(),
              QStringLiteral("anyone @news.com"));
    EXPECT_TRUE(cards[0]->findChild<QLabel *>(QStringLiteral("catchupFilterRuleText")));
    // Empty text is treated like absent text: no label is made for it.
    EXPECT_FALSE(cards[1]->findChild<QLabel *>(QStringLiteral("catchupFilterRuleText"))) << "empty rule text";
    EXPECT_FALSE(cards[2]->findChild<QLabel *>(QStringLiteral("catchupFilterTarget")))
        << "no sender or domain leaves no blank line";

    // Two cards share an id: both wait, both go.
    service.gate.holding = true;
    cards[1]->findChild<QPushButton *>(QStringLiteral("catchupFilterRemove"))->click();
    // Waiting goes by id, not by card: a click on the second card also locks the third, while the
    // first, with another id, stays usable.
    EXPECT_FALSE(cards[1]->findChild<QPushButton *>(QStringLiteral("catchupFilterRemove"))->isEnabled());
    EXPECT_FALSE(cards[2]->findChild<QPushButton *>(QStringLiteral("catchupFilterRemove"))->isEnabled());
    EXPECT_TRUE(cards[0]->findChild<QPushButton *>(QStringLiteral("catchupFilterRemove"))->isEnabled());
    EXPECT_EQ(panel.cards().size(), 3) << "not optimistic";
    service.gate.open();
    ASSERT_TRUE(settled());
    // Both cards with the shared id are gone, 3 - 2 = 1, yet the single click counts as one
    // removal.
    EXPECT_EQ(panel.cards().size(), 1);
    EXPECT_EQ(service.removalsRecorded, 1);

    // A failed removal: its line replaces the list; nothing is recorded.
    service.removals.push_back(test::failure(std::runtime_error("500")));
    // The failure queued above answers this removal, and the panel names the filter by its label.
    panel.cards()[0]->findChild<QPushButton *>(QStringLiteral("catchupFilterRemove"))->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(panel.shown(), CatchupFiltersSettings::Shown::error);
    EXPECT_EQ(panel.findChild<QLabel *>(QStringLiteral("catchupFiltersErrorText"))->text(),
              QStringLiteral("Couldn't remove \u201cNewsletters\u201d. Try again."));
    EXPECT_EQ(service.removalsRecorded, 1);
    // The error page covers the list but the rule stays in the model, because the server never
    // confirmed the removal.
    EXPECT_EQ(panel.model().suppressions().size(), 1);
}

TEST_F(CatchupFiltersSettingsTest, AFailedLoadShowsItsLineWithARetryThatListsAgain)
{
    // A single failure: the first load takes it, and the retry then gets the fake's rules.
    service.lists.push_back(test::failure(std::runtime_error("offline")));
    {
        // Scoped so that this panel is destroyed before the second one is built over the same
        // service.
        CatchupFiltersSettings panel(service);
        panel.show();
        ASSERT_TRUE(settled());
        EXPECT_EQ(panel.shown(), CatchupFiltersSettings::Shown::error);
        EXPECT_EQ(panel.findChild<QLabel *>(QStringLiteral("catchupFiltersErrorText"))->text(),
                  QStringLiteral("Couldn't load your filters. Check your connection and try again."));
        auto *retry = panel.findChild<QAbstractButton *>(QStringLiteral("catchupFiltersRetry"));
        ASSERT_NE(retry, nullptr);
        ASSERT_TRUE(retry->isVisibleTo(&panel));
        ASSERT_TRUE(retry->isEnabled());
        // Set only after the failed load, so the card that appears has to come from a new listing.
        service.rules = {rule("1", "Only")};
        retry->click();
        ASSERT_TRUE(settled());
        EXPECT_EQ(panel.shown(), CatchupFiltersSettings::Shown::rules);
        EXPECT_EQ(panel.cards().size(), 1);
    }
    service.rules = {rule("1", "Only")};
    CatchupFiltersSettings panel(service);
    panel.show();
    ASSERT_TRUE(settled());
    panel.cards()[0]->findChild<QPushButton *>(QStringLiteral("catchupFilterRemove"))->click();
    ASSERT_TRUE(settled());
    // Removing the last filter leads to the empty state, not to a list without cards.
    EXPECT_EQ(panel.shown(), CatchupFiltersSettings::Shown::empty);
    EXPECT_EQ(panel.findChild<QLabel *>(QStringLiteral("catchupFiltersEmpty"))->text(),
              QStringLiteral("No filters yet. Use \u201cLess like this\u201d on a Catchup card to create one."));
}

} // namespace
} // namespace quillstead
