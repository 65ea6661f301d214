#pragma once

// Outside APIs the user connects: the request to connect one (a self-built connection reached with
// a pasted key, or an official provider) and one state-changing request through a connection.
// Neither ever holds the user's key.

#include "core/Chat/Model/ChatWireEnums.h"
#include "core/Chat/Payloads/OfficialIntegrations.h"
#include "core/Chat/Payloads/ProposalPayloadBase.h"
#include "core/Services/Coding/ChatDateCoding.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace quillstead {

struct ConnectIntegrationPayload : AdoptsProposalStatusAndError<ConnectIntegrationPayload>
{
    // Short lowercase id the assistant will call the connection by.
    QString connectionId;
    QString name;
    // Host name only, without scheme or path.
    QString host;
    // "header" or "query"; free text to this type.
    QString authKind;
    QString authName;
    // The value sent, with the literal "{secret}" standing for the user's key.
    QString authTemplate;
    std::optional<QString> getKeyUrl;
    std::optional<QString> instructions;
    std::optional<QString> capability;
    std::optional<QStringList> allowedPaths;
    // Restated to the assistant when the conversation resumes after connecting.
    std::optional<QString> objective;
    // Wire string of an official provider, for an official connection.
    std::optional<QString> provider;
    ProposalStatus status = ProposalStatus::pending;
    std::optional<QString> errorMessage;

    ConnectIntegrationPayload() = default;
    // provider comes last here although it is stored and written before status.
    ConnectIntegrationPayload(QString connectionId, QString name, QString host, QString authKind, QString authName,
                              QString authTemplate, std::optional<QString> getKeyUrl,
                              std::optional<QString> instructions, std::optional<QString> capability,
                              std::optional<QStringList> allowedPaths, std::optional<QString> objective,
                              ProposalStatus status, std::optional<QString> errorMessage,
                              std::optional<QString> provider);

    // The provider whose wire string equals `provider` exactly; no trimming, folding or aliases.
    // Readers tell the official form from a self-built one by this alone.
    std::optional<OfficialIntegrationProvider> officialProvider() const;

    static ConnectIntegrationPayload decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const ConnectIntegrationPayload &) const = default;
};

struct IntegrationWritePayload : AdoptsProposalStatusAndError<IntegrationWritePayload>
{
    QString connection;
    std::optional<QString> connectionName;
    // Upper case: "POST", "PUT", "PATCH" or "DELETE" as the builder accepts them; free text here.
    QString method;
    QString path;
    QString summary;
    // The request body as JSON text, carried verbatim (a string in the payload, not an object).
    std::optional<QString> bodyJson;
    ProposalStatus status = ProposalStatus::pending;
    std::optional<QString> errorMessage;
    // The last try's request went out and its answer never came: it may have been done, and the card
    // says where to look and offers to try again.
    std::optional<bool> answerLost;
    // The integration's HTTP status once the write has run.
    std::optional<qint64> responseStatus;

    IntegrationWritePayload() = default;
    IntegrationWritePayload(QString connection, std::optional<QString> connectionName, QString method, QString path,
                            QString summary, std::optional<QString> bodyJson, ProposalStatus status,
                            std::optional<QString> errorMessage, std::optional<qint64> responseStatus);

    static IntegrationWritePayload decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const IntegrationWritePayload &) const = default;
};

} // namespace quillstead
