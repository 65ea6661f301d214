/*
 * Pins down how client log events are built, queued, filtered, cut into chunks, retried and turned
 * into JSON. Time is passed in as an argument, and one fixed instant serves the whole suite, so
 * two events made with the same area and text are equal; the queue tests rely on that to count
 * copies. Chunk sizes run as a table through a single parameterised body, while the other rules
 * have a test each.
 */
#include "core/Services/Diagnostics/ClientLogEvents.h"
#include "core/Services/Coding/Graphemes.h"

#include "tests/support/QtPrinters.h"
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

// The milliseconds matter: the timestamp text keeps them, ending in "09:30:12.345Z".
const QDateTime kNow = QDateTime(QDate(2025, 3, 1), QTime(9, 30, 12, 345), Qt::UTC);

ClientLogEvent event(const QString &area, const QString &text = QStringLiteral("e"))
{
    return ClientLogEvent::make(area, text, std::nullopt, kNow);
}

// The text of each event is its index, so a test can read from the text which events were kept and
// in what order.
QList<ClientLogEvent> numbered(int count, const QString &area = QStringLiteral("hud"))
{
    QList<ClientLogEvent> events;
    for (int i = 0; i < count; ++i)
        events.append(event(area, QString::number(i)));
    return events;
}

TEST(ClientLogEvent, MakeCapsEveryFieldInCharactersNotBytes)
{
    // Eleven keys in the end: k0 to k9, where the second insert replaces the value of k0 with 300
    // characters, and one key of 70 a's.
    ClientLogContext context;
    for (int i = 0; i < 10; ++i)
        context.insert(QStringLiteral("k%1").arg(i), QStringLiteral("v"));
    context.insert(QStringLiteral("k0"), QString(300, QLatin1Char('x')));
    context.insert(QString(70, QLatin1Char('a')), QStringLiteral("long key"));

    const QString emoji = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"); // thumbs up, skin tone: one character
    // Each emoji is 4 UTF-16 units, so 500 of them make 2000 QChars. A cap that counted units
    // would stop after 125, and one that cut inside the sequence would lose the skin tone.
    QString emojiText;
    for (int i = 0; i < 500; ++i)
        emojiText += emoji;

    // 501 characters go in and the last one is dropped whole, which leaves exactly emojiText.
    const ClientLogEvent made = ClientLogEvent::make(QString(80, QLatin1Char('A')), emojiText + emoji, context, kNow);
    EXPECT_EQ(made.ts(), QStringLiteral("2025-03-01T09:30:12.345Z"));
    EXPECT_EQ(made.area().size(), 64);
    EXPECT_EQ(Graphemes::count(made.event()), 500);
    EXPECT_EQ(made.event(), emojiText);
    ASSERT_TRUE(made.context);
    EXPECT_EQ(made.context->size(), 8);
    // Keys sort "aaa…" first, then k0..k9: the 8 kept are the long key and k0..k6.
    EXPECT_EQ(made.context->value(QString(64, QLatin1Char('a'))), QStringLiteral("long key"));
    EXPECT_EQ(made.context->value(QStringLiteral("k0")).size(), 200);
    EXPECT_TRUE(made.context->contains(QStringLiteral("k6")));
    EXPECT_FALSE(made.context->contains(QStringLiteral("k7")));

    // For ASCII one character is one QChar, so size() can stand for the character count here.
    const ClientLogEvent cut
        = ClientLogEvent::make(QStringLiteral("a"), QString(600, QLatin1Char('e')), std::nullopt, kNow);
    EXPECT_EQ(cut.event().size(), 500);
}

TEST(ClientLogEvent, KeysThatCutToTheSameTextKeepTheLaterOne)
{
    // Both keys are 65 characters long and differ only in the last, which the 64-character cap
    // removes. The key ending in "2" sorts later, so its value is the one that stays.
    const QString stem(64, QLatin1Char('k'));
    const ClientLogEvent made
        = ClientLogEvent::make(QStringLiteral("a"), QStringLiteral("e"),
                               ClientLogContext{{stem + QStringLiteral("1"), QStringLiteral("first")},
                                                {stem + QStringLiteral("2"), QStringLiteral("second")}},
                               kNow);
    ASSERT_TRUE(made.context);
    EXPECT_EQ(*made.context, (ClientLogContext{{stem, QStringLiteral("second")}}));
}

