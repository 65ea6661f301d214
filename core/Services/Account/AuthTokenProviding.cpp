/*
 * Ends a service's registration as part of its destruction, whichever implementation it is.
 */
#include "core/Services/Account/AuthTokenProviding.h"

namespace quillstead {

AuthTokenProviding::~AuthTokenProviding()
{
    SharedInstance<AuthTokenProviding>::clearIf(this);
}

} // namespace quillstead
