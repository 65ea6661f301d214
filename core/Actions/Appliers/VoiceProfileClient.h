#pragma once

// The writing-voice profile on the main API: rebuild it from sent mail and Slack messages, and set
// tone nudges on top of it. Authorised with the stored access token as it is: no refresh, no retry
// (a 401 comes back as http 401). Its failures read as the scheduled-job client's. Main thread.

#include "core/Actions/Appliers/CronJobsClient.h"
#include "core/Services/Async/OwnerLifetime.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace quillstead {

struct VoiceBuildSummary
{
    struct Bucket
    {
        QString channel;
        QString category;
        int sampleCount = 0;
        bool operator==(const Bucket &) const = default;
    };
    bool ok = false;
    QList<Bucket> built;
    bool operator==(const VoiceBuildSummary &) const = default;

    // Every key is required, matched exactly; nothing when one is missing or of another type.
    static std::optional<VoiceBuildSummary> decode(const QByteArray &json);
    // The same, saying why an answer does not read.
    static std::optional<VoiceBuildSummary> decode(const QByteArray &json, QString *reason);
};

class VoiceProfileClient
{
public:
    using ClientError = CronJobsClientError;

    // The answer's bytes. `path` begins with "/" and is appended to CONTACTS_API_BASE_URL.
    // Throws ClientError: http(status, the first 200 characters of the body) outside 2xx.
    QCoro::Task<QByteArray> postRawData(QString path, QJsonObject body);
    // One request through postRawData, its answer read by `decode`; an answer it cannot read fails
    // as decode(<decode's reason>).
    template <typename T>
    QCoro::Task<T> post(QString path, QJsonObject body, std::optional<T> (*decode)(const QByteArray &, QString *reason))
    {
        const QByteArray answer = co_await postRawData(std::move(path), std::move(body));
        QString reason;
        std::optional<T> value = decode(answer, &reason);
        if (!value)
            throw ClientError::decode(reason);
        co_return std::move(*value);
    }
    // "/v1/voice/build" with an empty object; decode(...) when the answer is no build summary.
    QCoro::Task<VoiceBuildSummary> build();
    // One nudge ("force_terse", "skip_greeting") for one channel and category.
    QCoro::Task<QJsonObject> setOverride(QString channel, QString category, QString nudge, bool on);

private:
    OwnerLifetime m_lifetime;
};

} // namespace quillstead
