/*
 * Implements the outcome of a contact look-up and the process-wide registry that passes calls to
 * the installed resolver. An outcome keeps its contacts in one list whatever its kind, and the
 * accessors check the kind before exposing it. The registry reads its backing pointer on each
 * call; while that is null, look-ups come back empty and writes are dropped.
 */
#include "core/Services/Contacts/ContactResolving.h"

namespace quillstead {

namespace MessageCategories {

// "Work" gives `work`, while " work" gives nothing because the space stays. The word "unknown" is
// a known value and differs from no result.
std::optional<MessageCategory> fromRawIfKnown(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    return fromRawValue<MessageCategory>(QStringView(text->toLower()));
}

} // namespace MessageCategories

ContactResolution::ContactResolution(Kind kind, QList<ResolvedContact> contacts)
    : m_kind(kind)
    , m_contacts(std::move(contacts))
{
}

ContactResolution ContactResolution::resolved(ResolvedContact contact)
{
    return ContactResolution(Kind::resolved, {std::move(contact)});
}

// The list is stored as given: its length and best-first order are the caller's duty.
ContactResolution ContactResolution::needsDisambiguation(QList<ResolvedContact> candidates)
{
    return ContactResolution(Kind::needsDisambiguation, std::move(candidates));
}

ContactResolution ContactResolution::notFound()
{
    return ContactResolution(Kind::notFound, {});
}

// The pointer leads into this object's own list, so keep the resolution alive while using it;
// don't call this on a temporary and store the result.
const ResolvedContact *ContactResolution::contact() const
{
    return m_kind == Kind::resolved && !m_contacts.isEmpty() ? &m_contacts.first() : nullptr;
}

const QList<ResolvedContact> &ContactResolution::candidates() const
{
    // A shared empty list, so the function can return a reference for the other kinds too.
    static const QList<ResolvedContact> none;
    return m_kind == Kind::needsDisambiguation ? m_contacts : none;
}

ContactResolverRegistry &ContactResolverRegistry::shared()
{
    static ContactResolverRegistry *registry = new ContactResolverRegistry; // lives as long as the process
    return *registry;
}

void ContactResolverRegistry::install(std::shared_ptr<ContactResolving> resolver)
{
    // The old resolver is destroyed here unless a `resolve` still in progress holds its own
    // reference; then it goes when that finishes.
    m_backing = std::move(resolver);
}

QCoro::Task<ContactResolution> ContactResolverRegistry::resolve(QString query, QString channel,
                                                                std::optional<QString> contextHint,
                                                                std::optional<MessageCategory> category)
{
    // Held for the whole wait: an installation meanwhile must not release the resolver under it.
    const std::shared_ptr<ContactResolving> backing = m_backing;
    if (!backing)
        co_return ContactResolution::notFound();
    // `co_await` rather than returning the inner task keeps this frame, and with it `backing`,
    // alive until the answer arrives.
    co_return co_await backing->resolve(std::move(query), std::move(channel), std::move(contextHint), category);
}

void ContactResolverRegistry::recordConfirmation(const QString &query, const QString &channel, const QString &contactId)
{
    if (m_backing)
        m_backing->recordConfirmation(query, channel, contactId);
}

void ContactResolverRegistry::recordRejection(const QString &query, const QString &channel, const QString &contactId)
{
    if (m_backing)
        m_backing->recordRejection(query, channel, contactId);
}

std::optional<QString> ContactResolverRegistry::displayName(const QString &address, const QString &channel)
{
    return m_backing ? m_backing->displayName(address, channel) : std::nullopt;
}

std::optional<QString> ContactResolverRegistry::preference(const QString &contactId, const QString &key)
{
    return m_backing ? m_backing->preference(contactId, key) : std::nullopt;
}

void ContactResolverRegistry::setPreference(const QString &contactId, const QString &key, const QString &value)
{
    if (m_backing)
        m_backing->setPreference(contactId, key, value);
}

} // namespace quillstead
