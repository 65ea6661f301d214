/*
 * Builds small candidates, results and threads in memory and passes them to the static functions
 * of IMessageCatchup, checking what comes back. Three of those functions form a round trip:
 * wireBody turns candidates into a request, decodeDraftResults reads the answer, and payload joins
 * one result back to its candidate through the index. The remaining tests cover the fingerprint of
 * a candidate list, the parsing of a paging cursor, and the split of one thread into a burst and
 * the context before it. The helpers return plain defaults, so a test changes just the fields it
 * is about.
 */
#include "core/Chat/Catchup/IMessageCatchup.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// Context lines are numbered from 1, and the text and the row id carry the same number, so an id
// in an assertion names its line. Even lines are the user's own and odd ones come from the other
// side: with 5 lines, 2 and 4 are the user's.
IMessageCandidate candidate(const QString &handle, qint64 seconds, int contextLines = 0)
{
    IMessageCandidate c;
    c.handle = handle;
    c.sender = QStringLiteral("Sam");
    c.inbound = QStringLiteral("are you free?");
    // The extra 250 ms are there to be seen or lost: the payload must keep them as 100.25 seconds,
    // while the fingerprint must drop them.
    c.lastAt = QDateTime::fromMSecsSinceEpoch(seconds * 1000 + 250, Qt::UTC);
    for (int i = 1; i <= contextLines; ++i)
        c.contextMessages.append({i % 2 == 0, QStringLiteral("line %1").arg(i), qint64(i)});
    return c;
}

// Ignores its argument, so the expected time text depends on neither the time zone nor the locale
// of the machine.
QString clock(const QDateTime &)
{
    return QStringLiteral("9:05 AM");
}

// The index is the position in the candidate list given to payload, and nothing else ties a result
// to its candidate.
IMessageCatchup::DraftResult result(qint64 index)
{
    IMessageCatchup::DraftResult r;
    r.index = index;
    r.draft = QStringLiteral("Sure");
    return r;
}

TEST(IMessageCatchup, AnswerFailsWholeWithoutResultsOrWithABadIndex)
{
    struct Row
    {
        const char *name;
        QByteArray body;
        // No value means that decoding must throw a DecodingError; a number is the count of
        // results expected.
        std::optional<qsizetype> count;
    };
    const std::vector<Row> rows{
        {"results", R"({"results":[{"index":0},{"index":1,"group":5,"tone":"","drafts":["a",2]}]})", 2},
        {"empty results", R"({"results":[]})", 0},
        {"no results", R"({"drafts":[]})", std::nullopt},
        {"index missing", R"({"results":[{"draft":"x"}]})", std::nullopt},
        {"index text", R"({"results":[{"index":"0"}]})", std::nullopt},
        {"index fraction", R"({"results":[{"index":0.5}]})", std::nullopt},
        {"not an object", R"([1])", std::nullopt},
    };
    for (const Row &row : rows) {
        try {
            const QList<IMessageCatchup::DraftResult> decoded = IMessageCatchup::decodeDraftResults(row.body);
            // Reached only if decoding did not throw. The assertion returns from the test when it
            // fails, so the next line never dereferences an empty count.
            ASSERT_TRUE(row.count) << row.name;
            EXPECT_EQ(decoded.size(), *row.count) << row.name;
        } catch (const DecodingError &) {
            EXPECT_FALSE(row.count) << row.name;
        }
    }
    // Only the index is strict. The other fields fall back when they are missing or of the wrong
    // type: a numeric group becomes "quick", an absent tone "Warm". One number among the drafts
    // discards the whole list, including the valid "a".
    const auto lenient = IMessageCatchup::decodeDraftResults(
        R"({"results":[{"index":1,"group":5,"drafts":["a",2],"context_relevant":"x"}]})");
    EXPECT_EQ(lenient[0].group, QStringLiteral("quick"));
    EXPECT_TRUE(lenient[0].drafts.isEmpty());
    EXPECT_EQ(lenient[0].tone, QStringLiteral("Warm"));
    EXPECT_EQ(lenient[0].contextRelevant, std::nullopt);
}

