/*
 * Drives the booking link preview against a scripted source, which records the fetches asked of it
 * and replies when the test calls answer(). A preview gets its data in one of two ways: given a
 * snapshot it draws at once, given none it fetches on being shown and redraws when the answer
 * arrives. The tests find the result by widget object name, so those names are part of what is
 * checked. After an answer, settle() runs before the widgets are read, so that queued work is
 * done.
 */
#include "app/Main/Thread/BookingLinkPreview.h"

#include "core/Services/Async/Async.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedBookingViewSource.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WidgetTexts.h"
#include "tools/gallery/fixtures/ScheduleCardFixtures.h"

#include <QCoreApplication>
#include <QLabel>
#include <gtest/gtest.h>

#include <memory>

using namespace quillstead;
using namespace quillstead::test;

namespace {

using Mode = BookingLinkPreview::Mode;

// Lets queued results and the redraws they cause finish. Deferred deletes are sent by hand because
// processEvents does not deliver them outside a running event loop, and replaced widgets would
// still be found by name and counted. Several rounds are run because handling one event can post
// another.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QStringList texts(const QWidget &preview, const char *name)
{
    return labelTexts(preview, QString::fromLatin1(name));
}

} // namespace

TEST(BookingLinkPreview, FetchesOnceWhenFirstShownAndDrawsTheAnswer)
{
    ScriptedBookingViewSource source;
    BookingLinkPreview preview(QStringLiteral("tok"), QStringLiteral("Marlo"), Mode::full, std::nullopt, source);
    EXPECT_TRUE(source.calls.isEmpty());
    EXPECT_EQ(texts(preview, "metaRow"), QStringList{QStringLiteral("LOADING…")});
    // The placeholders match the ten cells the full layout draws at most.
    EXPECT_EQ(preview.findChildren<QWidget *>(QStringLiteral("placeholderSlot")).size(), 10);

    preview.show();
    // Hiding and showing again would record a second call if the fetch were tied to every show.
    preview.hide();
    preview.show();
    ASSERT_EQ(source.calls.size(), 1);
    EXPECT_EQ(source.calls.first().token, QStringLiteral("tok"));
    EXPECT_TRUE(preview.didFetch());

    source.answer(fixtures::bookingView(11));
    settle();
    ASSERT_TRUE(preview.snapshot());
    EXPECT_EQ(texts(preview, "ownerText"), QStringList{QStringLiteral("Marlo's open windows")});
    // Eleven slots come in and ten cells are drawn: nine under the plain name and one under the
    // suggested name, so the eleventh has no cell.
    EXPECT_EQ(preview.findChildren<QWidget *>(QStringLiteral("slotCell")).size(), 9);
    EXPECT_EQ(preview.findChildren<QWidget *>(QStringLiteral("slotCellSuggested")).size(), 1);
    EXPECT_EQ(texts(preview, "dayRow"), QStringList{QStringLiteral("FRI · JAN 16")});
    // 14:00 UTC is 9:00 in New York, the page's zone, whatever the zone of this computer.
    EXPECT_EQ(texts(*preview.findChild<QWidget *>(QStringLiteral("slotCellSuggested")), "slotTime"),
              QStringList{QStringLiteral("9:00")});
    EXPECT_TRUE(texts(preview, "metaRow").first().startsWith(QStringLiteral("30 MIN")));
    EXPECT_TRUE(texts(preview, "metaRow").first().endsWith(QStringLiteral("EASTERN")));
    EXPECT_TRUE(everyInteractiveWidgetIsNamed(&preview));
}

TEST(BookingLinkPreview, AFailedFetchKeepsTheLoadingLookAndNeverRetries)
{
    ScriptedBookingViewSource source;
    BookingLinkPreview preview(QStringLiteral("tok"), std::nullopt, Mode::compact, std::nullopt, source);
    preview.show();
    // An empty optional is the failed answer. Showing the preview again afterwards must not ask a
    // second time, so the call count stays at one.
    source.answer(std::nullopt);
    settle();
    preview.hide();
    preview.show();
    settle();
    EXPECT_EQ(source.calls.size(), 1);
    EXPECT_EQ(texts(preview, "compactLoading"), QStringList{QStringLiteral("Loading times…")});
    EXPECT_TRUE(texts(preview, "compactMeta").isEmpty());
}

