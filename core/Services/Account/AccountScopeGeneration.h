#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quillstead {

// For what a service keeps for the bound account (cached tokens, statuses): counts the bound
// account's changes, so work begun under one account can tell when it ends whether that account is
// still the one bound, and runs `onChange` (which empties what was kept) at each change, whether
// announced by AccountScope's notifier or found at the next check. Lives on the main thread.
class AccountScopeGeneration
{
public:
    explicit AccountScopeGeneration(std::function<void()> onChange);
    AccountScopeGeneration(const AccountScopeGeneration &) = delete;
    AccountScopeGeneration &operator=(const AccountScopeGeneration &) = delete;

    // The current count, after checking the bound account (A to B and back to A is two changes).
    quint64 current();
    bool isCurrent(quint64 generation) { return current() == generation; }

private:
    void follow();

    std::function<void()> m_onChange;
    std::optional<QString> m_scope;
    quint64 m_generation = 0;
    QObject m_watch; // context of the notifier connection
};

} // namespace quillstead
