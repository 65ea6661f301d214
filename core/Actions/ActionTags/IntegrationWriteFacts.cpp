#include "core/Actions/ActionTags/IntegrationWriteFacts.h"

#include "core/Services/Coding/Graphemes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <algorithm>

namespace quillstead::IntegrationWriteFacts {

namespace {
QStringList uniqueKeysInCodePointOrder(const QJsonObject &object)
{
    QStringList keys = object.keys();
    // Code-point order: UTF-16 order differs for characters beyond the basic plane.
    std::sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); });
    // A body naming one member twice can leave both in the object when Latin-1 and wider keys mix, and
    // the card would show one fact twice.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// Whether some object in the value still holds a member named twice (see above). Written out again,
// such an object would say something else than the body the server receives. Any order puts equal
// names side by side: this one asks for no conversion.
bool namesAMemberTwice(const QJsonValue &value)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        QStringList keys = object.keys();
        std::sort(keys.begin(), keys.end());
        if (std::adjacent_find(keys.begin(), keys.end()) != keys.end())
            return true;
        for (const QJsonValue &member : object) {
            if (namesAMemberTwice(member))
                return true;
        }
    } else if (value.isArray()) {
        for (const QJsonValue &item : value.toArray()) {
            if (namesAMemberTwice(item))
                return true;
        }
    }
    return false;
}
} // namespace

QList<Fact> facts(const std::optional<QString> &bodyJson, qsizetype limit)
{
    if (!bodyJson || bodyJson->isEmpty())
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(bodyJson->toUtf8());
    if (!document.isObject())
        return {};
    const QJsonObject object = document.object();
    const QStringList keys = uniqueKeysInCodePointOrder(object);
    QList<Fact> out;
    for (const QString &key : keys.first(std::min(limit, keys.size())))
        out.append({key, display(object.value(key))});
    return out;
}

std::optional<QString> prettyBody(const std::optional<QString> &bodyJson)
{
    if (!bodyJson || bodyJson->isEmpty())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(bodyJson->toUtf8());
    if (document.isNull())
        return *bodyJson;
    if (namesAMemberTwice(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array())))
        return *bodyJson;
    return QString::fromUtf8(document.toJson(QJsonDocument::Indented)).trimmed();
}

QString display(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::String: {
        // Walks only as far as the cap: a megabyte string is never measured whole.
        const QString text = value.toString();
        const QString head = Graphemes::left(text, maxValueChars);
        return head.size() == text.size() ? text : head + QStringLiteral("…");
    }
    case QJsonValue::Array: {
        const qsizetype count = value.toArray().size();
        return QStringLiteral("[%1 item%2]").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
    }
    case QJsonValue::Object:
        return QStringLiteral("{…}");
    }
    return value.toVariant().toString();
}

} // namespace quillstead::IntegrationWriteFacts
