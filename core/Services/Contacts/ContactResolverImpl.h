#pragma once

#include "core/Services/Contacts/ContactMemory.h"
#include "core/Services/Contacts/ContactResolving.h"

#include <QString>

#include <functional>

namespace quillstead {

class DisambiguationCenter;
class IMessageRecency;

// Which contact a name means on a channel, from the contact memory: learned aliases and name
// matches, else a token-wise fuzzy match; one entry per person across accounts; recently texted
// people favoured on "imessage"; then the ranker's decision. An ambiguous answer is also posted to
// the disambiguation center. Confirmations, rejections and preferences are stored and mirrored to
// the backend. Main thread; resolution never throws.
class ContactResolverImpl final : public ContactResolving
{
public:
    // `startImport` runs the address-book import when access is already granted (never asking).
    ContactResolverImpl(ContactMemory &memory, IMessageRecency &recency, DisambiguationCenter &disambiguation,
                        std::function<void()> startImport = {});

    // Starts opening the memory (without waiting), starts the import and fills the recency cache; once per
    // resolver.
    void prewarm();

    QCoro::Task<ContactResolution> resolve(QString query, QString channel, std::optional<QString> contextHint,
                                           std::optional<MessageCategory> category) override;
    void recordConfirmation(const QString &query, const QString &channel, const QString &contactId) override;
    void recordRejection(const QString &query, const QString &channel, const QString &contactId) override;
    std::optional<QString> displayName(const QString &address, const QString &channel) override;
    std::optional<QString> preference(const QString &contactId, const QString &key) override;
    void setPreference(const QString &contactId, const QString &key, const QString &value) override;

    // resolve() without the task: it never suspends.
    ContactResolution resolveNow(const QString &query, const QString &channel,
                                 const std::optional<QString> &contextHint, std::optional<MessageCategory> category);

    // The sum over query tokens of the closest edit distance to a name token (99 when the contact
    // has none); 0 for a query without tokens.
    static int fuzzyDistance(const QString &query, const ContactMemory::Candidate &candidate);
    // Levenshtein distance over user-perceived characters.
    static int editDistance(const QString &a, const QString &b);

private:
    // An address of the channel maps to its contact; anything else stays as given.
    QString resolveToContactId(const QString &idOrAddress, const QString &channel);

    ContactMemory &m_memory;
    IMessageRecency &m_recency;
    DisambiguationCenter &m_disambiguation;
    std::function<void()> m_startImport;
    bool m_didPrewarm = false;
};

} // namespace quillstead
