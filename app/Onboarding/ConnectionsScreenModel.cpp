/*
 * Keeps each provider's connection status and the consent choice for the connections step.
 * Statuses come from a one-time load, which asks for all providers side by side, and from connect,
 * which opens the authorisation page and then polls until the account appears. Both run as
 * detached coroutines that may outlive the model, so they write through guarded callbacks and
 * check a cancellation token first. Every later status change emits a signal, on which the screen
 * renders again.
 */
#include "app/Onboarding/ConnectionsScreenModel.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Async/Completion.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Memory/ContextGather.h"

#include <QPointer>

#include <memory>

namespace quillstead {

namespace {

using Provider = IntegrationsClient::Provider;
using ProviderState = ConnectionsScreenModel::ProviderState;
using Kind = ProviderState::Kind;

// Counts the status load's answers down; the load ends when the last one is written.
struct LoadCountdown
{
    // Set to the number of requests before the first one starts; the request that brings it to
    // zero completes the wait.
    int left = 0;
    Completion<bool> done;
};

QCoro::Task<void> loadOne(QPointer<ConnectionsScreenModel> self, IntegrationsClient *client, Provider provider,
                          CancellationToken lifetime, std::shared_ptr<LoadCountdown> countdown,
                          std::function<void(Provider, ProviderState)> write)
{
    // A failed request keeps this value, so the card offers "Connect" instead of spinning on.
    ProviderState result = ProviderState::of(Kind::disconnected);
    try {
        const IntegrationsClient::Status status = co_await client->status(provider);
        result = ConnectionsScreenModel::loadedState(status);
    } catch (const std::exception &error) {
        qCInfo(Log::app, "connections: status of %s failed at load (%s) → disconnected",
               qPrintable(IntegrationsClient::rawValue(provider)), error.what());
    }
    if (self && !lifetime.isCancelled())
        write(provider, std::move(result));
    // Outside the guard above on purpose: a request whose result is dropped must still be counted,
    // or the waiting load would never end.
    if (--countdown->left == 0)
        countdown->done.complete(true);
}

// One connect's poll: fast, then (after the fast deadline) slow. A cancelled poll ends silently.
QCoro::Task<void> followConnect(QPointer<ConnectionsScreenModel> self, IntegrationsClient *client, Clock *clock,
                                Provider provider, CancellationToken token,
                                std::function<void(Provider, ProviderState)> write,
                                std::function<void(Provider, IntegrationsClient::Status)> connected)
{
    // Captures by reference, which is fine because self and token are parameters and so live in
    // the coroutine's frame across each co_await.
    const auto gone = [&] { return !self || token.isCancelled(); };
    try {
        IntegrationsClient::Status status = co_await client->pollUntilConnected(
            provider, ConnectionsScreenModel::fastInterval, ConnectionsScreenModel::fastDeadline, *clock, token);
        if (!gone())
            connected(provider, std::move(status));
        co_return;
    } catch (const IntegrationsClient::ClientError &error) {
        // Only a time-out leads on to the slow poll; other client errors end the coroutine here
        // without a write.
        if (gone() || error.kind() != IntegrationsClient::ClientError::Kind::timeout)
            co_return;
        // The card now shows the error and "Connect" again, yet polling goes on below, so a user
        // who finishes late in the browser still ends up connected.
        write(provider, ProviderState::error(error.description()));
    } catch (const std::exception &) {
        co_return; // cancelled
    }
    // Stands after the handler because C++ does not allow co_await inside a catch block.
    try {
        IntegrationsClient::Status status = co_await client->pollUntilConnected(
            provider, ConnectionsScreenModel::slowInterval, ConnectionsScreenModel::slowDeadline, *clock, token);
        if (!gone())
            connected(provider, std::move(status));
    } catch (const std::exception &) {
        // The card keeps the time-out message.
    }
}

} // namespace

ConnectionsScreenModel::ConnectionsScreenModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    if (!m_deps.authorizeURL)
        m_deps.authorizeURL = &IntegrationsClient::authorizeURL;
    // Written directly, without a signal, as nobody can be listening yet.
    for (Provider provider : {Provider::slack, Provider::google, Provider::microsoft})
        m_statuses[provider] = ProviderState::of(Kind::unknown);
    m_gatherConsent = ContextGatherConsent::stored(m_deps.defaults);
}

// Running coroutines hold their own tokens; cancelling makes them skip their writes when they
// resume.
ConnectionsScreenModel::~ConnectionsScreenModel()
{
    for (auto &[provider, poller] : m_pollers)
        poller.cancel();
    m_lifetime.cancel();
}

ProviderState ConnectionsScreenModel::state(Provider provider) const
{
    const auto found = m_statuses.find(provider);
    return found == m_statuses.end() ? ProviderState::of(Kind::unknown) : found->second;
}

