/*
 * Carries an e-mail proposal, its recipients and its booking snapshot to and from JSON, and
 * decides whether an address has a form that can be sent to. The proposal's decode and encode
 * reach the nested recipient, slot and booking types through the reader and writer, so a change to
 * a nested key also changes the proposal's format. The address check trims spaces first and then
 * matches one shared pattern; decoding does not run it, so a loaded proposal may hold an address
 * that fails.
 */
#include "core/Chat/Payloads/EmailProposalPayload.h"

#include <QRegularExpression>

namespace quillstead {

namespace {

// Tab and the space separators: line breaks stay, as the address rule wants.
bool isHorizontalSpace(QChar c)
{
    // The category covers the no-break space U+00A0 and the ideographic space U+3000 as well as
    // the plain space, but not the line separator U+2028, which has a category of its own.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedHorizontally(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isHorizontalSpace(text.at(begin)))
        ++begin;
    while (end > begin && isHorizontalSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// The address pattern ^[^\s@]+@[^\s@]+\.[^\s@]+$ with the meanings the rule was written for:
// white space is exactly tab, LF, FF, CR and the Unicode separators (so VT and NEL are ordinary
// characters), and "$" matches at the end or before one final line terminator.
const QRegularExpression &sendableAddressPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(\A[^\t\n\f\r\p{Z}@]+@[^\t\n\f\r\p{Z}@]+\.[^\t\n\f\r\p{Z}@]+)"
                       R"((?:\r\n|[\n\x{0B}\f\r\x{85}\x{2028}\x{2029}])?\z)"));
    return pattern;
}

} // namespace

// Judges the form only, on a trimmed copy; the address member keeps its surrounding spaces. An
// empty address fails, since each part needs at least one character.
bool EmailProposalPayload::Recipient::isSendableAddress() const
{
    return sendableAddressPattern().match(trimmedHorizontally(address)).hasMatch();
}

BookingSlot BookingSlot::decode(const JsonReader &in)
{
    // Filled by position, start before end. Both are text, so exchanging them would compile and
    // turn the slot round.
    return {in.required<QString>(u"start"), in.required<QString>(u"end")};
}

void BookingSlot::encode(JsonWriter &out) const
{
    out.put(u"start", start);
    out.put(u"end", end);
}

BookingView BookingView::decode(const JsonReader &in)
{
    BookingView v;
    v.event_title = in.required<QString>(u"event_title");
    v.event_description = in.optional<QString>(u"event_description");
    v.duration_min = in.required<qint64>(u"duration_min");
    v.time_zone = in.required<QString>(u"time_zone");
    // The window bounds stay text, as do the slot times: nothing here parses them or compares
    // their order.
    v.window_start = in.required<QString>(u"window_start");
    v.window_end = in.required<QString>(u"window_end");
    v.slots = in.required<QList<BookingSlot>>(u"slots");
    return v;
}

void BookingView::encode(JsonWriter &out) const
{
    out.put(u"event_title", event_title);
    out.putIfPresent(u"event_description", event_description);
    out.put(u"duration_min", duration_min);
    out.put(u"time_zone", time_zone);
    out.put(u"window_start", window_start);
    out.put(u"window_end", window_end);
    out.put(u"slots", slots);
}

EmailProposalPayload::Recipient EmailProposalPayload::Recipient::decode(const JsonReader &in)
{
    // displayName is required like the address, so a recipient without a name still needs the key.
    return {in.required<QString>(u"address"), in.required<QString>(u"displayName")};
}

void EmailProposalPayload::Recipient::encode(JsonWriter &out) const
{
    out.put(u"address", address);
    out.put(u"displayName", displayName);
}

