/*
 * Checks how a conversation's messages are grouped into dated entries, how many entries stay
 * hidden above the window, and how the view reacts when the messages change. Most tests walk a
 * table of named rows, and a failed check prints the row's name. The cache tests hold
 * groupedCached to the answer a plain grouped call gives, and one also counts its regroupings.
 */
#include "app/Main/Thread/ThreadEntries.h"

#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace quillstead;

namespace {

// Passed to every date built here and to the divider table's grouping, so days and minutes don't
// shift with the machine's own time zone.
const QTimeZone zone = QTimeZone::utc();

// Divider labels are written in the default locale, so expected texts such as "3:42 PM" need US
// English while they are made. The old default comes back at the end of the scope.
class EnglishLocale
{
public:
    EnglishLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~EnglishLocale() { QLocale::setDefault(m_saved); }

private:
    // Initialised before the constructor body runs, so it holds the default as it was before
    // setDefault changes it.
    QLocale m_saved;
};

ChatMessage message(const QString &id, const QDateTime &createdAt, const QString &body = QStringLiteral("hi"))
{
    return ChatMessage(id, QStringLiteral("t"), MessageRole::user, body, MessageStatus::sent, createdAt);
}

QDateTime at(int day, int hour, int minute)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), zone);
}

// A divider's id contains its label, so one list of ids checks wording, order and placement
// together.
QStringList ids(const QList<ThreadEntry> &entries)
{
    QStringList out;
    for (const ThreadEntry &entry : entries)
        out << entry.id();
    return out;
}

