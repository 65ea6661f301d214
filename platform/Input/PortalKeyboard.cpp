#include "platform/Input/PortalKeyboard.h"

#include "core/Services/Diagnostics/Logger.h"
#include "platform/Desktop/PortalRequest.h"

#include <QCoro/QCoroSignal>

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>

namespace quillstead {

namespace {

const QString remoteDesktopInterface = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// The device types of SelectDevices and Start: only the keyboard is asked for.
constexpr uint keyboardDevice = 1;

} // namespace

PortalKeyboard::PortalKeyboard(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    auto *watcher
        = new QDBusServiceWatcher(PortalRequest::service(), m_bus, QDBusServiceWatcher::WatchForUnregistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        if (m_state == State::ready || m_state == State::starting) {
            qCWarning(Log::app, "portal: the desktop portal went away; no remote keyboard");
            m_sessionPath.clear();
            endSession(State::lost);
        }
    });
}

PortalKeyboard::~PortalKeyboard()
{
    if (!m_sessionPath.isEmpty())
        m_bus.asyncCall(QDBusMessage::createMethodCall(PortalRequest::service(), m_sessionPath, sessionInterface,
                                                       QStringLiteral("Close")));
}

QString PortalKeyboard::sessionToken()
{
    return QStringLiteral("quillsteadkeys");
}

void PortalKeyboard::start()
{
    if (m_state == State::ready || m_state == State::starting || m_state == State::unavailable)
        return;
    setState(State::starting);
    const int asked = ++m_versionAsked;
    askPortalVersion(m_bus, remoteDesktopInterface, this, [this, asked](uint version, const QString &why) {
        if (asked != m_versionAsked || m_state != State::starting)
            return;
        if (version == 0) {
            qCWarning(Log::app, "portal: no remote desktop portal here (%s)", qPrintable(why));
            setState(State::unavailable);
            return;
        }
        ask(QStringLiteral("CreateSession"), {}, {{QStringLiteral("session_handle_token"), sessionToken()}},
            &PortalKeyboard::sessionCreated);
    });
}

void PortalKeyboard::ask(const QString &method, QList<QVariant> arguments, QVariantMap options,
                         void (PortalKeyboard::*next)(const QVariantMap &results))
{
    delete m_request;
    m_request
        = PortalRequest::send(m_bus, remoteDesktopInterface, method, std::move(arguments), std::move(options), this);
    connect(m_request, &PortalRequest::answered, this, [this, method, next](uint response, const QVariantMap &results) {
        m_request = nullptr;
        if (response != PortalRequest::done) {
            qCWarning(Log::app, "portal: remote keyboard %s answered %u %s", qPrintable(method), response,
                      qPrintable(results.value(QStringLiteral("error")).toString()));
            // Refused at its start, the desktop lacks the portal; refused later, the user said no.
            const bool lacking = response == PortalRequest::failed && method == QLatin1String("CreateSession");
            endSession(lacking ? State::unavailable : State::declined);
            return;
        }
        (this->*next)(results);
    });
}

void PortalKeyboard::sessionCreated(const QVariantMap &results)
{
    m_sessionPath = portalPathText(results.value(QStringLiteral("session_handle")));
    m_bus.connect(PortalRequest::service(), m_sessionPath, sessionInterface, QStringLiteral("Closed"), this,
                  SLOT(onSessionClosed(QDBusMessage)));
    ask(QStringLiteral("SelectDevices"), {QVariant::fromValue(QDBusObjectPath(m_sessionPath))},
        {{QStringLiteral("types"), keyboardDevice}}, &PortalKeyboard::devicesSelected);
}

void PortalKeyboard::devicesSelected(const QVariantMap &)
{
    ask(QStringLiteral("Start"), {QVariant::fromValue(QDBusObjectPath(m_sessionPath)), QString()}, {},
        &PortalKeyboard::started);
}

void PortalKeyboard::started(const QVariantMap &results)
{
    if (!(results.value(QStringLiteral("devices")).toUInt() & keyboardDevice)) {
        qCWarning(Log::app, "portal: the remote desktop session gave no keyboard");
        endSession(State::declined);
        return;
    }
    qCInfo(Log::app, "portal: remote keyboard ready (%s)", qPrintable(m_sessionPath));
    setState(State::ready);
}

bool PortalKeyboard::sendKeysym(quint32 keysym, bool pressed)
{
    return queue(QStringLiteral("NotifyKeyboardKeysym"), keysym, pressed);
}

bool PortalKeyboard::sendKeycode(quint32 keycode, bool pressed)
{
    return queue(QStringLiteral("NotifyKeyboardKeycode"), keycode, pressed);
}

bool PortalKeyboard::queue(const QString &method, quint32 key, bool pressed)
{
    if (m_state != State::ready)
        return false;
    m_queue.push_back({method, key, pressed});
    sendNext();
    return true;
}

void PortalKeyboard::sendNext()
{
    if (m_inFlight)
        return;
    if (m_queue.empty()) {
        m_lastOk = !m_failed;
        m_failed = false;
        Q_EMIT keysSent(m_lastOk);
        return;
    }
    const Key key = m_queue.front();
    m_queue.pop_front();
    QDBusMessage call = QDBusMessage::createMethodCall(PortalRequest::service(), PortalRequest::objectPath(),
                                                       remoteDesktopInterface, key.method);
    call << QVariant::fromValue(QDBusObjectPath(m_sessionPath)) << QVariantMap() << int(key.key)
         << uint(key.pressed ? 1 : 0);
    m_inFlight = true;
    auto *answer = new QDBusPendingCallWatcher(m_bus.asyncCall(call, keyAnswerMs), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *watcher) {
        watcher->deleteLater();
        m_inFlight = false;
        if (watcher->isError()) {
            qCWarning(Log::app, "portal: a key was refused (%s); the keys after it are dropped",
                      qPrintable(watcher->error().message()));
            dropQueue();
        }
        sendNext();
    });
}

void PortalKeyboard::dropQueue()
{
    if (m_queue.empty() && !m_inFlight)
        return;
    m_queue.clear();
    m_failed = true;
}

QCoro::Task<bool> PortalKeyboard::allSent()
{
    if (!m_inFlight && m_queue.empty())
        co_return m_lastOk;
    const bool ok = co_await qCoro(this, &PortalKeyboard::keysSent);
    co_return ok;
}

void PortalKeyboard::onSessionClosed(const QDBusMessage &message)
{
    if (message.path() != m_sessionPath)
        return;
    qCWarning(Log::app, "portal: the desktop closed the remote keyboard session");
    m_sessionPath.clear();
    endSession(State::lost);
}

void PortalKeyboard::endSession(State state)
{
    delete m_request;
    dropQueue();
    if (!m_sessionPath.isEmpty()) {
        m_bus.disconnect(PortalRequest::service(), m_sessionPath, sessionInterface, QStringLiteral("Closed"), this,
                         SLOT(onSessionClosed(QDBusMessage)));
        m_bus.asyncCall(QDBusMessage::createMethodCall(PortalRequest::service(), m_sessionPath, sessionInterface,
                                                       QStringLiteral("Close")));
        m_sessionPath.clear();
    }
    setState(state);
}

void PortalKeyboard::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

} // namespace quillstead