// Loading never says how long it took.
TEST(BookingLinkPreview, TheLoadingPageClaimsNoTime)
{
    ScriptedBookingViewSource source;
    BookingLinkPreview loading(QStringLiteral("tok"), std::nullopt, Mode::full, std::nullopt, source);
    EXPECT_TRUE(texts(loading, "footerTook").isEmpty());
    BookingLinkPreview ready(QStringLiteral("tok"), std::nullopt, Mode::full, fixtures::bookingView(3), source);
    EXPECT_EQ(texts(ready, "footerTook"), QStringList{QStringLiteral("That took 4 seconds.")});
}

TEST(BookingLinkPreview, ASnapshotIsShownAtOnceWithoutAFetch)
{
    ScriptedBookingViewSource source;
    // The compact layout draws up to four pills and puts the rest in one label: 5 slots give 4
    // pills and +1, 12 give 4 and +8, and exactly 4 give no label.
    const struct
    {
        int slots;
        int pills;
        QStringList more;
        QStringList none; // a page without open windows says so; it is not loading
    } rows[] = {{4, 4, {}, {}},
                {5, 4, {QStringLiteral("+1")}, {}},
                {12, 4, {QStringLiteral("+8")}, {}},
                {0, 0, {}, {QStringLiteral("No open windows in the requested range.")}}};
    for (const auto &row : rows) {
        BookingLinkPreview preview(QStringLiteral("tok"), std::nullopt, Mode::compact, fixtures::bookingView(row.slots),
                                   source);
        preview.show();
        settle();
        EXPECT_EQ(preview.findChildren<QLabel *>(QStringLiteral("compactSlot")).size(), row.pills) << row.slots;
        EXPECT_EQ(texts(preview, "compactMore"), row.more) << row.slots;
        EXPECT_EQ(texts(preview, "compactNoWindows"), row.none) << row.slots;
        EXPECT_TRUE(texts(preview, "compactLoading").isEmpty()) << row.slots;
        EXPECT_EQ(texts(preview, "compactMeta"), QStringList{QStringLiteral("30m · EASTERN")}) << row.slots;
    }
    EXPECT_TRUE(source.calls.isEmpty());

    BookingLinkPreview empty(QStringLiteral("tok"), std::nullopt, Mode::full, fixtures::bookingView(0), source);
    EXPECT_EQ(texts(empty, "noWindows"), QStringList{QStringLiteral("No open windows in the requested range.")});
    EXPECT_EQ(texts(empty, "dayRow"), QStringList{QStringLiteral("AVAILABILITY")});
    // With no owner name the heading drops the possessive; the first test has it as Marlo's open
    // windows.
    EXPECT_EQ(texts(empty, "ownerText"), QStringList{QStringLiteral("Open windows")});

    // The full layout draws ten times and says how many more there are.
    for (const auto &[slots, more] :
         {std::pair{10, QStringList{}}, std::pair{11, QStringList{QStringLiteral("+1 more")}}}) {
        BookingLinkPreview full(QStringLiteral("tok"), std::nullopt, Mode::full, fixtures::bookingView(slots), source);
        EXPECT_EQ(texts(full, "fullMore"), more) << slots;
    }
}

