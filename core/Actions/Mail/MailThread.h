#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace quillstead {

enum class MailThreadProvider { gmail, outlook };

// "gmail" or "outlook".
QString rawValue(MailThreadProvider provider);
// The integration whose account reads it: "google" or "microsoft".
QString integrationId(MailThreadProvider provider);
// Exact, case-sensitive.
std::optional<MailThreadProvider> mailThreadProviderFromRawValue(const QString &raw);

// One run of rich mail body text, as the thread service sends it.
struct MailRichRun
{
    QString t;
    // The link target exactly as sent; missing or not a string gives none.
    std::optional<QString> href;
    // The service judged that the visible text names another site than the target.
    bool warn = false;

    // The only link target a view may open or show: http(s), with a host, no user name or password,
    // at most 2000 characters, no white space or control character.
    std::optional<QUrl> safeURL() const;
    // The hover text of a linked run: the warning on two lines when warn is set, else the address.
    std::optional<QString> linkTooltip() const;

    friend bool operator==(const MailRichRun &, const MailRichRun &) = default;
};

using MailRichParagraphs = QList<QList<MailRichRun>>;

struct MailThreadMessage
{
    QString messageId;
    std::optional<QString> from;
    std::optional<QString> to;
    std::optional<QString> cc;
    std::optional<QString> subject;
    std::optional<QString> date;
    std::optional<QString> rfcMessageId;
    QString body;
    // Any fault in the rich body leaves it absent; the message still decodes.
    std::optional<MailRichParagraphs> bodyRich;

    // "Unknown sender" without a From; the display name before "<", else the bare address.
    QString senderDisplayName() const;
    // date read as an ISO 8601 date-time with, then without, fractional seconds.
    std::optional<QDateTime> receivedDate() const;

    friend bool operator==(const MailThreadMessage &, const MailThreadMessage &) = default;
};

struct MailThreadFetchResult
{
    QString threadId;
    QList<MailThreadMessage> messages;
    // "live" when read from the provider now, otherwise a reason code.
    QString source;
    std::optional<QString> accountEmail;

    bool isLive() const { return source == QLatin1StringView("live"); }
    // Later dates first; dated before undated; otherwise the order received.
    QList<MailThreadMessage> messagesNewestFirst() const;
    // What the user is told when the thread was not read live; none when it was.
    std::optional<QString> unavailableReason() const;
    // Not read because of the account itself (signed out, refused mail access, not connected): putting
    // the account right in Integrations mends it.
    bool needsReconnect() const;

    // Throws DecodingError.
    static MailThreadFetchResult decode(const QJsonObject &object);

    friend bool operator==(const MailThreadFetchResult &, const MailThreadFetchResult &) = default;
};

} // namespace quillstead
