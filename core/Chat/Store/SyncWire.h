#pragma once

// The chat API's records as the sync sends and reads them, and their conversion into chat values.
//
// Dates travel as ISO 8601 UTC text with exactly three fraction digits and "Z"
// (ChatDateCoding::withFractional); a date read without a fraction is refused. Titles and bodies
// arrive either in plain text or sealed under the account's chat key (ChatCrypto's seal, as
// standard Base64 with padding, decoded strictly). Everything uploaded is plain text.
//
// The records themselves are ChatWireRecords. Converting a record is separate and per record: a
// pull leaves out the records that do not convert.

#include "core/Chat/Model/ChatModels.h"
#include "core/Chat/Model/ChatWireRecords.h"
#include "core/Services/Coding/ChatDateCoding.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace quillstead {

// Why a record did not convert.
enum class WireRefusal {
    encoding,   // no usable title or body, Base64 that does not decode, no key, a role, status or date not read
    sealBroken, // the sealed value is short, damaged or sealed under another key
    notUtf8,    // it opened, but to bytes that are not UTF-8
};

// A converted value, or why there is none.
template <typename T>
class WireConversion
{
public:
    WireConversion(T value) // NOLINT: a value converts implicitly, as a refusal does
        : m_value(std::move(value))
    {
    }
    WireConversion(WireRefusal refusal) // NOLINT
        : m_refusal(refusal)
    {
    }

    explicit operator bool() const { return m_value.has_value(); }
    const std::optional<T> &value() const { return m_value; }
    // None when the record converted.
    std::optional<WireRefusal> refusal() const { return m_value ? std::nullopt : std::optional(m_refusal); }

private:
    std::optional<T> m_value;
    WireRefusal m_refusal = WireRefusal::encoding;
};

// A candidate project of a routing request.
struct RouteProjectCandidate
{
    QString id;
    QString title;
    QDateTime updatedAt;
};

// The routing answer read field by field: a missing or mistyped field takes its default.
struct RouteProjectResult
{
    std::optional<QString> suggestedProjectId; // absent unless a non-empty string
    double confidence = 0;                     // 0 unless a number
    QString reason;                            // empty unless a string

    // Throws DecodingError when the body is not a JSON object or array; none for an array.
    static std::optional<RouteProjectResult> read(const QByteArray &body);
    friend bool operator==(const RouteProjectResult &, const RouteProjectResult &) = default;
};

namespace SyncWire {

// The one date form of the chat API. Reading refuses a date that could not be written again.
QString dateText(const QDateTime &date);
std::optional<QDateTime> date(QStringView text);

// The title is the plain one when it is not empty, else the sealed one opened with `key`. The
// channel "log" reads as the project channel; an unknown channel or status reads as none.
WireConversion<ChatSession> toSession(const SessionWire &wire, const std::optional<QByteArray> &key);
// The body is the plain one when it is not empty, else the sealed one when it decodes and a key
// is given (a seal that does not open refuses the record, with no fallback), else empty for a
// record that names a kind (whatever its text). An unknown kind reads as none; a status that is
// absent or unknown refuses the record.
WireConversion<ChatMessage> toMessage(const MessageWire &wire, const std::optional<QByteArray> &key);

// What an upload sends. A session without its external reference, pin and notification settings;
// a message without the attachment ids that exist only here, and without its payload when that is
// not UTF-8 (and never its drive files, skill, cancellation, source, job name, mirrors or summary).
QJsonObject sessionBody(const ChatSession &session);
QJsonObject messageBody(const ChatMessage &message);
QJsonObject routeProjectBody(const QString &transcript, const QString &currentThreadId,
                             const QList<RouteProjectCandidate> &projects);

// Each record converted on its own, in order; those that do not convert are left out.
QList<ChatSession> sessions(const QList<SessionWire> &records, const std::optional<QByteArray> &key);
QList<ChatMessage> messages(const QList<MessageWire> &records, const std::optional<QByteArray> &key);

} // namespace SyncWire

} // namespace quillstead
