/*
 * Drives a shown LibraryView through its setters, buttons and keys, and checks what a user meets:
 * which cards and sections show, where they sit, what a screen reader hears and how a card follows
 * the store. Expected results come largely from the catalogue itself, so the tests survive a
 * change of wording there. The view reports back through `asked`, takes saved skills from `store`,
 * and its pauses end when a test advances `clock`. Layout runs on posted requests, so events are
 * delivered before geometry is read.
 */
#include "app/Main/Skills/LibraryView.h"
#include "app/Services/Skills/SavedSkillsStore.h"
#include "core/Actions/Skills/SkillsBackendClient.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/FakeScheduledJobs.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/SkillsRoutes.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

using namespace std::chrono_literals;

// A query that matches some skill of `wanted` and none of `other`, taken from the catalogue's own words.
std::optional<QString> wordOnlyIn(const LibraryCategory &wanted, const LibraryCategory &other)
{
    // Tries title words in catalogue order and returns the first that fits, so a given catalogue
    // gives the same word on each run.
    for (const LibrarySkill &skill : wanted.skills) {
        for (const QString &word : skill.skillTitle.split(u' ', Qt::SkipEmptyParts)) {
            // Words under four characters are passed over: "the" is skipped, "mail" is tried.
            if (word.size() < 4)
                continue;
            // Asks Library::matches instead of comparing titles, so a word the other category
            // matches in any way is rejected. Once one candidate matches, the || stops further
            // calls.
            bool elsewhere = false;
            for (const LibrarySkill &candidate : other.skills)
                elsewhere = elsewhere || Library::matches(candidate, word);
            if (!elsewhere)
                return word;
        }
    }
    // Reached when each long enough word also matches in `other`, or `wanted` has no skills.
    // Callers must check before dereferencing.
    return std::nullopt;
}

class LibraryViewTest : public ::testing::Test
{
protected:
    // The order is fixed: the backend has an address once started, the client needs that address,
    // the store needs the client, and the view is handed a pointer to the store. If the start
    // fails, the assertion leaves here and the test body is skipped, with `view` still null.
    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        client.emplace(backend.baseUrl());
        store.emplace(scheduled.storeDependencies(*client, clock));
        LibraryServices services;
        services.askChiefOfStaff = [this](const QString &seed) { asked.append(seed); };
        // Points at the object inside the optional, so `store` must not be reset or emplaced again
        // while the view lives.
        services.store = &*store;
        services.scheduled = &scheduled;
        services.clock = &clock;
        view = std::make_unique<LibraryView>(services);
        view->resize(900, 700);
        view->show();
    }
    void TearDown() override
    {
        // The view goes first, then leftover tasks finish while the store, client, clock and
        // backend they may use are still alive as members.
        view.reset();
        test::settleDetachedTasks();
    }

    // Keeps the order of view->cards(), which the position checks rely on. Visibility is asked
    // relative to the view: a card in a hidden section is left out, while one merely scrolled out
    // of sight still counts.
    QList<LibrarySkillCard *> visibleCards() const
    {
        QList<LibrarySkillCard *> shown;
        for (LibrarySkillCard *card : view->cards()) {
            if (card->isVisibleTo(view.get()))
                shown.append(card);
        }
        return shown;
    }
    QWidget *noResults() const { return view->findChild<QWidget *>(QStringLiteral("libraryNoResults")); }

    // Members are destroyed in reverse order, so what is used comes before its user: `backend`
    // outlives `client`, `client` outlives `store`, and `store` and `asked` outlive `view`.
    devbackend::DevBackend backend;
    test::ScopedTokenProvider tokens;
    test::ManualClock clock;
    test::FakeScheduledJobs scheduled;
    // Optional because neither this nor the store can be built until SetUp has started the
    // backend.
    std::optional<SkillsBackendClient> client;
    std::optional<SavedSkillsStore> store;
    QStringList asked;
    std::unique_ptr<LibraryView> view;
};

