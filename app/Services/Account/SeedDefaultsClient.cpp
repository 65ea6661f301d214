/*
 * Sends one seed request for the signed-in account and keeps a per-account attempt entry so that
 * it isn't repeated. seed() records the entry before it first suspends, the answer callback moves
 * it to sent, and a failed call or non-2xx status erases it so that a later call can try again.
 * The QPointer guards the member map after the suspension, because the client may be destroyed
 * while the request is open.
 */
#include "app/Services/Account/SeedDefaultsClient.h"

#include "core/Services/Account/AccountScope.h"
#include "core/Services/Account/SeedDefaultsAnswer.h"
#include "core/Services/Coding/Utf8.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Http/BackendCall.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimeZone>

namespace quillstead {

namespace {

// The start of an error body for the log; empty when those bytes are not valid UTF-8 (a cut
// multi-byte character included).
QString bodyPrefix(const QByteArray &body)
{
    return decodeUtf8Strict(body.left(256)).value_or(QString());
}

} // namespace

SeedDefaultsClient &SeedDefaultsClient::shared()
{
    return SharedInstance<SeedDefaultsClient>::get();
}

SeedDefaultsClient::~SeedDefaultsClient()
{
    m_lifetime.cancel();
}

QCoro::Task<void> SeedDefaultsClient::seed()
{
    const auto account = AccountScope::currentId();
    // No entry is recorded without an account, so a call after sign-in can still seed.
    if (!account) {
        qCInfo(Log::seedDefaults, "seed skipped — no id token");
        co_return;
    }
    // The copy ties the bookkeeping to the account that started the request, even if another one
    // signs in before the answer.
    const QString accountId = *account;
    // Read and set before the first suspension: a second call while this one runs returns here.
    if (m_attempts.contains(accountId))
        co_return;
    m_attempts.insert(accountId, Attempt::preparing);

    QPointer<SeedDefaultsClient> self(this);
    const auto giveBack = [&self, &accountId] {
        if (self)
            self->m_attempts.remove(accountId);
    };

    BackendRoute route;
    route.baseKey = AppConfig::ContactsApiBaseUrl;
    route.token = BackendToken::identity;
    route.refresh = BackendRefresh::ifNeeded;
    route.cancellation = m_lifetime.token();
    // The callback refers to locals of this coroutine, which stay alive while it is suspended on
    // the send. An answer of any status marks the attempt sent; a 500, for example, is then erased
    // again below.
    route.onAnswer = [&self, &accountId](const HttpResponse &, bool) {
        if (self)
            self->m_attempts.insert(accountId, Attempt::sent);
    };
    const QJsonObject timezone{{QStringLiteral("timezone"), QString::fromUtf8(QTimeZone::systemTimeZoneId())}};
    BackendRequest request{.method = "POST",
                           .path = QStringLiteral("/v1/internal/seed-defaults"),
                           .jsonBody = QJsonDocument(timezone).toJson(QJsonDocument::Compact)};
    std::optional<HttpResponse> response;
    try {
        HttpResponse answer = co_await BackendCall::send(std::move(route), std::move(request));
        response = std::move(answer);
    } catch (const BackendError &error) {
        if (!self)
            co_return;
        const BackendFailure &failure = error.failure();
        if (failure.kind == FailureKind::notConfigured && failure.baseMissing)
            qCInfo(Log::seedDefaults, "seed skipped — base url not configured");
        else if (failure.kind == FailureKind::notSignedIn)
            qCInfo(Log::seedDefaults, "seed skipped — no id token");
        else if (failure.kind == FailureKind::transport || failure.kind == FailureKind::cancelled)
            qCCritical(Log::seedDefaults, "seed transport: %s", qPrintable(failure.message));
        giveBack();
        co_return;
    }
    if (!self)
        co_return;
    if (!response->isSuccess()) {
        qCCritical(Log::seedDefaults, "seed http=%d body=%s", response->status, qPrintable(bodyPrefix(response->body)));
        giveBack();
        co_return;
    }
    // A 2xx answer that can't be read still uses up the attempt: the entry stays, only the success
    // line is left out.
    const auto answer = SeedDefaultsAnswer::read(response->body);
    if (!answer)
        co_return;
    qCInfo(Log::seedDefaults, "seed ok cron_created=%s session_created=%s", answer->cronCreated ? "true" : "false",
           answer->sessionCreated ? "true" : "false");
}

} // namespace quillstead
