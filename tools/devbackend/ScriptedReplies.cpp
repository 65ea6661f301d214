/*
 * Builds canned gateway streams from short text pieces, so a test can choose where each chunk
 * ends. Each builder turns its pieces into chunks through deltas(), adds tool events where the
 * reply needs them, and hands the list to finished(), which closes the stream; only cutInsideTag()
 * goes around that last step. The calendar and delegation tags and the calendar events are shared
 * between replies, so a change to one of them shows in several streams. Nothing here keeps state
 * between calls. askedForCard() differs from the rest in that it reads a user message to decide
 * what to build, and may build nothing.
 */
#include "tools/devbackend/ScriptedReplies.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace quillstead::devbackend::ScriptedReplies {

namespace {

// Its start, 10:00 at +01:00, is the same instant as the 09:00Z start of the event in
// calendarEvents(), so the two overlap once the offset is applied.
const QString calendarTag
    = QStringLiteral("<calendar><title>Design review</title><start>2030-03-04T10:00:00+01:00</start>"
                     "<end>2030-03-04T11:00:00+01:00</end><context>work</context></calendar>");
const QString delegationTag
    = QStringLiteral("<delegation><channel>imessage</channel><to>Bo Lind</to><body>Running ten minutes late</body>"
                     "<context>personal</context></delegation>");

// The id is what ties a call to its result: pass the same one to toolResult(), as both calendar
// replies do with "cal-1".
QJsonObject toolUse(const QString &id, const QString &name)
{
    return {{QStringLiteral("tool_use_id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("input"), QJsonObject{{QStringLiteral("range"), QStringLiteral("this week")}}}};
}

// A successful result has no is_error key at all, rather than one set to false, so readers have to
// treat a missing key as success.
QJsonObject toolResult(const QString &id, const QJsonValue &content, bool isError = false)
{
    QJsonObject result{{QStringLiteral("tool_use_id"), id}, {QStringLiteral("content"), content}};
    if (isError)
        result.insert(QStringLiteral("is_error"), true);
    return result;
}

QJsonObject calendarEvents()
{
    return {{QStringLiteral("events"),
             QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("e1")},
                                    {QStringLiteral("summary"), QStringLiteral("Standup")},
                                    {QStringLiteral("start"), QStringLiteral("2030-03-04T09:00:00Z")},
                                    {QStringLiteral("end"), QStringLiteral("2030-03-04T09:15:00Z")}}}}};
}

// Takes the content chunks by value and closes the stream; call it last, because whatever is
// appended after the done chunk would come after the end of the answer.
GatewayAnswer finished(std::vector<GatewayChunk> chunks)
{
    // The size is read before the usage chunk is added, so it counts content chunks only. The
    // sixteen pieces of oneTagOfEachFamily() give usage(10, 16), and the two of a card reply give
    // usage(10, 2).
    chunks.push_back({Sse::usage(10, int(chunks.size()))});
    chunks.push_back({Sse::done()});
    return GatewayAnswer::stream(std::move(chunks));
}

// One piece becomes exactly one chunk, so splitting or joining strings in a caller's list moves
// the chunk boundaries that the reader of the stream sees.
std::vector<GatewayChunk> deltas(const QStringList &pieces)
{
    std::vector<GatewayChunk> chunks;
    for (const QString &piece : pieces)
        chunks.push_back({Sse::delta(piece)});
    return chunks;
}

} // namespace

