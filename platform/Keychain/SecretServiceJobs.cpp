/*
 * Fetches the keychain module's job table on the first get() and returns that same pointer, null
 * included, afterwards.
 */
#include "platform/Keychain/SecretServiceJobs.h"

#include "core/Services/Libraries/ProgramModule.h"

namespace quillstead {

const SecretServiceJobs *SecretServiceJobs::get()
{
    static const SecretServiceJobs *const module
        = ProgramModule::table<SecretServiceJobs>("quillstead_keychain", "quillstead_keychain_module");
    return module;
}

} // namespace quillstead
