#include "core/Services/Contacts/ToneSyncRules.h"

#include "core/Services/Coding/Graphemes.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace quillstead::ToneSyncRules {

namespace {

QRegularExpression unicodePattern(const char *pattern)
{
    return QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::UseUnicodePropertiesOption);
}

} // namespace

QString mask(const QString &text)
{
    static const QRegularExpression link = unicodePattern(R"(https?://\S+)");
    static const QRegularExpression email = unicodePattern(R"(\b[\w.+-]+@[\w.-]+\.\w+\b)");
    static const QRegularExpression phone = unicodePattern(R"(\b\+?\d[\d\s().-]{8,}\d\b)");
    QString masked = text;
    masked.replace(link, QStringLiteral("[link]"));
    masked.replace(email, QStringLiteral("[email]"));
    masked.replace(phone, QStringLiteral("[phone]"));
    return masked;
}

Selection select(const QList<OutboundRow> &rows, const std::function<std::optional<QString>(const QString &)> &contactFor,
                 qint64 markAfter)
{
    Selection selection;
    selection.highestRowid = markAfter;
    QHash<QString, int> kept;
    QStringList firstSeen; // contacts in the order their first message was kept
    for (const OutboundRow &row : rows) {
        selection.highestRowid = std::max(selection.highestRowid, row.rowid);
        const auto contactId = contactFor(row.address);
        if (!contactId)
            continue;
        const QString masked = mask(row.text);
        // Every character is at least one UTF-16 unit: short texts need no count.
        if (masked.size() > maximumTextCharacters && Graphemes::count(masked) > maximumTextCharacters)
            continue;
        int &count = kept[*contactId];
        if (count >= perRecipientCap)
            continue;
        if (count == 0)
            firstSeen.append(*contactId);
        ++count;
        selection.entries.append({*contactId, row.ts, masked, row.rowid});
    }
    selection.recipients = int(kept.size());
    if (kept.size() > maxRecipients) {
        // The most written-to contacts stay; among equal counts the first written-to.
        std::stable_sort(firstSeen.begin(), firstSeen.end(),
                         [&](const QString &a, const QString &b) { return kept.value(a) > kept.value(b); });
        const QSet<QString> staying(firstSeen.begin(), firstSeen.begin() + maxRecipients);
        selection.entries.removeIf([&](const Entry &entry) { return !staying.contains(entry.contactId); });
    }
    return selection;
}

QByteArray batchBody(const QList<Entry> &entries, qsizetype from, qsizetype count)
{
    QJsonArray messages;
    for (qsizetype i = from; i < std::min(entries.size(), from + count); ++i)
        messages.append(QJsonObject{{QStringLiteral("contact_id"), entries[i].contactId},
                                    {QStringLiteral("ts"), entries[i].ts},
                                    {QStringLiteral("text"), entries[i].text}});
    return QJsonDocument(QJsonObject{{QStringLiteral("messages"), messages}}).toJson(QJsonDocument::Compact);
}

} // namespace quillstead::ToneSyncRules
