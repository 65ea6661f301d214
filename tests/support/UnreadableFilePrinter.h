#pragma once

#include "core/Services/Coding/UnreadableFile.h"

#include <ostream>

namespace quillstead {

// Readable GoogleTest failures: the path and the reason (found by argument-dependent lookup).
inline void PrintTo(const UnreadableFile &file, std::ostream *out)
{
    *out << '{' << file.path.toStdString() << ' ' << logText(file.reason) << '}';
}

} // namespace quillstead
