#pragma once

// The three Gmail API calls of a send, with a token the caller minted: the account's signature,
// the send of an encoded message, and whether a mailbox owns a thread. Nothing is cached. Main
// thread; requests end when the client goes away.

#include "core/Services/Async/OwnerLifetime.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

namespace quillstead {

class GmailApi
{
public:
    // `googleApis`: the Google APIs host ("https://www.googleapis.com"); tests point it at loopback.
    explicit GmailApi(QString googleApis);

    // The signature HTML of the primary identity, else the default one, else the first that has one;
    // nothing for no signature or any failure.
    QCoro::Task<std::optional<QString>> fetchSignature(QString token);
    // Posts the Base64url message; the id of the sent message. Throws ProviderCallError: unauthorized
    // for 401 and 403, http(status, first 256 bytes) for any other failed answer, foreign for a 2xx
    // without a sent message's id, answerLost when the request went out and no answer came,
    // transport when it never left.
    QCoro::Task<std::optional<QString>> sendRaw(QByteArray raw, QString token, std::optional<QString> threadId);
    // true: the token's mailbox has the thread; false: 404; nothing: anything else, including an
    // id that cannot be one path segment ("", ".", "..").
    QCoro::Task<std::optional<bool>> mailboxOwnsThread(QString threadId, QString token);

    // The answer readers, apart for fuzzing.
    static std::optional<QString> signatureFromSendAs(const QByteArray &body);
    static std::optional<QString> sentMessageId(const QByteArray &body);

    static inline const QString sendAsPath = QStringLiteral("/gmail/v1/users/me/settings/sendAs");
    static inline const QString sendPath = QStringLiteral("/gmail/v1/users/me/messages/send");
    static inline const QString threadsPath = QStringLiteral("/gmail/v1/users/me/threads/");

private:
    QString m_googleApis;
    OwnerLifetime m_lifetime;
};

} // namespace quillstead
