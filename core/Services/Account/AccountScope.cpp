/*
 * Keeps the identifier of the bound account in the user defaults and announces when it changes.
 * bind() and clear() write the store before they emit, so an observer that calls currentId() from
 * the signal already reads the new state.
 */
#include "core/Services/Account/AccountScope.h"

#include "core/Services/Config/Defaults.h"

namespace quillstead {

const QString quillsteadAccountChanged = QStringLiteral("quillstead.account.changed");

namespace AccountScope {

const QString DefaultsKey = QStringLiteral("quillstead.account.id");
const QString UnscopedSegment = QStringLiteral("_unscoped");

} // namespace AccountScope

std::optional<QString> AccountScope::currentId()
{
    // An empty stored string counts as no account, so pathSegment() never returns an empty folder
    // name.
    const auto stored = Defaults::shared().string(DefaultsKey);
    if (!stored || stored->isEmpty())
        return std::nullopt;
    return stored;
}

QString AccountScope::pathSegment()
{
    return currentId().value_or(UnscopedSegment);
}

bool AccountScope::isUsableSegment(const QString &id)
{
    return !id.isEmpty() && id != QLatin1String(".") && id != QLatin1String("..") && !id.contains(QLatin1Char('/'))
        && !id.contains(QLatin1Char('\\')) && !id.contains(QChar(u'\0'));
}

QString AccountScope::scopedKey(const QString &base, const std::optional<QString> &accountId)
{
    // Base "theme" with the identifier " 42 " gives "theme.42".
    const QString id = accountId ? accountId->trimmed() : QString();
    return id.isEmpty() ? base : base + QLatin1Char('.') + id;
}

void AccountScope::bind(const QString &id)
{
    const QString trimmed = id.trimmed();
    if (trimmed.isEmpty())
        return;
    if (!isUsableSegment(trimmed))
        return; // the sign-in service logs the refusal
    // Read before the write below, which would otherwise hide whether the account changed. Binding
    // the same identifier again emits nothing.
    const auto previous = currentId();
    Defaults::shared().set(DefaultsKey, trimmed);
    if (previous && *previous == trimmed)
        return;
    Q_EMIT notifier().changed();
}

void AccountScope::clear()
{
    const auto previous = currentId();
    Defaults::shared().remove(DefaultsKey);
    if (previous)
        Q_EMIT notifier().changed();
}

AccountScopeNotifier &AccountScope::notifier()
{
    // Never deleted, so connections and late calls during process exit cannot meet a destroyed
    // static object.
    static AccountScopeNotifier *instance = new AccountScopeNotifier; // lives as long as the process
    return *instance;
}

} // namespace quillstead
