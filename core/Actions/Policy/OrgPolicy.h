#pragma once

#include "core/Services/Coding/WireEnum.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

namespace quillstead {

// The organisation policy in force for the signed-in user, as the backend computes it. Pure values:
// every question here may be asked from any thread.

// Unknown texts of these states are nothing to fromRawValue; the policy's questions read them as allowed.
enum class PolicyIntegrationState { allowed, readOnly, blocked };
enum class PolicyCapabilityState { allowed, needsApproval, blocked };
// The "data" flags an organisation may lock, in this order.
enum class ManagedToggle { learnedMemory, dictationLearning, memberExport, memberDelete };
enum class PolicyProviderBadge { none, turnedOff, suspended, readOnly };

template <>
struct WireEnumTraits<PolicyIntegrationState>
{
    static constexpr std::string_view typeName = "PolicyIntegrationState";
    static constexpr std::array cases{
        std::pair{PolicyIntegrationState::allowed, std::string_view("allowed")},
        std::pair{PolicyIntegrationState::readOnly, std::string_view("read_only")},
        std::pair{PolicyIntegrationState::blocked, std::string_view("blocked")},
    };
};

template <>
struct WireEnumTraits<PolicyCapabilityState>
{
    static constexpr std::string_view typeName = "PolicyCapabilityState";
    static constexpr std::array cases{
        std::pair{PolicyCapabilityState::allowed, std::string_view("allowed")},
        std::pair{PolicyCapabilityState::needsApproval, std::string_view("needs_approval")},
        std::pair{PolicyCapabilityState::blocked, std::string_view("blocked")},
    };
};

template <>
struct WireEnumTraits<ManagedToggle>
{
    static constexpr std::string_view typeName = "ManagedToggle";
    static constexpr std::array cases{
        std::pair{ManagedToggle::learnedMemory, std::string_view("learned_memory")},
        std::pair{ManagedToggle::dictationLearning, std::string_view("dictation_learning")},
        std::pair{ManagedToggle::memberExport, std::string_view("member_export")},
        std::pair{ManagedToggle::memberDelete, std::string_view("member_delete")},
    };
};

namespace OrgPolicyVocabulary {
// Providers the document names one by one; any other provider is looked up under "custom".
const QSet<QString> &providerKeys();

inline constexpr char16_t capabilityEmailSend[] = u"email_send";
inline constexpr char16_t capabilityMessageSend[] = u"message_send";
inline constexpr char16_t capabilityCalendarWrite[] = u"calendar_write";
inline constexpr char16_t capabilityScheduledTasks[] = u"scheduled_tasks";
inline constexpr char16_t capabilityFileWrite[] = u"file_write";
inline constexpr char16_t capabilityBrowserPurchase[] = u"browser_purchase";
inline constexpr char16_t capabilityFileShareExternal[] = u"file_share_external";

// Any other recipient mode behaves like "open".
inline constexpr char16_t recipientModeOpen[] = u"open";
inline constexpr char16_t recipientModeInternalOnly[] = u"internal_only";
inline constexpr char16_t recipientModeAllowList[] = u"allow_list";
} // namespace OrgPolicyVocabulary

namespace PolicyAnalytics {
// The boolean property an approval event carries: did the organisation refuse the action.
inline constexpr char propertyKey[] = "policy_blocked";
} // namespace PolicyAnalytics

namespace OrgPolicyCopy {
// Defined in the source file: an inline QString is initialised at start by every file that includes this.
extern const QString blockedCard;
extern const QString providerTurnedOff;
extern const QString providerSuspended;
extern const QString providerReadOnly;
extern const QString managedCaption;
extern const QString pendingAdminApproval;
extern const QString learnedMemoryTitle;
extern const QString dictationLearningTitle;

// True only for a present text equal to blockedCard: how a failed card tells a refusal from a failure.
bool isBlockedMessage(const std::optional<QString> &text);
// The text of a badge; empty for none.
QString badgeText(PolicyProviderBadge badge);
} // namespace OrgPolicyCopy

// A refusal by the organisation policy. Thrown by the organisation send; its description is always
// OrgPolicyCopy::blockedCard, whatever reason the backend gave. Not a ClientFailure: a refusal is the
// policy's answer, not a failed call, and no caller may retry or word it as one.
class PolicyBlock : public std::exception
{
public:
    PolicyBlock() = default;
    PolicyBlock(QString reason, std::optional<QString> capability = {}, std::optional<QString> provider = {})
        : reason(std::move(reason))
        , capability(std::move(capability))
        , provider(std::move(provider))
    {
    }

