/*
 * Serves sign-in tokens from memory and carries changes to the keychain. Until startLoading() is
 * called, operations run on the caller's thread under m_queue; afterwards they are queued on
 * m_behind, and a watcher coroutine takes each outcome or gives up waiting after a time limit.
 * Saves and deletes change m_values first and mark the key in m_touched, so a slower keychain
 * reading cannot overwrite them. Where both locks are held, m_queue is taken before m_state, and
 * m_state is not held across keychain calls. Older token stores are migrated once, before the
 * first reading.
 */
#include "core/Services/Keychain/KeychainStore.h"

#include "core/Services/Account/IdentityClaims.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/AsyncTimeout.h"
#include "core/Services/Coding/Utf8.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Config/AppPaths.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Keychain/KeychainBackend.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace quillstead {

namespace {

const QString idTokenKey = QStringLiteral("id_token");

} // namespace

// Each client id gets its own slot: "abc" gives "com.quillstead.tokens.abc". An empty id falls
// back to the legacy slot.
QString KeychainScope::service(const QString &clientId)
{
    if (clientId.isEmpty())
        return legacyService;
    return QStringLiteral("com.quillstead.tokens.") + clientId;
}

std::optional<QString> KeychainScope::jwtAudience(const QString &token)
{
    // "h.p.s" gives three pieces and the payload is p; "h" gives one and so no audience. Empty
    // pieces are dropped before the count.
    const QStringList pieces = token.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return std::nullopt;
    const auto payload = IdentityClaims::decodeBase64UrlJson(pieces.at(1));
    if (!payload)
        return std::nullopt;
    // A missing member gives an undefined value, which is neither string nor array and falls
    // through to none.
    const QJsonValue aud = payload->value(QStringLiteral("aud"));
    if (aud.isString())
        return aud.toString();
    if (aud.isArray()) {
        // ["a","b"] gives "a", while ["a",1] gives none.
        const QJsonArray list = aud.toArray();
        // An array of strings: its first element; anything else in it gives none.
        for (const QJsonValue &item : list) {
            if (!item.isString())
                return std::nullopt;
        }
        if (list.isEmpty())
            return std::nullopt;
        return list.first().toString();
    }
    return std::nullopt;
}

// Without a client id there is nothing to compare the audience with, so nothing is adopted.
bool KeychainScope::shouldAdoptLegacy(const std::optional<QString> &legacyIdToken, const QString &clientId)
{
    if (clientId.isEmpty() || !legacyIdToken)
        return false;
    const auto audience = jwtAudience(*legacyIdToken);
    return audience && *audience == clientId;
}

std::optional<QString> KeychainValueCache::value(const QString &key) const
{
    const auto it = values.constFind(key);
    if (it == values.constEnd())
        return std::nullopt;
    return it.value();
}

// Fills in what the keychain already holds. The generation stays as it is, because reading a value
// is not a change to it.
void KeychainValueCache::populate(const QString &value, const QString &key)
{
    values.insert(key, value);
}

void KeychainValueCache::set(const QString &value, const QString &key)
{
    values.insert(key, value);
    ++generation;
}

// The generation moves even when the key was not there: it counts calls, not differences.
void KeychainValueCache::remove(const QString &key)
{
    values.remove(key);
    ++generation;
}

void KeychainValueCache::removeAll()
{
    values.clear();
    ++generation;
}

// m_service is built from m_clientId, not from the parameter, which has been moved from by then.
// m_clientId must therefore stay declared before m_service.
KeychainStore::KeychainStore(QString clientId, QString legacyFilePath)
    : m_clientId(std::move(clientId))
    , m_service(KeychainScope::service(m_clientId))
    , m_legacyFilePath(std::move(legacyFilePath))
{
}

// Queued operations such as loadTokens use this store, so they have to be over before its members
// go.
KeychainStore::~KeychainStore()
{
    stop();
}

KeychainStore &KeychainStore::shared()
{
    return SharedInstance<KeychainStore>::get();
}