TEST(ThreadGrouping, DividersOpenWheneverTheWrittenLabelChanges)
{
    EnglishLocale english;
    const QDateTime now = at(20, 18, 0);
    struct Row
    {
        const char *name;
        QList<ChatMessage> messages;
        QStringList expected;
    };
    // With now at 18:00 on 20 March, only today's labels carry a time, so a new minute opens a
    // divider today but not on earlier days. 15:42:00 plus 30 seconds still reads 3:42 PM and
    // shares its divider; 15:43 opens another.
    const Row rows[] = {
        {"no messages", {}, {}},
        {"one of today", {message("a", at(20, 15, 42))}, {"divider-Today · 3:42 PM", "a"}},
        {"same minute",
         {message("a", at(20, 15, 42)), message("b", at(20, 15, 42).addSecs(30))},
         {"divider-Today · 3:42 PM", "a", "b"}},
        {"next minute",
         {message("a", at(20, 15, 42)), message("b", at(20, 15, 43))},
         {"divider-Today · 3:42 PM", "a", "divider-Today · 3:43 PM", "b"}},
        {"across midnight",
         {message("a", at(19, 23, 59)), message("b", at(20, 0, 1))},
         {"divider-Yesterday", "a", "divider-Today · 12:01 AM", "b"}},
        {"yesterday shares one divider",
         {message("a", at(19, 8, 0)), message("b", at(19, 22, 0))},
         {"divider-Yesterday", "a", "b"}},
        {"earlier days",
         {message("a", at(10, 8, 0)), message("b", at(10, 9, 0)), message("c", at(10, 23, 0)),
          message("d", at(11, 1, 0))},
         {"divider-Mar 10, 2026", "a", "b", "c", "divider-Mar 11, 2026", "d"}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(ids(ThreadGrouping::grouped(row.messages, now, zone)), row.expected) << row.name;
}

TEST(ThreadGrouping, TheCacheHoldsOneThreadAndFollowsAStreamedReply)
{
    test::ScopedManualClock clock;
    const QList<ChatMessage> messages{message("a", at(20, 9, 0)), message("b", at(20, 9, 5))};
    ThreadGrouping::groupedCached(messages, QStringLiteral("one"));
    // Read after the first call has filled the cache. The checks below use only the difference
    // from this count, since other tests may have grouped before.
    const int runs = ThreadGrouping::groupingRuns();

    ThreadGrouping::groupedCached(messages, QStringLiteral("one"));
    EXPECT_EQ(ThreadGrouping::groupingRuns(), runs) << "same thread, same messages: a hit";

    // The messages are the same, so only the thread id can cause the miss. The cache now holds
    // "two", which the later steps build on.
    ThreadGrouping::groupedCached(messages, QStringLiteral("two"));
    EXPECT_EQ(ThreadGrouping::groupingRuns(), runs + 1) << "another thread regroups";

    // A streamed reply growing keeps its divider: the last entry follows without a regroup.
    QList<ChatMessage> grown = messages;
    grown.last().body += QStringLiteral(" more");
    const QList<ThreadEntry> &entries = ThreadGrouping::groupedCached(grown, QStringLiteral("two"));
    EXPECT_EQ(ThreadGrouping::groupingRuns(), runs + 1);
    // A hit must not hand back the old body: the count stayed the same, yet the entry has the
    // longer text.
    EXPECT_EQ(entries.last().message.body, grown.last().body);
    EXPECT_EQ(entries, ThreadGrouping::grouped(grown, clock.clock.now()));

    // A last message moved to another day, or an earlier message edited, regroups.
    QList<ChatMessage> moved = grown;
    // Moves "b" from 20 to 21 March, so the divider kept for it no longer fits.
    moved.last().createdAt = moved.last().createdAt.addDays(1);
    EXPECT_EQ(ThreadGrouping::groupedCached(moved, QStringLiteral("two")),
              ThreadGrouping::grouped(moved, clock.clock.now()));
    QList<ChatMessage> edited = moved;
    edited.first().body = QStringLiteral("edited");
    ThreadGrouping::groupedCached(edited, QStringLiteral("two"));
    // The three runs are the switch to "two", the moved message and the edited one. The direct
    // grouped calls used for comparison don't count.
    EXPECT_EQ(ThreadGrouping::groupingRuns(), runs + 3);
}

// "Load earlier" puts older messages above the window: the cache groups only them and must give what
// grouping the whole window gives, the first day's divider moving above them when they share its day.
TEST(ThreadGrouping, AWindowGrownAtItsTopGroupsAsAWhole)
{
    test::ScopedManualClock clock;
    const QList<ChatMessage> window{message("c", at(10, 9, 0)), message("d", at(11, 9, 0))};
    // In the third case "b" takes the 10 March divider over from "c", while "a" gets one of its
    // own for 9 March.
    const struct
    {
        const char *name;
        QList<ChatMessage> older;
    } rows[] = {
        {"the same day as the first shown", {message("a", at(10, 7, 0)), message("b", at(10, 8, 0))}},
        {"an earlier day", {message("a", at(9, 7, 0))}},
        {"an earlier day, then the first shown day", {message("a", at(9, 7, 0)), message("b", at(10, 8, 0))}},
    };
    for (const auto &row : rows) {
        // Fills the cache with the short window first, so the next call meets a list that grew at
        // its top.
        ThreadGrouping::groupedCached(window, QStringLiteral("grown"));
        const QList<ChatMessage> grown = row.older + window;
        EXPECT_EQ(ThreadGrouping::groupedCached(grown, QStringLiteral("grown")),
                  ThreadGrouping::grouped(grown, clock.clock.now()))
            << row.name;
        // The cache holds one thread, so this pushes "grown" out and the next row doesn't start
        // from this row's longer list.
        ThreadGrouping::groupedCached({}, QStringLiteral("another"));
    }
}

TEST(MessageWindow, HiddenEntriesAndTheButtonText)
{
    struct Row
    {
        const char *name;
        qsizetype entries;
        qsizetype window;
        qsizetype hidden;
    };
    // The result is entries minus window, kept between 0 and the number of entries: 300 - 180
    // gives 120, 100 - 120 gives 0 rather than -20, and a window of -3 hides 5, not 8.
    const Row rows[] = {
        {"61 entries", 61, 60, 1},
        {"exactly 60", 60, 60, 0},
        {"300 after two presses", 300, 180, 120},
        {"grown window on a short thread", 100, 120, 0},
        {"negative window hides all", 5, -3, 5},
        {"empty thread", 0, 60, 0},
    };
    for (const Row &row : rows)
        EXPECT_EQ(MessageWindow::hidden(row.entries, row.window), row.hidden) << row.name;
    EXPECT_EQ(MessageWindow::loadEarlierText(1), QStringLiteral("Load 1 earlier message"));
    EXPECT_EQ(MessageWindow::loadEarlierText(120), QStringLiteral("Load 120 earlier messages"));
}

TEST(ThreadScrollPlan, SignalCountsGraphemesInBucketsOf48)
{
    EXPECT_EQ(ThreadScrollPlan::signalOf({}), (ThreadScrollPlan::Signal{0, QStringLiteral("empty"), 0}));
    const QDateTime t = at(20, 9, 0);
    // The bucket comes from the last message: 47 / 48 rounds down to 0.
    EXPECT_EQ(ThreadScrollPlan::signalOf({message("a", t), message("b", t, QString(47, u'x'))}),
              (ThreadScrollPlan::Signal{2, QStringLiteral("b"), 0}));
    // 48 emoji are 96 UTF-16 units but one bucket.
    QString emoji;
    for (int i = 0; i < 48; ++i)
        emoji += QStringLiteral("😀");
    // Counting UTF-16 units would give 96 / 48 = 2 here.
    EXPECT_EQ(ThreadScrollPlan::signalOf({message("a", t, emoji)}).bucket, 1);
}

TEST(ThreadScrollPlan, ReactionsToSignalChanges)
{
    using Signal = ThreadScrollPlan::Signal;
    using Reaction = ThreadScrollPlan::Reaction;
    struct Row
    {
        const char *name;
        Signal before;
        Signal after;
        Reaction reaction;
    };
    // A new last id pins unless the count fell, as in the delete from "c" to "b". With the same
    // id, only a higher bucket gives follow. The replaced placeholder keeps its count and bucket,
    // so the id alone reveals it.
    const Row rows[] = {
        {"last message grew past 48", {3, "c", 0}, {3, "c", 1}, Reaction::follow},
        {"message added", {3, "c", 0}, {4, "d", 0}, Reaction::pin},
        {"placeholder replaced", {3, "c", 2}, {3, "final", 2}, Reaction::pin},
        {"last message deleted", {3, "c", 0}, {2, "b", 0}, Reaction::none},
        {"delete one, add one", {3, "c", 0}, {3, "d", 0}, Reaction::pin},
        {"earlier message edited", {3, "c", 0}, {3, "c", 0}, Reaction::none},
        {"first message of an empty thread", {}, {1, "a", 0}, Reaction::pin},
    };
    for (const Row &row : rows)
        EXPECT_EQ(ThreadScrollPlan::react(row.before, row.after), row.reaction) << row.name;
}

} // namespace