TEST_F(LibraryViewTest, QueriesAndChipsNarrowTheSectionsAndTheirCounts)
{
    const QList<LibraryCategory> &categories = Library::categories();
    // Both categories[0] and categories[1] are indexed below.
    ASSERT_GE(categories.size(), 2);
    EXPECT_EQ(categories[0].id, QStringLiteral("recommended"));
    EXPECT_EQ(view->searchField()->placeholderText(),
              QStringLiteral("Search %1 helpers \u2014 or just describe what you want\u2026")
                  .arg(Library::allSkills().size()));
    const std::optional<QString> onlyFirst = wordOnlyIn(categories[0], categories[1]);
    const std::optional<QString> onlySecond = wordOnlyIn(categories[1], categories[0]);
    ASSERT_TRUE(onlyFirst && onlySecond);

    const struct
    {
        const char *name;
        QString query;
        std::optional<QString> filter;
        // Written by hand, not computed: the view is compared with visibleCategories, and this
        // column catches the case where both are wrong in the same way.
        bool empty;
    } rows[] = {
        {"nothing asked", QString(), std::nullopt, false},
        {"only blanks", QStringLiteral("   "), std::nullopt, false},
        {"upper case", onlyFirst->toUpper(), std::nullopt, false},
        {"no match", QStringLiteral("zzqx no such skill"), std::nullopt, true},
        {"a chip whose category does not match", *onlySecond, categories[0].id, true},
        {"a chip and a match", *onlyFirst, categories[0].id, false},
    };
    for (const auto &row : rows) {
        // Both values are set for each row, so nothing carries over from the row before.
        view->setFilter(row.filter);
        view->setQuery(row.query);
        const auto expected = LibraryView::visibleCategories(row.query, row.filter);
        EXPECT_EQ(expected.empty(), row.empty) << row.name;
        EXPECT_EQ(noResults()->isVisibleTo(view.get()), row.empty) << row.name;
        qsizetype expectedCards = 0;
        for (const auto &[category, skills] : expected) {
            expectedCards += skills.size();
            auto *section = view->findChild<QWidget *>(QStringLiteral("librarySection-") + category->id);
            ASSERT_TRUE(section) << row.name;
            EXPECT_TRUE(section->isVisibleTo(view.get())) << row.name;
            // A section with three matching skills must read "· 3": the count follows the query,
            // not the size of the category.
            EXPECT_EQ(section->findChild<QLabel *>(QStringLiteral("sectionCount"))->text(),
                      QStringLiteral("\u00B7 ") + QString::number(skills.size()))
                << row.name;
        }
        // The loop above visits expected sections alone; this total is what catches a card still
        // showing in a section that should be hidden.
        EXPECT_EQ(visibleCards().size(), expectedCards) << row.name;
        // Depends on the raw text, not on whether it narrows anything: three blanks show all the
        // categories, yet the clear button is there.
        EXPECT_EQ(view->findChild<QWidget *>(QStringLiteral("librarySearchClear"))->isVisibleTo(view.get()),
                  !row.query.isEmpty())
            << row.name;
        if (row.empty) {
            // The query is quoted exactly as set. A selected chip is not mentioned, even when it
            // is the chip that rules the matches out.
            EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("noResultsText"))->text(),
                      QStringLiteral("No helpers match \u201C") + row.query + QStringLiteral("\u201D"))
                << row.name;
        }
    }
    // Everything when nothing is asked: every category, the Recommended one first.
    EXPECT_EQ(LibraryView::visibleCategories(QString(), std::nullopt).size(), size_t(categories.size()));

    // The clear button empties the query; a selected chip stays selected; "All" clears the filter.
    view->setQuery(*onlyFirst);
    view->findChild<QAbstractButton *>(QStringLiteral("librarySearchClear"))->click();
    EXPECT_TRUE(view->searchField()->text().isEmpty());
    QList<QAbstractButton *> chips = view->findChildren<QAbstractButton *>(QStringLiteral("libraryChip"));
    // One chip more than there are categories, as "All" comes first. Chip n therefore stands for
    // categories[n - 1]: chips[2] sets the filter to categories[1].
    ASSERT_EQ(chips.size(), categories.size() + 1);
    // "HR & People" reads as written and its "&" makes no Alt shortcut.
    for (QAbstractButton *chip : chips)
        EXPECT_TRUE(chip->shortcut().isEmpty()) << qPrintable(chip->text());
    chips[2]->click();
    // A second click on the chosen chip must not toggle it off.
    chips[2]->click();
    EXPECT_EQ(view->filter(), categories[1].id);
    EXPECT_TRUE(chips[2]->isChecked());
    chips[0]->click();
    EXPECT_EQ(view->filter(), std::nullopt);
    EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(view.get()));
}

