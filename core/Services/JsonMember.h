#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillstead {

// Strict reads of one member of a decoded JSON object, for records whose rules are: a missing or
// null optional member gives none, a missing or null required member fails, and a member of the
// wrong JSON type fails. Each read returns false on failure and leaves a message naming the
// member in `error`; reads are meant to be chained with &&.
class JsonMemberReader
{
public:
    JsonMemberReader(const QJsonObject &object, QString *error, QString context = {});

    bool optionalString(const char *name, std::optional<QString> &out);
    bool optionalBool(const char *name, std::optional<bool> &out);
    bool optionalInteger(const char *name, std::optional<qint64> &out);
    bool optionalStringList(const char *name, std::optional<QStringList> &out);
    bool optionalObject(const char *name, std::optional<QJsonObject> &out);
    bool optionalArray(const char *name, std::optional<QJsonArray> &out);

    bool requiredString(const char *name, QString &out);
    bool requiredBool(const char *name, bool &out);
    bool requiredInteger(const char *name, qint64 &out);

    // Fails with a message of the caller's own (a nested record that did not decode).
    bool fail(const QString &message);

private:
    template<typename T>
    bool required(const char *name, T &out, bool (JsonMemberReader::*readOptional)(const char *, std::optional<T> &));
    bool wrongType(const char *name, const char *expected);
    bool missing(const char *name);

    const QJsonObject &m_object;
    QString *m_error;
    QString m_context;
};

// The document as an object; nothing (with `error` set) when it is not JSON or not an object.
std::optional<QJsonObject> parseJsonObject(const QByteArray &json, QString *error);

// Parses `json` as an object and lets `fill(reader, value)` read the members of a fresh T.
template<typename T, typename Fill>
std::optional<T> decodeJsonObject(const QByteArray &json, QString *error, Fill fill)
{
    const auto object = parseJsonObject(json, error);
    if (!object)
        return std::nullopt;
    T value;
    JsonMemberReader read(*object, error);
    if (!fill(read, value))
        return std::nullopt;
    return value;
}

} // namespace quillstead
