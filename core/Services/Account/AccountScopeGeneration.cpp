/*
 * Counts account changes by comparing the bound account with the last one seen, both when the
 * notifier signals and whenever current() is asked.
 */
#include "core/Services/Account/AccountScopeGeneration.h"

#include "core/Services/Account/AccountScope.h"

namespace quillstead {

AccountScopeGeneration::AccountScopeGeneration(std::function<void()> onChange)
    : m_onChange(std::move(onChange))
    , m_scope(AccountScope::currentId())
{
    QObject::connect(&AccountScope::notifier(), &AccountScopeNotifier::changed, &m_watch, [this] { follow(); });
}

quint64 AccountScopeGeneration::current()
{
    follow();
    return m_generation;
}

void AccountScopeGeneration::follow()
{
    std::optional<QString> bound = AccountScope::currentId();
    if (bound == m_scope)
        return;
    // Scope and count are updated before the callback, so a callback that calls current() finds no
    // difference and does not recurse.
    m_scope = std::move(bound);
    ++m_generation;
    if (m_onChange)
        m_onChange();
}

} // namespace quillstead
