/*
 * Keeps one GlobalShortcuts session of the desktop portal and turns its D-Bus signals into press
 * and release signals for each shortcut id. setShortcuts drives a state machine: the first
 * non-empty list asks for the portal's version, then a session is created, and its answer leads to
 * ready and to a listing of the triggers. The session path ties the parts together: portal signals
 * count only while it is set and matches. Wherever a session ends, the path is cleared before the
 * held ids are released, so late signals cannot start a new hold.
 */
#include "platform/Input/PortalShortcuts.h"

#include "core/Services/Diagnostics/Logger.h"
#include "platform/Desktop/PortalRequest.h"
#include "platform/Input/PortalShortcutEntry.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>

#include <utility>

namespace quillstead {

namespace {

const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// Builds the list sent with CreateSession. A shortcut without a preferred trigger gets only a
// description, so the portal is not handed an empty trigger to parse.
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

PortalShortcuts::PortalShortcuts(QDBusConnection bus, QString token, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_token(std::move(token))
{
    // Qt can marshal the entries, alone or as a list, only once both types are registered, so this
    // precedes any call that carries them.
    qDBusRegisterMetaType<portal::ShortcutEntry>();
    qDBusRegisterMetaType<QList<portal::ShortcutEntry>>();
    // These three subscriptions are on the portal's own object and outlive single sessions;
    // fromOurSession sorts out which session a signal belongs to.
    m_bus.connect(PortalRequest::service(), PortalRequest::objectPath(), shortcutsInterface,
                  QStringLiteral("Activated"), this, SLOT(onActivated(QDBusMessage)));
    m_bus.connect(PortalRequest::service(), PortalRequest::objectPath(), shortcutsInterface,
                  QStringLiteral("Deactivated"), this, SLOT(onDeactivated(QDBusMessage)));
    m_bus.connect(PortalRequest::service(), PortalRequest::objectPath(), shortcutsInterface,
                  QStringLiteral("ShortcutsChanged"), this, SLOT(onShortcutsChanged(QDBusMessage)));
    m_watcher
        = new QDBusServiceWatcher(PortalRequest::service(), m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    // An empty old owner means the service appeared, an empty new one that it vanished. When one
    // owner directly replaces another, both are set: the first block marks the session lost and
    // the second creates a new one in the same call.
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &oldOwner, const QString &newOwner) {
                if (!oldOwner.isEmpty() && (m_state == State::ready || m_state == State::starting)) {
                    qCWarning(Log::hotkey, "portal: the desktop portal went away; global shortcuts are lost");
                    // Deleting the request also drops its connection, so an answer meant for the
                    // vanished portal cannot reach sessionAnswered.
                    delete m_request;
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
    // Runs while this is still a whole QObject, so listeners still connected hear deactivated for
    // ids held at this moment.
    closeSession();
}

QString PortalShortcuts::sessionToken()
{
    return QStringLiteral("quillstead");
}

void PortalShortcuts::setShortcuts(std::vector<Shortcut> shortcuts)
{
    // An unchanged list is ignored only while a session is live, being made or known to be
    // impossible. After idle, lost or declined the same list counts as a new attempt.
    if (shortcuts == m_shortcuts && m_state != State::idle && m_state != State::lost && m_state != State::declined)
        return;
    m_shortcuts = std::move(shortcuts);
    switch (m_state) {
    // Final for this object: the list is stored, but no path leads out of unavailable.
    case State::unavailable:
        return;
    case State::starting:
        // While the version is still being asked, this flag has no effect: createSession clears it
        // and reads the new list anyway. It matters once CreateSession has gone out with the old
        // list.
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
    const int asked = ++m_versionAsked;
    askPortalVersion(m_bus, shortcutsInterface, this, [this, asked](uint version, const QString &why) {
        // The state is checked besides the count, because a portal that vanished in the meantime
        // has already moved it to lost.
        if (asked != m_versionAsked || m_state != State::starting)
            return;
        if (version == 0) {
            qCWarning(Log::hotkey, "portal: no global shortcuts portal here (%s)", qPrintable(why));
            setState(State::unavailable);
            return;
        }
        qCInfo(Log::hotkey, "portal: global shortcuts version %u", version);
        createSession();
    });
}

// Expects that no session is live: callers close the old one or have seen it end. It sends
// whatever m_shortcuts holds now, so a restart wanted earlier is met by this call.
void PortalShortcuts::createSession()
{
    m_restartWanted = false;
    setState(State::starting);
    QVariantMap options;
    options.insert(QStringLiteral("session_handle_token"), m_token);
    // KDE 5.27 binds the shortcuts given here, without a dialog; BindShortcuts would open its settings.
    options.insert(QStringLiteral("shortcuts"), QVariant::fromValue(entriesOf(m_shortcuts)));
    delete m_request;
    m_request
        = PortalRequest::send(m_bus, shortcutsInterface, QStringLiteral("CreateSession"), {}, std::move(options), this);
    connect(m_request, &PortalRequest::answered, this, &PortalShortcuts::sessionAnswered);
}

void PortalShortcuts::sessionAnswered(uint response, const QVariantMap &results)
{
    if (response != PortalRequest::done) {
        // A cancelled request becomes declined, which a later setShortcuts may ask again; another
        // failure becomes unavailable, which stays.
        const bool declined = response == PortalRequest::cancelled;
        qCWarning(Log::hotkey, "portal: the shortcuts session was %s (response %u%s%s)",
                  declined ? "declined" : "refused", response, results.contains("error") ? ", " : "",
                  qPrintable(results.value(QStringLiteral("error")).toString()));
        setState(declined ? State::declined : State::unavailable);
        return;
    }
    // The path is stored and Closed subscribed before the restart check, so that closeSession has
    // a path to close and a subscription to remove.
    m_sessionPath = portalPathText(results.value(QStringLiteral("session_handle")));
    m_bus.connect(PortalRequest::service(), m_sessionPath, sessionInterface, QStringLiteral("Closed"), this,
                  SLOT(onSessionClosed(QDBusMessage)));
    if (m_restartWanted) {
        closeSession();
        createSession();
        return;
    }
    qCInfo(Log::hotkey, "portal: shortcuts session %s ready", qPrintable(m_sessionPath));
    setState(State::ready);
    // The state is already ready here: shortcuts work without the listing, which only supplies the
    // trigger descriptions. If it fails, the descriptions stay as they were.
    listShortcuts();
}

void PortalShortcuts::listShortcuts()
{
    m_request = PortalRequest::send(m_bus, shortcutsInterface, QStringLiteral("ListShortcuts"),
                                    {QVariant::fromValue(QDBusObjectPath(m_sessionPath))}, {}, this);
    connect(m_request, &PortalRequest::answered, this, [this](uint response, const QVariantMap &results) {
        if (response == PortalRequest::done)
            readTriggers(results.value(QStringLiteral("shortcuts")));
    });
}

void PortalShortcuts::closeSession()
{
    // This comes before the path check, since a request may be out while no session exists yet.
    delete m_request;
    if (m_sessionPath.isEmpty())
        return;
    // Unsubscribed before Close is sent, so that a closing asked for here is not reported as a
    // lost session. The reply to Close is not waited for.
    m_bus.disconnect(PortalRequest::service(), m_sessionPath, sessionInterface, QStringLiteral("Closed"), this,
                     SLOT(onSessionClosed(QDBusMessage)));
    m_bus.asyncCall(QDBusMessage::createMethodCall(PortalRequest::service(), m_sessionPath, sessionInterface,
                                                   QStringLiteral("Close")));
    m_sessionPath.clear();
    releaseAll();
}

void PortalShortcuts::readTriggers(const QVariant &shortcuts)
{
    // Each list replaces the old one whole, so an id absent from it loses its description. The
    // signal goes out even when the result is empty.
    m_triggers.clear();
    // Qt leaves a nested a(sa{sv}) value as a QDBusArgument inside the variant until it is cast; a
    // variant of another type yields no entries.
    if (shortcuts.userType() == qMetaTypeId<QDBusArgument>()) {
        for (const auto &entry : qdbus_cast<QList<portal::ShortcutEntry>>(shortcuts))
            m_triggers.insert(entry.id, entry.properties.value(QStringLiteral("trigger_description")).toString());
    }
    Q_EMIT triggersChanged();
}

// The session handle is the first argument of the portal's shortcut signals. Requiring two
// arguments here lets the slots read the second without a check of their own.
bool PortalShortcuts::fromOurSession(const QDBusMessage &message) const
{
    const QList<QVariant> arguments = message.arguments();
    return !m_sessionPath.isEmpty() && arguments.size() >= 2 && portalPathText(arguments.at(0)) == m_sessionPath;
}

void PortalShortcuts::onActivated(const QDBusMessage &message)
{
    if (!fromOurSession(message))
        return;
    const QString id = message.arguments().at(1).toString();
    // A repeat while held, as some desktops send for a held key, is the same press.
    if (m_held.contains(id))
        return;
    // Recorded before the signal, so a listener that asks isHeld gets true.
    m_held.insert(id);
    Q_EMIT activated(id);
}

void PortalShortcuts::onDeactivated(const QDBusMessage &message)
{
    if (!fromOurSession(message))
        return;
    const QString id = message.arguments().at(1).toString();
    // A release whose press was not recorded is dropped, as is one that releaseAll has already
    // given.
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
    // A late Closed for an earlier session carries another path and must not end the current one.
    if (message.path() != m_sessionPath)
        return;
    qCWarning(Log::hotkey, "portal: the desktop closed the shortcuts session");
    m_sessionPath.clear();
    releaseAll();
    // No new session is made from here. The next setShortcuts makes one, even with the same list,
    // or the watcher does when the portal service gets a new owner.
    setState(State::lost);
}

void PortalShortcuts::releaseAll()
{
    // A release that will never come (the session ended mid-hold) is given here, so no hold sticks.
    const QSet<QString> held = std::exchange(m_held, {});
    // The set was emptied before this loop, so isHeld is already false in the listeners and a
    // nested call has nothing left to release.
    for (const QString &id : held)
        Q_EMIT deactivated(id);
}

void PortalShortcuts::setState(State state)
{
    if (m_state == state)
        return;
    // Stored before the signal, so listeners that call state() see the new value.
    m_state = state;
    Q_EMIT stateChanged(state);
}

} // namespace quillstead
