/*
 * Builds, reads and writes two cards: the request to connect an outside API and a single write
 * through a connection. In both, decode starts from a default value and takes over key after key,
 * and encode puts the same keys back, so a field added to one must be added to the other. Host,
 * method, path and auth texts pass through as plain strings.
 */
#include "core/Chat/Payloads/IntegrationPayloads.h"

namespace quillstead {

// The parameter order differs from the field order: provider is passed last, after errorMessage.
// Both are std::optional<QString>, so a call that swaps them still compiles and would store the
// error text as the provider.
ConnectIntegrationPayload::ConnectIntegrationPayload(
    QString connectionId, QString name, QString host, QString authKind, QString authName, QString authTemplate,
    std::optional<QString> getKeyUrl, std::optional<QString> instructions, std::optional<QString> capability,
    std::optional<QStringList> allowedPaths, std::optional<QString> objective, ProposalStatus status,
    std::optional<QString> errorMessage, std::optional<QString> provider)
    : connectionId(std::move(connectionId))
    , name(std::move(name))
    , host(std::move(host))
    , authKind(std::move(authKind))
    , authName(std::move(authName))
    , authTemplate(std::move(authTemplate))
    , getKeyUrl(std::move(getKeyUrl))
    , instructions(std::move(instructions))
    , capability(std::move(capability))
    , allowedPaths(std::move(allowedPaths))
    , objective(std::move(objective))
    , provider(std::move(provider))
    , status(status)
    , errorMessage(std::move(errorMessage))
{
}

// Gives nothing both for a card without a provider and for a text that is no wire string, so a
// card holding an alias such as "gmail" doesn't count as official. Aliases are understood by
// OfficialIntegrationProviders::resolve, which this method doesn't call.
std::optional<OfficialIntegrationProvider> ConnectIntegrationPayload::officialProvider() const
{
    if (!provider)
        return std::nullopt;
    return fromRawValue<OfficialIntegrationProvider>(*provider);
}

ConnectIntegrationPayload ConnectIntegrationPayload::decode(const JsonReader &in)
{
    ConnectIntegrationPayload v;
    v.connectionId = in.required<QString>(u"connectionId");
    v.name = in.required<QString>(u"name");
    v.host = in.required<QString>(u"host");
    v.authKind = in.required<QString>(u"authKind");
    v.authName = in.required<QString>(u"authName");
    v.authTemplate = in.required<QString>(u"authTemplate");
    v.getKeyUrl = in.optional<QString>(u"getKeyUrl");
    v.instructions = in.optional<QString>(u"instructions");
    v.capability = in.optional<QString>(u"capability");
    // Absent and empty stay apart: a missing key leaves the optional unset, while [] gives a list
    // with no entries, which encode writes out again.
    v.allowedPaths = in.optional<QList<QString>>(u"allowedPaths");
    v.objective = in.optional<QString>(u"objective");
    v.provider = in.optional<QString>(u"provider");
    v.status = in.required<ProposalStatus>(u"status");
    v.errorMessage = in.optional<QString>(u"errorMessage");
    return v;
}

void ConnectIntegrationPayload::encode(JsonWriter &out) const
{
    out.put(u"connectionId", connectionId);
    out.put(u"name", name);
    out.put(u"host", host);
    out.put(u"authKind", authKind);
    out.put(u"authName", authName);
    out.put(u"authTemplate", authTemplate);
    out.putIfPresent(u"getKeyUrl", getKeyUrl);
    out.putIfPresent(u"instructions", instructions);
    out.putIfPresent(u"capability", capability);
    out.putIfPresent(u"allowedPaths", allowedPaths);
    out.putIfPresent(u"objective", objective);
    out.putIfPresent(u"provider", provider);
    out.put(u"status", status);
    out.putIfPresent(u"errorMessage", errorMessage);
}

// answerLost has no parameter, so a payload built here starts with it unset and the caller assigns
// it afterwards if needed.
IntegrationWritePayload::IntegrationWritePayload(QString connection, std::optional<QString> connectionName,
                                                 QString method, QString path, QString summary,
                                                 std::optional<QString> bodyJson, ProposalStatus status,
                                                 std::optional<QString> errorMessage,
                                                 std::optional<qint64> responseStatus)
    : connection(std::move(connection))
    , connectionName(std::move(connectionName))
    , method(std::move(method))
    , path(std::move(path))
    , summary(std::move(summary))
    , bodyJson(std::move(bodyJson))
    , status(status)
    , errorMessage(std::move(errorMessage))
    , responseStatus(responseStatus)
{
}

IntegrationWritePayload IntegrationWritePayload::decode(const JsonReader &in)
{
    IntegrationWritePayload v;
    v.connection = in.required<QString>(u"connection");
    v.connectionName = in.optional<QString>(u"connectionName");
    v.method = in.required<QString>(u"method");
    v.path = in.required<QString>(u"path");
    v.summary = in.required<QString>(u"summary");
    // A string that holds JSON: a body {"a":1} is stored as quoted, escaped text, and nothing here
    // parses it.
    v.bodyJson = in.optional<QString>(u"bodyJson");
    v.status = in.required<ProposalStatus>(u"status");
    v.errorMessage = in.optional<QString>(u"errorMessage");
    // Absent, false and true are three separate states. The defaulted operator== treats absent and
    // false as different, so clearing the flag by reset and by false gives unequal payloads.
    v.answerLost = in.optional<bool>(u"answerLost");
    v.responseStatus = in.optional<qint64>(u"responseStatus");
    return v;
}

void IntegrationWritePayload::encode(JsonWriter &out) const
{
    out.put(u"connection", connection);
    out.putIfPresent(u"connectionName", connectionName);
    out.put(u"method", method);
    out.put(u"path", path);
    out.put(u"summary", summary);
    out.putIfPresent(u"bodyJson", bodyJson);
    out.put(u"status", status);
    out.putIfPresent(u"errorMessage", errorMessage);
    out.putIfPresent(u"answerLost", answerLost);
    out.putIfPresent(u"responseStatus", responseStatus);
}

} // namespace quillstead
