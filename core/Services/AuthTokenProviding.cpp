#include "core/Services/AuthTokenProviding.h"

#include <atomic>

namespace quillstead {

namespace {
// Assigned on the main thread, read by clients from their tasks.
std::atomic<AuthTokenProviding *> g_bridge{nullptr};
} // namespace

AuthTokenProviding::~AuthTokenProviding()
{
    AuthTokenProviding *expected = this;
    g_bridge.compare_exchange_strong(expected, nullptr);
}

AuthTokenProviding *AuthBridge::shared()
{
    return g_bridge.load();
}

void AuthBridge::setShared(AuthTokenProviding *provider)
{
    g_bridge.store(provider);
}

} // namespace quillstead
