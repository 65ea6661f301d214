#pragma once

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <deque>

class QDBusMessage;

namespace quillstead {

class PortalRequest;

// Keys sent into the focused application through the desktop portal's remote desktop session
// (org.freedesktop.portal.RemoteDesktop), keyboard only. One session, made on first use and kept for
// the application's life: each new one may cost the user a dialog or a notification. Main thread;
// nothing here blocks on the bus.
//
// Keys go one at a time, each once the portal answered the one before: xdg-desktop-portal hands each
// call on from a thread of its own, so keys sent together may reach the compositor out of order (a
// chord's Ctrl released before its V arrives, and a "v" typed in place of a paste).
class PortalKeyboard : public QObject
{
    Q_OBJECT
public:
    enum class State {
        idle,        // not started
        starting,    // asked the portal; no answer yet
        ready,       // keys can be sent
        unavailable, // no portal offers remote keyboards on this desktop
        declined,    // the user (or the desktop) refused the session, or gave no keyboard
        lost,        // the portal closed the session or went away
    };
    Q_ENUM(State)

    explicit PortalKeyboard(QDBusConnection bus, QObject *parent = nullptr);
    ~PortalKeyboard() override;

    // Starts the session unless one is live or starting; a refused or lost one is asked again.
    void start();
    State state() const { return m_state; }

    // A press or release of the key an X11 keysym names, queued behind the keys not yet answered.
    // False when no session is ready. The portal does not say whether the compositor's layout has the
    // keysym: one it lacks is dropped there.
    bool sendKeysym(quint32 keysym, bool pressed);
    // A press or release by evdev key code (KEY_LEFTCTRL 29, KEY_V 47 …), whatever the layout.
    bool sendKeycode(quint32 keycode, bool pressed);
    // Once every key queued so far was answered: whether the portal took them all. A key it refused,
    // or a session that ended, drops the keys queued behind it.
    QCoro::Task<bool> allSent();

    // How long the portal may take to answer one key.
    static constexpr int keyAnswerMs = 5000;

    static QString sessionToken();

Q_SIGNALS:
    void stateChanged(quillstead::PortalKeyboard::State state);
    // The queue ran empty; `ok`: every key in it was taken.
    void keysSent(bool ok);

private Q_SLOTS:
    void onSessionClosed(const QDBusMessage &message);

private:
    void ask(const QString &method, QList<QVariant> arguments, QVariantMap options,
             void (PortalKeyboard::*next)(const QVariantMap &results));
    void sessionCreated(const QVariantMap &results);
    void devicesSelected(const QVariantMap &results);
    void started(const QVariantMap &results);
    bool queue(const QString &method, quint32 key, bool pressed);
    void sendNext();
    void dropQueue();
    void endSession(State state);
    void setState(State state);

    QDBusConnection m_bus;
    State m_state = State::idle;
    QPointer<PortalRequest> m_request;
    int m_versionAsked = 0;
    QString m_sessionPath;

    struct Key
    {
        QString method;
        quint32 key;
        bool pressed;
    };
    std::deque<Key> m_queue;
    bool m_inFlight = false;
    bool m_failed = false; // a key of the queue being sent was refused or dropped
    bool m_lastOk = true;  // what the last queue that ran empty gave
};

} // namespace quillstead
