#pragma once

// One outgoing e-mail the assistant proposes; sent only after the user approves it.

#include "core/Chat/Model/ChatWireEnums.h"
#include "core/Chat/Payloads/ProposalPayloadBase.h"
#include "core/Chat/Payloads/TaskPayloads.h"
#include "core/Services/Coding/ChatDateCoding.h"

#include <QList>
#include <QString>
#include <optional>

namespace quillstead {

// One free time slot of a booking page; the texts are kept as they come, never parsed.
struct BookingSlot
{
    QString start;
    QString end;

    static BookingSlot decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const BookingSlot &) const = default;
};

// The booking page view of a booking token, as the backend returns it (snake_case keys).
struct BookingView
{
    QString event_title;
    std::optional<QString> event_description;
    qint64 duration_min = 0;
    QString time_zone;
    QString window_start;
    QString window_end;
    QList<BookingSlot> slots;

    static BookingView decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const BookingView &) const = default;
};

struct EmailProposalPayload : AdoptsProposalStatusAndError<EmailProposalPayload>
{
    struct Recipient
    {
        QString address;
        QString displayName;

        // Whether mail can be sent to the address: something@something.something with no white
        // space or second "@", after trimming horizontal white space (line breaks are kept, and a
        // final one is tolerated as the end of the text).
        bool isSendableAddress() const;

        static Recipient decode(const JsonReader &in);
        void encode(JsonWriter &out) const;
        bool operator==(const Recipient &) const = default;
    };

    Recipient to;
    QList<Recipient> cc;
    QString subject;
    QString body;
    std::optional<QString> threadId;
    std::optional<QString> inReplyToMessageId;
    std::optional<QString> context;
    std::optional<QString> replyPreview;
    std::optional<QString> bookingToken;
    ProposalStatus status = ProposalStatus::pending;
    std::optional<QString> errorMessage;
    // The last try's request went out and its answer never came: it may have been done, and the card
    // says where to look and offers to try again.
    std::optional<bool> answerLost;
    std::optional<QString> sentMessageId;
    std::optional<BookingView> bookingViewSnapshot;
    std::optional<QString> signatureHtml;
    std::optional<TaskMeta> taskMeta;
    std::optional<QString> fromAccountKey;
    std::optional<QString> fromAccountEmail;
    std::optional<bool> recipientUnverified;
    std::optional<bool> placeholderUnfilled;
    // The organisation send's key, written by the first attempt and reused by every retry of this
    // card, so the backend can tell a resend after a lost answer from a second mail.
    std::optional<QString> idempotencyKey;

    EmailProposalPayload() = default;
    EmailProposalPayload(
        Recipient to, QList<Recipient> cc, QString subject, QString body, std::optional<QString> threadId,
        std::optional<QString> inReplyToMessageId, std::optional<QString> context, std::optional<QString> replyPreview,
        std::optional<QString> bookingToken, ProposalStatus status, std::optional<QString> errorMessage = std::nullopt,
        std::optional<QString> sentMessageId = std::nullopt,
        std::optional<BookingView> bookingViewSnapshot = std::nullopt,
        std::optional<QString> signatureHtml = std::nullopt, std::optional<TaskMeta> taskMeta = std::nullopt,
        std::optional<QString> fromAccountKey = std::nullopt, std::optional<QString> fromAccountEmail = std::nullopt,
        std::optional<bool> recipientUnverified = std::nullopt, std::optional<bool> placeholderUnfilled = std::nullopt);

    // The user's edit of the body clears the placeholder warning (absent, not false).
    void applyUserBodyEdit(const QString &text);

    static EmailProposalPayload decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const EmailProposalPayload &) const = default;
};

} // namespace quillstead
