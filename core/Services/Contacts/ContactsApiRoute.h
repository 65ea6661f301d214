#pragma once

#include "core/Services/Config/AppConfig.h"
#include "core/Services/Http/BackendCall.h"

namespace quillstead {

// A JSON POST to the main API at CONTACTS_API_BASE_URL with the given token, refreshed when about
// to expire; signed out when there is none. The contacts uploads and the routing mirror use it.
inline BackendRoute contactsApiRoute(BackendToken token)
{
    BackendRoute route;
    route.baseKey = AppConfig::ContactsApiBaseUrl;
    route.token = token;
    route.refresh = BackendRefresh::ifNeeded;
    route.emptyTokenIsSignedOut = true;
    route.jsonContentTypeAlways = true;
    return route;
}

} // namespace quillstead