    QString reason = OrgPolicyCopy::blockedCard;
    std::optional<QString> capability;
    std::optional<QString> provider;

    QString localizedDescription() const { return OrgPolicyCopy::blockedCard; }
    const char *what() const noexcept override;

    bool operator==(const PolicyBlock &other) const
    {
        return reason == other.reason && capability == other.capability && provider == other.provider;
    }
};

struct EffectivePolicy
{
    // The object under "policy".
    struct Doc
    {
        // The JSON keys of the document.
        struct K
        {
            static constexpr char16_t integrations[] = u"integrations";
            static constexpr char16_t capabilities[] = u"capabilities";
            static constexpr char16_t recipients[] = u"recipients";
            static constexpr char16_t data[] = u"data";
            static constexpr char16_t defaultState[] = u"default";
            static constexpr char16_t providers[] = u"providers";
            static constexpr char16_t mode[] = u"mode";
            static constexpr char16_t approveExternal[] = u"approve_external";
            static constexpr char16_t allowedDomains[] = u"allowed_domains";
            static constexpr char16_t learnedMemory[] = u"learned_memory";
            static constexpr char16_t dictationLearning[] = u"dictation_learning";
            static constexpr char16_t memberExport[] = u"member_export";
            static constexpr char16_t memberDelete[] = u"member_delete";
        };

        QString integrationDefault = QStringLiteral("allowed");
        QMap<QString, QString> integrationProviders;
        QMap<QString, QString> capabilities;
        QString recipientMode = QStringLiteral("open");
        QStringList allowedDomains; // lower-cased
        bool approveExternal = false;
        bool learnedMemory = true;
        bool dictationLearning = true;
        bool memberExport = true;
        bool memberDelete = true;

        // Lenient field by field: what is missing or of another type keeps its default.
        static Doc decode(const QJsonObject &object);
        bool operator==(const Doc &) const = default;
    };

    std::optional<QString> orgId;
    qint64 version = 0;
    Doc policy;
    QStringList blockedTools;
    QStringList approvalTools;
    QStringList suspendedProviders;
    bool sendViaBackend = false;
    // The master switch: while false the preflight and the client action gate allow everything.
    bool managed = false;
    std::optional<QString> reason;
    // Trimmed and lower-cased; nothing when empty.
    std::optional<QString> orgDomain;

    EffectivePolicy() = default;
    // Member-wise over the fields up to `reason`; orgDomain stays nothing.
    EffectivePolicy(std::optional<QString> orgId, qint64 version, Doc policy, QStringList blockedTools,
                    QStringList approvalTools, QStringList suspendedProviders, bool sendViaBackend, bool managed,
                    std::optional<QString> reason);

    // The policy of a user outside any organisation: everything allowed.
    static const EffectivePolicy &unmanaged();

    // Lenient field by field; fails (nothing) only when the top level is not a JSON object.
    static std::optional<EffectivePolicy> decode(const QByteArray &json);
    static EffectivePolicy decode(const QJsonObject &object);

    PolicyIntegrationState integrationState(const QString &provider) const;
    PolicyCapabilityState capabilityState(const QString &capability) const;
    // needsApproval does not count as blocked.
    bool isCapabilityBlocked(const QString &capability) const;
    // Exact, case-sensitive.
    bool isToolBlocked(const QString &tool) const;
    PolicyProviderBadge badge(const QString &provider, bool connected) const;
    // Reads the document's flag only, not `managed`.
    bool isLocked(ManagedToggle toggle) const;

    bool operator==(const EffectivePolicy &) const = default;
};

} // namespace quillstead
