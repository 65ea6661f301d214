/*
 * Keeps the state of each provider group in the integrations sheet and runs the connect,
 * disconnect and make-primary work behind it. The work is done in static coroutines that hold the
 * controller through a QPointer and test it after a suspension, so a task can outlast its sheet.
 * Built-in providers are keyed by an enum and poll with a connect id and a cancel source;
 * catalogue providers are keyed by entry id and detect a new account by comparing keys. Results
 * pass through the setters, which emit groupChanged with the provider's id. appear() starts the
 * first load, and the automatic connect relies on the states that load wrote.
 */
#include "app/Main/Integrations/IntegrationsSheetController.h"

#include "app/Actions/DirectorySyncLive.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Contacts/ContactMemory.h"
#include "core/Services/Diagnostics/Analytics.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QUuid>

#include <utility>
#include <vector>

namespace quillstead {

namespace {

namespace SheetRules = IntegrationsSheetRules;

// Forwards to the process-wide sync flow and contact memory and holds no state of its own, so
// separate controllers can each make one.
class LiveDirectory final : public IntegrationDirectory
{
public:
    void kickLive(const QString &provider, const IntegrationsSheetRules::DirectoryTarget &target) override
    {
        // A provider that the directory sync does not know ends here silently: a connection
        // without a sync is no error.
        const std::optional<DirectorySyncProvider> named = DirectorySyncLive::providerNamed(provider);
        if (!named)
            return;
        DirectorySyncLive::kick(*named, DirectoryAccountTarget{target.selector, target.storageKey});
    }
    void deleteContacts(const QString &accountKey) override { ContactMemory::shared().deleteContacts(accountKey); }
};

// The two stateOf overloads take the client's two status types, from status() and
// statusAccounts(), and reduce both by the same rule, so built-in and catalogue groups cannot
// drift apart.
IntegrationRowState stateOf(const IntegrationsClient::Status &status)
{
    return SheetRules::stateOf(status.accounts, status.primaryAccount);
}

IntegrationRowState stateOf(const IntegrationsStatusParsing::ProviderStatus &status)
{
    return SheetRules::stateOf(status.accounts, status.primaryAccount);
}

// For events whose one property is the provider; the connection start event carries a second
// property and is captured directly where it happens.
void capture(const char *event, const QString &provider)
{
    Analytics::shared().capture(QString::fromLatin1(event), {{QStringLiteral("provider"), provider}});
}

// Yields the text shown in a group's error state. A ClientError supplies its own description;
// another exception falls back to what(), read as UTF-8. The cast is on a pointer, so a mismatch
// gives null and does not throw.
QString describe(const std::exception &error)
{
    if (const auto *client = dynamic_cast<const IntegrationsClient::ClientError *>(&error))
        return client->description();
    return QString::fromUtf8(error.what());
}

} // namespace

std::shared_ptr<IntegrationDirectory> IntegrationDirectory::live()
{
    return std::make_shared<LiveDirectory>();
}

IntegrationsSheetController::IntegrationsSheetController(std::optional<IntegrationsSheetRequest> request,
                                                         Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_request(std::move(request))
    , m_deps(std::move(dependencies))
{
    // Each default replaces only an absent dependency, so a caller can pass some of its own and
    // leave the rest. This must come before the signal connection below, which needs a catalogue
    // store.
    if (!m_deps.client)
        m_deps.client = &IntegrationsClient::shared();
    if (!m_deps.catalog)
        m_deps.catalog = &IntegrationsCatalogStore::shared();
    if (!m_deps.clock)
        m_deps.clock = &Clock::shared();
    if (!m_deps.authorizeURL)
        m_deps.authorizeURL = &IntegrationsClient::authorizeURL;
    if (!m_deps.directory)
        m_deps.directory = IntegrationDirectory::live();
    // The qualified name is needed because this class has its own connect(), which hides
    // QObject's. The store's signal is passed straight on as this controller's signal.
    QObject::connect(m_deps.catalog, &IntegrationsCatalogStore::changed, this,
                     &IntegrationsSheetController::entriesChanged);
}

// Catalogue polls have no cancel source and are not in m_polls; they stop when they find their
// QPointer null.
IntegrationsSheetController::~IntegrationsSheetController()
{
    for (auto &[provider, poll] : m_polls)
        poll->cancel.cancel();
}

// This is a reference to the store's list and not a snapshot. Code that suspends while walking it
// has to take a copy first, as refreshAll does.
const QList<IntegrationsCatalog::Entry> &IntegrationsSheetController::entries() const
{
    return m_deps.catalog->entries();
}

IntegrationRowState IntegrationsSheetController::state(Provider provider) const
{
    // Looked up with find, so asking never creates an entry. maybeAutoConnect depends on this: a
    // missing entry means that no state has been written yet.
    const auto found = m_states.find(provider);
    return found == m_states.end() ? IntegrationRowState::unknown() : found->second;
}

IntegrationRowState IntegrationsSheetController::catalogueState(const QString &id) const
{
    const auto found = m_catalogueStates.find(id);
    return found == m_catalogueStates.end() ? IntegrationRowState::unknown() : found->second;
}

bool IntegrationsSheetController::isPolling(Provider provider) const
{
    // Being in the map is not enough, because disconnect() cancels a poll and leaves its entry in
    // place.
    const auto found = m_polls.find(provider);
    return found != m_polls.end() && !found->second->cancel.isCancelled();
}

void IntegrationsSheetController::setState(Provider provider, IntegrationRowState state)
{
    // The state is stored before the signal, so a slot that reads state() gets the new value. The
    // signal goes out even when the new state equals the old one.
    m_states[provider] = std::move(state);
    Q_EMIT groupChanged(IntegrationsClient::rawValue(provider));
}

void IntegrationsSheetController::setCatalogueState(const QString &id, IntegrationRowState state)
{
    m_catalogueStates[id] = std::move(state);
    Q_EMIT groupChanged(id);
}

void IntegrationsSheetController::setConnecting(Provider provider, bool connecting)
{
    // insert reports whether the mark was new and erase how many it removed, so only a real change
    // emits. Clearing a mark twice, as when disconnect() and then the cancelled poll both do it,
    // signals once.
    const bool changed = connecting ? m_connecting.insert(provider).second : m_connecting.erase(provider) > 0;
    if (changed)
        Q_EMIT groupChanged(IntegrationsClient::rawValue(provider));
}

void IntegrationsSheetController::setCatalogueConnecting(const QString &id, bool connecting)
{
    const bool changed = connecting ? m_catalogueConnecting.insert(id).second : m_catalogueConnecting.erase(id) > 0;
    if (changed)
        Q_EMIT groupChanged(id);
}

// --- the first load ----------------------------------------------------------------------------

void IntegrationsSheetController::appear()
{
    // exchange returns the old flag: false on the first call, which goes on, and true on later
    // ones, which return. The flag is set before the load starts, so a second call during the load
    // does not start another.
    if (std::exchange(m_initialLoadDone, true))
        return;
    detach(firstLoad(QPointer(this)), "IntegrationsSheet.firstLoad");
}

QCoro::Task<void> IntegrationsSheetController::firstLoad(QPointer<IntegrationsSheetController> self)
{
    // The automatic connect has to wait for the whole refresh, since it acts only on a provider
    // whose state has been read.
    co_await refreshAll(self);
    if (self)
        self->maybeAutoConnect();
}

QCoro::Task<void> IntegrationsSheetController::refreshAllStatuses()
{
    return refreshAll(QPointer(this));
}

// Static with a QPointer, because a member coroutine would keep a raw `this` across its
// suspensions and use it after the sheet closed.
QCoro::Task<void> IntegrationsSheetController::refreshAll(QPointer<IntegrationsSheetController> self)
{
    if (!self)
        co_return;
    // Taken out of the controller before the first suspension, after which self may be null. The
    // dependencies outlive the tasks, so the bare pointers stay valid.
    IntegrationsCatalogStore *catalog = self->m_deps.catalog;
    IntegrationsClient *client = self->m_deps.client;
    co_await catalog->refresh();
    // Copied: the list may change while the reads run.
    const QList<IntegrationsCatalog::Entry> entries = catalog->entries();
    // Catalogue entries are read one after another, and self is tested before each, so closing the
    // sheet ends the loop after the read in progress. Built-in ids are skipped here because the
    // loop further down reads them.
    for (const IntegrationsCatalog::Entry &entry : entries) {
        if (!self)
            co_return;
        if (SheetRules::isBuiltIn(entry.id))
            continue;
        co_await readCatalogue(self, client, entry.id);
    }
    if (!self)
        co_return;
    // The four read side by side, each written as it ends.
    std::vector<QCoro::Task<void>> reads;
    // A QCoro task starts running when it is created, so this loop sets the reads going. The
    // awaits below only wait for them to end, and their order does not delay a faster provider's
    // state.
    for (const Provider provider : IntegrationsClient::allCases())
        reads.push_back(readBuiltIn(self, client, provider, true));
    for (QCoro::Task<void> &read : reads)
        co_await std::move(read);
}

// `failureDisconnects` decides what a failed read means. The refresh passes true, so a group never
// stays without a state. The re-read after an account action passes false, so a passing network
// error does not wipe the accounts already shown.
QCoro::Task<void> IntegrationsSheetController::readBuiltIn(QPointer<IntegrationsSheetController> self,
                                                           IntegrationsClient *client, Provider provider,
                                                           bool failureDisconnects)
{
    // Stays empty when the read failed and the old state is to be kept; nothing is written or
    // signalled then.
    std::optional<IntegrationRowState> read;
    try {
        const IntegrationsClient::Status status = co_await client->status(provider);
        read = stateOf(status);
    } catch (const std::exception &error) {
        qCInfo(Log::app, "integrations sheet: %s status not read: %s",
               qPrintable(IntegrationsClient::rawValue(provider)), error.what());
        if (failureDisconnects)
            read = IntegrationRowState::disconnected();
    }
    if (self && read)
        self->setState(provider, std::move(*read));
}

QCoro::Task<void> IntegrationsSheetController::readCatalogue(QPointer<IntegrationsSheetController> self,
                                                             IntegrationsClient *client, QString id)
{
    // The starting value doubles as the failure result. Unlike readBuiltIn, a failed read here
    // shows the group as disconnected, also after an account action.
    IntegrationRowState read = IntegrationRowState::disconnected();
    try {
        const IntegrationsStatusParsing::ProviderStatus status = co_await client->statusAccounts(id);
        read = stateOf(status);
    } catch (const std::exception &error) {
        qCInfo(Log::app, "integrations sheet: %s status not read: %s", qPrintable(id), error.what());
    }
    if (self)
        self->setCatalogueState(id, std::move(read));
}

// Connects the requested provider at most once, and only if it is in the catalogue, has a state,
// is not already connecting and its state calls for a connect. If one of these fails, nothing is
// started and the started flag stays false.
void IntegrationsSheetController::maybeAutoConnect()
{
    if (!m_request || !m_request->provider || !m_request->autoConnect || m_autoConnectStarted)
        return;
    const QString &wanted = *m_request->provider;
    for (const IntegrationsCatalog::Entry &entry : entries()) {
        if (entry.id != wanted)
            continue;
        // The id decides the path: one that names a built-in provider uses the enum-keyed state
        // and connect(), any other the id-keyed pair.
        if (const std::optional<Provider> provider = IntegrationsClient::fromRawValue(entry.id)) {
            const auto found = m_states.find(*provider);
            if (isConnecting(*provider) || found == m_states.end() || !SheetRules::needsConnect(found->second))
                return;
            m_autoConnectStarted = true;
            connect(*provider, false);
        } else {
            const auto found = m_catalogueStates.find(entry.id);
            if (isCatalogueConnecting(entry.id) || found == m_catalogueStates.end()
                || !SheetRules::needsConnect(found->second))
                return;
            m_autoConnectStarted = true;
            connectCatalogue(entry, false);
        }
        return;
    }
}

// --- built-in providers ------------------------------------------------------------------------

std::optional<QUrl> IntegrationsSheetController::authorize(const QString &providerId,
                                                           const std::optional<QString> &connectId, bool addAccount,
                                                           QString &failure) const
{
    // Turns the exception into a null result plus text, so both connect paths can show the failure
    // in the group. `failure` is written only when the result is null.
    try {
        return m_deps.authorizeURL(providerId, connectId, addAccount);
    } catch (const std::exception &error) {
        failure = describe(error);
        return std::nullopt;
    }
}

void IntegrationsSheetController::connect(Provider provider, bool addAccount)
{
    const QString raw = IntegrationsClient::rawValue(provider);
    // A fresh id for each attempt goes into the sign-in address and to the poll, which uses it to
    // tell this attempt's account from those that were already connected.
    const QString connectId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString failure;
    const std::optional<QUrl> address = authorize(raw, connectId, addAccount, failure);
    // Returning here leaves an earlier attempt's poll running: it is cancelled only once a new
    // address exists.
    if (!address) {
        setState(provider, IntegrationRowState::error(failure));
        return;
    }
    setConnecting(provider, true);
    Analytics::shared().capture(
        QStringLiteral("integration_connection_started"),
        {{QStringLiteral("provider"), raw}, {QStringLiteral("is_additional_account"), addAccount}});
    if (m_deps.open)
        m_deps.open(*address);
    else
        qCWarning(Log::app, "integrations sheet: no browser to open the %s sign-in", qPrintable(raw));
    if (const auto found = m_polls.find(provider); found != m_polls.end())
        found->second->cancel.cancel();
    // The shared Poll serves as the attempt's identity as well as its cancel source. The map and
    // the coroutine both hold it, so it survives being replaced in the map while the old poll
    // winds down.
    auto mine = std::make_shared<Poll>();
    m_polls[provider] = mine;
    detach(poll(QPointer(this), m_deps.client, m_deps.clock, provider, connectId, mine), "IntegrationsSheet.poll");
}

// Waits for the sign-in in two phases. The quick one shows the waiting mark; when its time is up
// the group gets the timeout error, and a slow phase keeps reading quietly, so a late sign-in
// still replaces the error with the connected state. The arguments are values because the
// coroutine outlives its caller.
QCoro::Task<void> IntegrationsSheetController::poll(QPointer<IntegrationsSheetController> self,
                                                    IntegrationsClient *client, Clock *clock, Provider provider,
                                                    QString connectId, std::shared_ptr<Poll> mine)
{
    const CancellationToken cancel = mine->cancel.token();
    // A superseded attempt leaves the waiting mark to the attempt that replaced it.
    const auto stopWaiting = [&self, &mine, provider] {
        if (!self)
            return;
        const auto current = self->m_polls.find(provider);
        if (current != self->m_polls.end() && current->second == mine)
            self->setConnecting(provider, false);
    };
    bool slow = false;
    for (;;) {
        const qint64 start = clock->monotonicMs();
        const auto deadline = slow ? SheetRules::slowDeadline : SheetRules::quickDeadline;
        const auto interval = slow ? SheetRules::slowInterval : SheetRules::quickInterval;
        for (;;) {
            // Checked before a read and not during one, so a phase may overrun by a read and a
            // sleep. If the deadline were 10 s and the interval 3 s, with instant reads, it would
            // read at 0, 3, 6 and 9 s and end at 12 s.
            if (clock->monotonicMs() - start >= deadline.count())
                break;
            if (cancel.isCancelled() || !self) {
                // In the slow phase the mark was already cleared at the timeout, so only the quick
                // phase has one to take back.
                if (!slow)
                    stopWaiting();
                co_return;
            }
            std::optional<IntegrationsClient::Status> status;
            try {
                status = co_await client->status(provider);
            } catch (const std::exception &error) {
                qCInfo(Log::app, "integrations sheet: poll read failed: %s", error.what());
            }
            // Tested again because the read suspended. An answer that arrives after a cancel is
            // dropped; otherwise it could show a provider as connected just after the user
            // cancelled or disconnected it.
            if (cancel.isCancelled() || !self) {
                if (!slow)
                    stopWaiting();
                co_return;
            }
            // A failed read leaves this empty and counts as "not yet": the loop sleeps and tries
            // again.
            if (status) {
                const IntegrationsStatusParsing::ProviderStatus judged{status->connected, status->accounts,
                                                                       status->primaryAccount, status->accountsListed};
                using Kind = IntegrationsStatusParsing::PollEvaluation::Kind;
                const Kind kind = IntegrationsStatusParsing::evaluatePoll(judged, connectId).kind;
                if (kind == Kind::connected || kind == Kind::legacyConnected) {
                    self->succeed(provider, *status, connectId);
                    co_return;
                }
            }
            // The token lets a cancel cut the sleep short. False means the sleep did not run its
            // course, and the attempt ends as it does on a cancel.
            const bool slept = co_await clock->sleep(interval, cancel);
            if (!slept) {
                if (!slow)
                    stopWaiting();
                co_return;
            }
        }
        // Reached when a phase runs out of time. After the quick phase the mark goes, the error is
        // written and the outer loop runs once more with the slow limits; after the slow phase the
        // poll just ends.
        if (slow || !self)
            co_return; // the error stays
        stopWaiting();
        self->setState(provider, IntegrationRowState::error(SheetRules::timeoutText));
        slow = true;
    }
}

void IntegrationsSheetController::succeed(Provider provider, const IntegrationsClient::Status &status,
                                          const QString &connectId)
{
    setConnecting(provider, false);
    setState(provider, stateOf(status));
    const QString raw = IntegrationsClient::rawValue(provider);
    // The sync covers the account that belongs to this attempt's connect id, not the whole list.
    // When the rules give no target, nothing is synced.
    const auto account = SheetRules::attemptAccount(status.accounts, connectId);
    if (const auto target = SheetRules::directoryTarget(raw, account))
        m_deps.directory->kickLive(raw, *target);
}

void IntegrationsSheetController::cancelConnect(Provider provider)
{
    if (const auto found = m_polls.find(provider); found != m_polls.end()) {
        // The entry is erased as well as cancelled, so the ending poll no longer finds itself in
        // the map and leaves the mark alone; it is cleared below instead. The group's state is not
        // touched.
        found->second->cancel.cancel();
        m_polls.erase(found);
    }
    setConnecting(provider, false);
}

void IntegrationsSheetController::disconnect(Provider provider, const std::optional<QString> &accountKey)
{
    // A running poll is stopped first, even when only one account is removed, because its next
    // read could report the provider as connected while the disconnect is under way.
    if (const auto found = m_polls.find(provider); found != m_polls.end())
        found->second->cancel.cancel();
    setConnecting(provider, false);
    // The directory is handed over as a shared pointer, so the contacts can still be removed after
    // the controller is gone.
    detach(runDisconnect(QPointer(this), m_deps.client, m_deps.directory, provider, accountKey),
           "IntegrationsSheet.disconnect");
}

QCoro::Task<void> IntegrationsSheetController::runDisconnect(QPointer<IntegrationsSheetController> self,
                                                             IntegrationsClient *client,
                                                             std::shared_ptr<IntegrationDirectory> directory,
                                                             Provider provider, std::optional<QString> accountKey)
{
    const QString raw = IntegrationsClient::rawValue(provider);
    bool accepted = false;
    try {
        // Throws when the request fails, which skips the next line; `accepted` then keeps both the
        // analytics event and the contact removal from happening.
        co_await client->disconnect(raw, accountKey);
        accepted = true;
    } catch (const std::exception &error) {
        qCInfo(Log::app, "integrations sheet: %s disconnect refused: %s", qPrintable(raw), error.what());
    }
    if (accepted) {
        capture("integration_disconnected", raw);
        // Only what the backend let go leaves the contact memory.
        if (accountKey && !accountKey->isEmpty())
            directory->deleteContacts(*accountKey);
    }
    // Read again after a refusal too, so the group shows what the backend holds and not what was
    // asked for.
    if (self)
        co_await readBuiltIn(self, client, provider, false);
}

void IntegrationsSheetController::makePrimary(Provider provider, const QString &accountKey)
{
    detach(runMakePrimary(QPointer(this), m_deps.client, provider, accountKey), "IntegrationsSheet.makePrimary");
}

QCoro::Task<void> IntegrationsSheetController::runMakePrimary(QPointer<IntegrationsSheetController> self,
                                                              IntegrationsClient *client, Provider provider,
                                                              QString accountKey)
{
    const QString raw = IntegrationsClient::rawValue(provider);
    try {
        co_await client->setPrimary(raw, accountKey);
        // Inside the try on purpose: a refused change throws before it and is not counted.
        capture("integration_primary_account_changed", raw);
    } catch (const std::exception &error) {
        qCInfo(Log::app, "integrations sheet: %s primary change refused: %s", qPrintable(raw), error.what());
    }
    if (self)
        co_await readBuiltIn(self, client, provider, false);
}

// --- catalogue providers -----------------------------------------------------------------------

void IntegrationsSheetController::connectCatalogue(const IntegrationsCatalog::Entry &entry, bool addAccount)
{
    QString failure;
    // No connect id is sent for catalogue providers, so the poll cannot match an attempt and looks
    // for an account key it has not seen.
    const std::optional<QUrl> address = authorize(entry.id, std::nullopt, addAccount, failure);
    if (!address) {
        setCatalogueState(entry.id, IntegrationRowState::error(failure));
        return;
    }
    setCatalogueConnecting(entry.id, true);
    Analytics::shared().capture(
        QStringLiteral("integration_connection_started"),
        {{QStringLiteral("provider"), entry.id}, {QStringLiteral("is_additional_account"), addAccount}});
    if (m_deps.open)
        m_deps.open(*address);
    else
        qCWarning(Log::app, "integrations sheet: no browser to open the %s sign-in", qPrintable(entry.id));
    // The keys known before the sign-in are the baseline. With "a" known, a read of "a" alone is
    // no arrival, while "a" and "b" is one.
    QStringList keysBefore;
    for (const auto &account : catalogueState(entry.id).accounts)
        keysBefore.append(account.accountKey);
    detach(pollCatalogue(QPointer(this), m_deps.client, m_deps.clock, entry.id, keysBefore),
           "IntegrationsSheet.pollCatalogue");
}

QCoro::Task<void> IntegrationsSheetController::pollCatalogue(QPointer<IntegrationsSheetController> self,
                                                             IntegrationsClient *client, Clock *clock, QString id,
                                                             QStringList keysBefore)
{
    // Not cancellable from the sheet, but a closed sheet has nobody to tell: it stops reading then.
    for (int reads = 0; reads < SheetRules::catalogueReads; ++reads) {
        // Sleeps before the first read, as the user has only just been sent to the browser. No
        // token is passed, so a closed sheet is noticed when the sleep ends.
        co_await clock->sleep(SheetRules::catalogueInterval);
        if (!self)
            co_return;
        IntegrationRowState read = IntegrationRowState::disconnected();
        try {
            const IntegrationsStatusParsing::ProviderStatus status = co_await client->statusAccounts(id);
            read = stateOf(status);
        } catch (const std::exception &error) {
            qCInfo(Log::app, "integrations sheet: %s poll read failed: %s", qPrintable(id), error.what());
        }
        if (!self)
            co_return;
        // Worked out before the state is moved away below. A failed read has no accounts and so
        // never counts as an arrival.
        bool arrived = false;
        for (const auto &account : read.accounts)
            arrived = arrived || !keysBefore.contains(account.accountKey);
        self->setCatalogueState(id, std::move(read));
        if (arrived)
            break;
    }
    // Reached on an arrival and when the reads run out. Running out writes no error, unlike the
    // built-in poll: the last state read stays.
    if (self)
        self->setCatalogueConnecting(id, false);
}

void IntegrationsSheetController::disconnectCatalogue(const IntegrationsCatalog::Entry &entry,
                                                      const QString &accountKey)
{
    detach(runCatalogueAction(QPointer(this), m_deps.client, entry.id, accountKey, true),
           "IntegrationsSheet.disconnectCatalogue");
}

void IntegrationsSheetController::makePrimaryCatalogue(const IntegrationsCatalog::Entry &entry,
                                                       const QString &accountKey)
{
    detach(runCatalogueAction(QPointer(this), m_deps.client, entry.id, accountKey, false),
           "IntegrationsSheet.makePrimaryCatalogue");
}

// Serves both catalogue account actions; `disconnect` picks the request, the error text and the
// event name. The contact memory is not involved here.
QCoro::Task<void> IntegrationsSheetController::runCatalogueAction(QPointer<IntegrationsSheetController> self,
                                                                  IntegrationsClient *client, QString id,
                                                                  QString accountKey, bool disconnect)
{
    bool accepted = false;
    try {
        if (disconnect)
            co_await client->disconnect(id, accountKey);
        else
            co_await client->setPrimary(id, accountKey);
        accepted = true;
    } catch (const std::exception &error) {
        qCInfo(Log::app, "integrations sheet: %s account action refused: %s", qPrintable(id), error.what());
    }
    // A refusal is shown as an error in the group and ends the action without a re-read, which
    // would overwrite the message at once. Built-in providers only log it and read again.
    if (!accepted) {
        if (self)
            self->setCatalogueState(id,
                                    IntegrationRowState::error(disconnect ? SheetRules::disconnectFailedText
                                                                          : SheetRules::primaryFailedText));
        co_return;
    }
    // Counted even if the sheet has closed, since the backend accepted the action; only the
    // re-read needs the controller.
    capture(disconnect ? "integration_disconnected" : "integration_primary_account_changed", id);
    if (self)
        co_await readCatalogue(self, client, id);
}

} // namespace quillstead