// A configuration without a client id gives an empty one, which puts the store on the legacy
// service.
KeychainStore *KeychainStore::makeDefault()
{
    return new KeychainStore(AppConfig::shared().raw(AppConfig::CognitoClientId).value_or(QString()),
                             legacyFileLocation(AppPaths::ensure(AppPaths::applicationSupport())));
}

// "/a/b" gives "/a/b/tokens.json"; an empty folder gives Quillstead/tokens.json in the home
// folder.
QString KeychainStore::legacyFileLocation(const QString &applicationSupport)
{
    const QString folder
        = applicationSupport.isEmpty() ? QDir::home().filePath(QStringLiteral("Quillstead")) : applicationSupport;
    return QDir(folder).filePath(QStringLiteral("tokens.json"));
}

// Switches the store to background work; a second call does nothing. The load must be the first
// operation queued, because it does the migration that later queued operations no longer check
// for.
void KeychainStore::startLoading()
{
    if (m_background)
        return;
    m_background = true;
    runBehind(
        "load", [this] { return loadTokens(); }, Reading::load);
}

bool KeychainStore::isLoaded() const
{
    std::lock_guard state(m_state);
    return m_loaded;
}

// Returning does not mean that tokens were read: the wait also ends when the load timed out or
// failed, and when stop() is called.
QCoro::Task<void> KeychainStore::loaded()
{
    if (!m_background || isLoaded())
        co_return;
    co_await m_loadDone.wait();
}

KeychainStore::Outcome KeychainStore::loadTokens()
{
    // On the store's thread, the first of its operations: nothing else touches the migration state.
    migrateIfNeeded();
    // Read after the migration, so that tokens it moved into this service are found.
    Outcome outcome = readTokens();
    std::lock_guard state(m_state);
    // What the migration imported is in memory already; the keychain's copy is the same.
    for (auto it = m_values.values.constBegin(); it != m_values.values.constEnd(); ++it)
        outcome.values.insert(it.key(), it.value());
    return outcome;
}

// One failing key does not end the reading: the other keys are still tried, and the first
// failure's status is kept for the whole.
KeychainStore::Outcome KeychainStore::readTokens() const
{
    Outcome outcome;
    outcome.persists = KeychainBackend::persists();
    for (const QString &key : tokenKeys) {
        const KeychainBackend::CurrentState current = KeychainBackend::readCurrentState(m_service, key);
        if (current.source == ReadSource::unavailable && outcome.status == 0)
            outcome.status = current.status ? current.status : KeychainStatus::internalError;
        // Bytes that are not valid UTF-8 are left out as if the item were absent, without making
        // the reading a failure.
        if (const auto text = current.data ? decodeUtf8Strict(*current.data) : std::nullopt)
            outcome.values.insert(key, *text);
    }
    return outcome;
}

void KeychainStore::runBehind(const char *what, std::function<Outcome()> operation, Reading reading)
{
    const Completion<Outcome> done;
    // Counts operations still out; watch() takes it down again once the answer is in, late or not.
    ++m_out;
    // The watcher waits before the job can end: one that found its answer there already would note it
    // at once, inside this call, and a caller handing in several operations would see settled() between.
    detach(watch(QPointer<KeychainStore>(this), what, done, reading), "KeychainStore.behind");
    // The job looks at the stop flag through its own copy of m_stopping and decides only when its
    // turn comes, so operations queued before stop() can still be dropped.
    m_behind.enqueue(QString::number(++m_jobs), [done, operation = std::move(operation), stopping = m_stopping] {
        // A dropped operation ends its watcher without running: the program is ending.
        done.complete(stopping->load() ? Outcome{UnavailableKeychainItems::status, false, {}} : operation());
    });
}