TEST(IMessageCatchup, WireBodySendsOnlyTheNewestContextLines)
{
    IMessageCandidate c = candidate(QStringLiteral("+1"), 100, 6);
    c.contextMessages[5].rowId.reset();
    c.earlierCursor = QStringLiteral("1:2");
    const QJsonObject body = IMessageCatchup::wireBody({c}, QStringLiteral("Europe/Paris"), 4);
    EXPECT_EQ(body[QStringLiteral("timezone")].toString(), QStringLiteral("Europe/Paris"));
    const QJsonObject sent = body[QStringLiteral("candidates")].toArray().at(0).toObject();
    const QJsonArray context = sent[QStringLiteral("context")].toArray();
    ASSERT_EQ(context.size(), 4);
    EXPECT_EQ(context.at(0).toObject()[QStringLiteral("id")].toString(), QStringLiteral("3"));
    EXPECT_FALSE(context.at(3).toObject().contains(QStringLiteral("id")));
    EXPECT_FALSE(sent.contains(QStringLiteral("earlier_cursor")));
    // QJsonObject returns its keys sorted, hence the alphabetical list. Comparing the complete
    // list also catches a field that starts to be sent by accident, such as the time of the last
    // message.
    EXPECT_EQ(
        QStringList(sent.keys()),
        (QStringList{QStringLiteral("context"), QStringLiteral("handle"), QStringLiteral("inbound"),
                     QStringLiteral("sender"), QStringLiteral("thread_context"), QStringLiteral("tone_exemplars")}));
    // A limit above the number of lines is no error: with 2 lines and a limit of 12, both are
    // sent.
    EXPECT_EQ(IMessageCatchup::wireBody({candidate(QStringLiteral("+1"), 1, 2)}, {}, 12)[QStringLiteral("candidates")]
                  .toArray()
                  .at(0)[QStringLiteral("context")]
                  .toArray()
                  .size(),
              2);
}

