#include "platform/Input/PortalShortcuts.h"

#include "core/Services/Diagnostics/Logger.h"
#include "platform/Input/PortalShortcutEntry.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <utility>

namespace quillstead {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// The Request's answers: 1 the user cancelled, 2 anything else (the backend lacks the portal).
constexpr uint responseSuccess = 0;
constexpr uint responseCancelled = 1;

QString pathText(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

QList<portal::ShortcutEntry> entriesOf(const std::vector<PortalShortcuts::Shortcut> &shortcuts)
{
    QList<portal::ShortcutEntry> entries;
    for (const auto &shortcut : shortcuts) {
        QVariantMap properties{{QStringLiteral("description"), shortcut.description}};
        if (!shortcut.preferredTrigger.isEmpty())
            properties.insert(QStringLiteral("preferred_trigger"), shortcut.preferredTrigger);
        entries.append({shortcut.id, properties});
    }
    return entries;
}

} // namespace

PortalShortcuts::PortalShortcuts(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    qDBusRegisterMetaType<portal::ShortcutEntry>();
    qDBusRegisterMetaType<QList<portal::ShortcutEntry>>();
    m_bus.connect(portalService, portalPath, shortcutsInterface, QStringLiteral("Activated"), this,
                  SLOT(onActivated(QDBusMessage)));
    m_bus.connect(portalService, portalPath, shortcutsInterface, QStringLiteral("Deactivated"), this,
                  SLOT(onDeactivated(QDBusMessage)));
    m_bus.connect(portalService, portalPath, shortcutsInterface, QStringLiteral("ShortcutsChanged"), this,
                  SLOT(onShortcutsChanged(QDBusMessage)));
    m_watcher = new QDBusServiceWatcher(portalService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &oldOwner, const QString &newOwner) {
                if (!oldOwner.isEmpty() && (m_state == State::ready || m_state == State::starting)) {
                    qCWarning(Log::hotkey, "portal: the desktop portal went away; global shortcuts are lost");
                    m_pending = Pending::none;
                    m_sessionPath.clear();
                    releaseAll();
                    setState(State::lost);
                }
                // Portals start on demand: one that came back serves a new session.
                if (!newOwner.isEmpty() && m_state == State::lost && !m_shortcuts.empty())
                    createSession();
            });
}

PortalShortcuts::~PortalShortcuts()
{
    closeSession();
}

QString PortalShortcuts::sessionToken()
{
    return QStringLiteral("quillstead");
}

void PortalShortcuts::setShortcuts(std::vector<Shortcut> shortcuts)
{
    if (shortcuts == m_shortcuts && m_state != State::idle && m_state != State::lost && m_state != State::declined)
        return;
    m_shortcuts = std::move(shortcuts);
    switch (m_state) {
    case State::unavailable:
        return;
    case State::starting:
        m_restartWanted = true;
        return;
    case State::ready:
        closeSession();
        break;
    case State::idle:
        if (!m_shortcuts.empty())
            askVersion();
        return;
    case State::declined:
    case State::lost:
        break;
    }
    if (m_shortcuts.empty()) {
        setState(State::idle);
        return;
    }
    createSession();
}

void PortalShortcuts::askVersion()
{
    setState(State::starting);
    m_pending = Pending::version;
    QDBusMessage call = QDBusMessage::createMethodCall(
        portalService, portalPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << shortcutsInterface << QStringLiteral("version");
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        if (m_pending != Pending::version)
            return;
        m_pending = Pending::none;
        const QDBusMessage reply = watcher->reply();
        const uint version = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
            ? reply.arguments().constFirst().value<QDBusVariant>().variant().toUInt()
            : 0;
        if (version == 0) {
            qCWarning(Log::hotkey, "portal: no global shortcuts portal here (%s)", qPrintable(reply.errorName()));
            setState(State::unavailable);
            return;
        }
        qCInfo(Log::hotkey, "portal: global shortcuts version %u", version);
        createSession();
    });
}

void PortalShortcuts::createSession()
{
    m_restartWanted = false;
    setState(State::starting);
    QVariantMap options;
    options.insert(QStringLiteral("session_handle_token"), sessionToken());
    // KDE 5.27 binds the shortcuts given here, without a dialog; BindShortcuts would open its settings.
    options.insert(QStringLiteral("shortcuts"), QVariant::fromValue(entriesOf(m_shortcuts)));
    request(QStringLiteral("CreateSession"), {}, std::move(options), Pending::create);
}

void PortalShortcuts::listShortcuts()
{
    request(QStringLiteral("ListShortcuts"), {QVariant::fromValue(QDBusObjectPath(m_sessionPath))}, {}, Pending::list);
}

void PortalShortcuts::closeSession()
{
    if (m_sessionPath.isEmpty())
        return;
    m_bus.disconnect(portalService, m_sessionPath, sessionInterface, QStringLiteral("Closed"), this,
                     SLOT(onSessionClosed(QDBusMessage)));
    m_bus.asyncCall(
        QDBusMessage::createMethodCall(portalService, m_sessionPath, sessionInterface, QStringLiteral("Close")));
    m_sessionPath.clear();
    releaseAll();
}

QString PortalShortcuts::requestPath(const QString &token) const
{
    QString sender = m_bus.baseService();
    if (sender.startsWith(u':'))
        sender.remove(0, 1);
    sender.replace(u'.', u'_');
    return portalPath + QStringLiteral("/request/") + sender + u'/' + token;
}