GatewayAnswer oneTagOfEachFamily()
{
    // Each tag arrives whole in a chunk of its own, between a plain opening line and a plain
    // closing line, so text on both sides of the tags can be checked too.
    return finished(deltas({
        QStringLiteral("Here is everything.\n"),
        calendarTag,
        QStringLiteral(
            "<cron><name>Brief</name><schedule>0 8 * * 1-5</schedule><prompt>Summarise my inbox</prompt></cron>"),
        QStringLiteral(
            "<reminder><when>2030-03-04T09:00:00Z</when><message>Stretch</message><channel>push</channel></reminder>"),
        QStringLiteral("<gmail><to>ann@example.com</to><subject>Deck</subject><body>Attached.</body></gmail>"),
        QStringLiteral("<slack><to>U012ABCDEF</to><body>Shipped</body></slack>"),
        QStringLiteral("<drive><action>delete</action><file_id>f1</file_id></drive>"),
        QStringLiteral("<integration_write><connection>crm</connection><method>POST</method><path>/notes</path></"
                       "integration_write>"),
        delegationTag,
        QStringLiteral("<task><ask>Send the deck</ask><due_iso>2030-03-05T17:00:00Z</due_iso></task>"),
        QStringLiteral("<save_skill_offer><reason>You do this weekly</reason></save_skill_offer>"),
        QStringLiteral("<used_skill name=\"weekly-brief\"/>"),
        QStringLiteral("<drive_file id=\"d1\" name=\"Plan\" mime=\"application/vnd.google-apps.document\"/>"),
        QStringLiteral("<remember><contact>Ann</contact><key>nickname</key><value>Annie</value></remember>"),
        QStringLiteral("<project_handoff project_id=\"p1\"/>"),
        QStringLiteral("Done."),
    }));
}

GatewayAnswer calendarToolPair(CalendarResult kind)
{
    QJsonValue content;
    bool isError = false;
    switch (kind) {
    case CalendarResult::bareObject:
        content = calendarEvents();
        break;
    case CalendarResult::textBlock:
        // The same events as in the bare form, but as compact JSON text inside a text block: a
        // reader has to unwrap the block and then parse the string.
        content = QJsonArray{
            QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                        {QStringLiteral("text"),
                         QString::fromUtf8(QJsonDocument(calendarEvents()).toJson(QJsonDocument::Compact))}}};
        break;
    case CalendarResult::isError:
        // The content is a plain string here, and this is the one case that also sets is_error.
        content = QStringLiteral("calendar backend timed out");
        isError = true;
        break;
    case CalendarResult::notConnected:
        // The missing connection shows only in the source value. The result is not flagged as an
        // error, so a reader that checks is_error alone would take it for a success without
        // events.
        content = QJsonObject{{QStringLiteral("source"), QStringLiteral("not_connected")}};
        break;
    case CalendarResult::scopeNotGranted:
        content = QJsonObject{{QStringLiteral("source"), QStringLiteral("scope_not_granted")},
                              {QStringLiteral("account_email"), QStringLiteral("ann@example.com")}};
        break;
    }
    std::vector<GatewayChunk> chunks = deltas({QStringLiteral("Checking your calendar…\n")});
    chunks.push_back({Sse::toolUse(toolUse(QStringLiteral("cal-1"), QStringLiteral("list_calendar_events")))});
    chunks.push_back({Sse::toolResult(toolResult(QStringLiteral("cal-1"), content, isError))});
    // The U+001E character opens the same chunk as the final marker, and the marker is not closed
    // before the stream ends. The events_card follows the tool result, so the events have already
    // arrived when the card is read.
    chunks.push_back(
        {Sse::delta(QString(QChar(0x1E)) + QStringLiteral("<final>Your week:\n<events_card range=\"this week\"/>"))});
    return finished(std::move(chunks));
}

GatewayAnswer generatedFileIds()
{
    std::vector<GatewayChunk> chunks = deltas({QStringLiteral("Making the chart.\n")});
    chunks.push_back({Sse::toolUse(toolUse(QStringLiteral("gen-1"), QStringLiteral("make_chart")))});
    // The JSON sits behind the word "Saved.", so the text as a whole does not parse as JSON and
    // the object has to be found inside it.
    const QString text = QStringLiteral(
        R"(Saved. {"quillstead_generated_images":["img-1"],"quillstead_generated_files":["../x","file-2"]})");
    chunks.push_back({Sse::toolResult(toolResult(
        QStringLiteral("gen-1"),
        QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}}}))});
    chunks.push_back({Sse::delta(QStringLiteral("Here is the chart."))});
    return finished(std::move(chunks));
}

