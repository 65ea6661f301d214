#include "core/Actions/Appliers/AppliersBase.h"

#include "core/Services/Config/AppConfig.h"

namespace quillstead {
namespace IntegrationsCopy {

const QString notDeployed = QStringLiteral("Ondi isn't deployed yet.");
const QString signInFirst = QStringLiteral("Sign in to Ondi first.");

} // namespace IntegrationsCopy

QString cleanedBaseURL(const QString &text)
{
    return AppConfig::isPlaceholder(text) ? QString() : text.trimmed();
}

BackendRoute appliersRoute(const QString &base, CancellationToken lifetime)
{
    BackendRoute route;
    route.baseURL = base;
    route.token = BackendToken::identity;
    route.refresh = BackendRefresh::forceOnceOn401;
    route.expireSessionWhenRefused = true;
    route.jsonContentTypeAlways = true;
    route.cancellation = std::move(lifetime);
    return route;
}

BackendRoute integrationsAccessRoute(CancellationToken lifetime)
{
    BackendRoute route;
    route.baseKey = AppConfig::IntegrationsApiBaseUrl;
    route.token = BackendToken::storedAccess;
    route.refresh = BackendRefresh::none;
    route.emptyTokenIsSignedOut = true;
    route.cancellation = std::move(lifetime);
    return route;
}

} // namespace quillstead
