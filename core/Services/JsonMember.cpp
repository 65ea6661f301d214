/*
 * Reads typed members out of a JSON object and reports failures as a false return plus an optional
 * message, without exceptions. Each optional reader looks the member up, accepts absence, checks
 * the type and only then writes the result. The required readers run the matching optional one and
 * turn absence into a failure. parseJsonObject is the step before: it turns bytes into the object
 * that a reader works on.
 */
#include "core/Services/JsonMember.h"

#include <QJsonDocument>
#include <cmath>

namespace quillstead {

namespace {

// Integers beyond this lose precision as JSON numbers (doubles).
constexpr double kLargestExactInteger = 9007199254740992.0;

// An explicit null and a member that is not there are treated alike throughout the readers.
bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

std::optional<qint64> exactInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // 3.0 passes and 3.5 does not. NaN fails the first test because it is unequal to itself, and
    // infinity fails the second, so the cast below stays in range.
    if (std::trunc(number) != number || std::abs(number) > kLargestExactInteger)
        return std::nullopt;
    return static_cast<qint64>(number);
}

} // namespace

JsonMemberReader::JsonMemberReader(const QJsonObject &object, QString *error, QString context)
    : m_object(object)
    , m_error(error)
    , m_context(std::move(context))
{
}

// Returns false in every case so that a reader can report and leave in one statement. With context
// "profile", a bad member reads: profile: "age" is not an integer. The message is written only on
// failure, so a success does not clear an earlier one; check the return value and not the text.
bool JsonMemberReader::fail(const QString &message)
{
    if (m_error)
        *m_error = m_context.isEmpty() ? message : m_context + QStringLiteral(": ") + message;
    return false;
}

bool JsonMemberReader::wrongType(const char *name, const char *expected)
{
    return fail(QStringLiteral("\"%1\" is not %2").arg(QLatin1String(name), QLatin1String(expected)));
}

bool JsonMemberReader::missing(const char *name)
{
    return fail(QStringLiteral("\"%1\" is missing").arg(QLatin1String(name)));
}

// True means absent or valid. When the member is absent, out keeps whatever it held, so pass an
// empty optional to be able to tell the two apart.
bool JsonMemberReader::optionalString(const char *name, std::optional<QString> &out)
{
    const QJsonValue value = m_object.value(QLatin1String(name));
    if (isAbsent(value))
        return true;
    if (!value.isString())
        return wrongType(name, "a string");
    out = value.toString();
    return true;
}

bool JsonMemberReader::optionalBool(const char *name, std::optional<bool> &out)
{
    const QJsonValue value = m_object.value(QLatin1String(name));
    if (isAbsent(value))
        return true;
    if (!value.isBool())
        return wrongType(name, "a boolean");
    out = value.toBool();
    return true;
}

bool JsonMemberReader::optionalInteger(const char *name, std::optional<qint64> &out)
{
    const QJsonValue value = m_object.value(QLatin1String(name));
    if (isAbsent(value))
        return true;
    const auto number = exactInteger(value);
    if (!number)
        return wrongType(name, "an integer");
    out = number;
    return true;
}

bool JsonMemberReader::optionalStringList(const char *name, std::optional<QStringList> &out)
{
    const QJsonValue value = m_object.value(QLatin1String(name));
    if (isAbsent(value))
        return true;
    if (!value.isArray())
        return wrongType(name, "an array of strings");
    // Collected in a local list so that a wrong item halfway through leaves out untouched. An
    // empty array gives an empty list, which differs from no list at all.
    QStringList list;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isString())
            return wrongType(name, "an array of strings");
        list.append(item.toString());
    }
    out = list;
    return true;
}

bool JsonMemberReader::optionalObject(const char *name, std::optional<QJsonObject> &out)
{
    const QJsonValue value = m_object.value(QLatin1String(name));
    if (isAbsent(value))
        return true;
    if (!value.isObject())
        return wrongType(name, "an object");
    out = value.toObject();
    return true;
}

bool JsonMemberReader::optionalArray(const char *name, std::optional<QJsonArray> &out)
{
    const QJsonValue value = m_object.value(QLatin1String(name));
    if (isAbsent(value))
        return true;
    if (!value.isArray())
        return wrongType(name, "an array");
    out = value.toArray();
    return true;
}

// Takes the optional reader as a member pointer, so type checks and messages stay in one place.
// Being defined here, the template can be instantiated implicitly only in this file.
template<typename T>
bool JsonMemberReader::required(const char *name, T &out,
                                bool (JsonMemberReader::*readOptional)(const char *, std::optional<T> &))
{
    // A fresh optional shows whether the member was there; null therefore counts as missing. The
    // caller's out is assigned only on success.
    std::optional<T> value;
    if (!(this->*readOptional)(name, value))
        return false;
    if (!value)
        return missing(name);
    out = *value;
    return true;
}

bool JsonMemberReader::requiredString(const char *name, QString &out)
{
    return required(name, out, &JsonMemberReader::optionalString);
}

bool JsonMemberReader::requiredBool(const char *name, bool &out)
{
    return required(name, out, &JsonMemberReader::optionalBool);
}

bool JsonMemberReader::requiredInteger(const char *name, qint64 &out)
{
    return required(name, out, &JsonMemberReader::optionalInteger);
}

std::optional<QJsonObject> parseJsonObject(const QByteArray &json, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Checked before the object test so that broken text and valid JSON of another shape, such as
    // [1, 2], get different messages.
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = QStringLiteral("not JSON: %1").arg(parseError.errorString());
        return std::nullopt;
    }
    if (!document.isObject()) {
        if (error)
            *error = QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    return document.object();
}

} // namespace quillstead
