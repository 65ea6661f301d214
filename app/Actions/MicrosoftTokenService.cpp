/*
 * Hands out the shared token service; credentials themselves come from the base class.
 */
#include "app/Actions/MicrosoftTokenService.h"

#include "core/Services/Config/SharedInstance.h"

namespace quillstead {

MicrosoftTokenService &MicrosoftTokenService::shared()
{
    return SharedInstance<MicrosoftTokenService>::get();
}

} // namespace quillstead