// The badge sits on the suggested cell's upper edge, above its time, never over it; at the card's
// widths and in the cell's row of ten.
TEST(BookingLinkPreview, TheSuggestedBadgeSitsAboveTheTimeNotOnIt)
{
    ScriptedBookingViewSource source;
    for (const int width : {620, 460, 360}) {
        BookingLinkPreview preview(QStringLiteral("tok"), QStringLiteral("Marlo"), Mode::full,
                                   fixtures::bookingView(11), source);
        // heightForWidth gives -1 for a widget whose height does not depend on its width; the size
        // hint then decides. Otherwise the taller of the two is used, so the cells are not
        // squeezed by too low a window.
        preview.resize(width, std::max(preview.heightForWidth(width), preview.sizeHint().height()));
        preview.show();
        settle();
        const auto *cell = preview.findChild<QWidget *>(QStringLiteral("slotCellSuggested"));
        ASSERT_TRUE(cell) << width;
        const auto *badge = cell->findChild<QLabel *>(QStringLiteral("slotSuggested"));
        const auto *time = cell->findChild<QLabel *>(QStringLiteral("slotTime"));
        ASSERT_TRUE(badge && time) << width;
        // geometry() is relative to the parent, so this comparison needs the badge and the time to
        // share one, and the check below needs that parent to be the cell.
        EXPECT_FALSE(badge->geometry().intersects(time->geometry()))
            << width << ": the badge " << badge->geometry().height() << " high ends at " << badge->geometry().bottom()
            << ", the time starts at " << time->y();
        EXPECT_TRUE(cell->rect().contains(badge->geometry())) << width;
    }
}

TEST(BookingLinkPreview, TheFetchEndsWithThePreview)
{
    const int runningBefore = detachedTasksRunning(); // other suites' tasks may still run
    ScriptedBookingViewSource source;
    auto preview
        = std::make_unique<BookingLinkPreview>(QStringLiteral("tok"), std::nullopt, Mode::full, std::nullopt, source);
    preview->show();
    ASSERT_EQ(source.calls.size(), 1);
    // The preview goes while its fetch is still unanswered. The source's record of the call
    // outlives it, which is why the cancel flag can still be read.
    preview.reset();
    EXPECT_TRUE(source.calls.first().cancel.isCancelled());
    settle();
    EXPECT_EQ(detachedTasksRunning(), runningBefore);
}

TEST(BookingLinkPreview, FooterNamesTheConfiguredWebHostAndLinksNeedAToken)
{
    // Set before the preview is built and kept for the whole test. The footer shows the host
    // without its scheme and trailing slash.
    ScopedAppConfig config({{QStringLiteral("WEB_BASE_URL"), QStringLiteral("https://book.quillstead.test/")}});
    ScriptedBookingViewSource source;
    BookingLinkPreview preview(QStringLiteral("tok"), std::nullopt, Mode::full, fixtures::bookingView(1), source);
    EXPECT_EQ(texts(preview, "footerHost"), QStringList{QStringLiteral("book.quillstead.test ↗")});

    // An empty token and a missing one are treated alike: no preview is made and the result is
    // null.
    EXPECT_FALSE(BookingLinkPreview::fromUrl(QStringLiteral("https://x.test/book?token="), std::nullopt, Mode::full));
    EXPECT_FALSE(BookingLinkPreview::fromUrl(QStringLiteral("https://x.test/book"), std::nullopt, Mode::full));
    // The caller owns the returned preview, hence the unique_ptr. The token comes back
    // percent-decoded: a%20b is read as a b.
    std::unique_ptr<BookingLinkPreview> found(
        BookingLinkPreview::fromUrl(QStringLiteral("https://x.test/book?token=a%20b"), std::nullopt, Mode::full));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->token(), QStringLiteral("a b"));
}

TEST(BookingLinkPreview, AHundredThousandSlotsBuildTenCells)
{
    ScriptedBookingViewSource source;
    BookingLinkPreview preview(QStringLiteral("tok"), std::nullopt, Mode::full, fixtures::bookingView(100000), source);
    // The number of widgets must not grow with the snapshot: nine plain cells plus the suggested
    // one, under its own name, as with eleven slots.
    EXPECT_EQ(preview.findChildren<QWidget *>(QStringLiteral("slotCell")).size(), 9);
    BookingLinkPreview compact(QStringLiteral("tok"), std::nullopt, Mode::compact, fixtures::bookingView(100000),
                               source);
    // 100000 slots less the 4 pills drawn.
    EXPECT_EQ(texts(compact, "compactMore"), QStringList{QStringLiteral("+99996")});
}