TEST_F(LibraryViewTest, EscapeClearsTheSearchThenLeavesTheLibrary)
{
    view->show();
    // A widget takes keyboard focus when its window is the active one, so this comes before
    // setFocus.
    QApplication::setActiveWindow(view.get());
    // Created before any key is sent, so a signal from the first Escape would be counted too.
    QSignalSpy left(view.get(), &LibraryView::backRequested);
    view->searchField()->setFocus();
    QTest::keyClicks(view->searchField(), QStringLiteral("mail"));

    QTest::keyClick(view->searchField(), Qt::Key_Escape);
    EXPECT_TRUE(view->searchField()->text().isEmpty());
    EXPECT_EQ(left.size(), 0) << "the words go first";
    QTest::keyClick(view->searchField(), Qt::Key_Escape);
    EXPECT_EQ(left.size(), 1);
}

TEST_F(LibraryViewTest, CardsSitThreeToARowAndSayWhatTheyCan)
{
    // With one category showing, the cards share a parent, and x() and y(), which are relative to
    // the parent, can be compared.
    view->setFilter(QStringLiteral("recommended"));
    QCoreApplication::processEvents();
    const QList<LibrarySkillCard *> shown = visibleCards();
    // The fourth card is needed to see the second row: shown[3] must sit below shown[0] and at the
    // same x.
    ASSERT_GE(shown.size(), 4);
    EXPECT_EQ(shown[0]->y(), shown[2]->y());
    EXPECT_LT(shown[0]->x(), shown[1]->x());
    EXPECT_LT(shown[1]->x(), shown[2]->x());
    EXPECT_NEAR(shown[0]->width(), shown[1]->width(), 1); // the grid's rounding
    EXPECT_GT(shown[3]->y(), shown[0]->y());
    EXPECT_EQ(shown[3]->x(), shown[0]->x());
    for (LibrarySkillCard *card : shown) {
        EXPECT_GE(card->height(), 128);
        EXPECT_EQ(card->findChild<QWidget *>(QStringLiteral("cardRepeatNote")) != nullptr, card->skill().repeatable());
        EXPECT_EQ(card->findChild<QWidget *>(QStringLiteral("cardSummary")) != nullptr,
                  !card->skill().summary.isEmpty());
    }

    shown[1]->primaryButton()->click();
    // Comparing the whole list also proves that one click asks once.
    EXPECT_EQ(asked, QStringList{shown[1]->skill().chiefOfStaffSeed()});
}

