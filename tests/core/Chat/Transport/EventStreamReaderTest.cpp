#include "core/Chat/Transport/EventStreamReader.h"
#include "tests/support/LogCapture.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace quillstead;
using Event = ChatStreamEvent;

namespace {

QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

struct Read
{
    std::vector<Event> events;
    bool stoppedEarly = false;
};

Read read(const std::vector<QByteArray> &pieces, bool cleanEnd = true)
{
    Read result;
    EventStreamReader reader([&](Event event) { result.events.push_back(std::move(event)); });
    for (const QByteArray &piece : pieces) {
        if (!reader.feed(piece)) {
            result.stoppedEarly = true;
            break;
        }
    }
    reader.finish(cleanEnd);
    return result;
}

QByteArray delta(const char *text)
{
    return QByteArray("data: {\"choices\":[{\"delta\":{\"content\":\"") + text + "\"}}]}\n\n";
}

struct ReaderCase
{
    const char *name;
    std::vector<QByteArray> pieces;
    std::vector<Event> expected;
    bool cleanEnd = true;
};

class EventStreamReaderTable : public ::testing::TestWithParam<ReaderCase>
{
};

TEST_P(EventStreamReaderTable, ProducesTheEvents)
{
    const ReaderCase &c = GetParam();
    EXPECT_EQ(read(c.pieces, c.cleanEnd).events, c.expected);
}

const QByteArray usage = "data: {\"usage\":{\"prompt_tokens\":12,\"completion_tokens\":3}}\n\n";

INSTANTIATE_TEST_SUITE_P(
    Bodies, EventStreamReaderTable,
    ::testing::Values(
        ReaderCase{"deltas_usage_done",
                   {delta("Hel"), delta("lo"), usage, "data: [DONE]\n\n"},
                   {Event::delta("Hel"), Event::delta("lo"), Event::done("Hello", 12, 3)}},
        ReaderCase{
            "done_without_final_empty_line", {delta("a"), "data: [DONE]"}, {Event::delta("a"), Event::done("a", 0, 0)}},
        ReaderCase{"last_block_without_empty_line_then_clean_end",
                   {delta("a"), "data: {\"choices\":[{\"delta\":{\"content\":\"b\"}}]}"},
                   {Event::delta("a"), Event::delta("b"), Event::done("ab", 0, 0)}},
        ReaderCase{"crlf_lines",
                   {"data: {\"choices\":[{\"delta\":{\"content\":\"x\"}}]}\r\n\r\ndata: [DONE]\r\n\r\n"},
                   {Event::delta("x"), Event::done("x", 0, 0)}},
        ReaderCase{"object_split_over_two_data_lines_and_pieces",
                   {"data: {\"choices\":[{\"delta\":\n", "data: {\"content\":\"j\"}}]}\n\n"},
                   {Event::delta("j"), Event::done("j", 0, 0)}},
        ReaderCase{"comments_and_other_fields_ignored",
                   {": keep-alive\n", "id: 7\nretry: 100\n", delta("k")},
                   {Event::delta("k"), Event::done("k", 0, 0)}},
        ReaderCase{"tool_use_wins_over_choices",
                   {"event: tool_use\ndata: {\"name\":\"search\",\"choices\":[{\"delta\":{\"content\":\"no\"}}]}\n\n",
                    "event:\ttool_result \ndata: {\"ok\":true}\n\n"},
                   {Event::toolUse(json(R"({"name":"search","choices":[{"delta":{"content":"no"}}]})")),
                    Event::toolResult(json(R"({"ok":true})")), Event::done("", 0, 0)}},
        ReaderCase{"other_event_name_reads_as_none",
                   {"event: message\n", delta("m")},
                   {Event::delta("m"), Event::done("m", 0, 0)}},
        ReaderCase{"event_name_without_data_is_dropped",
                   {"event: tool_use\n\n", "data: {\"choices\":[{\"delta\":{\"content\":\"z\"}}]}\n\n"},
                   {Event::delta("z"), Event::done("z", 0, 0)}},
        ReaderCase{"usage_only_shows_in_done",
                   {usage, "data: {\"usage\":{\"prompt_tokens\":20}}\n\n"},
                   {Event::done("", 20, 3)}},
        ReaderCase{
            "null_and_empty_content",
            {"data: {\"choices\":[{\"delta\":{\"content\":null}}]}\n\n", delta(""), "data: {\"choices\":[]}\n\n"},
            {Event::delta(""), Event::done("", 0, 0)}},
        ReaderCase{"gateway_errors_keep_the_stream_going",
                   {"data: {\"error\":{\"message\":\"overloaded\"}}\n\n", "data: {\"error\":\"overloaded\"}\n\n",
                    "data: {\"error\":{\"code\":5}}\n\n", delta("after")},
                   {Event::error("overloaded"), Event::error("overloaded"), Event::delta("after"),
                    Event::done("after", 0, 0)}},
        ReaderCase{"delta_usage_and_error_in_one_block",
                   {"data: {\"choices\":[{\"delta\":{\"content\":\"d\"}}],\"usage\":{\"completion_tokens\":1},"
                    "\"error\":\"late\"}\n\n"},
                   {Event::delta("d"), Event::error("late"), Event::done("d", 0, 1)}},
        ReaderCase{"not_json_or_not_an_object_is_skipped",
                   {"data: nope\n\n", "data: [1,2]\n\n", delta("ok")},
                   {Event::delta("ok"), Event::done("ok", 0, 0)}},
        ReaderCase{"invalid_utf8_replaced",
                   {QByteArray("data: {\"choices\":[{\"delta\":{\"content\":\"a\xff") + "b\"}}]}\n\n"},
                   {Event::delta(QStringLiteral("a\uFFFDb")), Event::done(QStringLiteral("a\uFFFDb"), 0, 0)}},
        ReaderCase{"empty_body", {}, {Event::done("", 0, 0)}},
        ReaderCase{"cut_without_done_is_marked",
                   {delta("par"), "data: {\"choices\":[{\"delta\""},
                   {Event::delta("par"), Event::done("par", 0, 0, true)},
                   false},
        ReaderCase{"done_then_cut_is_complete",
                   {delta("all"), "data: [DONE]\n\n"},
                   {Event::delta("all"), Event::done("all", 0, 0)},
                   false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(EventStreamReader, StopsReadingRightAfterDone)
{
    const Read r = read({delta("a") + "data: [DONE]\n\n" + delta("ignored"), delta("later")});
    EXPECT_TRUE(r.stoppedEarly);
    EXPECT_EQ(r.events, (std::vector<Event>{Event::delta("a"), Event::done("a", 0, 0)}));
}

TEST(EventStreamReader, SplitsLinesAcrossArbitraryPieceBoundaries)
{
    const QByteArray body = delta("one") + ": c\n" + delta("two") + usage + "data: [DONE]\n\n";
    const std::vector<Event> whole = read({body}).events;
    for (qsizetype size : {1, 2, 3, 7, 64}) {
        std::vector<QByteArray> pieces;
        for (qsizetype at = 0; at < body.size(); at += size)
            pieces.push_back(body.mid(at, size));
        EXPECT_EQ(read(pieces).events, whole) << "piece size " << size;
    }
}

// A stream's lines hold the reply and the tool inputs: the log names what each of the first six was
// and how long, never a character of it.
TEST(EventStreamReader, LogsTheFirstSixLinesByTheirFieldAndSizeNeverTheirText)
{
    QStringList logged;
    const QByteArray body
        = "event: tool_use\ndata: {\"input\":{\"query\":\"my passport number\"}}\n\n: keep-alive\nid: 7\n"
        + delta("your passport number is noted") + "data: [DONE]\n\n";
    {
        const test::LogCapture log("com.quillstead.chat");
        read({body});
        logged = log.messages();
    }
    EXPECT_EQ(logged.filter(QStringLiteral("passport")), QStringList()) << logged.join(u'\n').toStdString();
    EXPECT_EQ(
        logged.filter(QStringLiteral("stream: line[")),
        QStringList(
            {QStringLiteral("stream: line[1] event, 15 bytes"), QStringLiteral("stream: line[2] data, 46 bytes"),
             QStringLiteral("stream: line[3] empty, 0 bytes"), QStringLiteral("stream: line[4] comment, 12 bytes"),
             QStringLiteral("stream: line[5] other, 5 bytes"), QStringLiteral("stream: line[6] data, 73 bytes")}));
    EXPECT_EQ(logged.last(), QStringLiteral("stream: end totalBytes=%1 lines=9 sawDone=true").arg(body.size()));
}

} // namespace

namespace {

QByteArray filled(qsizetype length, char ch)
{
    return QByteArray(length, ch);
}

struct LimitCase
{
    const char *name;
    std::vector<QByteArray> pieces;
    QString keptText;
    std::vector<Event::Kind> kinds; // every event, in order
};

TEST(EventStreamReader, EndsAReplyAtTheLimitAndSaysItWasTooLong)
{
    constexpr qsizetype limit = EventStreamReader::replyTextLimit;
    const QByteArray nearlyFull = delta(filled(limit - 1, 'a').constData());
    const QByteArray done = "data: [DONE]\n\n";
    using K = Event::Kind;
    const std::vector<LimitCase> cases{
        // Nothing after the limit is read: not the error, nor the usage.
        {"text past the limit",
         {nearlyFull, delta("bc") + delta("later"), "data: {\"error\":\"boom\"}\n\n", usage, done},
         QString(limit - 1, u'a') + u'b',
         {K::delta, K::delta, K::done}},
        {"a character across the limit",
         {nearlyFull, delta("\xF0\x9F\x98\x80"), done},
         QString(limit - 1, u'a'),
         {K::delta, K::done}},
        {"a line longer than any event",
         {"data: {\"choices\":[{\"delta\":{\"content\":\"" + filled(EventStreamReader::eventLimit, 'x') + "\"}}]}\n\n",
          delta("after"), done},
         QString(),
         {K::done}},
        {"an event whose lines add up past the limit",
         {delta("before"),
          "data: " + filled(limit, 'x') + "\ndata: " + filled(limit, 'x') + "\ndata: " + filled(limit, 'x')
              + "\ndata: " + filled(limit, 'x') + "\n\n",
          delta("after"), done},
         QStringLiteral("before"),
         {K::delta, K::done}},
    };
    for (const LimitCase &c : cases) {
        const Read result = read(c.pieces, false);
        std::vector<K> kinds;
        for (const Event &event : result.events)
            kinds.push_back(event.kind);
        EXPECT_EQ(kinds, c.kinds) << c.name;
        EXPECT_TRUE(result.stoppedEarly) << c.name;
        ASSERT_FALSE(result.events.empty()) << c.name;
        const Event &last = result.events.back();
        EXPECT_TRUE(last.tooLong) << c.name;
        EXPECT_FALSE(last.cutOff) << c.name << ": the reader ended it, however the body ended after";
        EXPECT_EQ(last.text, c.keptText) << c.name;
        EXPECT_EQ(last.outputTokens, 0) << c.name;
    }
    EXPECT_FALSE(read({delta("short"), done}).events.back().tooLong);
}

} // namespace
