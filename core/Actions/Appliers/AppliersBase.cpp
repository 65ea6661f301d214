/*
 * Supplies the shared message texts, the no-answer test and the route settings with which appliers
 * call the backend.
 */
#include "core/Actions/Appliers/AppliersBase.h"

#include "core/Services/Config/AppConfig.h"

namespace quillstead {
namespace IntegrationsCopy {

// A namespace-scope const is private to its source file by default; the extern declarations in the
// included header are what let other files link to these three.
const QString notDeployed = QStringLiteral("Ondi isn't deployed yet.");
const QString signInFirst = QStringLiteral("Sign in to Ondi first.");
const QString unreachable = QStringLiteral("Couldn't reach Ondi. It may be restarting \u2014 try again in a moment.");

} // namespace IntegrationsCopy

bool gotNoAnswer(const std::exception_ptr &error)
{
    // std::rethrow_exception needs a non-null pointer, so this test must come first.
    if (!error)
        return false;
    try {
        // Throwing again is how the type behind an exception_ptr is examined. Anything that is not
        // a ClientFailure ends in the catch-all and gives false.
        std::rethrow_exception(error);
    } catch (const ClientFailure &failure) {
        return failure.failureKind() == FailureKind::transport && !failure.isCancelled();
    } catch (...) {
    }
    return false;
}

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
