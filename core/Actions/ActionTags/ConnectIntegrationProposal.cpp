/*
 * Builds a connection card from a tag's fields, trying an official provider first and a self-built
 * connection second. The provider field is resolved first, then the id if no host is given; what
 * is left must have both an id and a host, or an error line comes back. Optional fields are read
 * through two helpers that differ on blank text: field treats it as absent, present keeps it as an
 * empty string.
 */
#include "core/Actions/ActionTags/ConnectIntegrationProposal.h"

#include "core/Chat/Payloads/OfficialIntegrations.h"

namespace quillstead::ConnectIntegrationProposal {

namespace {

using Result = PlanParseResult<ConnectIntegrationPayload>;

// Absent or blank: none.
std::optional<QString> field(const TagFields &fields, const char *name)
{
    const QString value = fields.value(QLatin1String(name)).trimmed();
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

// Present (even blank): trimmed; absent: none.
std::optional<QString> present(const TagFields &fields, const char *name)
{
    const auto it = fields.constFind(QLatin1String(name));
    return it == fields.cend() ? std::nullopt : std::optional<QString>(it->trimmed());
}

} // namespace

Result propose(const TagFields &fields)
{
    const std::optional<QString> objective = field(fields, "objective");
    if (const std::optional<OfficialIntegrationProvider> official
        = OfficialIntegrationProviders::resolve(field(fields, "provider"))) {
        ConnectIntegrationPayload payload;
        payload.connectionId = rawValue(*official);
        payload.name = displayName(*official);
        payload.authKind = QStringLiteral("header");
        payload.objective = objective;
        payload.provider = rawValue(*official);
        return Result::proposal(std::move(payload));
    }
    // A host marks the connection as self-built, so an id that matches an official provider counts
    // only without one.
    if (!field(fields, "host")) {
        if (const std::optional<OfficialIntegrationProvider> byId
            = OfficialIntegrationProviders::resolve(field(fields, "id"))) {
            // Running again with the provider field filled in lets the branch above build the
            // payload for both spellings. This relies on resolve accepting each raw value it is
            // given here; otherwise the call would repeat without end.
            TagFields official = fields;
            official.insert(QStringLiteral("provider"), rawValue(*byId));
            return propose(official);
        }
    }
    const QString id = fields.value(QStringLiteral("id")).trimmed().toLower();
    const QString host = fields.value(QStringLiteral("host")).trimmed();
    if (id.isEmpty() || host.isEmpty()) {
        // A provider that didn't resolve is named in the message, so the reader learns why an id
        // and host are asked for.
        if (const std::optional<QString> provider = field(fields, "provider"))
            return Result::error(
                u'(' + *provider
                + QStringLiteral(" isn't an official integration — a self-built connect needs an id and host)"));
        return Result::error(QStringLiteral("(integration connect needs an id and host)"));
    }
    ConnectIntegrationPayload payload;
    payload.connectionId = id;
    payload.name = fields.value(QStringLiteral("name")).trimmed();
    if (payload.name.isEmpty())
        payload.name = id;
    payload.host = host;
    // Only "query", in any letter case, selects query; anything else, such as "basic" or a blank,
    // becomes "header".
    payload.authKind
        = present(fields, "auth_kind").value_or(QStringLiteral("header")).toLower() == QLatin1String("query")
        ? QStringLiteral("query")
        : QStringLiteral("header");
    // The defaults stand in for absent fields only: a blank auth_name or auth_template stays an
    // empty string.
    payload.authName = present(fields, "auth_name").value_or(QStringLiteral("Authorization"));
    payload.authTemplate = present(fields, "auth_template").value_or(QStringLiteral("Bearer {secret}"));
    payload.getKeyUrl = present(fields, "get_key_url");
    payload.instructions = present(fields, "instructions");
    payload.capability = present(fields, "capability");
    // Pieces that don't start with a slash are dropped: "/v1, users, /v2" keeps "/v1" and "/v2".
    // If none is kept, allowedPaths isn't set at all.
    if (const std::optional<QString> paths = present(fields, "allowed_paths")) {
        QStringList kept;
        for (const QString &piece : paths->split(u',', Qt::SkipEmptyParts)) {
            if (const QString path = piece.trimmed(); path.startsWith(u'/'))
                kept.append(path);
        }
        if (!kept.isEmpty())
            payload.allowedPaths = kept;
    }
    payload.objective = objective;
    return Result::proposal(std::move(payload));
}

} // namespace quillstead::ConnectIntegrationProposal
