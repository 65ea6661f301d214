#pragma once

#include <QChar>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

namespace quillstead {

// One value per connected account of a provider, each served until its expiry. The key rule is
// the one every provider token holder shares: an absent account, or one that is empty once blanks
// and tabs are trimmed from both ends, is "__primary__" (the provider's default account); any
// other account is its trimmed text, case-sensitive. Line breaks are not trimmed.
template <typename Value>
class AccountKeyedCache
{
public:
    static inline const QString primaryKey = QStringLiteral("__primary__");

    static QString key(const std::optional<QString> &account)
    {
        if (!account)
            return primaryKey;
        const auto isBlank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
        qsizetype begin = 0;
        qsizetype end = account->size();
        while (begin < end && isBlank(account->at(begin)))
            ++begin;
        while (end > begin && isBlank(account->at(end - 1)))
            --end;
        if (begin == end)
            return primaryKey;
        return account->mid(begin, end - begin);
    }

    // The value stored under the account's key while its expiry is later than `now`. An expired
    // entry stays stored but is never served.
    std::optional<Value> value(const std::optional<QString> &account, const QDateTime &now) const
    {
        const auto found = m_entries.constFind(key(account));
        if (found == m_entries.constEnd() || !(found->expiresAt > now))
            return std::nullopt;
        return found->value;
    }

    void store(Value value, const std::optional<QString> &account, QDateTime expiresAt)
    {
        m_entries.insert(key(account), Entry{std::move(value), std::move(expiresAt)});
    }

    // The primary key (an absent or blank account, or "__primary__" itself) removes every entry:
    // the backend decides which account is the default, so no entry is known not to be it.
    void invalidate(const std::optional<QString> &account)
    {
        const QString removed = key(account);
        if (removed == primaryKey)
            m_entries.clear();
        else
            m_entries.remove(removed);
    }

    void clear() { m_entries.clear(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }
    bool contains(const QString &key) const { return m_entries.contains(key); }

private:
    struct Entry
    {
        Value value;
        QDateTime expiresAt;
    };
    QHash<QString, Entry> m_entries;
};

} // namespace quillstead
