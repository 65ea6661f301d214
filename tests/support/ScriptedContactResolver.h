/*
 * Answers contact lookups from hash tables the test fills, and logs resolve, confirmation and
 * rejection calls in lists the test reads back. The logs never feed the answers: after a recorded
 * rejection, the same query still resolves as before. Preferences work both ways, since
 * setPreference writes the table that preference reads.
 */
#pragma once

#include "core/Services/Contacts/ContactResolving.h"

#include <QHash>
#include <QList>

namespace quillstead::test {

// A resolver with answers set by hand: each query (exactly as passed) answers what `answers` holds
// for it, anything else notFound. Every call is recorded.
class ScriptedContactResolver final : public ContactResolving
{
public:
    struct ResolveCall
    {
        QString query;
        QString channel;
        std::optional<QString> contextHint;
        std::optional<MessageCategory> category;
    };
    struct Recorded
    {
        QString query;
        QString channel;
        QString contactId;
        // Memberwise, so a test can compare a whole list of records with the expected one.
        bool operator==(const Recorded &) const = default;
    };

    QHash<QString, ContactResolution> answers;
    QHash<QString, QString> displayNames;                // address -> name
    QHash<QString, QHash<QString, QString>> preferences; // contact id -> key -> value

    QList<ResolveCall> resolveCalls;
    QList<Recorded> confirmations;
    QList<Recorded> rejections;

    static ResolvedContact contact(QString id, QString displayName, std::optional<QString> gmailAddress = std::nullopt)
    {
        ResolvedContact contact;
        contact.id = std::move(id);
        contact.displayName = std::move(displayName);
        contact.gmailAddress = std::move(gmailAddress);
        contact.confidence = 0.9;
        return contact;
    }

    QCoro::Task<ContactResolution> resolve(QString query, QString channel, std::optional<QString> contextHint,
                                           std::optional<MessageCategory> category) override
    {
        resolveCalls.append({query, channel, contextHint, category});
        // The query alone picks the answer: "Ann" asked on two channels leaves two log entries but
        // gets the same result.
        const auto it = answers.constFind(query);
        co_return it == answers.cend() ? ContactResolution::notFound() : *it;
    }
    void recordConfirmation(const QString &query, const QString &channel, const QString &contactId) override
    {
        confirmations.append({query, channel, contactId});
    }
    void recordRejection(const QString &query, const QString &channel, const QString &contactId) override
    {
        rejections.append({query, channel, contactId});
    }
    std::optional<QString> displayName(const QString &address, const QString &) override
    {
        // The address must match a key exactly, case included; the second argument plays no part.
        const auto it = displayNames.constFind(address);
        return it == displayNames.cend() ? std::nullopt : std::optional<QString>(*it);
    }
    std::optional<QString> preference(const QString &contactId, const QString &key) override
    {
        // An unknown contact yields an empty hash here, so the lookup below simply misses and no
        // entry is added.
        const auto values = preferences.value(contactId);
        const auto it = values.constFind(key);
        return it == values.cend() ? std::nullopt : std::optional<QString>(*it);
    }
    void setPreference(const QString &contactId, const QString &key, const QString &value) override
    {
        // Creates the contact's inner hash on first use; setting a key again replaces its value.
        preferences[contactId][key] = value;
    }
};

} // namespace quillstead::test
