#include "app/Services/LocalSources/IMessagePermissions.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Async/OffThread.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Messages/MessagesDatabase.h"
#include "platform/Desktop/SystemSettingsOpener.h"
#include "platform/Messages/MessagesAutomation.h"

#include <QFile>
#include <QGuiApplication>
#include <QThreadPool>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace quillstead {

const QString IMessagePermissions::fullDiskAccessPane
    = QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles");
const QString IMessagePermissions::automationPane
    = QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Automation");
const QString IMessagePermissions::contactsPane
    = QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Contacts");

const QString IMessagePermissions::everConnectedKey = QStringLiteral("imessage.everConnected");
const QString IMessagePermissions::everGrantedAutomationKey = QStringLiteral("imessage.everGrantedAutomation");

namespace {

const char *stateName(IMessagePermissions::State state)
{
    switch (state) {
    case IMessagePermissions::State::unknown:
        return "unknown";
    case IMessagePermissions::State::granted:
        return "granted";
    case IMessagePermissions::State::notGranted:
        return "notGranted";
    }
    return "?";
}

int contactsStatus()
{
    ContactsAccess *access = SharedInstance<ContactsAccess>::find();
    return access ? access->authorizationStatus() : 0;
}

QCoro::Task<bool> probeAutomationOffThread(std::shared_ptr<MessagesAutomation> automation)
{
    std::function<bool()> probe = [automation] { return automation->probeSilently(); };
    co_return co_await runOffThread(*QThreadPool::globalInstance(), std::move(probe));
}

QCoro::Task<void> automationProbe(QPointer<IMessagePermissions> self, std::shared_ptr<MessagesAutomation> automation,
                                  std::function<void(bool)> finish)
{
    const bool granted = co_await probeAutomationOffThread(automation);
    if (self)
        finish(granted);
}

} // namespace

IMessagePermissions::IMessagePermissions(Parts parts, Defaults &defaults, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts))
    , m_defaults(defaults)
{
    refresh();
}

IMessagePermissions::~IMessagePermissions()
{
    stopPolling();
}

IMessagePermissions &IMessagePermissions::shared()
{
    return SharedInstance<IMessagePermissions>::get();
}

IMessagePermissions *IMessagePermissions::makeDefault()
{
    return new IMessagePermissions(
        {MessagesAutomation::create(), SystemSettingsOpener::create(), MessagesDatabase::path()}, Defaults::shared());
}

bool IMessagePermissions::isFullyConnected() const
{
    return m_fullDiskAccess == State::granted && m_automation == State::granted && m_contacts == State::granted;
}

bool IMessagePermissions::automationAndContactsGranted() const
{
    const bool automationOk
        = m_automation != State::notGranted || m_defaults.boolean(everGrantedAutomationKey).value_or(false);
    return m_contacts != State::notGranted && automationOk;
}

