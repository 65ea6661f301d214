/*
 * Looks up the media module's function table on the first call and returns that same pointer, null
 * included, ever after.
 */
#include "platform/Media/MediaModule.h"

#include "core/Services/Libraries/ProgramModule.h"

namespace quillstead {

const MediaModule *MediaModule::get()
{
    static const MediaModule *const module
        = ProgramModule::table<MediaModule>("quillstead_media", "quillstead_media_module");
    return module;
}

} // namespace quillstead
