/*
 * Turns the backend's policy JSON into plain values and answers questions about them. Decoding
 * goes from the bytes to the top-level object and then to Doc::decode(), with small helpers that
 * replace a value of the wrong type by a default, so one bad field does not spoil the rest. States
 * are kept as the texts received and become enum values only when integrationState() or
 * capabilityState() is asked; badge() and isCapabilityBlocked() build on those two answers.
 */
#include "core/Actions/Policy/OrgPolicy.h"

#include "core/Services/Coding/ChatDateCoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace quillstead {

namespace OrgPolicyCopy {

// Also a marker: isBlockedMessage() tests for exactly this text, so a message worded in any other
// way does not count as a refusal.
const QString blockedCard = QStringLiteral("Your organization has turned this off.");
const QString providerTurnedOff = QStringLiteral("Turned off by your organization");
const QString providerSuspended = QStringLiteral("Suspended by your organization");
const QString providerReadOnly = QStringLiteral("Read-only");
const QString managedCaption = QStringLiteral("Managed by your organization");
const QString pendingAdminApproval = QStringLiteral("Waiting for your admin to approve this purchase");
const QString learnedMemoryTitle = QStringLiteral("Learn from my conversations");
const QString dictationLearningTitle = QStringLiteral("Learn from my dictation corrections");

} // namespace OrgPolicyCopy

namespace {

QString stringOr(const QJsonValue &value, const QString &fallback)
{
    // No conversion takes place: a number or a boolean gives the fallback, while an empty string
    // is a string and is kept.
    return value.isString() ? value.toString() : fallback;
}

std::optional<QString> optionalString(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

bool boolOr(const QJsonValue &value, bool fallback)
{
    return value.isBool() ? value.toBool() : fallback;
}

// A list that holds anything but texts counts as absent: it is emptied, not filtered.
QStringList stringListOrEmpty(const QJsonValue &value)
{
    if (!value.isArray())
        return {};
    QStringList out;
    for (const QJsonValue element : value.toArray()) {
        // One wrong element discards what was already collected: ["a", 1] gives an empty list, not
        // ["a"].
        if (!element.isString())
            return {};
        out.append(element.toString());
    }
    return out;
}

// Maps keep their string entries; entries of other types are dropped.
QMap<QString, QString> stringEntries(const QJsonValue &value)
{
    QMap<QString, QString> out;
    if (!value.isObject())
        return out;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString())
            out.insert(it.key(), it.value().toString());
    }
    return out;
}

} // namespace

const QSet<QString> &OrgPolicyVocabulary::providerKeys()
{
    // Lower case, because integrationState() lowers the name before it looks here. A name missing
    // from this set shares the "custom" entry.
    static const QSet<QString> keys{QStringLiteral("google"), QStringLiteral("microsoft"), QStringLiteral("slack"),
                                    QStringLiteral("linear"), QStringLiteral("attio"),     QStringLiteral("custom")};
    return keys;
}

bool OrgPolicyCopy::isBlockedMessage(const std::optional<QString> &text)
{
    return text && *text == blockedCard;
}

QString OrgPolicyCopy::badgeText(PolicyProviderBadge badge)
{
    switch (badge) {
    case PolicyProviderBadge::none:
        return {};
    case PolicyProviderBadge::turnedOff:
        return providerTurnedOff;
    case PolicyProviderBadge::suspended:
        return providerSuspended;
    case PolicyProviderBadge::readOnly:
        return providerReadOnly;
    }
    return {};
}

const char *PolicyBlock::what() const noexcept
{
    // Static, so the returned pointer stays valid after the call and does not depend on the life
    // of the exception object.
    static const QByteArray text = OrgPolicyCopy::blockedCard.toUtf8();
    return text.constData();
}

EffectivePolicy::Doc EffectivePolicy::Doc::decode(const QJsonObject &object)
{
    Doc doc;
    const QJsonValue integrations = object.value(K::integrations);
    if (integrations.isObject()) {
        const QJsonObject in = integrations.toObject();
        // The fallback is the member's own initial value, so a missing "default" leaves "allowed"
        // in place.
        doc.integrationDefault = stringOr(in.value(K::defaultState), doc.integrationDefault);
        doc.integrationProviders = stringEntries(in.value(K::providers));
    }
    doc.capabilities = stringEntries(object.value(K::capabilities));
    const QJsonValue recipients = object.value(K::recipients);
    if (recipients.isObject()) {
        const QJsonObject in = recipients.toObject();
        doc.recipientMode = stringOr(in.value(K::mode), doc.recipientMode);
        const QJsonValue domains = in.value(K::allowedDomains);
        if (domains.isArray()) {
            // Filtered element by element, unlike the tool lists: ["Example.COM", 5] keeps
            // "example.com". Lowering here lets later comparisons work with lower-case domains.
            for (const QJsonValue element : domains.toArray()) {
                if (element.isString())
                    doc.allowedDomains.append(element.toString().toLower());
            }
        }
        doc.approveExternal = boolOr(in.value(K::approveExternal), false);
    }
    const QJsonValue data = object.value(K::data);
    if (data.isObject()) {
        const QJsonObject in = data.toObject();
        // These four flags are permissions and default to true, so only a JSON false takes one
        // away; a missing flag, a 0 or the text "false" leaves it granted.
        doc.learnedMemory = boolOr(in.value(K::learnedMemory), true);
        doc.dictationLearning = boolOr(in.value(K::dictationLearning), true);
        doc.memberExport = boolOr(in.value(K::memberExport), true);
        doc.memberDelete = boolOr(in.value(K::memberDelete), true);
    }
    return doc;
}

