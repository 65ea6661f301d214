#pragma once

#include "core/Services/Async/Completion.h"
#include "core/Services/Async/WriteBehindQueue.h"
#include "core/Services/Keychain/KeychainCondition.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

namespace quillstead {

// Names the token services and reads the audience of an identity token.
namespace KeychainScope {

inline const QString legacyService = QStringLiteral("com.quillstead.tokens");

// "com.quillstead.tokens." + the client identifier, unchanged; the legacy service for an empty one.
QString service(const QString &clientId);
// The "aud" claim (a string, or the first element of an array of strings); signature, expiry and
// other claims are not looked at.
std::optional<QString> jwtAudience(const QString &token);
// Whether tokens of the legacy slot were issued for this client.
bool shouldAdoptLegacy(const std::optional<QString> &legacyIdToken, const QString &clientId);

} // namespace KeychainScope

// The token store's cache. `generation` counts changes so callers can memoise values derived from
// the tokens; loading a value from the keychain (populate) is not a change.
struct KeychainValueCache
{
    quint64 generation = 0;
    QHash<QString, QString> values;

    std::optional<QString> value(const QString &key) const;
    void populate(const QString &value, const QString &key);
    void set(const QString &value, const QString &key);
    void remove(const QString &key);
    void removeAll();
    bool operator==(const KeychainValueCache &) const = default;
};

// The keychain gateway of the sign-in tokens: string values under string keys, as items of one
// service scoped by the sign-in client, so builds of different environments never read each other's
// tokens. Once per process, before its first keychain access, it migrates older storage (the legacy
// clear-text file and the unscoped legacy slot).
//
// Until startLoading() every operation reaches the keychain synchronously on the calling thread,
// serialised (tools and tests). From startLoading() on, no caller ever waits on the keychain: the
// token items are read once on the store's own thread, reads answer from memory, and saves and
// removals change memory at once and reach the keychain behind, in order, each outcome bounded by
// timeLimit and published as the keychain's condition. A value the keychain could not keep stays in
// memory for the run, so a locked, missing, refusing or silent keyring never loses a sign-in.
class KeychainStore : public QObject
{
    Q_OBJECT
public:
    struct ReadState
    {
        enum class Kind { found, notFound, unavailable };
        Kind kind = Kind::notFound;
        QString value; // found

        static ReadState found(QString value) { return {Kind::found, std::move(value)}; }
        static ReadState notFound() { return {}; }
        static ReadState unavailable() { return {Kind::unavailable, {}}; }
        bool operator==(const ReadState &) const = default;
    };

    // The keys the load reads: every token the sign-in keeps.
    static inline const QStringList tokenKeys = {QStringLiteral("access_token"), QStringLiteral("id_token"),
                                                 QStringLiteral("refresh_token"), QStringLiteral("expires_at")};
    // How long the load and each write may be out before the keychain counts as silent (Clock::shared()).
    static constexpr std::chrono::milliseconds timeLimit{5000};

    // clientId is used unchanged (no trimming, no placeholder test).
    KeychainStore(QString clientId, QString legacyFilePath);
    ~KeychainStore() override;
    KeychainStore(const KeychainStore &) = delete;
    KeychainStore &operator=(const KeychainStore &) = delete;

    // The store of this process: COGNITO_CLIENT_ID as configured, the legacy file in Application Support.
    // Unless a test installed its own through SharedInstance<KeychainStore>.
    static KeychainStore &shared();
    static KeychainStore *makeDefault();
    // Where the legacy token file lives: "tokens.json" in the given Application Support folder, or in
    // "Quillstead" under the home folder when that folder could not be obtained (empty).
    static QString legacyFileLocation(const QString &applicationSupport);

    // Hands every keychain operation to the store's thread from now on and starts reading the token
    // items (and the migration) there; again does nothing. Call on the thread the store lives on.
    void startLoading();
    bool isLoading() const { return m_background; }
    // Whether the load finished or ran out of time; the values it found are in memory then.
    bool isLoaded() const;
    // Completes once isLoaded(); at once before startLoading() (the store reads as it goes then).
    QCoro::Task<void> loaded();

