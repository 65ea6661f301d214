#pragma once

// The rules that turn the contact memory's candidates for a name into one contact, a short list to
// choose from, or none; they also merge one person's copies from several connected accounts and
// write the short reason shown beside each choice. Pure functions over values; the time is passed in.

#include "core/Services/Contacts/ContactMemory.h"
#include "core/Services/Contacts/ContactResolving.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace quillstead::ContactRanker {

struct Scored
{
    ContactMemory::Candidate candidate;
    double score = 0;
    QString hint;
};

// One entry per channel key (the iMessage address, the Slack user id, else the lower-cased e-mail
// address), first-seen order; a later copy without an account key replaces an earlier one with one.
QList<ContactMemory::Candidate> collapseAccountDuplicates(const QList<ContactMemory::Candidate> &candidates,
                                                          const QString &channel);

double score(const ContactMemory::Candidate &candidate, const QString &query, const QString &channel,
             const QSet<QString> &imessageRecentIds, std::optional<MessageCategory> messageCategory,
             const QDateTime &now);

QString hint(const ContactMemory::Candidate &candidate, const QString &channel, const QSet<QString> &imessageRecentIds,
             const QDateTime &now);

// A clear winner (above 1.2 and more than 0.4 ahead) is resolved; otherwise the first three scoring
// at least 0.5 form the short list (one of them is resolved, none is not found).
ContactResolution decide(const QList<ContactMemory::Candidate> &candidates, const QString &query,
                         const QString &channel, const QSet<QString> &imessageRecentIds,
                         std::optional<MessageCategory> messageCategory, const QDateTime &now);

// The resolver's record of a stored contact.
ResolvedContact resolvedContact(const ContactMemory::StoredContact &contact, double confidence, const QString &hint);

} // namespace quillstead::ContactRanker
