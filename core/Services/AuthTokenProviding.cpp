/*
 * Clears the shared token provider once that provider is destroyed.
 */
#include "core/Services/AuthTokenProviding.h"

namespace quillstead {

AuthTokenProviding::~AuthTokenProviding()
{
    SharedInstance<AuthTokenProviding>::clearIf(this);
}

} // namespace quillstead
