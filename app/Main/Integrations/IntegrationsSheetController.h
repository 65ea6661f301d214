#pragma once

#include "app/Coordinator/AppCoordinator.h"
#include "core/Actions/Integrations/IntegrationsCatalog.h"
#include "core/Actions/Integrations/IntegrationsClient.h"
#include "core/Actions/Integrations/IntegrationsSheetRules.h"
#include "core/Services/Async/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <set>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quillstead {

class Clock;

// What the sheet asks of the contact memory: a directory sync of one account after it connected,
// and the removal of a disconnected account's contacts. Started and not awaited; never fails.
class IntegrationDirectory
{
public:
    virtual ~IntegrationDirectory() = default;
    virtual void kickLive(const QString &provider, const IntegrationsSheetRules::DirectoryTarget &target) = 0;
    virtual void deleteContacts(const QString &accountKey) = 0;

    // The directory sync flow and the shared contact memory.
    static std::shared_ptr<IntegrationDirectory> live();
};

// The integrations sheet's state and work, apart from its widgets: the state of every provider
// group, the connection attempts with their polls, and the account actions. One per sheet: a new
// request gets a new controller. When it goes, every poll stops; a disconnect or primary change
// already sent finishes (contacts of an accepted disconnect are still removed) and then writes
// nothing. Main thread.
class IntegrationsSheetController : public QObject
{
    Q_OBJECT

public:
    using Provider = IntegrationsClient::Provider;

    struct Dependencies
    {
        // The shared ones when absent; each outlives every task the controller starts.
        IntegrationsClient *client = nullptr;
        IntegrationsCatalogStore *catalog = nullptr;
        Clock *clock = nullptr;
        // The browser; ExternalOpener's web link when absent.
        std::function<void(const QUrl &)> open;
        // IntegrationsClient::authorizeURL when absent; throws IntegrationsClient::ClientError.
        std::function<QUrl(const QString &, const std::optional<QString> &, bool)> authorizeURL;
        // The live directory when absent.
        std::shared_ptr<IntegrationDirectory> directory;
    };

    IntegrationsSheetController(std::optional<IntegrationsSheetRequest> request, Dependencies dependencies,
                                QObject *parent = nullptr);
    // Cancels every built-in poll.
    ~IntegrationsSheetController() override;

    const std::optional<IntegrationsSheetRequest> &request() const { return m_request; }
    const QList<IntegrationsCatalog::Entry> &entries() const;
    // A provider without a state is unknown.
    IntegrationRowState state(Provider provider) const;
    IntegrationRowState catalogueState(const QString &id) const;
    bool isConnecting(Provider provider) const { return m_connecting.count(provider) > 0; }
    bool isCatalogueConnecting(const QString &id) const { return m_catalogueConnecting.count(id) > 0; }
    bool isPolling(Provider provider) const;
    bool autoConnectStarted() const { return m_autoConnectStarted; }

    // The first time only: the catalogue and every status, then the request's automatic connect.
    void appear();
    QCoro::Task<void> refreshAllStatuses();

    void connect(Provider provider, bool addAccount);
    void cancelConnect(Provider provider);
    // No key (or an empty one): the whole provider.
    void disconnect(Provider provider, const std::optional<QString> &accountKey);
    void makePrimary(Provider provider, const QString &accountKey);

    void connectCatalogue(const IntegrationsCatalog::Entry &entry, bool addAccount);
    void disconnectCatalogue(const IntegrationsCatalog::Entry &entry, const QString &accountKey);
    void makePrimaryCatalogue(const IntegrationsCatalog::Entry &entry, const QString &accountKey);

Q_SIGNALS:
    // A group's state or waiting mark changed; `providerId` is the entry id.
    void groupChanged(const QString &providerId);
    // The catalogue's list changed (the sheet rebuilds its groups and scrolls to the focus again).
    void entriesChanged();

private:
    struct Poll
    {
        CancellationSource cancel;
    };

    static QCoro::Task<void> firstLoad(QPointer<IntegrationsSheetController> self);
    static QCoro::Task<void> refreshAll(QPointer<IntegrationsSheetController> self);
    static QCoro::Task<void> readBuiltIn(QPointer<IntegrationsSheetController> self, IntegrationsClient *client,
                                         Provider provider, bool failureDisconnects);
    static QCoro::Task<void> readCatalogue(QPointer<IntegrationsSheetController> self, IntegrationsClient *client,
                                           QString id);
    static QCoro::Task<void> poll(QPointer<IntegrationsSheetController> self, IntegrationsClient *client, Clock *clock,
                                  Provider provider, QString connectId, std::shared_ptr<Poll> mine);
    static QCoro::Task<void> pollCatalogue(QPointer<IntegrationsSheetController> self, IntegrationsClient *client,
                                           Clock *clock, QString id, QStringList keysBefore);
    static QCoro::Task<void> runDisconnect(QPointer<IntegrationsSheetController> self, IntegrationsClient *client,
                                           std::shared_ptr<IntegrationDirectory> directory, Provider provider,
                                           std::optional<QString> accountKey);
    static QCoro::Task<void> runMakePrimary(QPointer<IntegrationsSheetController> self, IntegrationsClient *client,
                                            Provider provider, QString accountKey);
    static QCoro::Task<void> runCatalogueAction(QPointer<IntegrationsSheetController> self, IntegrationsClient *client,
                                                QString id, QString accountKey, bool disconnect);

    void maybeAutoConnect();
    void setState(Provider provider, IntegrationRowState state);
    void setCatalogueState(const QString &id, IntegrationRowState state);
    void setConnecting(Provider provider, bool connecting);
    void setCatalogueConnecting(const QString &id, bool connecting);
    void succeed(Provider provider, const IntegrationsClient::Status &status, const QString &connectId);
    std::optional<QUrl> authorize(const QString &providerId, const std::optional<QString> &connectId, bool addAccount,
                                  QString &failure) const;

    std::optional<IntegrationsSheetRequest> m_request;
    Dependencies m_deps;
    bool m_initialLoadDone = false;
    bool m_autoConnectStarted = false;
    std::map<Provider, IntegrationRowState> m_states;
    std::map<QString, IntegrationRowState> m_catalogueStates;
    std::set<Provider> m_connecting;
    std::set<QString> m_catalogueConnecting;
    std::map<Provider, std::shared_ptr<Poll>> m_polls;
};

} // namespace quillstead