// Every card's button says "Set up": a listener hears which helper it sets up. The lists scroll under
// the controls in them, never a Tab stop of their own; the category chips choose one of many.
TEST_F(LibraryViewTest, AListenerHearsWhichHelperAButtonSetsUpAndWhichCategoryShows)
{
    const QList<LibrarySkillCard *> shown = visibleCards();
    ASSERT_GE(shown.size(), 2);
    QSet<QString> names;
    for (LibrarySkillCard *card : shown) {
        const QString name = QAccessible::queryAccessibleInterface(card->primaryButton())->text(QAccessible::Name);
        EXPECT_TRUE(name.contains(card->skill().skillTitle)) << name.toStdString();
        names.insert(name);
    }
    // A set drops duplicates, so equal sizes mean no two buttons share a name.
    EXPECT_EQ(names.size(), shown.size());
    EXPECT_TRUE(test::everyNodeReadsAsWhatItIs(view.get()));
    auto *scroll = view->findChild<QScrollArea *>(QStringLiteral("libraryScroll"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->verticalScrollBar()->accessibleName(), QStringLiteral("Starter helpers scroll bar"));

    // One category of many is shown: the chips read as tabs, the chosen one selected.
    view->setFilter(QStringLiteral("recommended"));
    const QList<QAbstractButton *> chips = view->findChildren<QAbstractButton *>(QStringLiteral("libraryChip"));
    ASSERT_GE(chips.size(), 2);
    int selected = 0;
    for (QAbstractButton *chip : chips) {
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(chip);
        EXPECT_EQ(node->role(), QAccessible::PageTab) << chip->accessibleName().toStdString();
        EXPECT_EQ(node->state().selected, chip->isChecked()) << chip->accessibleName().toStdString();
        selected += node->state().selected ? 1 : 0;
    }
    EXPECT_EQ(selected, 1);
}

TEST_F(LibraryViewTest, SectionsThatComeBackAreLaidOutAfresh)
{
    QCoreApplication::processEvents();
    // Measured at the fixture's width of 900, to compare with the cards after the view shrinks to
    // 700.
    const int wideCard = view->cards().first()->width();
    view->setQuery(QStringLiteral("no skill is called this"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(visibleCards().isEmpty());
    // Narrower while nothing shows: the cards coming back must take the new width, not keep the old.
    view->resize(700, 700);
    QCoreApplication::processEvents();
    view->setQuery(QString());
    QCoreApplication::processEvents();
    // Every section is back, its cards three to a row, side by side and below each other.
    const QList<LibrarySkillCard *> shown = visibleCards();
    ASSERT_EQ(shown.size(), view->cards().size());
    EXPECT_LT(shown.first()->width(), wideCard);
    EXPECT_NEAR(shown.first()->width(), shown.last()->width(), 1);
    for (qsizetype n = 0; n + 1 < shown.size(); ++n) {
        LibrarySkillCard *card = shown[n];
        LibrarySkillCard *next = shown[n + 1];
        EXPECT_GT(card->width(), 0);
        EXPECT_GE(card->height(), 128);
        // Same parent and same y means neighbours in a row, so the next card starts at or past
        // this one's right edge. Otherwise it must start at or below the bottom edge. Pairs from
        // different sections are skipped, since their coordinates have different origins.
        if (card->parentWidget() == next->parentWidget() && next->y() == card->y()) {
            EXPECT_GE(next->x(), card->x() + card->width()) << n;
        } else if (card->parentWidget() == next->parentWidget()) {
            EXPECT_GE(next->y(), card->y() + card->height()) << n;
        }
    }
    for (QWidget *section : view->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^librarySection-")))) {
        EXPECT_FALSE(section->isHidden());
        // A section squeezed below its layout's minimum would cut off or overlap its cards.
        EXPECT_GE(section->height(), section->layout()->minimumSize().height()) << section->objectName().toStdString();
    }
}

// No two shown cards share a pixel: right after each query, after one pass of the posted layout
// requests and once everything has settled, through a narrowing, a chip and the clearing.
TEST_F(LibraryViewTest, ShownCardsNeverOverlapWhileTheQueryChanges)
{
    QCoreApplication::processEvents();
    // A failed ASSERT here leaves the lambda, not the test, so the later steps still run.
    const auto expectApart = [this](const std::string &when) {
        const QList<LibrarySkillCard *> shown = visibleCards();
        ASSERT_FALSE(shown.isEmpty()) << when;
        QList<QRect> places;
        for (LibrarySkillCard *card : shown) {
            // Mapped into the view's coordinates, so cards from different sections can be
            // compared.
            const QRect place(card->mapTo(view.get(), QPoint()), card->size());
            EXPECT_GT(place.width(), 0) << when;
            EXPECT_GE(place.height(), 128) << when;
            // Compares with earlier cards alone, which covers each pair once. Cards are appended
            // in order, so places[n] belongs to shown[n]. Touching edges pass: x 0 with width 100
            // does not intersect x 100.
            for (qsizetype n = 0; n < places.size(); ++n)
                EXPECT_FALSE(place.intersects(places[n])) << when << ": " << card->skill().skillTitle.toStdString()
                                                          << " over " << shown[n]->skill().skillTitle.toStdString();
            places.append(place);
        }
    };
    const struct
    {
        const char *name;
        QString query;
        std::optional<QString> filter;
    } steps[] = {
        {"narrowed", QStringLiteral("me"), std::nullopt},
        {"one letter more", QStringLiteral("mee"), std::nullopt},
        {"one letter less", QStringLiteral("me"), std::nullopt},
        {"a chip", QStringLiteral("me"), Library::categories()[1].id},
        {"cleared", QString(), std::nullopt},
    };
    for (const auto &step : steps) {
        // Each step starts from the layout the last one left, so the order of the table is part of
        // the test.
        view->setFilter(step.filter);
        view->setQuery(step.query);
        // The scroll area sizes its content on the next layout pass, before anything is painted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        expectApart(std::string(step.name) + ", after one pass");
        QCoreApplication::processEvents();
        expectApart(std::string(step.name) + ", settled");
    }
}

TEST_F(LibraryViewTest, TurningOffRunsOnceAndTheCardFollowsTheStores)
{
    const LibraryCategory &recommended = Library::categories()[0];
    const LibrarySkill *target = nullptr;
    for (const LibrarySkill &skill : recommended.skills) {
        if (skill.skillId != SavedSkillsStore::dailyCatchupItemId) {
            target = &skill;
            break;
        }
    }
    ASSERT_TRUE(target);
    // The two triggers do the work: "suggestion:" plus the id ties the record to the target's
    // card, and "cron_job:j7" names the job that turning off must delete, seen below as "deleteJob
    // j7".
    devbackend::seedSkillRecord(
        backend, "id-1",
        QJsonObject{{QStringLiteral("id"), QStringLiteral("s1")},
                    {QStringLiteral("name"), QStringLiteral("mine")},
                    {QStringLiteral("description"), QStringLiteral("d")},
                    {QStringLiteral("instructions"), QStringLiteral("i")},
                    {QStringLiteral("triggers"),
                     QJsonArray{QStringLiteral("cron_job:j7"), QStringLiteral("suggestion:") + target->skillId}},
                    {QStringLiteral("created_at"), QStringLiteral("2026-05-04T09:00:00.000Z")},
                    {QStringLiteral("updated_at"), QStringLiteral("2026-05-04T09:00:00.000Z")}});
    test::waitForTask(store->refresh());
    LibrarySkillCard *card = view->findChild<LibrarySkillCard *>(QStringLiteral("librarySkillCard-") + target->skillId);
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->isOn());
    EXPECT_EQ(card->primaryButton()->text(), QStringLiteral("Turn off"));
    EXPECT_TRUE(card->findChild<QLabel *>(QStringLiteral("cardOnMark"))->isVisibleTo(card));

    card->primaryButton()->click();
    // click() does nothing on a disabled button, so the list of calls below must hold one
    // deletion, not two.
    card->primaryButton()->click(); // disabled while the first runs
    EXPECT_TRUE(card->isTurningOff());
    EXPECT_FALSE(card->primaryButton()->isEnabled());
    // Waits until the task is sleeping on the manual clock, so the advance below has a pause to
    // end.
    ASSERT_TRUE(test::processEventsUntil([&] { return clock.pendingSleeps() > 0; }));
    EXPECT_EQ(scheduled.calls, (QStringList{QStringLiteral("deleteJob j7"), QStringLiteral("refresh")}));
    EXPECT_TRUE(card->isTurningOff()); // the short pause before the button comes back
    clock.advance(250ms);
    // The task resumes through the event loop, so the card is polled instead of read straight
    // after the advance.
    ASSERT_TRUE(test::processEventsUntil([&] { return !card->isTurningOff(); }));
    EXPECT_FALSE(card->isOn());
    EXPECT_EQ(card->primaryButton()->text(), QStringLiteral("Set up"));
    EXPECT_TRUE(card->primaryButton()->isEnabled());
    EXPECT_FALSE(card->findChild<QLabel *>(QStringLiteral("cardOnMark"))->isVisibleTo(card));
}

} // namespace
} // namespace quillstead
