#pragma once

#include "core/Actions/Policy/PolicyScope.h"
#include "core/Services/Async/OwnerLifetime.h"
#include "core/Services/Coding/WireEnum.h"
#include "core/Services/Http/BackendCall.h"
#include "core/Services/Http/ClientFailure.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillstead {

// The chat API's send endpoint: the backend delivers a drafted message through a connected
// provider on the user's behalf. Identity token; a 401 renews it once and resends, and a refusal
// that persists marks the session expired. No state between calls.
class SendClient
{
public:
    // A wire enumeration: rawValue and fromRawValue know exactly the four texts.
    enum class Provider { slack, gmail, microsoft, linear };

    struct Target
    {
        QString id;
        std::optional<QString> name;
        std::optional<QString> email;
        std::optional<QString> channelId;
        bool operator==(const Target &) const = default;
    };

    struct Request
    {
        Request(Provider provider, Target target, QString draft)
            : provider(provider)
            , target(std::move(target))
            , draft(std::move(draft))
        {
        }

        Provider provider;
        Target target;
        QString draft;
        std::optional<QString> subject;
        std::optional<QString> microsoftMedium;
        std::optional<QString> threadId;
        std::optional<QString> inReplyToMessageId;
        std::optional<QString> threadTs;
        std::optional<QString> parentCommentId;
        std::optional<QStringList> cc; // sent only with at least one entry
        std::optional<QString> bookingChipsHTML;
        std::optional<QString> account;

        // A present optional text is sent even when empty.
        QByteArray encode() const;
        bool operator==(const Request &) const = default;
    };

    struct Result
    {
        bool ok = false;
        QString provider;
        std::optional<QString> messageId;
        std::optional<QString> deliveredTo;
        bool operator==(const Result &) const = default;
    };

    class SendError : public ClientFailure
    {
    public:
        enum class Kind {
            http,                // a status outside 200-299 that no kind below names: status()
            notConfigured,       // the base URL is empty, or with the path forms no URL
            notSignedIn,         // no identity token, or it was not renewed after a 401
            recipientNotAllowed, // 403 that is not an organisation refusal
            draftTooLarge,       // 413
            policyBlocked,       // the organisation refused the message
            badResponse,         // a 2xx answer that is not a send result
            transport,           // no answer (refused, timed out, lost, cancelled)
        };

        static SendError http(int status) { return SendError(Kind::http, status); }
        explicit SendError(Kind kind, int status = 0);
        explicit SendError(const BackendFailure &failure);

        Kind kind() const { return m_kind; }

        // The kind, and for http the status.
        bool operator==(const SendError &other) const
        {
            return m_kind == other.m_kind && (m_kind != Kind::http || status() == other.status());
        }

    private:
        SendError(Kind kind, FailureKind family, int status, QNetworkReply::NetworkError networkError);
        Kind m_kind;
    };

    // Without a base URL: CHAT_API_BASE_URL as configured, untrimmed; empty when absent.
    explicit SendClient(std::optional<QString> baseURL = std::nullopt);

    const QString &baseURL() const { return m_baseURL; }

    // The answer's refusal or pending approval is recorded into `context`. An "ok" of false is a
    // result, not an error.
    QCoro::Task<Result> send(Request request, PolicyContext context = {});

    static inline const QString sendPath = QStringLiteral("/v1/send");

private:
    QString m_baseURL;
    OwnerLifetime m_lifetime; // cancelled on destruction: aborts open requests
};

template <>
struct WireEnumTraits<SendClient::Provider>
{
    static constexpr std::string_view typeName = "SendClient.Provider";
    static constexpr std::array cases{
        std::pair{SendClient::Provider::slack, std::string_view("slack")},
        std::pair{SendClient::Provider::gmail, std::string_view("gmail")},
        std::pair{SendClient::Provider::microsoft, std::string_view("microsoft")},
        std::pair{SendClient::Provider::linear, std::string_view("linear")},
    };
};

} // namespace quillstead
