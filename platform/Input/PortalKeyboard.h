#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

class QDBusMessage;

namespace quillstead {

class PortalRequest;

// Keys sent into the focused application through the desktop portal's remote desktop session
// (org.freedesktop.portal.RemoteDesktop), keyboard only. One session, made on first use and kept for
// the application's life: each new one may cost the user a dialog or a notification. Main thread;
// nothing here waits on the bus.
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

    // A press or release of the key an X11 keysym names. False when no session is ready. The portal
    // does not say whether the compositor's layout has the keysym: one it lacks is dropped there.
    bool sendKeysym(quint32 keysym, bool pressed);
    // A press or release by evdev key code (KEY_LEFTCTRL 29, KEY_V 47 …), whatever the layout.
    bool sendKeycode(quint32 keycode, bool pressed);

    static QString sessionToken();

Q_SIGNALS:
    void stateChanged(quillstead::PortalKeyboard::State state);

private Q_SLOTS:
    void onSessionClosed(const QDBusMessage &message);

private:
    void ask(const QString &method, QList<QVariant> arguments, QVariantMap options,
             void (PortalKeyboard::*next)(const QVariantMap &results));
    void sessionCreated(const QVariantMap &results);
    void devicesSelected(const QVariantMap &results);
    void started(const QVariantMap &results);
    bool notify(const QString &method, quint32 key, bool pressed);
    void endSession(State state);
    void setState(State state);

    QDBusConnection m_bus;
    State m_state = State::idle;
    QPointer<PortalRequest> m_request;
    int m_versionAsked = 0;
    QString m_sessionPath;
};

} // namespace quillstead
