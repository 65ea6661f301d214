#pragma once

#include "tests/support/ScopedAppConfig.h"
#include "tools/devbackend/DevBackend.h"

namespace quillstead::test {

// The stand-in backend running on loopback with "CHAT_API_BASE_URL" pointed at it, for the scope.
class ScopedChatBackend
{
public:
    ScopedChatBackend()
        : started(backend.start())
        , config({{AppConfig::ChatApiBaseUrl, backend.baseUrl()}})
    {
    }

    devbackend::DevBackend backend;
    bool started;

private:
    ScopedAppConfig config;
};

} // namespace quillstead::test
