#pragma once

#include <QString>

namespace quillstead {

// Where the application keeps its files: Application Support ($XDG_DATA_HOME/Quillstead) and
// Logs ($XDG_STATE_HOME/Quillstead/Logs). Tests point both under a temporary folder.
namespace AppPaths {

QString applicationSupport();
QString logs();
// Creates the folder when missing; returns the path (empty when it cannot be created).
QString ensure(const QString &path);

// Puts Application Support at <root>/support and Logs at <root>/logs; an empty root restores the real places.
void setRootForTesting(const QString &root);

} // namespace AppPaths
} // namespace quillstead
