#pragma once

#include <QByteArray>
#include <QString>

namespace quillstead {

// Owner-only folders of the application's files: folders 0700, files 0600, every file written whole or not at all through AtomicFile::writePrivate.
namespace PrivateFiles {

// Creates the folder and every missing parent owner-only from the start (no moment at 0755), and
// restricts the folder itself to the owner when it existed already (made by an earlier version);
// parents that existed are left as they are. False when the folder does not exist afterwards.
bool makeFolder(const QString &path);

} // namespace PrivateFiles

} // namespace quillstead
