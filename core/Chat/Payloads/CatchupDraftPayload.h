#pragma once

// A reply the assistant prepared for a message somebody sent the user on another channel, listed
// on the catch-up screen to send, rewrite or dismiss. Written by the server's catch-up job or by
// the local Messages scan (then `local`). Decoding is lenient: only a non-object document or a
// missing or non-text "channel", "sender", "inbound" or "draft" fails; every other bad field takes
// its default, so drafts written by older or newer servers still load.

#include "core/Chat/Model/ChatWireEnums.h"
#include "core/Chat/Payloads/CatchupContext.h"
#include "core/Chat/Payloads/CatchupReplyTarget.h"
#include "core/Services/Coding/ChatDateCoding.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace quillstead {

class CatchupDraftPayload
{
public:
    // Channel of the inbound message, free text on the wire; see resolvedChannel().
    QString channel;
    QString sender;
    QString handle;
    // Display time of the inbound message, already formatted.
    QString time;
    // "quick" or "flagged".
    QString group = QStringLiteral("quick");
    QString tagKind = QStringLiteral("calm");
    QString tagLabel = QStringLiteral("Quick reply");
    QString inbound;
    QString inboundMeta;
    // With "**" highlight markers; when present it is never blank.
    std::optional<QString> summary;
    // When present it is never blank.
    std::optional<QString> quote;
    QString tone = QStringLiteral("Warm");
    // Alternative wording that can be swapped with the draft; empty when there is none.
    QString alt;
    // Local iMessage drafts put the handle here.
    QString threadRef;
    std::optional<CatchupReplyTarget> replyTarget;
    // A first-time, likely cold, correspondent.
    bool cold = false;
    // "pending", "sent" or "skipped".
    QString userState = QStringLiteral("pending");
    // Exists only on this machine, not on the server.
    bool local = false;
    // For a local draft: seconds since 1970 of the newest inbound message it answers.
    std::optional<double> localLastAt;
    // The reply split into messages sent one after another.
    std::optional<QStringList> draftParts;
    std::optional<qint64> sentParts;
    // Examples of the user's own writing, passed on to rewrite requests.
    std::optional<QStringList> toneExemplars;
    std::optional<CatchupContext> context;
    // When present it is not empty and no entry has blank text.
    std::optional<QList<CatchupContextMessage>> threadReplies;
    std::optional<QStringList> draftOptions;
    std::optional<qint64> selectedOption;
    // The alt that belongs to option 0, kept while another option is chosen.
    std::optional<QString> defaultAlt;

    CatchupDraftPayload() = default;
    // sentParts, selectedOption and defaultAlt start absent.
    CatchupDraftPayload(QString channel, QString sender, QString handle, QString time, QString group, QString tagKind,
                        QString tagLabel, QString inbound, QString inboundMeta, std::optional<QString> summary,
                        std::optional<QString> quote, QString draft, QString tone, QString alt, QString threadRef,
                        std::optional<CatchupReplyTarget> replyTarget, bool cold, QString userState, bool local,
                        std::optional<double> localLastAt, std::optional<QStringList> draftParts,
                        std::optional<QStringList> toneExemplars, std::optional<CatchupContext> context,
                        std::optional<QList<CatchupContextMessage>> threadReplies,
                        std::optional<QStringList> draftOptions);

    // The reply that will be sent. Setting it also writes it into the active option, so the chosen
    // option and the draft never drift apart.
    const QString &draft() const { return m_draft; }
    void setDraft(const QString &text);

    // Known channel texts map to their channel; "calendar" and anything else (case-sensitive) to email.
    ThreadChannel resolvedChannel() const;
    bool isSendable() const { return replyTarget && replyTarget->sendable; }
    // draftParts when there are any, else the draft alone.
    QStringList sendParts() const;
    bool hasOptions() const { return draftOptions && draftOptions->size() > 1; }
    // Absent unless there are two or more options; then selectedOption (absent counts as 0) clamped
    // into the list.
    std::optional<qsizetype> activeOptionIndex() const;
    // With several options and no alt, a new wording must come from the server instead of a swap.
    bool regenerateNeedsLiveRewrite() const { return hasOptions() && alt.isEmpty(); }
    bool showsBubbles() const;
    // Whether each thread reply shows its sender: the first always, later ones when the reply before
    // is the user's own or from another sender.
    QList<bool> threadReplyNamesShown() const;
    QList<CatchupContextMessage> defaultContext() const;
    QList<CatchupContextSegment> defaultSegments() const;
    QList<CatchupContextMessage> earlierContext() const;
    bool canLoadEarlier() const { return context && context->canLoadEarlier(); }

    // Switches to another complete draft; an index outside the options, or fewer than two options,
    // changes nothing.
    void selectOption(qsizetype index);
    // Exchanges draft and alt when alt is not empty.
    void swapInAlt();

    // The body of the local notification for a new catch-up draft message: "sender on Channel:
    // inbound" as far as those are known, else the draft, else the fallback (the message body).
    static QString notificationBody(const std::optional<QByteArray> &payloadData, const QString &fallbackDraft,
                                    const std::function<QString(ThreadChannel)> &channelName,
                                    const JsonDecoder &decoder = JsonDecoder::plain());

    static CatchupDraftPayload decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const CatchupDraftPayload &) const = default;

private:
    QString m_draft;
};

} // namespace quillstead
