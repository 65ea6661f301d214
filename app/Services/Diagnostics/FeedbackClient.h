#pragma once

#include "core/Services/Async/Cancellation.h"
#include "core/Services/Coding/WireEnum.h"
#include "core/Services/Http/ClientFailure.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

namespace quillstead {

enum class FeedbackKind { bug, feature, question };

template <>
struct WireEnumTraits<FeedbackKind>
{
    static constexpr std::string_view typeName = "FeedbackKind";
    static constexpr std::array cases{
        std::pair{FeedbackKind::bug, std::string_view("bug")},
        std::pair{FeedbackKind::feature, std::string_view("feature")},
        std::pair{FeedbackKind::question, std::string_view("question")},
    };
};

namespace FeedbackDraftRules {
inline constexpr int maxSummary = 200;
inline constexpr int maxMessage = 8000;
// Both trimmed texts present, within their limits in user-perceived characters.
bool canSubmit(const QString &summary, const QString &message);
} // namespace FeedbackDraftRules

// Posts the feedback sheet's draft to the backend with the app and OS versions and the signed-in
// user's e-mail address. One attempt, no retry; every failure is a SubmitError.
class FeedbackClient : public QObject
{
    Q_OBJECT
public:
    class SubmitError : public ClientFailure
    {
    public:
        enum class Kind { notConfigured, notSignedIn, http, transport };
        explicit SubmitError(const BackendFailure &failure);
        static SubmitError http(int status, QString body);

        Kind kind = Kind::notConfigured;
        int status = 0; // http: the status, -1 without a response, 0 when the body could not be made
        QString body;   // http: the first 512 bytes of the answer as text
        QNetworkReply::NetworkError networkError = QNetworkReply::NoError; // transport
        QString message;                                                   // transport
    };

    explicit FeedbackClient(QObject *parent = nullptr);
    ~FeedbackClient() override;

    static FeedbackClient &shared();

    // Throws SubmitError.
    QCoro::Task<void> submit(FeedbackKind kind, QString title, QString message);

    // "<CONTACTS_API_BASE_URL>/v1/feedback"; nothing when the base is blank or a placeholder.
    static std::optional<QUrl> endpoint();

private:
    CancellationSource m_lifetime; // cancelled on destruction: aborts an open request
};

} // namespace quillstead
