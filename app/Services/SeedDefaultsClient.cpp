/*
 * Posts the device's time zone to the seed endpoint for the current account, with that account's
 * id token as bearer. The entry under the account id in m_attempts lets one call through. It is
 * set before the first suspension, taken out again when an attempt fails so that a later call can
 * retry, and kept once a success status arrives. After each wait the client itself may be gone, so
 * self is tested before a member is touched.
 */
#include "app/Services/SeedDefaultsClient.h"

#include "core/Services/AccountLogging.h"
#include "core/Services/AccountScope.h"
#include "core/Services/AppConfig.h"
#include "core/Services/AuthTokenProviding.h"
#include "core/Services/HttpClient.h"
#include "core/Services/SharedInstance.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QStringDecoder>
#include <QTimeZone>

namespace quillstead {

namespace {

// The start of an error body for the log; empty when those bytes are not valid UTF-8 (a cut
// multi-byte character included).
QString bodyPrefix(const QByteArray &body)
{
    // Stateless makes a character cut off at byte 256 count as an error; a stateful decoder would
    // hold those bytes back for a next call and report none.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(body.left(256));
    return decoder.hasError() ? QString() : text;
}

} // namespace

SeedDefaultsClient &SeedDefaultsClient::shared()
{
    return SharedInstance<SeedDefaultsClient>::get();
}

std::optional<QString> SeedDefaultsClient::baseUrl()
{
    return AppConfig::shared().value(AppConfig::ContactsApiBaseUrl);
}

QCoro::Task<void> SeedDefaultsClient::seed()
{
    const auto account = AccountScope::currentId();
    if (!account) {
        qCInfo(lcSeedDefaults, "seed skipped — no id token");
        co_return;
    }
    const QString accountId = *account;
    // Read and set before the first suspension: a second call while this one runs returns here.
    if (m_attempts.contains(accountId))
        co_return;
    m_attempts.insert(accountId, Attempt::preparing);

    QPointer<SeedDefaultsClient> self(this);
    // Both captures are by reference, which holds because accountId and self live in this
    // coroutine's frame for as long as the lambda does.
    const auto giveBack = [&self, &accountId] {
        if (self)
            self->m_attempts.remove(accountId);
    };

    const auto base = baseUrl();
    if (!base) {
        qCInfo(lcSeedDefaults, "seed skipped — base url not configured");
        giveBack();
        co_return;
    }
    AuthTokenProviding *provider = AuthBridge::shared();
    if (!provider) {
        qCInfo(lcSeedDefaults, "seed skipped — no id token");
        giveBack();
        co_return;
    }
    const auto token = co_await provider->validIdToken();
    if (!self)
        co_return;
    if (!token) {
        qCInfo(lcSeedDefaults, "seed skipped — no id token");
        giveBack();
        co_return;
    }
    const QUrl url(*base + QStringLiteral("/v1/internal/seed-defaults"), QUrl::StrictMode);
    // A base without a scheme, such as "host/api", still parses as a valid relative URL, so
    // validity alone would let it pass.
    if (!url.isValid() || url.scheme().isEmpty()) {
        giveBack();
        co_return;
    }

    HttpRequest request{.method = "POST", .url = url};
    request.setHeader("Authorization", "Bearer " + token->toUtf8());
    const QJsonObject body{{QStringLiteral("timezone"), QString::fromUtf8(QTimeZone::systemTimeZoneId())}};
    request.setJsonBody(QJsonDocument(body));

    m_attempts.insert(accountId, Attempt::sent);
    const HttpResponse response = co_await HttpClient::send(request);
    if (!self)
        co_return;
    if (!response.headReceived()) {
        qCCritical(lcSeedDefaults, "seed transport: %s", qPrintable(response.errorString));
        giveBack();
        co_return;
    }
    // An HTTP refusal is handled apart from a transport failure: here there is a status and a body
    // to log.
    if (!response.isSuccess()) {
        qCCritical(lcSeedDefaults, "seed http=%d body=%s", response.status, qPrintable(bodyPrefix(response.body)));
        giveBack();
        co_return;
    }
    const QJsonDocument answer = QJsonDocument::fromJson(response.body);
    if (!answer.isObject())
        co_return;
    const QJsonObject object = answer.object();
    // A missing key or a value that is not a boolean, such as 1 or "true", reads as false.
    const auto flag = [&object](const char *name) {
        const QJsonValue value = object.value(QLatin1String(name));
        return value.isBool() && value.toBool();
    };
    qCInfo(lcSeedDefaults, "seed ok cron_created=%s session_created=%s", flag("cron_created") ? "true" : "false",
           flag("session_created") ? "true" : "false");
}

} // namespace quillstead
