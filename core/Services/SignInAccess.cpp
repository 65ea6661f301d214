#include "core/Services/SignInAccess.h"

namespace quillstead {

namespace {
SignInAccess *g_shared = nullptr;
}

SignInAccess::~SignInAccess()
{
    // The registration is weak: a destroyed service stops being the shared one.
    if (g_shared == this)
        g_shared = nullptr;
}

SignInAccess *SignInAccess::shared()
{
    return g_shared;
}

void SignInAccess::setShared(SignInAccess *service)
{
    g_shared = service;
}

} // namespace quillstead
