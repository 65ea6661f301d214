#pragma once

// What the writing-tone upload sends: the user's own outgoing texts to known people, with links,
// e-mail addresses and phone numbers masked, capped per recipient and in recipients, in batches.

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace quillstead::ToneSyncRules {

inline constexpr int perRecipientCap = 200;
inline constexpr int maxRecipients = 50;
inline constexpr int batchSize = 50;
inline constexpr int maximumTextCharacters = 2000;
inline constexpr qint64 lookbackSeconds = 90 * 86400;

struct OutboundRow
{
    qint64 rowid = 0;
    QString address; // the recipient's handle
    QString ts;      // ISO 8601, whole seconds, UTC
    QString text;
};

struct Entry
{
    QString contactId;
    QString ts;
    QString text; // masked
    qint64 rowid = 0;

    bool operator==(const Entry &) const = default;
};

struct Selection
{
    QList<Entry> entries;
    qint64 highestRowid = 0; // of every row read, kept or not
    int recipients = 0;      // contacts with kept messages, before the cut to the most written-to
};

// Links become "[link]", then e-mail addresses "[email]", then phone-like runs "[phone]".
QString mask(const QString &text);

// Rows in row-id order; `contactFor` maps a handle to the stored contact's id (nothing skips the row).
Selection select(const QList<OutboundRow> &rows, const std::function<std::optional<QString>(const QString &)> &contactFor,
                 qint64 markAfter);

// {"messages":[{"contact_id","ts","text"}...]} of entries [from, from + count).
QByteArray batchBody(const QList<Entry> &entries, qsizetype from, qsizetype count);

} // namespace quillstead::ToneSyncRules
