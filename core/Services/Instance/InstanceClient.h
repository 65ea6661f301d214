#pragma once

#include "core/Services/Async/Cancellation.h"
#include "core/Services/Async/OwnerLifetime.h"
#include "core/Services/Coding/WireEnum.h"
#include "core/Services/Http/BackendCall.h"
#include "core/Services/Http/ClientFailure.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkReply>
#include <QString>

#include <exception>
#include <optional>

namespace quillstead {

// The client of the instance service (API_BASE_URL): reads the state of the user's cloud instance,
// optionally asking it to wake, and starts provisioning. Every successful state read records the raw
// status and the time in the connection store; storing the host is the callers' business. It never
// retries. Calls run on the main thread and may overlap.
class InstanceClient
{
public:
    // The instance's status; raw texts map exactly and case-sensitively, anything else is unknown.
    class InstanceStatus
    {
    public:
        enum Case {
            created,
            provisioning,
            running,
            failed,
            stopped,
            deleted,
            asleep,
            waking,
            deepSleeping,
            deepAsleep,
            waitlisted,
            admitted,
            unknown,
        };

        InstanceStatus(Case value = unknown)
            : m_case(value)
        {
        }
        static InstanceStatus fromRaw(const QString &raw);

        Case value() const { return m_case; }
        // The text of an unknown status; empty for the known ones.
        const QString &unknownText() const { return m_unknownText; }
        QString rawValue() const;

        friend bool operator==(const InstanceStatus &, const InstanceStatus &) = default;

    private:
        Case m_case;
        QString m_unknownText;
    };

    struct InstanceState
    {
        QString customerId;
        InstanceStatus status;
        QString statusRaw;
        std::optional<QString> connectionHost;
        std::optional<QString> instanceId;
        std::optional<QString> lastError;
        std::optional<qint64> waitlistPosition;
        std::optional<qint64> waitlistTotal;
        std::optional<QString> waitlistJoinedAt;
        std::optional<QString> admitExpiresAt;

        // Throws InstanceError(decode) when the body is not such an answer.
        static InstanceState decode(const QByteArray &body);
        friend bool operator==(const InstanceState &, const InstanceState &) = default;
    };

    struct ProvisionResponse
    {
        std::optional<QString> jobId;
        QString status;
        std::optional<QString> message;
        std::optional<qint64> waitlistPosition;
        std::optional<qint64> waitlistTotal;
        std::optional<QString> waitlistJoinedAt;

        bool isWaitlisted() const { return status == QLatin1String("waitlisted"); }
        static ProvisionResponse decode(const QByteArray &body);
        friend bool operator==(const ProvisionResponse &, const ProvisionResponse &) = default;
    };

    class InstanceError : public ClientFailure
    {
    public:
        enum class Kind {
            badResponse, // status (-1: not an HTTP answer) and the body text, when it was UTF-8
            notSignedIn,
            notConfigured,
            decode,
            network, // the transport failed (refused, timed out, cancelled …): networkError
        };

        static InstanceError badResponse(int status, std::optional<QString> body);
        static InstanceError network(QNetworkReply::NetworkError code, const QString &message);
        explicit InstanceError(Kind kind, const QString &message = {}, int status = 0,
                               QNetworkReply::NetworkError code = QNetworkReply::NoError);
        explicit InstanceError(const BackendFailure &failure);

        Kind kind() const { return m_kind; }
        const std::optional<QString> &body() const { return m_body; }

    private:
        Kind m_kind;
        std::optional<QString> m_body;
    };

    // Reads API_BASE_URL once.
    InstanceClient();
    explicit InstanceClient(QString baseURL);

    const QString &baseURL() const { return m_baseURL; }

    // GET "/instance/me" (with "?wake=1" when waking). Records the status and now in the connection
    // store on success only.
    QCoro::Task<InstanceState> current(bool wake, CancellationToken token = {}) const;
    // POST "/provision"; writes nothing to the connection store.
    QCoro::Task<ProvisionResponse> provision(CancellationToken token = {}) const;

private:
    QCoro::Task<HttpResponse> request(QByteArray method, QString path, CancellationToken token) const;

    QString m_baseURL;
    OwnerLifetime m_lifetime; // a copy has its own; destroying one cancels only its requests
};

// The known statuses; InstanceStatus keeps the text of any other.
template <>
struct WireEnumTraits<InstanceClient::InstanceStatus::Case>
{
    using Status = InstanceClient::InstanceStatus;
    static constexpr std::string_view typeName = "InstanceStatus";
    static constexpr std::array cases{
        std::pair{Status::created, std::string_view("created")},
        std::pair{Status::provisioning, std::string_view("provisioning")},
        std::pair{Status::running, std::string_view("running")},
        std::pair{Status::failed, std::string_view("failed")},
        std::pair{Status::stopped, std::string_view("stopped")},
        std::pair{Status::deleted, std::string_view("deleted")},
        std::pair{Status::asleep, std::string_view("asleep")},
        std::pair{Status::waking, std::string_view("waking")},
        std::pair{Status::deepSleeping, std::string_view("deep_sleeping")},
        std::pair{Status::deepAsleep, std::string_view("deep_asleep")},
        std::pair{Status::waitlisted, std::string_view("waitlisted")},
        std::pair{Status::admitted, std::string_view("admitted")},
    };
    static constexpr bool jsonCodable = false;
};

} // namespace quillstead