// Waits for one operation and brings its outcome into the store. The store is held by QPointer
// because it can be destroyed during either wait, so self has to be tested after each co_await
// before it is used.
QCoro::Task<void> KeychainStore::watch(QPointer<KeychainStore> self, const char *what, Completion<Outcome> done,
                                       Reading reading)
{
    // Still empty after the try block only when the time limit passed.
    std::optional<Outcome> outcome;
    // Named, not a temporary in the awaited call: GCC 12 destroys a lambda temporary of a co_await
    // expression twice, and with it this Completion's share of its state.
    const CancellableOperation<Outcome> answer = [done](CancellationToken) { return done.wait(); };
    try {
        outcome = co_await withTimeout<Outcome>(timeLimit, answer);
    } catch (const AsyncTimeoutError &) {
        qCCritical(Log::keychain,
                   "%s: no answer from the keychain within %lld ms — keeping this run's values in "
                   "memory",
                   what, static_cast<long long>(timeLimit.count()));
    }
    if (!self)
        co_return;
    if (!outcome) {
        self->setCondition(KeychainCondition::silent);
        // Ends the load without values, so whoever waits in loaded() goes on; reads then answer
        // unavailable instead of notFound.
        if (reading == Reading::load)
            self->finishLoad(std::nullopt);
        // A late answer still says what the keychain did, and a late reading what it found.
        const Outcome late = co_await done.wait();
        if (self) {
            --self->m_out;
            // A late load comes through here too: finishLoad has already closed it, and
            // noteReadAgain can still add the tokens and announce them.
            if (reading != Reading::none)
                self->noteReadAgain(late);
            self->noteOutcome(what, late);
        }
        co_return;
    }
    if (reading == Reading::load)
        self->finishLoad(outcome);
    else if (reading == Reading::again)
        self->noteReadAgain(*outcome);
    // The values are taken over before the outcome is noted, so a listener to conditionChanged or
    // settled already finds the tokens in memory.
    --self->m_out;
    self->noteOutcome(what, *outcome);
}

// Closes the load once; a second call returns at the first check.
void KeychainStore::finishLoad(const std::optional<Outcome> &outcome)
{
    {
        std::lock_guard state(m_state);
        if (m_loaded)
            return;
        m_loaded = true;
        // Assumed failed until adoptRead has the real status. A read falling between the two locks
        // thus gets unavailable, not a false notFound, and after a timeout it stays that way.
        m_loadFailed = true;
    }
    if (outcome)
        adoptRead(*outcome);
    qCWarning(Log::keychain, "load: %s", outcome ? (outcome->status == 0 ? "done" : "keychain failed") : "timed out");
    // Comes last, so that whoever is woken finds the values already adopted.
    m_loadDone.complete(true);
}

// Merges a reading into memory and tells whether it brought anything new. If "access_token" was
// deleted while the reading was out, it is in m_touched and the keychain's old value is ignored;
// an untouched "id_token" with no value in memory is taken.
bool KeychainStore::adoptRead(const Outcome &outcome)
{
    std::lock_guard state(m_state);
    // A later reading that succeeds clears an earlier failure, after which readState() answers
    // notFound for a missing key instead of unavailable.
    m_loadFailed = outcome.status != 0;
    bool added = false;
    for (auto it = outcome.values.constBegin(); it != outcome.values.constEnd(); ++it) {
        // A value saved or removed while the reading was out is newer than the keychain's.
        if (!m_touched.contains(it.key()) && !m_values.value(it.key())) {
            m_values.populate(it.value(), it.key());
            added = true;
        }
    }
    return added;
}

// The signal goes out only when a token was added, and after adoptRead has released m_state, so a
// slot may read tokens from the store.
void KeychainStore::noteReadAgain(const Outcome &outcome)
{
    const bool added = adoptRead(outcome);
    qCWarning(Log::keychain, "read again: %s%s", outcome.status == 0 ? "done" : "keychain failed",
              added ? " — the stored sign-in is in" : "");
    if (added)
        Q_EMIT tokensReadAgain();
}

// conditionChanged goes out before settled, so a listener to settled sees the new condition.
void KeychainStore::noteOutcome(const char *what, const Outcome &outcome)
{
    const KeychainCondition condition = KeychainConditionRules::ofStatus(outcome.status, outcome.persists);
    qCWarning(Log::keychain, "%s: status=%d condition=%s", what, outcome.status, qUtf8Printable(rawValue(condition)));
    setCondition(condition);
    if (isSettled())
        Q_EMIT settled();
}