// answerLost and idempotencyKey are not parameters, so they keep the values their declarations
// give them and must be set separately. Long runs of optional text arguments make a swapped pair
// compile silently.
EmailProposalPayload::EmailProposalPayload(
    Recipient to, QList<Recipient> cc, QString subject, QString body, std::optional<QString> threadId,
    std::optional<QString> inReplyToMessageId, std::optional<QString> context, std::optional<QString> replyPreview,
    std::optional<QString> bookingToken, ProposalStatus status, std::optional<QString> errorMessage,
    std::optional<QString> sentMessageId, std::optional<BookingView> bookingViewSnapshot,
    std::optional<QString> signatureHtml, std::optional<TaskMeta> taskMeta, std::optional<QString> fromAccountKey,
    std::optional<QString> fromAccountEmail, std::optional<bool> recipientUnverified,
    std::optional<bool> placeholderUnfilled)
    : to(std::move(to))
    , cc(std::move(cc))
    , subject(std::move(subject))
    , body(std::move(body))
    , threadId(std::move(threadId))
    , inReplyToMessageId(std::move(inReplyToMessageId))
    , context(std::move(context))
    , replyPreview(std::move(replyPreview))
    , bookingToken(std::move(bookingToken))
    , status(status)
    , errorMessage(std::move(errorMessage))
    , sentMessageId(std::move(sentMessageId))
    , bookingViewSnapshot(std::move(bookingViewSnapshot))
    , signatureHtml(std::move(signatureHtml))
    , taskMeta(std::move(taskMeta))
    , fromAccountKey(std::move(fromAccountKey))
    , fromAccountEmail(std::move(fromAccountEmail))
    , recipientUnverified(recipientUnverified)
    , placeholderUnfilled(placeholderUnfilled)
{
}

// Does the same as DraftPayload::applyUserBodyEdit(): the warning becomes absent, and encode then
// leaves out its key. The subject, signature and booking data stay as they were.
void EmailProposalPayload::applyUserBodyEdit(const QString &text)
{
    body = text;
    placeholderUnfilled.reset();
}

EmailProposalPayload EmailProposalPayload::decode(const JsonReader &in)
{
    EmailProposalPayload v;
    v.to = in.required<Recipient>(u"to");
    // The key must be there even when nobody is copied, which is why encode writes the list
    // unconditionally.
    v.cc = in.required<QList<Recipient>>(u"cc");
    v.subject = in.required<QString>(u"subject");
    v.body = in.required<QString>(u"body");
    v.threadId = in.optional<QString>(u"threadId");
    v.inReplyToMessageId = in.optional<QString>(u"inReplyToMessageId");
    v.context = in.optional<QString>(u"context");
    v.replyPreview = in.optional<QString>(u"replyPreview");
    v.bookingToken = in.optional<QString>(u"bookingToken");
    v.status = in.required<ProposalStatus>(u"status");
    v.errorMessage = in.optional<QString>(u"errorMessage");
    v.answerLost = in.optional<bool>(u"answerLost");
    v.sentMessageId = in.optional<QString>(u"sentMessageId");
    v.bookingViewSnapshot = in.optional<BookingView>(u"bookingViewSnapshot");
    v.signatureHtml = in.optional<QString>(u"signatureHtml");
    v.taskMeta = in.optional<TaskMeta>(u"taskMeta");
    v.fromAccountKey = in.optional<QString>(u"fromAccountKey");
    v.fromAccountEmail = in.optional<QString>(u"fromAccountEmail");
    v.recipientUnverified = in.optional<bool>(u"recipientUnverified");
    v.placeholderUnfilled = in.optional<bool>(u"placeholderUnfilled");
    // Read and written back unchanged, so a proposal that is saved and reloaded keeps the same
    // key.
    v.idempotencyKey = in.optional<QString>(u"idempotencyKey");
    return v;
}

void EmailProposalPayload::encode(JsonWriter &out) const
{
    out.put(u"to", to);
    out.put(u"cc", cc);
    out.put(u"subject", subject);
    out.put(u"body", body);
    out.putIfPresent(u"threadId", threadId);
    out.putIfPresent(u"inReplyToMessageId", inReplyToMessageId);
    out.putIfPresent(u"context", context);
    out.putIfPresent(u"replyPreview", replyPreview);
    out.putIfPresent(u"bookingToken", bookingToken);
    out.put(u"status", status);
    out.putIfPresent(u"errorMessage", errorMessage);
    out.putIfPresent(u"answerLost", answerLost);
    out.putIfPresent(u"sentMessageId", sentMessageId);
    out.putIfPresent(u"bookingViewSnapshot", bookingViewSnapshot);
    out.putIfPresent(u"signatureHtml", signatureHtml);
    out.putIfPresent(u"taskMeta", taskMeta);
    out.putIfPresent(u"fromAccountKey", fromAccountKey);
    out.putIfPresent(u"fromAccountEmail", fromAccountEmail);
    out.putIfPresent(u"recipientUnverified", recipientUnverified);
    out.putIfPresent(u"placeholderUnfilled", placeholderUnfilled);
    out.putIfPresent(u"idempotencyKey", idempotencyKey);
}

} // namespace quillstead