TEST(ClientLogEvent, JsonLeavesOutAbsentContextAndReadsNullAsAbsent)
{
    // An empty map is stored as no context at all. That gives absent, null and empty a single
    // form, and the decoded event can equal the one that was written.
    const ClientLogEvent empty
        = ClientLogEvent::make(QStringLiteral("hud"), QStringLiteral("x"), ClientLogContext{}, kNow);
    EXPECT_FALSE(empty.context);
    EXPECT_FALSE(empty.toJson().contains(QStringLiteral("context")));

    QJsonObject withNull = empty.toJson();
    withNull.insert(QStringLiteral("context"), QJsonValue::Null);
    const auto decoded = ClientLogEvent::fromJson(withNull);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, empty);

    const ClientLogEvent full
        = ClientLogEvent::make(QStringLiteral("hud"), QStringLiteral("x"),
                               ClientLogContext{{QStringLiteral("cause"), QStringLiteral("no_buffers")}}, kNow);
    EXPECT_EQ(ClientLogEvent::fromJson(full.toJson()), full);
    EXPECT_NE(full, empty);

    // Each pass starts from the complete object and takes out one key, so a rejection can only
    // come from that key.
    for (const char *required : {"ts", "area", "event"}) {
        QJsonObject missing = full.toJson();
        missing.remove(QString::fromLatin1(required));
        EXPECT_FALSE(ClientLogEvent::fromJson(missing)) << required;
    }
}

TEST(ClientLogQueue, StaysBoundedAndBatchesFromTheFront)
{
    ClientLogQueue queue;
    // One more than the limit of 500: event "0" is dropped from the front and the newest stays.
    for (const ClientLogEvent &e : numbered(501))
        queue.append(e);
    ASSERT_EQ(queue.events.size(), 500);
    EXPECT_EQ(queue.events.front().event(), QStringLiteral("1"));

    ClientLogQueue small{numbered(7)};
    EXPECT_EQ(small.nextBatch().size(), 7);
    ClientLogQueue large{numbered(120)};
    // Taking a batch does not shorten the queue. The 50 events stay in it until remove or
    // removeFirst takes them out, so a batch that could not be sent is still there.
    const auto batch = large.nextBatch();
    ASSERT_EQ(batch.size(), 50);
    EXPECT_EQ(batch.back().event(), QStringLiteral("49"));
    EXPECT_EQ(large.events.size(), 120);

    // Removing more than the queue holds empties it.
    ClientLogQueue fifty{numbered(50)};
    fifty.removeFirst(80);
    EXPECT_TRUE(fifty.isEmpty());
}

// Removal goes by equality, not by position. Equal events are separate entries, so each sent event
// may take out one match and no more.
TEST(ClientLogQueue, RemoveTakesOneQueuedCopyPerSentEvent)
{
    const ClientLogEvent twin = event(QStringLiteral("auth"), QStringLiteral("twin"));
    const ClientLogEvent other = event(QStringLiteral("auth"), QStringLiteral("other"));

    ClientLogQueue two{{twin, other, twin}};
    two.remove({twin, twin});
    EXPECT_EQ(two.events, QList<ClientLogEvent>{other});

    // The second twin finds nothing left to match and the last event was never in the queue; both
    // are passed over without touching "other".
    ClientLogQueue one{{other, twin}};
    one.remove({twin, twin, event(QStringLiteral("auth"), QStringLiteral("never queued"))});
    EXPECT_EQ(one.events, QList<ClientLogEvent>{other});
}

TEST(ClientLogQueue, JsonRoundTripsAndRejectsDamage)
{
    ClientLogQueue queue{numbered(3)};
    EXPECT_EQ(ClientLogQueue::fromJson(queue.toJson()), queue);
    // An empty queue still writes its array, so "{}" is rejected as damage and not read as an
    // empty queue.
    EXPECT_EQ(ClientLogQueue().toJson(), QByteArray(R"({"events":[]})"));
    EXPECT_FALSE(ClientLogQueue::fromJson("{}"));
    EXPECT_FALSE(ClientLogQueue::fromJson("not json"));
    // The single event lacks its "event" key. One unreadable event rejects the whole queue.
    EXPECT_FALSE(ClientLogQueue::fromJson(R"({"events":[{"ts":"t","area":"a"}]})"));
}

