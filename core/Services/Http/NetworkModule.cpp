/*
 * Looks the module's function table up once per process and keeps the result, a null one included.
 */
#include "core/Services/Http/NetworkModule.h"

#include "core/Services/Libraries/ProgramModule.h"

namespace quillstead {

const NetworkModule *NetworkModule::get()
{
    static const NetworkModule *const module
        = ProgramModule::table<NetworkModule>("quillstead_network", "quillstead_network_module");
    return module;
}

} // namespace quillstead
