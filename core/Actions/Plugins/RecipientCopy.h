#pragma once

#include "core/Services/Contacts/ContactResolving.h"

#include <QString>
#include <QStringList>

namespace quillstead {

// The lines a mail plugin answers with when a name does not become one address.
namespace RecipientCopy {

inline QString noAddress(const ResolvedContact &contact)
{
    return QStringLiteral("_\u2717 ") + contact.displayName + QStringLiteral(" has no email address on file_");
}

// Names at most the first three candidates; `advice` closes the sentence.
inline QString ambiguous(const QString &query, const QList<ResolvedContact> &candidates,
                         const QString &advice = QStringLiteral("Be more specific."))
{
    QStringList names;
    for (const ResolvedContact &candidate : candidates.mid(0, 3))
        names.append(candidate.displayName);
    return QStringLiteral("_\u26A0 Multiple matches for ") + query + QStringLiteral(": ")
        + names.join(QStringLiteral(", ")) + QStringLiteral(". ") + advice + u'_';
}

inline QString notFound(const QString &query)
{
    return QStringLiteral("_\u2717 Couldn't find ") + query + QStringLiteral(" in your contacts_");
}

} // namespace RecipientCopy
} // namespace quillstead
