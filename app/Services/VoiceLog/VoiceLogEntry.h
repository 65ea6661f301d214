#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace quillstead {

class JsonReader;
class JsonWriter;

// One spoken turn that went to the assistant as a chat message, and where its outcome went.
struct VoiceLogEntry
{
    QString id;
    QString transcript;
    QDateTime at;
    QString threadId;
    std::optional<QString> messageId;
    std::optional<QString> routeLabel;

    // "at" as seconds since 2001 (the payload form); "messageId" and "routeLabel" are left out when absent.
    static VoiceLogEntry decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const VoiceLogEntry &) const = default;
};

// The bytes stored under VoiceLogStore::entriesKey: a JSON array of entries, newest first. Decoding is
// all or nothing: any missing required key, wrong type or malformed JSON fails the whole list.
namespace VoiceLogCoding {
QByteArray encode(const QList<VoiceLogEntry> &entries); // throws EncodingError
std::optional<QList<VoiceLogEntry>> decode(const QByteArray &bytes, QString *error = nullptr);
} // namespace VoiceLogCoding

} // namespace quillstead