void KeychainStore::setCondition(KeychainCondition condition)
{
    {
        std::lock_guard state(m_state);
        if (m_condition == condition)
            return;
        m_condition = condition;
    }
    // Emitted outside the lock, because a slot may well call condition(), which takes m_state
    // itself.
    Q_EMIT conditionChanged(condition);
}

KeychainCondition KeychainStore::condition() const
{
    std::lock_guard state(m_state);
    return m_condition;
}

// True when the load ended in failure and no token is in memory, so the keychain may hold a
// sign-in nobody has seen. A single token, read or saved, makes it false.
bool KeychainStore::signInUnread() const
{
    std::lock_guard state(m_state);
    if (!m_background || !m_loaded || !m_loadFailed)
        return false;
    return std::none_of(tokenKeys.cbegin(), tokenKeys.cend(),
                        [this](const QString &key) { return m_values.values.contains(key); });
}

// The caller holds m_state. The mark outlasts the operation, since rememberAgain() works from it.
void KeychainStore::touch(const QString &key)
{
    m_touched.insert(key);
}

std::optional<QString> KeychainStore::read(const QString &key)
{
    ReadState state = readState(key);
    if (state.kind != ReadState::Kind::found)
        return std::nullopt;
    return std::move(state.value);
}

// In the background mode this answers from memory alone and does not wait for the keychain. A key
// that is missing before the load ends, or after it failed, is unavailable, because the keychain
// may still hold it; only after a good reading is it notFound.
KeychainStore::ReadState KeychainStore::readState(const QString &key)
{
    if (m_background) {
        std::lock_guard state(m_state);
        if (const auto cached = m_values.value(key))
            return ReadState::found(*cached);
        return !m_loaded || m_loadFailed ? ReadState::unavailable() : ReadState::notFound();
    }
    // Held over the whole keychain read. A second caller waits here and then finds the first one's
    // value in memory, which is why the cache is looked at under this lock.
    std::lock_guard queue(m_queue);
    if (const auto cached = [&] {
            std::lock_guard state(m_state);
            return m_values.value(key);
        }()) {
        qCDebug(Log::keychain, "read key=%s source=memory", qUtf8Printable(key));
        return ReadState::found(*cached);
    }
    QElapsedTimer elapsed;
    elapsed.start();
    migrateIfNeeded();
    const KeychainBackend::CurrentState current = KeychainBackend::readCurrentState(m_service, key);
    std::optional<QString> text;
    if (current.data)
        text = decodeUtf8Strict(*current.data);
    if (text) {
        std::lock_guard state(m_state);
        m_values.populate(*text, key);
    }
    const double ms = static_cast<double>(elapsed.nsecsElapsed()) / 1e6;
    qCWarning(Log::keychain, "read key=%s hasData=%s source=%s ms=%.2f", qUtf8Printable(key), text ? "true" : "false",
              qUtf8Printable(rawValue(current.source)), ms);
    // Data that could not be decoded gives notFound below, since its source is not unavailable.
    if (text)
        return ReadState::found(*text);
    // A miss is not cached: the next read asks the keychain again.
    return current.source == ReadSource::unavailable ? ReadState::unavailable() : ReadState::notFound();
}

// The operation owns copies of the service, key and bytes, so it writes the value as it was at the
// call, however much later it runs. Which keychain to use is asked only then.
std::function<KeychainStore::Outcome()> KeychainStore::writeOperation(const QString &key, const QString &value) const
{
    // QString always holds valid UTF-16, so its UTF-8 form is lossless.
    return [service = m_service, key, bytes = value.toUtf8()] {
        return Outcome{KeychainBackend::writeStatus(service, key, bytes, KeychainBackend::dataProtectionAvailable()),
                       KeychainBackend::persists(),
                       {}};
    };
}

std::function<KeychainStore::Outcome()> KeychainStore::removeOperation(const QString &key) const
{
    return [service = m_service, key] {
        return Outcome{KeychainBackend::deleteCurrent(service, key), KeychainBackend::persists(), {}};
    };
}