void PortalShortcuts::request(const QString &method, QList<QVariant> arguments, QVariantMap options, Pending pending)
{
    const QString token = QStringLiteral("quillstead%1").arg(++m_nextToken);
    options.insert(QStringLiteral("handle_token"), token);
    if (!m_requestPath.isEmpty())
        m_bus.disconnect(portalService, m_requestPath, requestInterface, QStringLiteral("Response"), this,
                         SLOT(onResponse(QDBusMessage)));
    // Listened to before asking, so a quick answer is not missed.
    m_requestPath = requestPath(token);
    m_bus.connect(portalService, m_requestPath, requestInterface, QStringLiteral("Response"), this,
                  SLOT(onResponse(QDBusMessage)));
    m_pending = pending;
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, shortcutsInterface, method);
    arguments.append(options);
    call.setArguments(arguments);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, pending, method] {
        watcher->deleteLater();
        if (m_pending != pending)
            return;
        const QDBusMessage reply = watcher->reply();
        if (reply.type() != QDBusMessage::ReplyMessage) {
            qCWarning(Log::hotkey, "portal: %s refused: %s", qPrintable(method), qPrintable(reply.errorMessage()));
            m_pending = Pending::none;
            if (pending == Pending::create)
                setState(State::unavailable);
            return;
        }
        // Portals before 0.9 chose the request's path themselves.
        const QString answered = reply.arguments().isEmpty() ? QString() : pathText(reply.arguments().constFirst());
        if (!answered.isEmpty() && answered != m_requestPath) {
            m_bus.disconnect(portalService, m_requestPath, requestInterface, QStringLiteral("Response"), this,
                             SLOT(onResponse(QDBusMessage)));
            m_requestPath = answered;
            m_bus.connect(portalService, m_requestPath, requestInterface, QStringLiteral("Response"), this,
                          SLOT(onResponse(QDBusMessage)));
        }
    });
}

void PortalShortcuts::onResponse(const QDBusMessage &message)
{
    if (message.path() != m_requestPath)
        return;
    m_bus.disconnect(portalService, m_requestPath, requestInterface, QStringLiteral("Response"), this,
                     SLOT(onResponse(QDBusMessage)));
    m_requestPath.clear();
    const Pending pending = std::exchange(m_pending, Pending::none);
    const QList<QVariant> arguments = message.arguments();
    const uint response = arguments.isEmpty() ? 2 : arguments.at(0).toUInt();
    const QVariantMap results = arguments.size() > 1 ? qdbus_cast<QVariantMap>(arguments.at(1)) : QVariantMap();
    if (pending == Pending::create) {
        if (response != responseSuccess) {
            qCWarning(Log::hotkey, "portal: the shortcuts session was %s (response %u)",
                      response == responseCancelled ? "declined" : "refused", response);
            setState(response == responseCancelled ? State::declined : State::unavailable);
            return;
        }
        m_sessionPath = pathText(results.value(QStringLiteral("session_handle")));
        m_bus.connect(portalService, m_sessionPath, sessionInterface, QStringLiteral("Closed"), this,
                      SLOT(onSessionClosed(QDBusMessage)));
        if (m_restartWanted) {
            closeSession();
            createSession();
            return;
        }
        qCInfo(Log::hotkey, "portal: shortcuts session %s ready", qPrintable(m_sessionPath));
        setState(State::ready);
        listShortcuts();
    } else if (pending == Pending::list && response == responseSuccess) {
        readTriggers(results.value(QStringLiteral("shortcuts")));
    }
}

void PortalShortcuts::readTriggers(const QVariant &shortcuts)
{
    m_triggers.clear();
    if (shortcuts.userType() == qMetaTypeId<QDBusArgument>()) {
        for (const auto &entry : qdbus_cast<QList<portal::ShortcutEntry>>(shortcuts))
            m_triggers.insert(entry.id, entry.properties.value(QStringLiteral("trigger_description")).toString());
    }
    Q_EMIT triggersChanged();
}

bool PortalShortcuts::fromOurSession(const QDBusMessage &message) const
{
    const QList<QVariant> arguments = message.arguments();
    return !m_sessionPath.isEmpty() && arguments.size() >= 2 && pathText(arguments.at(0)) == m_sessionPath;
}

void PortalShortcuts::onActivated(const QDBusMessage &message)
{
    if (!fromOurSession(message))
        return;
    const QString id = message.arguments().at(1).toString();
    // A repeat while held, as some desktops send for a held key, is the same press.
    if (m_held.contains(id))
        return;
    m_held.insert(id);
    Q_EMIT activated(id);
}

void PortalShortcuts::onDeactivated(const QDBusMessage &message)
{
    if (!fromOurSession(message))
        return;
    const QString id = message.arguments().at(1).toString();
    if (m_held.remove(id))
        Q_EMIT deactivated(id);
}

void PortalShortcuts::onShortcutsChanged(const QDBusMessage &message)
{
    if (fromOurSession(message))
        readTriggers(message.arguments().at(1));
}

void PortalShortcuts::onSessionClosed(const QDBusMessage &message)
{
    if (message.path() != m_sessionPath)
        return;
    qCWarning(Log::hotkey, "portal: the desktop closed the shortcuts session");
    m_sessionPath.clear();
    releaseAll();
    setState(State::lost);
}

void PortalShortcuts::releaseAll()
{
    // A release that will never come (the session ended mid-hold) is given here, so no hold sticks.
    const QSet<QString> held = std::exchange(m_held, {});
    for (const QString &id : held)
        Q_EMIT deactivated(id);
}

void PortalShortcuts::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

} // namespace quillstead
