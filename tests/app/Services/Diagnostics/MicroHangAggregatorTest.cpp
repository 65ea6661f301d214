/*
 * Checks how the stack of a stall is reduced to one signature, and how stalls are added up under
 * it. signature() picks the telling frame and trimmed() strips a function name to its bare form.
 * ingest() adds a duration to the signature's entry and answers whether its stack should be
 * written; ranked() and reportLines() then order the entries by cost. resetWindow() clears the
 * totals but keeps the signatures already seen.
 */
#include "app/Services/Diagnostics/MicroHangAggregator.h"

#include <gtest/gtest.h>

using namespace quillstead;
using Frame = MicroHangAggregator::Frame;

namespace {

struct SignatureCase
{
    const char *name;
    QList<Frame> frames;
    QString expected;
};

TEST(MicroHangAggregatorTest, SignatureNamesTheFirstTellingFrame)
{
    // Frames run from the innermost outwards. An application frame wins even in fifth place and is
    // named without a prefix. Failing that, the first frame from a library outside the runtime
    // gives "framework:", and otherwise the innermost frame gives "unknown:", even if unresolved.
    const std::vector<SignatureCase> cases = {
        {"empty stack", {}, "empty-stack"},
        {"application frame below runtime frames",
         {{"linux-vdso.so.1", "clock_gettime"},
          {"libc.so.6", "poll"},
          {"libglib-2.0.so.0", "g_main_context_iteration"},
          {"libQt6Core.so.6", "QEventLoop::exec(QFlags<QEventLoop::ProcessEventsFlag>)"},
          {"quillstead", "quillstead::ChatStore::saveMessage(quillstead::ChatMessage const&)"}},
         "quillstead::ChatStore::saveMessage"},
        {"a library outside the runtime",
         {{"libc.so.6", "read"}, {"libX11.so.6", "_XReply"}, {"libX11.so.6", "XSync"}, {"?", "?"}},
         "framework:libX11.so.6 _XReply"},
        {"runtime frames and unresolved ones only",
         {{"libQt6Widgets.so.6", "QWidget::repaint()"}, {"???", "?"}, {"ld-linux-x86-64.so.2", "_dl_fixup"}},
         "unknown:libQt6Widgets.so.6 QWidget::repaint"},
        {"unresolved innermost frame", {{"?", "?"}, {"libc.so.6", "poll"}}, "unknown:? ?"},
    };
    for (const SignatureCase &c : cases)
        EXPECT_EQ(MicroHangAggregator::signature(c.frames), c.expected) << c.name;
}

TEST(MicroHangAggregatorTest, TrimmedKeepsTheBareName)
{
    // A specialization prefix ends at " of ", and the fourth row has two of them to remove. The
    // last row has the prefix but no " of ", so it must come back unchanged.
    const std::vector<std::pair<QString, QString>> cases = {
        {"generic specialization <Int> of Foo.bar(x: A) -> ()", "Foo.bar"},
        {"Foo.baz in conformance Foo : P", "Foo.baz"},
        {"merged closure #2 in specialized Foo.bar(x: Int)", "Foo.bar"},
        {"function signature specialization <Arg[0] = Dead> of generic specialization <Int> of Foo.qux()", "Foo.qux"},
        {"  \tquillstead::Foo::bar  \t", "quillstead::Foo::bar"},
        {"quillstead::Foo::bar(int) const", "quillstead::Foo::bar"},
        {"generic specialization <Int> without the marker", "generic specialization <Int> without the marker"},
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(MicroHangAggregator::trimmed(input), expected) << input.toStdString();
}

TEST(MicroHangAggregatorTest, HandsOutFortyStacksPerRun)
{
    MicroHangAggregator aggregator;
    for (int i = 0; i < 40; ++i)
        EXPECT_TRUE(aggregator.ingest(QStringLiteral("sig%1").arg(i), 70)) << i;
    EXPECT_FALSE(aggregator.ingest("sig40", 80)) << "the 41st signature is counted, its stack not written";
    EXPECT_EQ(aggregator.entries.value("sig40"), (MicroHangAggregator::Entry{1, 80, 80}));
    EXPECT_FALSE(aggregator.ingest("sig0", 90));
    // An entry holds count, total and maximum: 70 and 90 make 160 with a maximum of 90.
    EXPECT_EQ(aggregator.entries.value("sig0"), (MicroHangAggregator::Entry{2, 160, 90}));
    // Forty first sightings, the 41st signature and the repeat of sig0.
    EXPECT_EQ(aggregator.totalCount, 42);

    aggregator.resetWindow();
    EXPECT_TRUE(aggregator.reportLines(60).isEmpty());
    EXPECT_FALSE(aggregator.ingest("sig1", 70)) << "a signature seen before stays seen after the window";
    EXPECT_EQ(aggregator.totalCount, 1);
}

TEST(MicroHangAggregatorTest, ReportLinesRankTheCostliestEight)
{
    MicroHangAggregator aggregator;
    // Zero-padded names s00 to s11 take 100 to 111 ms, 1266 ms together; the two ties bring that
    // to 1366 ms over 14 stalls.
    for (int i = 0; i < 12; ++i)
        aggregator.ingest(QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0')), 100 + i);
    aggregator.ingest("tie-b", 50);
    aggregator.ingest("tie-a", 50);
    // Equal totals and counts fall back to the name, whatever the order of arrival.
    EXPECT_EQ(aggregator.ranked(20).mid(12, 2),
              (QList<std::pair<QString, MicroHangAggregator::Entry>>{{"tie-a", {1, 50, 50}}, {"tie-b", {1, 50, 50}}}));

    const QStringList lines = aggregator.reportLines(60);
    // One heading plus eight entries, s11 down to s04; the heading still counts all 14 stalls.
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[0], "microhangs>60ms n=14 total=1366ms");
    EXPECT_EQ(lines[1], "  s11 n=1 total=111ms max=111ms");
    EXPECT_EQ(lines[8], "  s04 n=1 total=104ms max=104ms");
}

TEST(MicroHangAggregatorTest, SummaryRoundsTotals)
{
    MicroHangAggregator aggregator;
    // The durations add up to 412.4 ms, shown as 412ms.
    for (const double ms : {80.0, 90.2, 75.1, 100.0, 67.1})
        aggregator.ingest("same", ms);
    EXPECT_EQ(aggregator.reportLines(60),
              (QStringList{"microhangs>60ms n=5 total=412ms", "  same n=5 total=412ms max=100ms"}));
}

} // namespace
