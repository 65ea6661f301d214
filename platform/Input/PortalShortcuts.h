#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <vector>

class QDBusMessage;
class QDBusServiceWatcher;

namespace quillstead {

class PortalRequest;

// The desktop portal's global shortcuts (org.freedesktop.portal.GlobalShortcuts): one session for
// the application's life, whose shortcuts report their press (activated) and release (deactivated)
// whatever window has the focus. Main thread; nothing here waits on the bus.
class PortalShortcuts : public QObject
{
    Q_OBJECT
public:
    struct Shortcut
    {
        QString id;
        QString description;
        // In the shortcuts syntax of the portal ("LOGO+F5", "Alt_R"); a key the user stored in the
        // desktop's settings for this id wins over it.
        QString preferredTrigger;
        bool operator==(const Shortcut &) const = default;
    };

    enum class State {
        idle,        // not started
        starting,    // asked the portal; no answer yet
        ready,       // the session is live
        unavailable, // no portal offers global shortcuts on this desktop
        declined,    // the user (or the desktop) refused the session
        lost,        // the portal closed the session or went away
    };
    Q_ENUM(State)

    // `token` is the stable last element of the session's path: KDE names the shortcut group after
    // it, so two sessions of this application need two.
    explicit PortalShortcuts(QDBusConnection bus, QString token = sessionToken(), QObject *parent = nullptr);
    ~PortalShortcuts() override;

    // Starts the session with these shortcuts, or replaces them: a live session is closed and a new
    // one made, since a portal may bind a session's shortcuts only once without asking the user.
    void setShortcuts(std::vector<Shortcut> shortcuts);
    State state() const { return m_state; }
    // What the desktop says triggers a shortcut ("Right Alt"); empty when it gave none, which means
    // the user has to assign a key in the desktop's settings.
    QString triggerDescription(const QString &id) const { return m_triggers.value(id); }
    bool isHeld(const QString &id) const { return m_held.contains(id); }

    // The application's first session token.
    static QString sessionToken();

Q_SIGNALS:
    void stateChanged(quillstead::PortalShortcuts::State state);
    void activated(const QString &id);
    void deactivated(const QString &id);
    // The trigger descriptions changed (after the session starts, or the user reassigned a key).
    void triggersChanged();

private Q_SLOTS:
    void onActivated(const QDBusMessage &message);
    void onDeactivated(const QDBusMessage &message);
    void onShortcutsChanged(const QDBusMessage &message);
    void onSessionClosed(const QDBusMessage &message);

private:
    void askVersion();
    void createSession();
    void sessionAnswered(uint response, const QVariantMap &results);
    void listShortcuts();
    void closeSession();
    void setState(State state);
    void releaseAll();
    void readTriggers(const QVariant &shortcuts);
    bool fromOurSession(const QDBusMessage &message) const;

    QDBusConnection m_bus;
    QString m_token;
    QDBusServiceWatcher *m_watcher = nullptr;
    std::vector<Shortcut> m_shortcuts;
    State m_state = State::idle;
    // The request out, if any: dropped when the session it was for is gone.
    QPointer<PortalRequest> m_request;
    // Counts version questions, so a late answer to an older one is dropped.
    int m_versionAsked = 0;
    QString m_sessionPath;
    QHash<QString, QString> m_triggers;
    QSet<QString> m_held;
    // Shortcuts changed while a request was out: the session is made again once it answers.
    bool m_restartWanted = false;
};

} // namespace quillstead