TEST(ClientLogAnon, OnlyExactWhitelistedAreasAtMostTwenty)
{
    // The whole area name has to match: "oslog:auth" contains "auth" and is still left out.
    const QList<ClientLogEvent> mixed
        = {event(QStringLiteral("hud")), event(QStringLiteral("auth")), event(QStringLiteral("oslog:auth"))};
    const auto picked = ClientLogAnon::eligible(mixed);
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.front().area(), QStringLiteral("auth"));

    // The first twenty are kept in order, so the last one picked is "19".
    const auto many = ClientLogAnon::eligible(numbered(30, QStringLiteral("keychain")));
    ASSERT_EQ(many.size(), 20);
    EXPECT_EQ(many.back().event(), QStringLiteral("19"));
}

struct ChunkRow
{
    // Becomes part of the gtest test name, so it may hold only letters, digits and underscores and
    // must be unique in the table.
    const char *row;
    int nameLength;
    int contentLength;
    // Limit for the whole text, prefix included, not for the content alone.
    int maxEvent;
    int maxChunks;
    QList<int> pieceLengths; // content characters per numbered text; empty: one unnumbered text
    int singleLength;        // length of the single text when pieceLengths is empty
};

// GoogleTest finds this by the namespace of ChunkRow and uses it to print the parameter; without
// it a failure would show raw bytes.
void PrintTo(const ChunkRow &row, std::ostream *out)
{
    *out << row.row;
}

class ClientLogReportChunks : public ::testing::TestWithParam<ChunkRow>
{
};

TEST_P(ClientLogReportChunks, SplitsAsDocumented)
{
    const ChunkRow &row = GetParam();
    const QString name(row.nameLength, QLatin1Char('n'));
    QString content;
    // The letters run a to z over and over, so a piece that skips or repeats a character no longer
    // matches its place in the content.
    for (int i = 0; i < row.contentLength; ++i)
        content += QChar(u'a' + i % 26);
    const QStringList texts = ClientLogReport::chunks(name, content, row.maxEvent, row.maxChunks);

    if (row.pieceLengths.isEmpty()) {
        ASSERT_EQ(texts.size(), 1);
        EXPECT_EQ(texts.front(), (name + QStringLiteral(": ") + content).left(row.singleLength));
        return;
    }
    ASSERT_EQ(texts.size(), row.pieceLengths.size());
    qsizetype consumed = 0;
    for (int i = 0; i < texts.size(); ++i) {
        const QString prefix = QStringLiteral("%1 [%2/%3]: ").arg(name).arg(i + 1).arg(texts.size());
        ASSERT_TRUE(texts[i].startsWith(prefix)) << i;
        const QString piece = texts[i].mid(prefix.size());
        EXPECT_EQ(piece.size(), row.pieceLengths[i]) << i;
        EXPECT_LE(texts[i].size(), row.maxEvent) << i;
        // The ellipsis takes the place of one content character, so the piece keeps its full
        // length and only the part before it is compared.
        if (piece.endsWith(QChar(0x2026))) {
            EXPECT_EQ(piece.chopped(1), content.mid(consumed, piece.size() - 1));
        } else {
            EXPECT_EQ(piece, content.mid(consumed, piece.size()));
        }
        // Counts an ellipsis as if it were content. That does no harm because it can only stand in
        // the last piece, after which the offset is not used.
        consumed += piece.size();
    }
}

// The prefix is budgeted at its widest, " [10/10]: " with 10 characters, even when fewer chunks
// come out. A name of 28 leaves 500 - 28 - 10 = 462 per piece, and 1200 splits into 462, 462 and
// 276. A name of 20 leaves 470. A name of 495 leaves no room for numbers, so one text is cut at
// 500: the name, ": " and three content characters.
INSTANTIATE_TEST_SUITE_P(
    Rows, ClientLogReportChunks,
    ::testing::Values(
        ChunkRow{"ShortFitsWhole", 5, 1, 500, 10, {}, 8},
        ChunkRow{"ThreeChunks", 28, 1200, 500, 10, {462, 462, 276}, 0},
        ChunkRow{"TenthEndsInEllipsis", 20, 470 * 12, 500, 10, {470, 470, 470, 470, 470, 470, 470, 470, 470, 470}, 0},
        ChunkRow{"NameTooLongForNumbers", 495, 900, 500, 10, {}, 500}),
    [](const auto &info) { return std::string(info.param.row); });

