#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillstead {

// Files the agent generated on the server, named by a tool result under one of the marker keys.
namespace ToolResultFileIDs {

inline const QStringList markerKeys
    = {QStringLiteral("quillstead_generated_images"), QStringLiteral("quillstead_generated_files")};

// A text, an object or a list of content blocks; only blocks {"type":"text","text":…} are read.
// Only ids the attachment cache can keep as a file name are returned (see AccountScope::isUsableSegment):
// the ids come from outside and become paths.
QStringList extract(const std::optional<QJsonValue> &content);
// Image ids, then file ids; repeats kept.
QStringList ids(const QString &text);
// The non-empty strings listed under `key` by the whole text as a JSON object or, failing that, by
// the brace-balanced object around the key's first occurrence.
QStringList ids(const QString &text, const QString &key);

} // namespace ToolResultFileIDs

} // namespace quillstead
