#include "core/Services/Http/BackendRoutes.h"

#include "core/Services/Config/AppConfig.h"

#include <utility>

namespace quillstead {

QString BackendRoutes::fixedBase(const QString &key, const std::optional<QString> &given)
{
    const QString base = given ? *given : AppConfig::shared().raw(key).value_or(QString());
    return AppConfig::isPlaceholder(base) ? QString() : base.trimmed();
}

BackendRoute BackendRoutes::toolRoute(QString baseURL, CancellationToken lifetime, RaiseFailure raise)
{
    BackendRoute route;
    route.baseURL = std::move(baseURL);
    route.token = BackendToken::access;
    route.refresh = BackendRefresh::forceOnceOn401;
    route.expireSessionWhenRefused = true;
    route.emptyTokenIsSignedOut = true;
    route.jsonContentTypeAlways = true;
    route.cancellation = std::move(lifetime);
    route.raise = raise;
    return route;
}

} // namespace quillstead