TEST(IMessageCatchup, PayloadOfAResult)
{
    const QList<IMessageCandidate> candidates{candidate(QStringLiteral("+1"), 100, 5)};
    struct Row
    {
        const char *name;
        std::function<void(IMessageCatchup::DraftResult &)> change;
        bool made;
    };
    // There is one candidate, so 0 is the only valid index, and 1 is already past the end.
    const std::vector<Row> rows{
        {"index equal to the count", [](auto &r) { r.index = 1; }, false},
        {"negative index", [](auto &r) { r.index = -1; }, false},
        {"all blank",
         [](auto &r) {
             r.draft = QStringLiteral(" ");
             r.drafts = {QStringLiteral("\n")};
         },
         false},
        {"plain", [](auto &) {}, true},
    };
    for (const Row &row : rows) {
        IMessageCatchup::DraftResult r = result(0);
        row.change(r);
        EXPECT_EQ(IMessageCatchup::payload(r, candidates, clock).has_value(), row.made) << row.name;
    }

    IMessageCatchup::DraftResult r = result(0);
    // The list takes precedence over the single draft, which still holds "Sure" here. Its parts
    // are trimmed, the empty one is dropped, and draft() joins the remaining two with a line
    // break.
    r.drafts = {QStringLiteral(" one "), QString(), QStringLiteral("two")};
    r.group = QStringLiteral("Flagged");
    r.tone = QString();
    const CatchupDraftPayload quick = *IMessageCatchup::payload(r, candidates, clock);
    EXPECT_EQ(quick.draft(), QStringLiteral("one\ntwo"));
    EXPECT_EQ(quick.draftParts, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_EQ(quick.group, QStringLiteral("quick")) << "flagged is matched exactly";
    EXPECT_EQ(quick.tone, QStringLiteral("Warm"));
    EXPECT_EQ(quick.time, QStringLiteral("9:05 AM"));
    EXPECT_TRUE(quick.local);
    // 100 * 1000 + 250 ms is 100250 ms, or 100.25 seconds.
    EXPECT_EQ(quick.localLastAt, 100.25);
    EXPECT_EQ(quick.threadRef, QStringLiteral("+1"));
    ASSERT_TRUE(quick.replyTarget);
    EXPECT_TRUE(quick.replyTarget->sendable);
    EXPECT_EQ(quick.replyTarget->imessageHandle, QStringLiteral("+1"));
    EXPECT_EQ(quick.context, std::nullopt) << "no relevant lines, no context";

    // With a single part there is nothing to split, so draftParts stays unset below, unlike the
    // two parts above.
    r.drafts = {QStringLiteral("solo")};
    r.group = QStringLiteral("flagged");
    r.contextRelevant = QStringList{QStringLiteral("3")};
    IMessageCandidate paged = candidates[0];
    // The candidate's own cursor and flag must reappear unchanged as before and hasMore of the
    // context.
    paged.earlierCursor = QStringLiteral("7:1");
    paged.earlierHasMore = true;
    const CatchupDraftPayload flagged = *IMessageCatchup::payload(r, {paged}, clock);
    EXPECT_EQ(flagged.draftParts, std::nullopt);
    EXPECT_EQ(flagged.tagLabel, QStringLiteral("Needs you"));
    EXPECT_EQ(flagged.tagKind, QStringLiteral("warn"));
    ASSERT_TRUE(flagged.context);
    EXPECT_EQ(flagged.context->count, 3);
    EXPECT_EQ(flagged.context->before, QStringLiteral("7:1"));
    EXPECT_EQ(flagged.context->hasMore, true);
    EXPECT_EQ(flagged.context->messages[0].sender, QStringLiteral("Sam"));
    EXPECT_EQ(flagged.context->messages[1].sender, QString()) << "the user's own line";
}

TEST(IMessageCatchup, FingerprintIgnoresOrderAndFractions)
{
    const QString ab
        = IMessageCatchup::fingerprint({candidate(QStringLiteral("b"), 20), candidate(QStringLiteral("a"), 10)});
    // Entries are sorted before they are joined, so b given first still comes second. The time is
    // in whole seconds: 20250 ms becomes 20.
    EXPECT_EQ(ab, QStringLiteral("a|10;b|20"));
    EXPECT_EQ(IMessageCatchup::fingerprint({candidate(QStringLiteral("a"), 10), candidate(QStringLiteral("b"), 20)}),
              ab);
    EXPECT_EQ(IMessageCatchup::fingerprint({}), QString());
}

TEST(IMessageCatchup, CursorIsTwoStrictDecimals)
{
    using Pair = std::optional<std::pair<qint64, qint64>>;
    // Empty pieces between colons are skipped, so "::12::-3:" still holds exactly two numbers. A
    // sign is allowed, but a space, a trailing letter, a lone minus or a value beyond 64 bits
    // refuses the whole cursor.
    const std::vector<std::pair<QString, Pair>> rows{
        {QStringLiteral("12:3456"), std::pair<qint64, qint64>(12, 3456)},
        {QStringLiteral("::12::-3:"), std::pair<qint64, qint64>(12, -3)},
        {QStringLiteral("+1:2"), std::pair<qint64, qint64>(1, 2)},
        {QStringLiteral("12"), std::nullopt},
        {QStringLiteral("1:2:3"), std::nullopt},
        {QStringLiteral("1:2a"), std::nullopt},
        {QStringLiteral("1: 2"), std::nullopt},
        {QStringLiteral("1:-"), std::nullopt},
        {QStringLiteral("1:99999999999999999999"), std::nullopt},
    };
    for (const auto &[text, expected] : rows)
        EXPECT_EQ(IMessageCatchup::parseEarlierCursor(text), expected) << qPrintable(text);
}

TEST(IMessageCatchup, BurstAndContextSplitOneThread)
{
    using Recent = IMessageCatchup::Recent;
    // Oldest message first. The burst is the run of inbound messages after the user's last own
    // one, and the message without text adds no line to it.
    const Recent thread{
        {true, QStringLiteral("me")}, {false, QStringLiteral("a")}, {false, QString()}, {false, QStringLiteral("c")}};
    EXPECT_EQ(IMessageCatchup::trailingInboundBurst(thread, 4), QStringLiteral("a\nc"));
    // The id list is shorter than the thread; the first id belongs to the first message, which is
    // the only one before the burst.
    const auto context = IMessageCatchup::contextBefore(thread, QList<qint64>{1}, 4, 12);
    ASSERT_EQ(context.size(), 1);
    EXPECT_EQ(context[0], (IMessageContextLine{true, QStringLiteral("me"), 1}));

    Recent five{{true, QStringLiteral("me")}};
    for (int i = 1; i <= 5; ++i)
        five.append({false, QString::number(i)});
    // Five inbound messages exceed the limit of 4, so the burst keeps the newest four. The one
    // pushed out, "1", must become the last context line, or it would be lost between the two
    // halves.
    EXPECT_EQ(IMessageCatchup::trailingInboundBurst(five, 4), QStringLiteral("2\n3\n4\n5"));
    EXPECT_EQ(IMessageCatchup::contextBefore(five, std::nullopt, 4, 12).last().text, QStringLiteral("1"));
}

} // namespace