TEST(ClientLogReport, LastAllowedChunkOfAnOverlongReportEndsInEllipsis)
{
    // Ten pieces of 470 hold 4700 of the 5640 characters. The tenth therefore ends after 469 of
    // them plus the ellipsis, while the ninth stays plain.
    const QStringList texts
        = ClientLogReport::chunks(QString(20, QLatin1Char('n')), QString(470 * 12, QLatin1Char('c')), 500, 10);
    ASSERT_EQ(texts.size(), 10);
    EXPECT_TRUE(texts.back().endsWith(QString(469, QLatin1Char('c')) + QChar(0x2026)));
    EXPECT_FALSE(texts[8].endsWith(QChar(0x2026)));
}

TEST(ClientLogBackoff, DoublesFromThirtySecondsToTenMinutes)
{
    ClientLogBackoff backoff;
    EXPECT_TRUE(backoff.canAttempt(kNow));
    // The sixth doubling step would be 960 seconds and is held at 600. Each delay counts from the
    // time of the failure, not from the previous nextAttemptAt.
    const QList<int> delays = {30, 60, 120, 240, 480, 600, 600};
    for (int i = 0; i < delays.size(); ++i) {
        backoff.noteFailure(kNow);
        EXPECT_EQ(backoff.nextAttemptAt, kNow.addSecs(delays[i])) << "failure " << i + 1;
    }
    // The end of the wait is inclusive: still blocked at 599 seconds, allowed at exactly 600.
    EXPECT_FALSE(backoff.canAttempt(kNow.addSecs(599)));
    EXPECT_TRUE(backoff.canAttempt(kNow.addSecs(600)));

    // A failure count this close to the integer limit must still give the capped delay; doubling
    // once per failure without a bound would overflow.
    backoff.consecutiveFailures = std::numeric_limits<qint64>::max() - 1;
    backoff.noteFailure(kNow);
    EXPECT_EQ(backoff.nextAttemptAt, kNow.addSecs(600));

    backoff.noteSuccess();
    EXPECT_EQ(backoff, ClientLogBackoff());
    EXPECT_TRUE(backoff.canAttempt(kNow));
}

TEST(ClientLogSessionMarker, AbnormalExitOnlyAfterAnUncleanLaunch)
{
    const ClientLogSessionMarker unclean{QStringLiteral("ABC"), QStringLiteral("2025-03-01T09:00:00Z"), false};
    const auto made = ClientLogSessionMarker::abnormalExitEvent(unclean, kNow);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->area(), QStringLiteral("lifecycle"));
    EXPECT_EQ(made->event(), QStringLiteral("previous_session_abnormal_exit"));
    EXPECT_EQ(made->context,
              (ClientLogContext{{QStringLiteral("prev_session_id"), QStringLiteral("ABC")},
                                {QStringLiteral("prev_launched_at"), QStringLiteral("2025-03-01T09:00:00Z")}}));

    // Only the flag differs from the marker above, so the flag alone decides. With no marker at
    // all there is no earlier session to report on.
    ClientLogSessionMarker clean = unclean;
    clean.cleanExit = true;
    EXPECT_FALSE(ClientLogSessionMarker::abnormalExitEvent(clean, kNow));
    EXPECT_FALSE(ClientLogSessionMarker::abnormalExitEvent(std::nullopt, kNow));
}

TEST(ClientLogSessionMarker, JsonRequiresEveryKey)
{
    const ClientLogSessionMarker marker{QStringLiteral("ABC"), QStringLiteral("2025-03-01T09:00:00Z"), true};
    EXPECT_EQ(ClientLogSessionMarker::fromJson(marker.toJson()), marker);
    // The clean-exit flag is missing. It is not taken as false, which would turn a damaged marker
    // into a report of an abnormal exit.
    EXPECT_FALSE(ClientLogSessionMarker::fromJson(R"({"sessionId":"ABC","launchedAt":"2025-03-01T09:00:00Z"})"));
}

} // namespace
} // namespace quillstead
