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

// A folder of the user at the path, for what must not be reached through a folder others can write
// (a shared temporary folder): made 0700 from the start, or taken when it is already a folder (not a
// link to one) of that user, its mode narrowed to 0700. False when something else is there (another
// owner's folder, a link, a file) or it cannot be made; that is left alone.
bool claimUserFolder(const QString &path, uint user);

} // namespace PrivateFiles

} // namespace quillstead
