/*
 * Picks each reminder value by trying a fixed, ordered list of field names against the tag's
 * fields, so the order of a list alone decides which name wins.
 */
#include "core/Chat/Payloads/ReminderFields.h"

namespace quillstead::ReminderFields {

const QStringList &messageKeys()
{
    // Built on the first call and kept, so the returned reference stays valid for later callers.
    static const QStringList keys{
        QStringLiteral("message"),  QStringLiteral("title"), QStringLiteral("text"), QStringLiteral("body"),
        QStringLiteral("reminder"), QStringLiteral("task"),  QStringLiteral("name"),
    };
    return keys;
}

const QStringList &whenKeys()
{
    static const QStringList keys{
        QStringLiteral("when"),     QStringLiteral("due"),       QStringLiteral("remind_at"),
        QStringLiteral("datetime"), QStringLiteral("date_time"), QStringLiteral("time"),
        QStringLiteral("at"),       QStringLiteral("due_at"),    QStringLiteral("start"),
    };
    return keys;
}

QString first(const QHash<QString, QString> &fields, const QStringList &keys)
{
    // Walks the keys, not the hash, whose order is unspecified. With title "  " and text " Buy
    // milk ", title is tried first but is blank, so the result is "Buy milk".
    for (const QString &key : keys) {
        const auto it = fields.constFind(key);
        if (it == fields.constEnd())
            continue;
        const QString value = it->trimmed();
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

QString message(const QHash<QString, QString> &fields)
{
    return first(fields, messageKeys());
}

QString when(const QHash<QString, QString> &fields)
{
    return first(fields, whenKeys());
}

} // namespace quillstead::ReminderFields
