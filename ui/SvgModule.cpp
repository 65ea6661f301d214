/*
 * Looks up the module's function table on the first call and keeps the answer, null included.
 */
#include "ui/SvgModule.h"

#include "core/Services/Libraries/ProgramModule.h"

namespace quillstead {

const SvgModule *SvgModule::get()
{
    static const SvgModule *const module = ProgramModule::table<SvgModule>("quillstead_svg", "quillstead_svg_module");
    return module;
}

} // namespace quillstead
