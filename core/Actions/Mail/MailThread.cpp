/*
 * Turns the thread service's JSON answer into messages and works out from them what a view may
 * show. decode() reads the envelope and hands each message to decodeMessage(), which leaves the
 * rich body to decodeRich(). The results hold plain values: link targets, sender names, dates and
 * the newest-first order are worked out on each call and not stored. The source code decides both
 * the text the user reads and whether reconnecting helps, so the two methods that test it must
 * agree on the codes.
 */
#include "core/Actions/Mail/MailThread.h"

#include "core/Services/Coding/ChatDateCoding.h"
#include "core/Services/Coding/HorizontalSpace.h"

#include <QJsonArray>

#include <algorithm>
#include <numeric>

namespace quillstead {

namespace {

// Applied to the raw text before QUrl parses it, so a target with a tab or line break inside is
// refused whatever the parser would make of it.
bool isRefusedCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || u == 0x7F || u == 0x85 || u == 0x2028 || u == 0x2029 || c.isSpace();
}

// A wrong type counts as absent, so a number under "href" costs the run its link and not the whole
// rich body.
std::optional<QString> tolerantString(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1StringView(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// All or nothing: a paragraph that is not an array, a run that is not an object or a run without a
// text string gives up the whole rich body, so a view never gets a text with gaps. An empty array
// still counts as a rich body, one with no paragraphs.
std::optional<MailRichParagraphs> decodeRich(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    MailRichParagraphs paragraphs;
    for (const QJsonValue &paragraphValue : value.toArray()) {
        if (!paragraphValue.isArray())
            return std::nullopt;
        QList<MailRichRun> runs;
        for (const QJsonValue &runValue : paragraphValue.toArray()) {
            if (!runValue.isObject())
                return std::nullopt;
            const QJsonObject run = runValue.toObject();
            if (!run.value(u"t").isString())
                return std::nullopt;
            const QJsonValue warn = run.value(u"warn");
            // Only a JSON true sets warn; a missing key, 1 or "true" leaves it off.
            runs.append({run.value(u"t").toString(), tolerantString(run, "href"), warn.isBool() && warn.toBool()});
        }
        paragraphs.append(runs);
    }
    return paragraphs;
}

// Only message_id and body are required. body_rich is fetched as a raw value, so its faults end in
// decodeRich() and the message keeps its plain body.
MailThreadMessage decodeMessage(const JsonReader &in)
{
    MailThreadMessage message;
    message.messageId = in.required<QString>(u"message_id");
    message.from = in.optional<QString>(u"from");
    message.to = in.optional<QString>(u"to");
    message.cc = in.optional<QString>(u"cc");
    message.subject = in.optional<QString>(u"subject");
    message.date = in.optional<QString>(u"date");
    message.rfcMessageId = in.optional<QString>(u"rfc_message_id");
    message.body = in.required<QString>(u"body");
    message.bodyRich = decodeRich(in.value(u"body_rich"));
    return message;
}

} // namespace

// The word becomes part of the request path in MailThreadClient. Whatever is not gmail answers
// "outlook" here and "microsoft" in integrationId(), so a third provider needs a branch in both.
QString rawValue(MailThreadProvider provider)
{
    return provider == MailThreadProvider::gmail ? QStringLiteral("gmail") : QStringLiteral("outlook");
}

QString integrationId(MailThreadProvider provider)
{
    return provider == MailThreadProvider::gmail ? QStringLiteral("google") : QStringLiteral("microsoft");
}

std::optional<MailThreadProvider> mailThreadProviderFromRawValue(const QString &raw)
{
    if (raw == u"gmail")
        return MailThreadProvider::gmail;
    if (raw == u"outlook")
        return MailThreadProvider::outlook;
    return std::nullopt;
}

std::optional<QUrl> MailRichRun::safeURL() const
{
    // The limit counts UTF-16 units: 2000 pass, 2001 do not.
    if (!href || href->size() > 2000)
        return std::nullopt;
    if (std::any_of(href->cbegin(), href->cend(), isRefusedCharacter))
        return std::nullopt;
    const QUrl url(*href, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return std::nullopt;
    if (url.host().isEmpty())
        return std::nullopt;
    if (!url.userInfo().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QString> MailRichRun::linkTooltip() const
{
    // Goes through the same test as opening the link, so a refused target has no hover text even
    // when warn is set.
    const auto url = safeURL();
    if (!url)
        return std::nullopt;
    const QString address = url->toString(QUrl::FullyEncoded);
    if (warn && !url->host().isEmpty()) {
        return QStringLiteral("\u26A0\uFE0E This link says \u201C") + t + QStringLiteral("\u201D but goes to ")
            + url->host() + u'\n' + address;
    }
    return address;
}

QString MailThreadMessage::senderDisplayName() const
{
    if (!from || from->isEmpty())
        return QStringLiteral("Unknown sender");
    const qsizetype angle = from->indexOf(u'<');
    if (angle < 0)
        return *from;
    const QStringView name = trimCharacters(trimHorizontal(QStringView(*from).left(angle)), u"\"");
    if (!name.isEmpty())
        return name.toString();
    return trimCharacters(trimHorizontal(*from), u"<>").toString();
}

std::optional<QDateTime> MailThreadMessage::receivedDate() const
{
    if (!date)
        return std::nullopt;
    return ChatDateCoding::date(*date);
}

QList<MailThreadMessage> MailThreadFetchResult::messagesNewestFirst() const
{
    // Each date is parsed once, not at every comparison, and the sort moves indexes instead of
    // whole messages.
    QList<std::optional<QDateTime>> dates;
    dates.reserve(messages.size());
    for (const MailThreadMessage &message : messages)
        dates.append(message.receivedDate());
    std::vector<qsizetype> order(std::size_t(messages.size()));
    std::iota(order.begin(), order.end(), 0);
    // Two undated messages compare as equal, as do two with the same date, and the stable sort
    // then keeps the order received. With 2 January, no date and 5 January the order becomes 2, 0,
    // 1.
    std::stable_sort(order.begin(), order.end(), [&dates](qsizetype a, qsizetype b) {
        const auto &left = dates[a];
        const auto &right = dates[b];
        if (left && right)
            return *left > *right;
        return left.has_value() && !right.has_value();
    });
    QList<MailThreadMessage> sorted;
    sorted.reserve(messages.size());
    for (const qsizetype index : order)
        sorted.append(messages[index]);
    return sorted;
}

bool MailThreadFetchResult::needsReconnect() const
{
    return source == u"reauth_required" || source == u"scope_not_granted" || source == u"not_connected";
}

std::optional<QString> MailThreadFetchResult::unavailableReason() const
{
    if (source == u"live")
        return std::nullopt;
    if (source == u"reauth_required")
        return QStringLiteral("Mail sign-in expired — reconnect the account in Integrations to view the thread.");
    if (source == u"scope_not_granted")
        return QStringLiteral(
            "Mail access wasn't granted — reconnect the account with mail permissions to view the thread.");
    if (source == u"not_connected")
        return QStringLiteral("This mail account isn't connected, so the thread can't be loaded.");
    // Codes not named above and an empty source end here; needsReconnect() is false for them.
    return QStringLiteral("The thread couldn't be loaded.");
}

MailThreadFetchResult MailThreadFetchResult::decode(const QJsonObject &object)
{
    const JsonReader in(object, DateForm::Iso8601);
    MailThreadFetchResult result;
    result.threadId = in.required<QString>(u"thread_id");
    const JsonView messages = in.member(u"messages");
    if (!messages.isArray())
        in.fail(u"messages", QStringLiteral("Expected an array of messages"));
    for (const JsonView value : messages.elements()) {
        if (!value.isObject())
            in.fail(u"messages", QStringLiteral("Expected a message object"));
        // A message that fails to decode fails the whole thread; it is not skipped.
        result.messages.append(decodeMessage(JsonReader(value, DateForm::Iso8601)));
    }
    result.source = in.required<QString>(u"source");
    result.accountEmail = in.optional<QString>(u"account_email");
    return result;
}

} // namespace quillstead
