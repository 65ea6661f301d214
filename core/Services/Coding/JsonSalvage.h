#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace quillstead {

// What can still be read of a kept JSON file that no longer parses (cut short, zeroed or garbled in
// places): the objects of one array, each taken on its own, so one damaged element or a cut tail
// costs only itself.
namespace JsonSalvage {

// Every element of the array under "key" (the first one the text has) that is a whole object parsing
// by itself, in order. Nothing when the key cannot be found.
QList<QJsonObject> arrayObjects(const QByteArray &text, const QString &key);

} // namespace JsonSalvage

} // namespace quillstead
