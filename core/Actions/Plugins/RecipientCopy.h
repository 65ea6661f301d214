#pragma once

#include "core/Actions/Plugins/ActionPlugin.h"
#include "core/Services/Contacts/ContactResolving.h"

#include <QString>
#include <QStringList>

namespace quillstead {

// What a mail or messaging plugin answers with when a name does not become one address.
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

// The failed executions of those two look-ups: "not_found", and "ambiguous" with the number of
// candidates.
inline ActionExecution notFoundExecution(const QString &query)
{
    return ActionExecution::failed(notFound(query), QStringLiteral("not_found"));
}

inline ActionExecution ambiguousExecution(const QString &query, const QList<ResolvedContact> &candidates,
                                          const QString &advice = QStringLiteral("Be more specific."))
{
    return {false,
            ambiguous(query, candidates, advice),
            {{QStringLiteral("error"), QStringLiteral("ambiguous")},
             {QStringLiteral("candidates"), QString::number(candidates.size())}}};
}

// The tag's "context" as a category: nothing when absent or not one of the four words.
inline std::optional<MessageCategory> tagCategory(const TagFields &fields)
{
    const auto context = fields.constFind(QStringLiteral("context"));
    return MessageCategories::fromRawIfKnown(context == fields.cend() ? std::nullopt
                                                                      : std::optional<QString>(*context));
}

} // namespace RecipientCopy
} // namespace quillstead
