#pragma once

#include <QByteArray>
#include <QString>

namespace quillstead {

// Owner-only files of the chat: folders 0700, files 0600, every file written whole or not at all through AtomicFile::writePrivate.
namespace PrivateFiles {

// Creates the folder with its missing parents and restricts it to the owner; false when the folder
// does not exist afterwards.
bool makeFolder(const QString &path);

} // namespace PrivateFiles

} // namespace quillstead