// Memory changes first, so the next read gives the new value whether or not the keychain takes it.
// Value and mark are set under one lock; otherwise a reading could be adopted between them.
void KeychainStore::save(const QString &value, const QString &key)
{
    {
        std::lock_guard state(m_state);
        m_values.set(value, key);
        touch(key);
    }
    const auto write = writeOperation(key, value);
    if (m_background) {
        runBehind("save", write);
        return;
    }
    std::lock_guard queue(m_queue);
    migrateIfNeeded();
    const Outcome outcome = write();
    if (outcome.status == 0)
        qCWarning(Log::keychain, "save key=%s ok", qUtf8Printable(key));
    else
        qCCritical(Log::keychain, "save key=%s FAILED — kept in memory for this run only", qUtf8Printable(key));
    noteOutcome("save", outcome);
}

// A key that is marked but has no value is what rememberAgain() later takes as a removal.
void KeychainStore::deleteItem(const QString &key)
{
    {
        std::lock_guard state(m_state);
        m_values.remove(key);
        touch(key);
    }
    run("delete", removeOperation(key));
}

void KeychainStore::deleteAll()
{
    {
        std::lock_guard state(m_state);
        // Marked even when not in memory: a reading still out may be carrying them and would bring
        // them back.
        for (const QString &key : tokenKeys)
            touch(key);
        // Keys imported from the legacy file need not be among tokenKeys. This loop has to run
        // before removeAll() empties the map.
        for (auto it = m_values.values.constBegin(); it != m_values.values.constEnd(); ++it)
            touch(it.key());
        m_values.removeAll();
    }
    const QString service = m_service;
    const QString legacyFile = m_legacyFilePath;
    // Deletes without migrating first, since imported tokens would only be deleted again. Setting
    // m_didMigrate keeps a later operation from importing into the emptied store.
    const auto removeAll = [this, service, legacyFile] {
        const qint32 status = KeychainBackend::deleteCurrent(service, std::nullopt);
        QFile::remove(legacyFile);
        m_didMigrate = true; // on the thread that migrates
        return Outcome{status, KeychainBackend::persists(), {}};
    };
    if (m_background) {
        runBehind("delete all", removeAll);
        return;
    }
    std::lock_guard queue(m_queue);
    noteOutcome("delete all", removeAll());
}

// A caller can compare two results to notice a save or delete in between; values merely read from
// the keychain leave it unchanged.
quint64 KeychainStore::generation()
{
    std::lock_guard state(m_state);
    return m_values.generation;
}

void KeychainStore::run(const char *what, const std::function<Outcome()> &operation)
{
    if (m_background) {
        // No migration check here: the load at the head of the queue has done it.
        runBehind(what, operation);
        return;
    }
    std::lock_guard queue(m_queue);
    migrateIfNeeded();
    noteOutcome(what, operation());
}

// Repeats this run's changes after the keychain failed to keep them. If access_token was saved as
// "a" and refresh_token deleted, redo holds the first with "a" and the second with none, which
// gives one write and one removal.
void KeychainStore::rememberAgain()
{
    QList<std::pair<QString, std::optional<QString>>> redo;
    {
        std::lock_guard state(m_state);
        for (const QString &key : std::as_const(m_touched))
            redo.append({key, m_values.value(key)});
    }
    // Sorted by key, so the operations go out in a fixed order.
    std::sort(redo.begin(), redo.end());
    // The reading goes first: it is the one operation every try has, and what it finds must be in before
    // the writes' outcomes say the keyring keeps things again.
    const auto read = [this] { return readTokens(); };
    if (m_background) {
        runBehind("read again", read, Reading::again);
    } else {
        std::lock_guard queue(m_queue);
        migrateIfNeeded();
        const Outcome outcome = read();
        noteReadAgain(outcome);
        noteOutcome("read again", outcome);
    }
    for (const auto &[key, value] : std::as_const(redo))
        run("remember again", value ? writeOperation(key, *value) : removeOperation(key));
}

void KeychainStore::drain()
{
    m_behind.drain();
}

void KeychainStore::stop()
{
    // Set before the drain, so operations still waiting answer with the unavailable status instead
    // of running against the keychain.
    m_stopping->store(true);
    m_behind.drain();
    // The load's watcher may never run again once the store goes: whoever waits for the load goes on.
    m_loadDone.complete(false);
}

