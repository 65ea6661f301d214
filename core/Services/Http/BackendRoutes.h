#pragma once

// Routes more than one client shares, so each rule is written once.

#include "core/Services/Http/BackendCall.h"

#include <QString>

#include <optional>

namespace quillstead::BackendRoutes {

// A client's base URL, fixed when it is made: `given`, else AppConfig's `key`; trimmed, and empty
// (not configured) when it is a placeholder.
QString fixedBase(const QString &key, const std::optional<QString> &given);

// The backend's tool endpoints (mail threads, Slack context): the access token (an empty one is
// none), JSON, one forced refresh and retry on a 401, then the session expires.
BackendRoute toolRoute(QString baseURL, CancellationToken lifetime, RaiseFailure raise);

} // namespace quillstead::BackendRoutes
