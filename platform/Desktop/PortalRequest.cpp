#include "platform/Desktop/PortalRequest.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QPointer>

#include <utility>

namespace quillstead {

namespace {

const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString responseMember = QStringLiteral("Response");

} // namespace

const QString &PortalRequest::service()
{
    static const QString name = QStringLiteral("org.freedesktop.portal.Desktop");
    return name;
}

const QString &PortalRequest::objectPath()
{
    static const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
    return path;
}

QString portalPathText(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

void askPortalVersion(QDBusConnection bus, const QString &interface, QObject *context,
                      std::function<void(uint version, const QString &why)> answer)
{
    QDBusMessage call
        = QDBusMessage::createMethodCall(PortalRequest::service(), PortalRequest::objectPath(),
                                         QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << interface << QStringLiteral("version");
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, answer = std::move(answer)] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            answer(0, reply.errorName());
            return;
        }
        answer(reply.arguments().constFirst().value<QDBusVariant>().variant().toUInt(), QString());
    });
}

PortalRequest::PortalRequest(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
}

PortalRequest *PortalRequest::send(QDBusConnection bus, const QString &interface, const QString &method,
                                   QList<QVariant> arguments, QVariantMap options, QObject *parent)
{
    static int tokens = 0;
    const QString token = QStringLiteral("quillstead%1").arg(++tokens);
    options.insert(QStringLiteral("handle_token"), token);
    auto *request = new PortalRequest(bus, parent);
    QString sender = bus.baseService();
    if (sender.startsWith(u':'))
        sender.remove(0, 1);
    sender.replace(u'.', u'_');
    // Listened to before asking, so a quick answer is not missed.
    request->listenAt(objectPath() + QStringLiteral("/request/") + sender + u'/' + token);

    QDBusMessage call = QDBusMessage::createMethodCall(service(), objectPath(), interface, method);
    arguments.append(options);
    call.setArguments(arguments);
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), request);
    connect(watcher, &QDBusPendingCallWatcher::finished, request, [request, watcher] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        if (reply.type() != QDBusMessage::ReplyMessage) {
            request->finish(failed, {{QStringLiteral("error"), reply.errorName() + u' ' + reply.errorMessage()}});
            return;
        }
        // Portals before 0.9 chose the request's path themselves.
        const QString answered
            = reply.arguments().isEmpty() ? QString() : portalPathText(reply.arguments().constFirst());
        if (!answered.isEmpty() && answered != request->m_path)
            request->listenAt(answered);
    });
    return request;
}

void PortalRequest::listenAt(const QString &path)
{
    if (!m_path.isEmpty())
        m_bus.disconnect(service(), m_path, requestInterface, responseMember, this, SLOT(onResponse(QDBusMessage)));
    m_path = path;
    m_bus.connect(service(), m_path, requestInterface, responseMember, this, SLOT(onResponse(QDBusMessage)));
}

void PortalRequest::onResponse(const QDBusMessage &message)
{
    if (message.path() != m_path)
        return;
    const QList<QVariant> arguments = message.arguments();
    const uint response = arguments.isEmpty() ? uint(failed) : arguments.at(0).toUInt();
    finish(response, arguments.size() > 1 ? qdbus_cast<QVariantMap>(arguments.at(1)) : QVariantMap());
}

void PortalRequest::finish(uint response, const QVariantMap &results)
{
    if (std::exchange(m_finished, true))
        return;
    m_bus.disconnect(service(), m_path, requestInterface, responseMember, this, SLOT(onResponse(QDBusMessage)));
    // Whoever hears the answer may delete this request.
    const QPointer<PortalRequest> self(this);
    Q_EMIT answered(response, results);
    if (self)
        deleteLater();
}

} // namespace quillstead
