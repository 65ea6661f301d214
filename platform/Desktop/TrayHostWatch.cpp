#include "platform/Desktop/TrayHostWatch.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#ifdef QUILLSTEAD_HAVE_X11
#include "platform/Desktop/QtX11Display.h"
#endif

namespace quillstead {

namespace {

const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// The X server the application draws on, where it draws through X11.
std::unique_ptr<XEmbedTrayWatch> xembedTrayOfTheApplication()
{
#ifdef QUILLSTEAD_HAVE_X11
    if (Display *display = qtX11Display())
        return XEmbedTrayWatch::open(XDisplayString(display));
#endif
    return nullptr;
}

} // namespace

TrayHostWatch *TrayHostWatch::forDesktop(QObject *parent)
{
    return new TrayHostWatch(QDBusConnection::sessionBus(), xembedTrayOfTheApplication(), parent);
}

TrayHostWatch::TrayHostWatch(QDBusConnection bus, std::unique_ptr<XEmbedTrayWatch> xembedTray, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_xembedTray(std::move(xembedTray))
{
    auto *watcher = new QDBusServiceWatcher(watcherService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &owner) {
                if (owner.isEmpty()) {
                    ++m_question; // an answer still out is from the watcher that left
                    m_statusNotifierHost = false;
                    publish();
                    return;
                }
                askWatcher();
            });
    for (const char *member : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"}) {
        m_bus.connect(watcherService, watcherPath, watcherService, QString::fromLatin1(member), this,
                      SLOT(hostsChanged()));
    }
    if (m_xembedTray)
        connect(m_xembedTray.get(), &XEmbedTrayWatch::presenceChanged, this, &TrayHostWatch::publish);
    askWatcher();
    publish();
}

std::optional<bool> TrayHostWatch::isAvailable() const
{
    if (m_xembedTray && m_xembedTray->isPresent())
        return true;
    return m_statusNotifierHost;
}

void TrayHostWatch::hostsChanged()
{
    askWatcher();
}

void TrayHostWatch::askWatcher()
{
    const quint64 question = ++m_question;
    if (!m_bus.isConnected()) {
        watcherAnswered(question, false); // no session bus: no watcher to ask
        return;
    }
    QDBusMessage call
        = QDBusMessage::createMethodCall(watcherService, watcherPath, propertiesInterface, QStringLiteral("Get"));
    call << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    auto *answer = new QDBusPendingCallWatcher(m_bus.asyncCall(call, int(answerLimit.count())), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this, question](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *finished;
        // No watcher, one that refuses, or one silent past the limit: no host to show an item.
        watcherAnswered(question, !reply.isError() && reply.value().variant().toBool());
    });
}

void TrayHostWatch::watcherAnswered(quint64 question, bool hostRegistered)
{
    if (question != m_question)
        return;
    m_statusNotifierHost = hostRegistered;
    publish();
}

void TrayHostWatch::publish()
{
    const std::optional<bool> available = isAvailable();
    if (!available || available == m_published)
        return;
    m_published = available;
    Q_EMIT availabilityChanged(*available);
}

} // namespace quillstead
