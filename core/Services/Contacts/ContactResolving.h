#pragma once

// How an action turns a person it names ("Marlo") into one contact with an address on a channel:
// the resolver interface, its records, and the process-wide registry every caller holds. The
// resolver itself is installed by the application once the contact memory exists; until then the
// registry finds nobody. Main thread.

#include "core/Services/Coding/WireEnum.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace quillstead {

// The kind of relationship a message belongs to; it biases the choice between namesakes.
// Raw values are the case names (`rawValue`, and `fromRawValue`, which matches exactly).
enum class MessageCategory { personal, work, family, unknown };

template <>
struct WireEnumTraits<MessageCategory>
{
    static constexpr std::string_view typeName = "MessageCategory";
    static constexpr std::array cases{std::pair{MessageCategory::personal, std::string_view("personal")},
                                      std::pair{MessageCategory::work, std::string_view("work")},
                                      std::pair{MessageCategory::family, std::string_view("family")},
                                      std::pair{MessageCategory::unknown, std::string_view("unknown")}};
    static constexpr bool jsonCodable = false;
};

namespace MessageCategories {
// Lower-cased (not trimmed), then exact; nothing for no text, empty text or any other word.
std::optional<MessageCategory> fromRawIfKnown(const std::optional<QString> &text);
} // namespace MessageCategories

// One candidate contact as the resolver hands it out. Every field but `confidence` and `hint` is
// the contact memory's stored value.
struct ResolvedContact
{
    QString id;
    QString displayName;
    std::optional<QString> imessageAddress;
    std::optional<QString> slackUserId;
    std::optional<QString> slackTeamId;
    std::optional<QString> slackHandle;
    std::optional<QString> gmailAddress; // the one e-mail address: mail, invitations, Microsoft look-ups
    std::optional<QString> category;     // stored text, not parsed
    std::optional<QString> role;
    double confidence = 0; // 0 to 1
    QString hint;          // a short reason shown beside the name

    bool operator==(const ResolvedContact &) const = default;
};

// The outcome of one resolution. Callers switch over the kind; there is no equality.
class ContactResolution
{
public:
    enum class Kind { resolved, needsDisambiguation, notFound };

    static ContactResolution resolved(ResolvedContact contact);
    // Two or three plausible contacts, best first; the caller names them and picks none.
    static ContactResolution needsDisambiguation(QList<ResolvedContact> candidates);
    static ContactResolution notFound();

    Kind kind() const { return m_kind; }
    // The chosen contact; nullptr unless resolved.
    const ResolvedContact *contact() const;
    // The candidates; empty unless needsDisambiguation.
    const QList<ResolvedContact> &candidates() const;

private:
    ContactResolution(Kind kind, QList<ResolvedContact> contacts);
    Kind m_kind;
    QList<ResolvedContact> m_contacts;
};

// The resolver behind every action that names a person. Channel keys ("any", "gmail", "outlook",
// "slack", "imessage", "calendar", "teams") are compared exactly.
class ContactResolving
{
public:
    virtual ~ContactResolving() = default;

    // Never throws.
    virtual QCoro::Task<ContactResolution> resolve(QString query, QString channel, std::optional<QString> contextHint,
                                                   std::optional<MessageCategory> category)
        = 0;
    // `contactId` is the contact's id or one of its addresses on that channel.
    virtual void recordConfirmation(const QString &query, const QString &channel, const QString &contactId) = 0;
    virtual void recordRejection(const QString &query, const QString &channel, const QString &contactId) = 0;
    virtual std::optional<QString> displayName(const QString &address, const QString &channel) = 0;
    virtual std::optional<QString> preference(const QString &contactId, const QString &key) = 0;
    virtual void setPreference(const QString &contactId, const QString &key, const QString &value) = 0;
};

// The one registry callers hold: it forwards to the installed resolver, so a new installation
// reaches every caller at once. With nothing installed it finds nobody and records nothing.
class ContactResolverRegistry final : public ContactResolving
{
public:
    static ContactResolverRegistry &shared();

    // Replaces (and releases) the installed resolver; nullptr uninstalls.
    void install(std::shared_ptr<ContactResolving> resolver);
    bool hasResolver() const { return m_backing != nullptr; }

    QCoro::Task<ContactResolution> resolve(QString query, QString channel, std::optional<QString> contextHint,
                                           std::optional<MessageCategory> category) override;
    void recordConfirmation(const QString &query, const QString &channel, const QString &contactId) override;
    void recordRejection(const QString &query, const QString &channel, const QString &contactId) override;
    std::optional<QString> displayName(const QString &address, const QString &channel) override;
    std::optional<QString> preference(const QString &contactId, const QString &key) override;
    void setPreference(const QString &contactId, const QString &key, const QString &value) override;

private:
    std::shared_ptr<ContactResolving> m_backing;
};

} // namespace quillstead
