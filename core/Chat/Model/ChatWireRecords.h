#pragma once

// The chat API's session and message records as the server returns them, read by the sync and by
// the sessions client alike. Keys exactly as the server writes them; dates, roles, statuses,
// channels and kinds stay text (converting them is the sync's, SyncWire).
//
// Decoded with the plain coder: unknown keys are ignored, null reads as absent, a required key that
// is missing, null or of the wrong type fails the whole answer. A field is optional when either
// reader took an answer without it: a message's `status` (the sessions client's answers) and its
// `attachment_ids` (the sync's, and old stored answers) may both be absent.

#include "core/Services/Coding/ChatDateCoding.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillstead {

struct SessionWire
{
    QString id;
    std::optional<QString> title_ciphertext;
    std::optional<QString> title_plaintext;
    QString created_at;
    QString updated_at;
    std::optional<QString> recipient_name;
    std::optional<QString> recipient_handle;
    std::optional<QString> channel;
    std::optional<QString> status;

    static SessionWire decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    friend bool operator==(const SessionWire &, const SessionWire &) = default;
};

struct MessageWire
{
    QString id;
    QString session_id;
    QString role;
    std::optional<QString> body_ciphertext;
    std::optional<QString> status;
    QString created_at;
    std::optional<QStringList> attachment_ids;
    std::optional<QString> body_plaintext;
    std::optional<QString> source;
    std::optional<QString> cron_job_name;
    std::optional<QString> kind;
    std::optional<QString> payload_json;
    std::optional<QString> used_skill;
    std::optional<QString> resolves_message_id;

    static MessageWire decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    friend bool operator==(const MessageWire &, const MessageWire &) = default;
};

// The answer of the session list.
struct SessionsResponse
{
    QList<SessionWire> sessions;

    static SessionsResponse decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    friend bool operator==(const SessionsResponse &, const SessionsResponse &) = default;
};

// One page of a session's messages.
struct MessagesResponse
{
    QList<MessageWire> messages;
    QStringList deleted_ids; // empty when the answer has none

    static MessagesResponse decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    friend bool operator==(const MessagesResponse &, const MessagesResponse &) = default;
};

} // namespace quillstead
