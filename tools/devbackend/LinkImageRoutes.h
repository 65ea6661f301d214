#pragma once

#include <QtGlobal>

namespace quillstead::devbackend {

class DevBackend;

// "/dev/pages/oversized.png": a picture one byte longer than a link card reads.
inline constexpr qsizetype oversizedPictureBytes = 4 * 1024 * 1024 + 1;
void registerLinkImageRoutes(DevBackend &backend);

} // namespace quillstead::devbackend
