#pragma once

#include <QString>

namespace quillstead {

// Where the application keeps its files: Application Support ($XDG_DATA_HOME/Quillstead), Logs
// ($XDG_STATE_HOME/Quillstead/Logs) and what it can fetch again ($XDG_CACHE_HOME/Quillstead). Tests
// point them under a temporary folder.
namespace AppPaths {

QString applicationSupport();
QString logs();
QString cache();
// Creates the folder when missing, owner-only (0700) as is the application's root above it; returns the
// path (empty when it cannot be created).
QString ensure(const QString &path);

// Puts Application Support at <root>/support, Logs at <root>/logs and the cache at <root>/cache; an empty
// root restores the real places.
void setRootForTesting(const QString &root);

} // namespace AppPaths
} // namespace quillstead
