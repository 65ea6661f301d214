#pragma once

// The catch-up's calls of the chat API (drafts for Messages threads, a rewrite of a draft, a
// suppression rule), as the chat view model uses them. The application's skills client serves
// them through SharedInstance<CatchupSkillsCalls>; with none registered the catch-up reports the
// build as not configured.

#include "core/Chat/Catchup/IMessageCatchup.h"
#include "core/Services/Coding/ChatDateCoding.h"
#include "core/Services/Http/ClientFailure.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

namespace quillstead {

struct CatchupRewrite
{
    QString draft;
    std::optional<QStringList> drafts;

    static CatchupRewrite decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const CatchupRewrite &) const = default;
};

struct CatchupSuppression
{
    QString id;
    std::optional<QString> senderEmail;
    std::optional<QString> domain;
    QString label;
    std::optional<QString> ruleText;
    QString createdAt; // the backend's text, shown or passed on, never read as a date

    static CatchupSuppression decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const CatchupSuppression &) const = default;
};

// A failed catch-up call: status() is the HTTP status when the backend answered outside 2xx (else
// 0), description() the text for the log.
class CatchupCallFailure : public ClientFailure
{
public:
    // What a backend client's failure says, under the catch-up's name.
    CatchupCallFailure(const ClientFailure &failure, int status, QString description)
        : ClientFailure(failure.failureKind(), "CatchupCallFailure", status, failure.networkError())
        , m_description(std::move(description))
    {
    }
    // A failure of a caller without a client of its own (a stand-in): an answer with `status`, or none.
    CatchupCallFailure(int status, QString description)
        : ClientFailure(status != 0 ? FailureKind::http : FailureKind::transport, "CatchupCallFailure", status,
                        QNetworkReply::NoError)
        , m_description(std::move(description))
    {
    }
    const QString &description() const { return m_description; }

private:
    QString m_description;
};

class CatchupSkillsCalls
{
public:
    virtual ~CatchupSkillsCalls() = default;

    virtual bool isConfigured() const = 0;
    // Each throws CatchupCallFailure.
    virtual QCoro::Task<QList<IMessageCatchup::DraftResult>> draftIMessageCatchup(QList<IMessageCandidate> candidates,
                                                                                  int contextLimit)
        = 0;
    virtual QCoro::Task<CatchupRewrite> rewriteCatchupDraft(QString draft, QString instruction, QString inbound,
                                                            QString channel, QString sender, QString inboundMeta,
                                                            QString tone, std::optional<QStringList> drafts,
                                                            std::optional<QStringList> toneExemplars)
        = 0;
    virtual QCoro::Task<CatchupSuppression> createCatchupSuppression(QString senderEmail,
                                                                     std::optional<QString> senderName,
                                                                     std::optional<QString> subject,
                                                                     std::optional<QString> snippet)
        = 0;
};

namespace CatchupSkillsWire {

// "draft" and "instruction" always; the others only when not empty ("drafts" with two or more).
QJsonObject rewriteBody(const QString &draft, const QString &instruction, const QString &inbound,
                        const QString &channel, const QString &sender, const QString &inboundMeta, const QString &tone,
                        const std::optional<QStringList> &drafts, const std::optional<QStringList> &toneExemplars);
QJsonObject suppressionBody(const QString &senderEmail, const std::optional<QString> &senderName,
                            const std::optional<QString> &subject, const std::optional<QString> &snippet);
// Throw DecodingError.
CatchupRewrite decodeRewrite(const QByteArray &answer);
// The answer's "suppression".
CatchupSuppression decodeSuppression(const QByteArray &answer);
// The answer's "suppressions" in its order; one rule that does not read fails the whole list.
QList<CatchupSuppression> decodeSuppressions(const QByteArray &answer);

} // namespace CatchupSkillsWire

} // namespace quillstead