bool ConnectionsScreenModel::isPolling(Provider provider) const
{
    const auto found = m_pollers.find(provider);
    return found != m_pollers.end() && !found->second.token().isCancelled();
}

// Connected if the service says so or if one account is active. With connected false, no display
// label and an active account labelled "Work", the result is connected as "Work". With neither
// label present it is connected without one.
ProviderState ConnectionsScreenModel::loadedState(const IntegrationsClient::Status &status)
{
    const IntegrationsStatusParsing::AccountStatus *active = nullptr;
    for (const auto &account : status.accounts) {
        if (account.status == QLatin1String("active")) {
            active = &account;
            break;
        }
    }
    if (!status.connected && !active)
        return ProviderState::of(Kind::disconnected);
    return ProviderState::connected(status.displayLabel ? status.displayLabel
                                                        : (active ? active->label : std::nullopt));
}

// After construction, status changes all pass through here, so none can miss the signal.
void ConnectionsScreenModel::setState(Provider provider, ProviderState state)
{
    m_statuses[provider] = std::move(state);
    Q_EMIT changed();
}

// Reached only from a finished connect. Accounts found connected by the initial load go straight
// to setState and start no directory sync.
void ConnectionsScreenModel::applyConnected(Provider provider, const IntegrationsClient::Status &status)
{
    setState(provider, ProviderState::connected(status.displayLabel));
    if (provider != Provider::linear && m_deps.kickDirectorySync)
        m_deps.kickDirectorySync(IntegrationsClient::rawValue(provider));
}

void ConnectionsScreenModel::appeared()
{
    if (m_initialLoadDone)
        return;
    // Set before the load starts and not reset, so coming back to the screen does not replace
    // statuses the user has changed since.
    m_initialLoadDone = true;
    detach(refreshAllStatuses(), "ConnectionsScreen.refreshAllStatuses");
}

void ConnectionsScreenModel::disappeared()
{
    for (auto &[provider, poller] : m_pollers)
        poller.cancel();
    m_pollers.clear();
}

QCoro::Task<void> ConnectionsScreenModel::refreshAllStatuses()
{
    auto countdown = std::make_shared<LoadCountdown>();
    const QList<Provider> &providers = IntegrationsClient::allCases();
    // The full count goes in first. A request that ended without suspending would otherwise take a
    // count of one to zero and end the load while others had yet to start.
    countdown->left = int(providers.size());
    const Completion<bool> done = countdown->done;
    QPointer<ConnectionsScreenModel> self(this);
    auto write = [self](Provider provider, ProviderState state) {
        if (self)
            self->setState(provider, std::move(state));
    };
    for (Provider provider : providers)
        detach(loadOne(self, &m_deps.client, provider, m_lifetime.token(), countdown, write),
               "ConnectionsScreen.loadStatus");
    co_await done.wait();
}

// Shows the connecting state before anything can fail, then ends in an error if no address can be
// made; in that case no browser opens and no poll starts.
void ConnectionsScreenModel::connect(Provider provider)
{
    setState(provider, ProviderState::of(Kind::connecting));
    QUrl address;
    try {
        address = m_deps.authorizeURL(IntegrationsClient::rawValue(provider), std::nullopt, false);
    } catch (const IntegrationsClient::ClientError &error) {
        setState(provider, ProviderState::error(error.description()));
        return;
    }
    if (m_deps.open)
        m_deps.open(address);
    // A repeated click, possible while the slow poll is still running after a time-out, must stop
    // the earlier poll, or two would write to the same card.
    if (auto running = m_pollers.find(provider); running != m_pollers.end())
        running->second.cancel();
    // A cancelled source stays cancelled, so each poll gets a new one.
    m_pollers[provider] = CancellationSource();
    QPointer<ConnectionsScreenModel> self(this);
    auto write = [self](Provider p, ProviderState state) {
        if (self)
            self->setState(p, std::move(state));
    };
    auto connected = [self](Provider p, IntegrationsClient::Status status) {
        if (self)
            self->applyConnected(p, status);
    };
    detach(followConnect(self, &m_deps.client, &m_deps.clock, provider, m_pollers[provider].token(), write, connected),
           "ConnectionsScreen.poll");
}

// Stored at once rather than on leaving, so the choice survives however the step ends.
void ConnectionsScreenModel::setGatherConsent(bool consent)
{
    m_gatherConsent = consent;
    m_deps.defaults.set(ContextGatherKeys::onboardingConsent, consent);
    Q_EMIT changed();
}

void ConnectionsScreenModel::leave()
{
    if (m_deps.advance)
        m_deps.advance();
}

} // namespace quillstead
