#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace quillstead {

class Defaults;

// Keys of the connection cache, suffixed by the sign-in client identifier so builds configured for
// different sign-in clients keep separate caches.
namespace ConnectionScope {

// Defined in the source file: an inline QString is initialised at start by every file that includes this.
extern const QString connectionHostKey;
extern const QString instanceStatusKey;
extern const QString statusConfirmedAtKey;

// The base key alone for an empty client identifier, else "<base>.<clientId>".
QString key(const QString &base, const QString &clientId);

} // namespace ConnectionScope

// Where the user's cloud instance answers and what its status was last seen to be, in the user
// defaults. Every access computes its key afresh from scopeClientId, so changing the scope switches
// to another set of values; nothing is copied between scopes. Statuses are the instance service's
// raw text.
class ConnectionStore
{
public:
    // nullptr: the shared user defaults, looked up at each access (tests swap them).
    explicit ConnectionStore(Defaults *defaults = nullptr);

    static ConnectionStore &shared();

    QString scopeClientId() const { return m_scopeClientId; }
    void setScopeClientId(const QString &clientId) { m_scopeClientId = clientId; }

    std::optional<QString> connectionHost() const;
    void setConnectionHost(const std::optional<QString> &host); // none removes the key

    std::optional<QString> lastKnownInstanceStatus() const;
    void setLastKnownInstanceStatus(const std::optional<QString> &status); // none removes the key

    // Stored as seconds since 1970; none is stored as 0, and 0 or less reads as none.
    std::optional<QDateTime> lastStatusConfirmedAt() const;
    void setLastStatusConfirmedAt(const std::optional<QDateTime> &when);

    // Removes the three keys of the current scope only.
    void clear();

private:
    Defaults &defaults() const;
    void setOrRemove(const QString &base, const std::optional<QString> &value);
    QString scoped(const QString &base) const { return ConnectionScope::key(base, m_scopeClientId); }

    Defaults *m_defaults;
    QString m_scopeClientId;
};

} // namespace quillstead
