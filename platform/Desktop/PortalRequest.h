#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class QDBusMessage;

namespace quillstead {

// One call of an XDG desktop portal method whose answer arrives later, as the Response signal of a
// request object (org.freedesktop.portal.Request). Deletes itself once it has answered; deleting it
// first drops the answer. Nothing waits on the bus.
class PortalRequest final : public QObject
{
    Q_OBJECT
public:
    // The portal's answers: 0 done, 1 the user cancelled, 2 anything else. A call the bus refused
    // answers `failed`, with the error in the results' "error".
    enum Response : uint { done = 0, cancelled = 1, failed = 2 };

    // Calls `method` of `interface` on the portal object with `arguments`, then the options, to
    // which a fresh "handle_token" is added.
    static PortalRequest *send(QDBusConnection bus, const QString &interface, const QString &method,
                               QList<QVariant> arguments, QVariantMap options, QObject *parent);

    static const QString &service();
    static const QString &objectPath();

Q_SIGNALS:
    void answered(uint response, const QVariantMap &results);

private Q_SLOTS:
    void onResponse(const QDBusMessage &message);

private:
    PortalRequest(QDBusConnection bus, QObject *parent);
    void listenAt(const QString &path);
    void finish(uint response, const QVariantMap &results);

    QDBusConnection m_bus;
    QString m_path;
    bool m_finished = false;
};

// Asks the version of a portal interface; 0 when the desktop's portal does not offer it (or none
// answers). Answered on `context`'s thread unless it is gone.
void askPortalVersion(QDBusConnection bus, const QString &interface, QObject *context,
                      std::function<void(uint version, const QString &why)> answer);

// An object path read from a portal answer, which some portals give as a string.
QString portalPathText(const QVariant &value);

} // namespace quillstead
