/*
 * Holds one drafted reply with the message it answers, and keeps the draft, its options and its
 * alternative text in step as the user switches between them. Changes of text go through setDraft,
 * which also updates the active entry of draftOptions; selectOption and swapInAlt build on it and
 * then discard the parts that belonged to the previous text. The display queries delegate to the
 * context when there is one and give empty lists otherwise. Decoding insists on a few core fields
 * and falls back to defaults for the rest, while notificationBody turns stored bytes into one line
 * of text even when they do not decode.
 */
#include "core/Chat/Payloads/CatchupDraftPayload.h"

#include "core/Services/Coding/TolerantJsonReading.h"

#include <algorithm>

namespace quillstead {

// Each name inside the parentheses means the parameter, not the member, and most parameters have
// been moved from by the time the body runs, so code added there must read the members. The
// sentParts, selectedOption and defaultAlt members are not taken here.
CatchupDraftPayload::CatchupDraftPayload(
    QString channel, QString sender, QString handle, QString time, QString group, QString tagKind, QString tagLabel,
    QString inbound, QString inboundMeta, std::optional<QString> summary, std::optional<QString> quote, QString draft,
    QString tone, QString alt, QString threadRef, std::optional<CatchupReplyTarget> replyTarget, bool cold,
    QString userState, bool local, std::optional<double> localLastAt, std::optional<QStringList> draftParts,
    std::optional<QStringList> toneExemplars, std::optional<CatchupContext> context,
    std::optional<QList<CatchupContextMessage>> threadReplies, std::optional<QStringList> draftOptions)
    : channel(std::move(channel))
    , sender(std::move(sender))
    , handle(std::move(handle))
    , time(std::move(time))
    , group(std::move(group))
    , tagKind(std::move(tagKind))
    , tagLabel(std::move(tagLabel))
    , inbound(std::move(inbound))
    , inboundMeta(std::move(inboundMeta))
    , summary(std::move(summary))
    , quote(std::move(quote))
    , tone(std::move(tone))
    , alt(std::move(alt))
    , threadRef(std::move(threadRef))
    , replyTarget(std::move(replyTarget))
    , cold(cold)
    , userState(std::move(userState))
    , local(local)
    , localLastAt(localLastAt)
    , draftParts(std::move(draftParts))
    , toneExemplars(std::move(toneExemplars))
    , context(std::move(context))
    , threadReplies(std::move(threadReplies))
    , draftOptions(std::move(draftOptions))
    , m_draft(std::move(draft))
{
}

void CatchupDraftPayload::setDraft(const QString &text)
{
    m_draft = text;
    // Writing the text back into the active option keeps edits: after switching to another option
    // and back, selectOption finds the edited text in the list.
    if (const auto active = activeOptionIndex())
        (*draftOptions)[*active] = text;
}

ThreadChannel CatchupDraftPayload::resolvedChannel() const
{
    static constexpr ThreadChannel known[] = {
        ThreadChannel::email,  ThreadChannel::slack,   ThreadChannel::imessage, ThreadChannel::sms,
        ThreadChannel::linear, ThreadChannel::outlook, ThreadChannel::teams,    ThreadChannel::notion,
    };
    // The match is exact, and a channel left out of the list above resolves to email like any
    // unknown text. The stored channel string is not changed, so encode writes back what was read.
    for (ThreadChannel c : known)
        if (channel == rawValue(c))
            return c;
    return ThreadChannel::email;
}

QStringList CatchupDraftPayload::sendParts() const
{
    if (draftParts && !draftParts->isEmpty())
        return *draftParts;
    // Without parts the whole draft is the single part, so the result has one element even when
    // the draft is empty.
    return {m_draft};
}

std::optional<qsizetype> CatchupDraftPayload::activeOptionIndex() const
{
    if (!hasOptions())
        return std::nullopt;
    const qint64 last = draftOptions->size() - 1;
    // The stored selection may lie outside the list, so it is clamped on use. With three options,
    // 7 gives 2, -1 gives 0 and an absent selection gives 0.
    return qsizetype(std::clamp<qint64>(selectedOption.value_or(0), 0, last));
}

bool CatchupDraftPayload::showsBubbles() const
{
    // An existing context or reply list that is empty does not count; either one with messages is
    // enough.
    return (context && !context->messages.isEmpty()) || (threadReplies && !threadReplies->isEmpty());
}

QList<bool> CatchupDraftPayload::threadReplyNamesShown() const
{
    QList<bool> shown;
    if (!threadReplies)
        return shown;
    const QList<CatchupContextMessage> &replies = *threadReplies;
    // The result has one entry per reply. A name shows at the start, after one of the user's own
    // messages, and when the sender changes: Ann, Ann, Ben, Ann gives true, false, true, true if
    // none is the user's.
    for (qsizetype i = 0; i < replies.size(); ++i)
        shown.append(i == 0 || replies.at(i - 1).fromMe || replies.at(i - 1).sender != replies.at(i).sender);
    return shown;
}

QList<CatchupContextMessage> CatchupDraftPayload::defaultContext() const
{
    return context ? context->defaultMessages() : QList<CatchupContextMessage>();
}

QList<CatchupContextSegment> CatchupDraftPayload::defaultSegments() const
{
    return context ? context->defaultSegments() : QList<CatchupContextSegment>();
}

QList<CatchupContextMessage> CatchupDraftPayload::earlierContext() const
{
    return context ? context->earlierMessages() : QList<CatchupContextMessage>();
}

void CatchupDraftPayload::selectOption(qsizetype index)
{
    if (!hasOptions() || index < 0 || index >= draftOptions->size())
        return;
    // Option 0 is the one whose alternative is kept. It has to be saved before alt is overwritten
    // below; moving between other options leaves the saved value alone.
    if (activeOptionIndex() == 0)
        defaultAlt = alt;
    // The selection must change before setDraft runs, because setDraft writes into the active
    // option and would otherwise overwrite the option being left with the new text.
    selectedOption = index;
    setDraft(draftOptions->at(index));
    // With options A and B and alternative X, choosing B empties alt, so swapInAlt does nothing
    // there; choosing A again brings X back.
    alt = (index == 0 && defaultAlt) ? *defaultAlt : QString();
    // Parts left from the previous text would win over the new draft in sendParts.
    draftParts.reset();
    sentParts.reset();
}

void CatchupDraftPayload::swapInAlt()
{
    if (alt.isEmpty())
        return;
    // The old draft is copied before setDraft replaces it. It then becomes the alternative, so a
    // second swap restores the first text.
    const QString previous = m_draft;
    setDraft(alt);
    alt = previous;
    draftParts.reset();
    sentParts.reset();
}

QString CatchupDraftPayload::notificationBody(const std::optional<QByteArray> &payloadData,
                                              const QString &fallbackDraft,
                                              const std::function<QString(ThreadChannel)> &channelName,
                                              const JsonDecoder &decoder)
{
    std::optional<CatchupDraftPayload> payload;
    if (payloadData) {
        try {
            // A decoding error leaves payload empty, and the text then comes from fallbackDraft.
            payload = decoder.decode<CatchupDraftPayload>(*payloadData);
        } catch (const DecodingError &) {
        }
    }
    const QString inbound = payload ? payload->inbound.trimmed() : QString();
    if (payload && !inbound.isEmpty()) {
        QStringList kept;
        if (const QString sender = payload->sender.trimmed(); !sender.isEmpty())
            kept.append(sender);
        // An empty channel is tested here because resolvedChannel would turn it into email and the
        // text would name a channel the payload never gave.
        if (!payload->channel.isEmpty()) {
            if (const QString label = channelName(payload->resolvedChannel()); !label.isEmpty())
                kept.append(label);
        }
        if (kept.isEmpty())
            return inbound;
        // Sender Ann, label Email and inbound Hi give "Ann on Email: Hi"; with only one of the two
        // names it is "Ann: Hi" or "Email: Hi".
        return kept.join(QStringLiteral(" on ")) + QStringLiteral(": ") + inbound;
    }
    // Reached when the payload did not decode or its inbound text is blank; a blank draft falls
    // through to the caller's text.
    if (const QString draft = payload ? payload->draft().trimmed() : QString(); !draft.isEmpty())
        return draft;
    return fallbackDraft.trimmed();
}

namespace {

// Present only when it holds something other than white space; the stored text is untrimmed.
std::optional<QString> nonBlank(std::optional<QString> text)
{
    if (text && text->trimmed().isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

CatchupDraftPayload CatchupDraftPayload::decode(const JsonReader &in)
{
    CatchupDraftPayload p;
    // The channel, sender, inbound and draft fields are required; the others are read tolerantly
    // and get a default or stay absent.
    p.channel = in.required<QString>(u"channel");
    p.sender = in.required<QString>(u"sender");
    p.handle = readTolerantly<QString>(in, u"handle").value_or(QString());
    p.time = readTolerantly<QString>(in, u"time").value_or(QString());
    p.group = readTolerantly<QString>(in, u"group").value_or(QStringLiteral("quick"));
    p.tagKind = readTolerantly<QString>(in, u"tag_kind").value_or(QStringLiteral("calm"));
    p.tagLabel = readTolerantly<QString>(in, u"tag_label").value_or(QStringLiteral("Quick reply"));
    p.inbound = in.required<QString>(u"inbound");
    p.inboundMeta = readTolerantly<QString>(in, u"inbound_meta").value_or(QString());
    p.summary = nonBlank(readTolerantly<QString>(in, u"summary"));
    p.quote = nonBlank(readTolerantly<QString>(in, u"quote"));
    // Assigned directly, not through setDraft, so the draft and the options read further down each
    // keep their stored text.
    p.m_draft = in.required<QString>(u"draft");
    p.tone = readTolerantly<QString>(in, u"tone").value_or(QStringLiteral("Warm"));
    p.alt = readTolerantly<QString>(in, u"alt").value_or(QString());
    p.threadRef = readTolerantly<QString>(in, u"thread_ref").value_or(QString());
    p.replyTarget = readTolerantly<CatchupReplyTarget>(in, u"reply_target");
    p.cold = readTolerantly<bool>(in, u"cold").value_or(false);
    p.userState = readTolerantly<QString>(in, u"user_state").value_or(QStringLiteral("pending"));
    p.local = readTolerantly<bool>(in, u"local").value_or(false);
    p.localLastAt = readTolerantly<double>(in, u"local_last_at");
    p.draftParts = readTolerantly<QStringList>(in, u"draft_parts");
    p.sentParts = readTolerantly<qint64>(in, u"sent_parts");
    p.toneExemplars = readTolerantly<QStringList>(in, u"tone_exemplars");
    p.context = readTolerantly<CatchupContext>(in, u"context");
    // A missing list, a value of another type and a list with no usable message all leave
    // threadReplies absent, so encode has no empty list to write.
    if (QList<CatchupContextMessage> replies = CatchupContext::lossyMessages(in, u"thread_replies"); !replies.isEmpty())
        p.threadReplies = std::move(replies);
    p.draftOptions = readTolerantly<QStringList>(in, u"draft_options");
    p.selectedOption = readTolerantly<qint64>(in, u"selected_option");
    p.defaultAlt = readTolerantly<QString>(in, u"default_alt");
    return p;
}

void CatchupDraftPayload::encode(JsonWriter &out) const
{
    out.put(u"channel", channel);
    out.put(u"sender", sender);
    out.put(u"handle", handle);
    out.put(u"time", time);
    out.put(u"group", group);
    out.put(u"tag_kind", tagKind);
    out.put(u"tag_label", tagLabel);
    out.put(u"inbound", inbound);
    out.put(u"inbound_meta", inboundMeta);
    out.putIfPresent(u"summary", summary);
    out.putIfPresent(u"quote", quote);
    out.put(u"draft", m_draft);
    out.put(u"tone", tone);
    out.put(u"alt", alt);
    out.put(u"thread_ref", threadRef);
    out.putIfPresent(u"reply_target", replyTarget);
    out.put(u"cold", cold);
    out.put(u"user_state", userState);
    out.put(u"local", local);
    out.putIfPresent(u"local_last_at", localLastAt);
    out.putIfPresent(u"draft_parts", draftParts);
    out.putIfPresent(u"sent_parts", sentParts);
    out.putIfPresent(u"tone_exemplars", toneExemplars);
    out.putIfPresent(u"context", context);
    out.putIfPresent(u"thread_replies", threadReplies);
    out.putIfPresent(u"draft_options", draftOptions);
    // Written as stored, without the clamping that activeOptionIndex applies.
    out.putIfPresent(u"selected_option", selectedOption);
    out.putIfPresent(u"default_alt", defaultAlt);
}

} // namespace quillstead