EffectivePolicy::EffectivePolicy(std::optional<QString> orgId, qint64 version, Doc policy, QStringList blockedTools,
                                 QStringList approvalTools, QStringList suspendedProviders, bool sendViaBackend,
                                 bool managed, std::optional<QString> reason)
    : orgId(std::move(orgId))
    , version(version)
    , policy(std::move(policy))
    , blockedTools(std::move(blockedTools))
    , approvalTools(std::move(approvalTools))
    , suspendedProviders(std::move(suspendedProviders))
    , sendViaBackend(sendViaBackend)
    , managed(managed)
    , reason(std::move(reason))
{
}

const EffectivePolicy &EffectivePolicy::unmanaged()
{
    // Built once, on the first call, and never changed, so callers may hold the reference;
    // EffectivePolicyStore::reset() compares with it and copies from it.
    static const EffectivePolicy value;
    return value;
}

std::optional<EffectivePolicy> EffectivePolicy::decode(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Empty input is a parse error and gives nothing, as does a top-level array. An empty object
    // {} passes and decodes to the default policy, so a caller can tell an unreadable answer from
    // one without restrictions.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return decode(document.object());
}

EffectivePolicy EffectivePolicy::decode(const QJsonObject &object)
{
    EffectivePolicy out;
    out.orgId = optionalString(object.value(u"org_id"));
    // A version that is missing or that wholeNumber() does not accept becomes 0, the same as in a
    // default policy.
    out.version = wholeNumber(object.value(u"version")).value_or(0);
    const QJsonValue doc = object.value(u"policy");
    if (doc.isObject())
        out.policy = Doc::decode(doc.toObject());
    out.blockedTools = stringListOrEmpty(object.value(u"blocked_tools"));
    out.approvalTools = stringListOrEmpty(object.value(u"approval_tools"));
    out.suspendedProviders = stringListOrEmpty(object.value(u"suspended_providers"));
    out.sendViaBackend = boolOr(object.value(u"send_via_backend"), false);
    out.managed = boolOr(object.value(u"managed"), false);
    out.reason = optionalString(object.value(u"reason"));
    if (const auto domain = optionalString(object.value(u"org_domain"))) {
        // " Example.COM " is stored as "example.com"; a text of blanks only leaves orgDomain
        // unset, so a present domain is never empty.
        const QString trimmed = domain->trimmed().toLower();
        if (!trimmed.isEmpty())
            out.orgDomain = trimmed;
    }
    return out;
}

PolicyIntegrationState EffectivePolicy::integrationState(const QString &provider) const
{
    // "Google" becomes "google" and is found by name; a provider outside the vocabulary is looked
    // up as "custom", even if the document has an entry under its own name.
    QString key = provider.toLower();
    if (!OrgPolicyVocabulary::providerKeys().contains(key))
        key = QStringLiteral("custom");
    // The provider's entry wins over the default. The default serves only when there is no entry:
    // an entry with an unknown text reads as allowed, even where the default is "blocked".
    const QString state = policy.integrationProviders.value(key, policy.integrationDefault);
    return fromRawValue<PolicyIntegrationState>(state).value_or(PolicyIntegrationState::allowed);
}

PolicyCapabilityState EffectivePolicy::capabilityState(const QString &capability) const
{
    // Capabilities have no default entry in the document, so one that is not listed is allowed.
    // The key must match exactly, including case.
    const auto it = policy.capabilities.constFind(capability);
    if (it == policy.capabilities.constEnd())
        return PolicyCapabilityState::allowed;
    return fromRawValue<PolicyCapabilityState>(*it).value_or(PolicyCapabilityState::allowed);
}

bool EffectivePolicy::isCapabilityBlocked(const QString &capability) const
{
    return capabilityState(capability) == PolicyCapabilityState::blocked;
}

bool EffectivePolicy::isToolBlocked(const QString &tool) const
{
    return blockedTools.contains(tool, Qt::CaseSensitive);
}

PolicyProviderBadge EffectivePolicy::badge(const QString &provider, bool connected) const
{
    // Compared by the lowered name itself, without the "custom" mapping of integrationState(), so
    // the list can name a provider outside the vocabulary.
    const bool listed = suspendedProviders.contains(provider.toLower(), Qt::CaseSensitive);
    // Checked before the integration state, so a listed and connected provider shows as suspended
    // even where its integration is allowed. A listed provider that is not connected is judged by
    // its integration state alone.
    if (connected && listed)
        return PolicyProviderBadge::suspended;
    switch (integrationState(provider)) {
    case PolicyIntegrationState::allowed:
        return PolicyProviderBadge::none;
    case PolicyIntegrationState::readOnly:
        return PolicyProviderBadge::readOnly;
    case PolicyIntegrationState::blocked:
        // A block suspends a connection that exists, but merely turns off a provider that was
        // never connected.
        return connected ? PolicyProviderBadge::suspended : PolicyProviderBadge::turnedOff;
    }
    return PolicyProviderBadge::none;
}

bool EffectivePolicy::isLocked(ManagedToggle toggle) const
{
    // The flags say what is permitted, so each answer is the negation; a document without "data"
    // locks nothing. A new toggle needs its own case here, or it falls through to false and reads
    // as unlocked.
    switch (toggle) {
    case ManagedToggle::learnedMemory:
        return !policy.learnedMemory;
    case ManagedToggle::dictationLearning:
        return !policy.dictationLearning;
    case ManagedToggle::memberExport:
        return !policy.memberExport;
    case ManagedToggle::memberDelete:
        return !policy.memberDelete;
    }
    return false;
}

} // namespace quillstead
