#pragma once

// The seam to the application that sends iMessages and texts: it runs one prepared send script.
// Linux has no such application, so the default sender refuses every send with
// `messagesAppNotAvailable` and runs nothing; tests install a recording sender through
// SharedInstance<MessagesSender>. Main thread.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <optional>
#include <utility>

namespace quillstead {

class MessagesSendError : public std::exception
{
public:
    enum class Kind { scriptError, messagesAppNotAvailable, permissionDenied, invalidRecipient, invalidBody };

    explicit MessagesSendError(Kind kind, QString detail = {});

    // A script's failure report: -1743 (the user has not allowed control of the application) is a
    // permission refusal; anything else a script error "[<number>] <message>", a missing number
    // reading 0 and a missing message "unknown".
    static MessagesSendError fromScriptFailure(std::optional<int> number, std::optional<QString> message);

    Kind kind() const { return m_kind; }
    const QString &detail() const { return m_detail; }
    // The text callers show, e.g. "Recipient must be a phone number or email."
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    QString m_detail;
    QString m_description;
    QByteArray m_what;
};

// One send as the service prepared it: the trimmed handle and body and the script that sends them.
struct OutgoingMessage
{
    QString handle;
    QString body;
    QString script;
    bool operator==(const OutgoingMessage &) const = default;
};

class MessagesSender
{
public:
    virtual ~MessagesSender() = default;
    // Returns when the application accepted the script (delivery is not confirmed); throws
    // MessagesSendError otherwise.
    virtual QCoro::Task<void> send(OutgoingMessage message) = 0;
    // Why every send would fail, when that is known without trying (no Messages application here);
    // nothing when a send may go through. Lets a caller refuse before promising a later send.
    virtual std::optional<MessagesSendError> unavailability() const { return std::nullopt; }

    // This platform's sender: on Linux the one that reports the application unavailable.
    static MessagesSender *makeDefault();
};

// Linux: no Messages application; every send fails without running anything.
class UnavailableMessagesSender final : public MessagesSender
{
public:
    QCoro::Task<void> send(OutgoingMessage message) override;
    std::optional<MessagesSendError> unavailability() const override;
};

} // namespace quillstead