// Runs on the store's thread or with m_queue held, as m_didMigrate has no lock of its own. The
// file comes before the legacy service: if it fills the id_token slot,
// adoptLegacyServiceIfNeeded() finds the slot in use and leaves it.
void KeychainStore::migrateIfNeeded()
{
    if (m_didMigrate)
        return;
    m_didMigrate = true; // at most once per process, whatever the outcome
    importLegacyFile();
    KeychainBackend::migrateLoginItems(KeychainScope::legacyService);
    KeychainBackend::migrateLoginItems(m_service);
    adoptLegacyServiceIfNeeded();
}

void KeychainStore::importLegacyFile()
{
    QFile file(m_legacyFilePath);
    if (!file.exists())
        return;
    const QByteArray contents = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.close();

    // Clear-text tokens must not stay on disk: once the import has been tried, the file goes whether
    // or not it could be used.
    const auto removeFile = [this](const char *why) {
        QFile::remove(m_legacyFilePath);
        qCWarning(Log::keychain, "legacy token file not imported (%s) — removed", why);
    };

    const QJsonDocument document = QJsonDocument::fromJson(contents);
    if (!document.isObject()) {
        removeFile("not a JSON object");
        return;
    }
    const QJsonObject object = document.object();
    // Collected in full before anything is written, so a file with one member of another type,
    // such as a number, puts nothing into the keychain.
    QHash<QString, QString> entries;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!it.value().isString()) {
            removeFile("a member is not a string");
            return;
        }
        entries.insert(it.key(), it.value().toString());
    }
    const auto idToken
        = entries.contains(idTokenKey) ? std::optional<QString>(entries.value(idTokenKey)) : std::nullopt;
    // A file without an id_token is refused as well, since nothing shows which client it belongs
    // to.
    if (!KeychainScope::shouldAdoptLegacy(idToken, m_clientId)) {
        removeFile("issued for another client");
        return;
    }

    qCWarning(Log::keychain, "migrating %lld legacy token entries to keychain", static_cast<long long>(entries.size()));
    const bool dataProtection = KeychainBackend::dataProtectionAvailable();
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        if (KeychainBackend::write(m_service, it.key(), it.value().toUtf8(), dataProtection)) {
            std::lock_guard state(m_state);
            m_values.set(it.value(), it.key());
        }
    }
    QFile::remove(m_legacyFilePath);
}

void KeychainStore::adoptLegacyServiceIfNeeded()
{
    const QString &legacy = KeychainScope::legacyService;
    // Without a client id both names are the same slot, and the removal at the end would delete
    // the store's own tokens.
    if (m_service == legacy)
        return;
    if (KeychainBackend::readCurrentState(m_service, idTokenKey).data)
        return; // the scoped slot is already in use
    const auto legacyIdToken = KeychainBackend::readCurrentState(legacy, idTokenKey).data;
    if (!legacyIdToken)
        return;
    const auto text = decodeUtf8Strict(*legacyIdToken);
    const auto audience = text ? KeychainScope::jwtAudience(*text) : std::nullopt;
    // An unreadable token or one without an audience is treated like another client's: the legacy
    // items stay where they are.
    if (!audience || *audience != m_clientId) {
        qCWarning(Log::keychain, "legacy tokens belong to another environment — leaving them; starting signed-out");
        return;
    }
    qCWarning(Log::keychain, "adopting legacy token slot into scoped service");
    const bool dataProtection = KeychainBackend::dataProtectionAvailable();
    for (const char *key : {"access_token", "id_token", "refresh_token", "expires_at"}) {
        // The bytes are copied as they are, and a key the legacy slot lacks is skipped.
        if (const auto bytes = KeychainBackend::readCurrentState(legacy, QString::fromLatin1(key)).data)
            KeychainBackend::write(m_service, QString::fromLatin1(key), *bytes, dataProtection);
    }
    KeychainBackend::deleteCurrent(legacy, std::nullopt);
}

} // namespace quillstead