bool IMessagePermissions::probeFullDiskAccess() const
{
    const int fd = ::open(QFile::encodeName(m_parts.messagesDatabasePath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        qCDebug(Log::app, "probeFullDiskAccess: %s errno=%d (%s)", qPrintable(m_parts.messagesDatabasePath), error,
                std::strerror(error));
        return false;
    }
    ::close(fd);
    return true;
}

void IMessagePermissions::probeContacts()
{
    const int status = contactsStatus();
    const State before = m_contacts;
    if (status == 3) {
        m_contacts = State::granted;
    } else if (status >= 0 && status <= 2) {
        m_contacts = State::notGranted;
    } else {
        m_contacts = State::granted;
        qCInfo(Log::app, "probeContacts: unexpected CNAuthorizationStatus rawValue=%d — treating as granted", status);
    }
    m_contactsDenied = status == 1 || status == 2;
    if (m_contacts != before)
        qCInfo(Log::app, "contacts probe: rawValue=%d state=%s denied=%d", status, stateName(m_contacts),
               int(m_contactsDenied));
}

void IMessagePermissions::refresh()
{
    const bool readable = probeFullDiskAccess();
    m_fullDiskAccess = readable ? State::granted : State::notGranted;
    if (readable)
        m_defaults.set(everConnectedKey, true);

    if (m_automation == State::granted) {
        m_defaults.set(everGrantedAutomationKey, true);
    } else if (!m_automationProbeInFlight) {
        m_automationProbeInFlight = true;
        detach(automationProbe(QPointer(this), m_parts.automation,
                               [this](bool granted) { finishAutomationProbe(granted); }),
               "IMessagePermissions.automationProbe");
    }
    probeContacts();
    Q_EMIT changed();
}

void IMessagePermissions::finishAutomationProbe(bool granted)
{
    m_automationProbeInFlight = false;
    if (m_automation != State::granted)
        m_automation = granted ? State::granted : State::notGranted;
    if (m_automation == State::granted)
        m_defaults.set(everGrantedAutomationKey, true);
    Q_EMIT changed();
}

void IMessagePermissions::startPolling()
{
    if (m_polling)
        return;
    if (!m_parts.automation->isMessagesRunning()) {
        m_parts.automation->launchHidden();
    }
    refresh();
    m_polling.emplace();
    detach(poll(QPointer(this), m_polling->token()), "IMessagePermissions.poll");
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        m_focusObserver
            = connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
                  if (state == Qt::ApplicationActive)
                      refresh();
              });
    }
}

void IMessagePermissions::stopPolling()
{
    if (m_polling) {
        m_polling->cancel();
        m_polling.reset();
    }
    if (m_focusObserver)
        disconnect(m_focusObserver);
    m_focusObserver = {};
}

void IMessagePermissions::requestAutomation()
{
    const std::optional<MessagesAutomation::ScriptError> error = m_parts.automation->runPermissionScript();
    if (error)
        qCInfo(Log::app, "requestAutomation: script error %d %s", error->number, qPrintable(error->message));
    m_automation = error ? State::notGranted : State::granted;
    m_fullDiskAccess = probeFullDiskAccess() ? State::granted : State::notGranted;
    Q_EMIT changed();
}

void IMessagePermissions::requestContacts()
{
    const int status = contactsStatus();
    qCInfo(Log::app, "requestContacts entry: rawValue=%d", status);
    if (status == 1 || status == 2) {
        openContactsSettings();
        return;
    }
    detach(requestContactsThenRefresh(QPointer(this)), "IMessagePermissions.requestContacts");
}

QCoro::Task<void> IMessagePermissions::requestContactsThenRefresh(QPointer<IMessagePermissions> self)
{
    if (ContactsAccess *access = SharedInstance<ContactsAccess>::find())
        co_await access->requestAccessAndSync();
    else
        qCInfo(Log::app, "requestContacts: no contacts service registered — nothing asked");
    if (self)
        self->refresh();
    qCInfo(Log::app, "requestContacts done: rawValue=%d", contactsStatus());
}

void IMessagePermissions::openFullDiskAccessSettings()
{
    // Touches only the Messages database, so the log shows why it cannot be read.
    const QString &path = m_parts.messagesDatabasePath;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        qCInfo(Log::app, "FDA tickle: %s opened OK", qPrintable(path));
    } else {
        qCInfo(Log::app, "FDA tickle: %s errno=%d", qPrintable(path), errno);
    }
    m_parts.settings->open(fullDiskAccessPane);
}

void IMessagePermissions::openAutomationSettings()
{
    m_parts.settings->open(automationPane);
}

void IMessagePermissions::openContactsSettings()
{
    m_parts.settings->open(contactsPane);
}

QCoro::Task<void> IMessagePermissions::poll(QPointer<IMessagePermissions> self, CancellationToken token)
{
    while (self && !token.isCancelled()) {
        // Named, not a temporary inside the condition: GCC 12 frees the awaiting frame too early there.
        QCoro::Task<bool> sleeping = Clock::shared().sleep(pollInterval, token);
        const bool slept = co_await std::move(sleeping);
        if (!slept || !self || token.isCancelled())
            co_return;
        self->refresh();
    }
}

} // namespace quillstead
