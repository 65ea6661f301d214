#pragma once

// The three grants the iMessage features need: reading the Messages database (probed by opening
// that file, nothing else), scripting the Messages application (through MessagesAutomation, which
// Linux lacks: not granted, and "imessage.everGrantedAutomation" is then never set) and Contacts
// (through the contacts side's registration; none registered reads as not determined). Probes
// without prompting, publishes the states, and while a sheet shows re-probes every second (on the
// shared clock) and on activation. Main thread.

#include "core/Services/Async/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>
#include <optional>

namespace quillstead {

class Defaults;
class MessagesAutomation;
class SystemSettingsOpener;

// What the permissions model asks of the contacts side: the authorization's raw value (0 not
// determined, 1 restricted, 2 denied, 3 authorized, 4 limited) and the request that prompts and
// imports the address book. Registered through SharedInstance by the contacts service.
class ContactsAccess
{
public:
    virtual ~ContactsAccess() = default;
    virtual int authorizationStatus() = 0;
    virtual QCoro::Task<void> requestAccessAndSync() = 0;
};

class IMessagePermissions final : public QObject
{
    Q_OBJECT

public:
    enum class State {
        unknown,
        granted,
        notGranted,
    };

    struct Parts
    {
        // Shared: a probe still running on a pool thread keeps it alive after the model is gone.
        std::shared_ptr<MessagesAutomation> automation;
        std::unique_ptr<SystemSettingsOpener> settings;
        QString messagesDatabasePath;
    };
    IMessagePermissions(Parts parts, Defaults &defaults, QObject *parent = nullptr);
    ~IMessagePermissions() override;
    static IMessagePermissions &shared();
    static IMessagePermissions *makeDefault();

    State fullDiskAccess() const { return m_fullDiskAccess; }
    State automation() const { return m_automation; }
    State contacts() const { return m_contacts; }
    bool contactsDenied() const { return m_contactsDenied; }
    bool isPolling() const { return m_polling.has_value(); }
    bool automationProbeInFlight() const { return m_automationProbeInFlight; }
    bool isFullyConnected() const;
    bool automationAndContactsGranted() const;

    void refresh();
    void startPolling();
    void stopPolling();
    void requestAutomation();
    void requestContacts();
    void openFullDiskAccessSettings();
    void openAutomationSettings();
    void openContactsSettings();

    static constexpr std::chrono::seconds pollInterval{1};

    // Defined in the source file: an inline QString is initialised at start by every file that includes this.
    static const QString everConnectedKey;
    static const QString everGrantedAutomationKey;
    static const QString fullDiskAccessPane;
    static const QString automationPane;
    static const QString contactsPane;

Q_SIGNALS:
    void changed();

private:
    bool probeFullDiskAccess() const;
    void probeContacts();
    void finishAutomationProbe(bool granted);
    static QCoro::Task<void> requestContactsThenRefresh(QPointer<IMessagePermissions> self);
    static QCoro::Task<void> poll(QPointer<IMessagePermissions> self, CancellationToken token);

    Parts m_parts;
    Defaults &m_defaults;
    State m_fullDiskAccess = State::unknown;
    State m_automation = State::unknown;
    State m_contacts = State::unknown;
    bool m_contactsDenied = false;
    bool m_automationProbeInFlight = false;
    std::optional<CancellationSource> m_polling;
    QMetaObject::Connection m_focusObserver;
};

} // namespace quillstead
