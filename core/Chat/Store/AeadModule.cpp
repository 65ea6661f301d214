/*
 * Looks up the cipher's function table on first use and keeps the answer, null included, for the
 * whole run.
 */
#include "core/Chat/Store/AeadModule.h"

#include "core/Services/Libraries/ProgramModule.h"

namespace quillstead {

const AeadModule *AeadModule::get()
{
    static const AeadModule *const module
        = ProgramModule::table<AeadModule>("quillstead_sodium", "quillstead_sodium_module");
    return module;
}

} // namespace quillstead