    // The value when readState() finds one. Cannot tell a missing value from a keychain failure.
    std::optional<QString> read(const QString &key);
    // After startLoading(): from memory; a key without a value reads unavailable while the load is out
    // or when it failed.
    ReadState readState(const QString &key);
    // The value is the one reads return from now on, whether or not the keychain keeps it.
    void save(const QString &value, const QString &key);
    void deleteItem(const QString &key);
    // Removes every item of the scoped service and the legacy file; no migration runs afterwards.
    void deleteAll();
    quint64 generation();

    // What the keychain did with the latest operation that reached it (unknown before any).
    KeychainCondition condition() const;
    // Whether every operation handed to the store's thread has come back: condition() is then the
    // keyring's state, not a past one.
    bool isSettled() const { return m_out.load() == 0; }
    // After startLoading(): the last reading of the token items could not reach them (a locked keyring,
    // one that refused or did not answer) and this run holds none of them, so a stored sign-in may be
    // there that nobody can use yet. False while the load is out.
    bool signInUnread() const;
    // The way on once the person unlocked or set up their keyring: reads the token items again where
    // the last reading could not (a value this run saved or removed meanwhile stays as the run has it),
    // then writes each value this run saved, and removes each it removed, again. Every call hands the
    // keychain at least one operation, so settled() says how it went.
    void rememberAgain();
    // Returns once every operation handed to the store's thread has run.
    void drain();
    // Operations not yet started are dropped, and drain() waits only for the one under way: the
    // program is ending. loaded() completes from now on, loaded or not.
    void stop();

    const QString &clientId() const { return m_clientId; }
    const QString &service() const { return m_service; }
    const QString &legacyFilePath() const { return m_legacyFilePath; }

Q_SIGNALS:
    // On the store's thread, when condition() changes.
    void conditionChanged(KeychainCondition condition);
    // On the store's thread, when the last operation out has come back: isSettled(), and condition()
    // says what the keyring did with it. What was not asked of the keyring meanwhile may be asked now.
    void settled();
    // On the store's thread, when a reading after the load (its answer after the time limit, or
    // rememberAgain's) brought in token values this run did not hold: the stored sign-in is readable now.
    void tokensReadAgain();

private:
    // What one operation on the store's thread came back with.
    struct Outcome
    {
        qint32 status = 0;
        bool persists = false;
        QHash<QString, QString> values; // the load's
    };

    // What an operation's outcome feeds besides the condition.
    enum class Reading { none, load, again };

    void migrateIfNeeded();
    void importLegacyFile();
    void adoptLegacyServiceIfNeeded();
    Outcome loadTokens();
    Outcome readTokens() const;
    void runBehind(const char *what, std::function<Outcome()> operation, Reading reading = Reading::none);
    static QCoro::Task<void> watch(QPointer<KeychainStore> self, const char *what, Completion<Outcome> done,
                                   Reading reading);
    void noteOutcome(const char *what, const Outcome &outcome);
    void finishLoad(const std::optional<Outcome> &outcome);
    // Takes in what a reading found for the keys this run has not changed; whether any was new.
    bool adoptRead(const Outcome &outcome);
    void noteReadAgain(const Outcome &outcome);
    void setCondition(KeychainCondition condition);
    // With m_state held.
    void touch(const QString &key);
    std::function<Outcome()> writeOperation(const QString &key, const QString &value) const;
    std::function<Outcome()> removeOperation(const QString &key) const;
    void run(const char *what, const std::function<Outcome()> &operation);

    const QString m_clientId;
    const QString m_service;
    const QString m_legacyFilePath;
    std::mutex m_queue;         // the serial queue of the synchronous road: every public body runs under it
    mutable std::mutex m_state; // the values and the condition, held only briefly
    bool m_didMigrate = false;
    KeychainValueCache m_values;
    // Keys this run saved or removed: what it holds of them is newer than anything a reading finds.
    QSet<QString> m_touched;
    KeychainCondition m_condition = KeychainCondition::unknown;
    bool m_background = false;
    bool m_loaded = false;
    bool m_loadFailed = false;
    Completion<bool> m_loadDone;
    quint64 m_jobs = 0;
    std::atomic<int> m_out{0}; // operations handed to the store's thread whose outcome is not noted yet
    std::shared_ptr<std::atomic<bool>> m_stopping = std::make_shared<std::atomic<bool>>(false);
    WriteBehindQueue m_behind; // last: it drains before the rest goes
};

} // namespace quillstead
