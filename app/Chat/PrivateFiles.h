#pragma once

#include <QByteArray>
#include <QString>

namespace quillstead {

// Owner-only files of the chat: folders 0700, files 0600, every file written whole or not at all.
namespace PrivateFiles {

// Creates the folder with its missing parents and restricts it to the owner; false when the folder
// does not exist afterwards.
bool makeFolder(const QString &path);

// Writes a complete new file beside the old one, already 0600, and renames it over the old one, so
// a crash leaves either file and never a mixture. The temporary name never ends in ".json".
// False with `error` set when nothing was replaced.
bool writeAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace PrivateFiles

} // namespace quillstead