GatewayAnswer repeatedBlocks()
{
    // The placeholder is filled with 1 and then 2, so the bodies read v1 and v2 and a test can
    // tell which run's block was kept. Recipient and subject stay equal.
    const QString gmail
        = QStringLiteral("<gmail><to>ann@example.com</to><subject>Deck</subject><body>v%1</body></gmail>");
    // Here U+001E travels alone in its own chunk, unlike in the other replies, where it shares one
    // with the final marker.
    return finished(deltas({QStringLiteral("Drafting.\n") + gmail.arg(1), QString(QChar(0x1E)),
                            QStringLiteral("<final>Revised.\n") + gmail.arg(2)}));
}

GatewayAnswer cutInsideTag()
{
    // This does not go through finished(), so neither usage nor the done chunk is in the stream.
    // The last piece stops within the opening of the body tag, after a complete recipient.
    return GatewayAnswer::stream(
        deltas({QStringLiteral("Sending now.\n"), QStringLiteral("<slack><to>U012ABCDEF</to><bo")}), 2);
}

GatewayAnswer mixedTurn()
{
    std::vector<GatewayChunk> chunks = deltas({QStringLiteral("On it.\n")});
    chunks.push_back({Sse::toolUse(toolUse(QStringLiteral("cal-1"), QStringLiteral("list_calendar_events")))});
    chunks.push_back({Sse::toolResult(toolResult(QStringLiteral("cal-1"), calendarEvents()))});
    // Nine pieces follow the three chunks above, so finished() reports usage(10, 12). The slack
    // piece has to stay last: its tag is never closed, and text added after it would read as part
    // of that tag.
    for (const QString &piece :
         {QString(QChar(0x1E)) + QStringLiteral("<final>Booked and drafted.\n"), calendarTag, delegationTag,
          QStringLiteral("<events_card range=\"this week\"/>"), QStringLiteral("<used_skill name=\"weekly-brief\"/>"),
          QStringLiteral("<drive_file id=\"d1\" name=\"Plan\" mime=\"application/vnd.google-apps.document\"/>"),
          QStringLiteral("<remember><contact>Ann</contact><key>nickname</key><value>Annie</value></remember>"),
          QStringLiteral("<message><to>Ann</to><body>hi</body></message>"), QStringLiteral("\n<slack><to>U1</to>")})
        chunks.push_back({Sse::delta(piece)});
    return finished(std::move(chunks));
}

// Matching ignores case and looks only at the start of the message. "Dev card: Slack please" loses
// the ten characters of the phrase, is cut at the first space and lowercased, and gives "slack". A
// second space after the colon gives an empty word, and "mail," keeps its comma, so both get no
// card.
std::optional<GatewayAnswer> askedForCard(const QString &lastUserMessage)
{
    const QString phrase = QLatin1String(kCardPhrase);
    QString card;
    if (lastUserMessage.startsWith(QLatin1String(kSpokenCalendarAsk), Qt::CaseInsensitive))
        card = QStringLiteral("calendar");
    else if (lastUserMessage.startsWith(phrase, Qt::CaseInsensitive))
        card = lastUserMessage.mid(phrase.size()).section(u' ', 0, 0).toLower();
    else
        return std::nullopt;
    // An unknown word returns nothing instead of a default card, which leaves the caller free to
    // answer the message in another way.
    QString tag;
    if (card == QLatin1String("mail"))
        tag = QStringLiteral("<gmail><to>ann@example.com</to><subject>Quarterly numbers</subject>"
                             "<body>Hi Ann, the quarterly numbers are in the shared folder.</body></gmail>");
    else if (card == QLatin1String("calendar"))
        tag = calendarTag;
    else if (card == QLatin1String("slack"))
        tag = QStringLiteral("<slack><to>U012ABCDEF</to><body>The release is out</body></slack>");
    else
        return std::nullopt;
    return finished(deltas({QStringLiteral("Here it is for you to check.\n"), tag}));
}

} // namespace quillstead::devbackend::ScriptedReplies
