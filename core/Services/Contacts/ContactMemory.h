#pragma once

// The one local address book: <Application Support>/com.quillstead/contacts.sqlite, fed by the
// address book and the Slack, Google and Microsoft directories, read by every recipient lookup.
// One database for the user, not per account: rows of a connected account carry its key.
//
// Every statement runs on one worker thread ("qs-contacts") that owns the connection, in the order
// the calls were made: reads block their caller until all earlier work is done (so a read after a
// write sees it), writes return at once, and a call made on the worker itself runs inline. Reads
// return what they could read. A batch of contacts that another connection's lock kept out (busy or
// locked past a short wait) is tried again later, waiting longer each time on the clock
// (ContactLockRetryPolicy), until it is stored or refused; storeContacts() says how it ended. A file
// another program holds as it opens is not taken for damaged: it is left as it is and opened again
// at the next call.
//
// Names are matched after Qt's full lower-casing of both the query and the stored names ("Émile"
// is found by "émile"); SQLite's own lower() folds ASCII only. The store keeps the folded names in
// memory, in step with its writes, so a name query never folds the whole table.

#include "core/Services/Async/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace quillstead {

class Clock;

// How long a batch or a roster read that another connection's lock kept out waits before its next try.
namespace ContactLockRetryPolicy {
// Before the given try (the second is the first one again): one second, doubling, at most a minute.
std::chrono::milliseconds delayBefore(int attempt);
} // namespace ContactLockRetryPolicy

// One Slack member as the mention tagger sees it.
struct SlackDirectoryEntry
{
    QString userId;
    std::optional<QString> handle;
    QString displayName;
    std::optional<QString> givenName;
    std::optional<QString> familyName;
    double rank = 0; // confirmations - rejections + 1 when used in the last 30 days
    bool isBot = false;

    bool operator==(const SlackDirectoryEntry &) const = default;
};

class ContactMemory
{
public:
    // How long a step waits for another connection's lock before it fails.
    static constexpr int busyTimeoutMs = 2000;

    // One row of `contacts`. Times are whole seconds since 1970.
    struct StoredContact
    {
        QString id;
        QString displayName;
        std::optional<QString> givenName;
        std::optional<QString> familyName;
        std::optional<QString> appleContactId;
        std::optional<QString> imessageAddress;
        std::optional<QString> slackUserId;
        std::optional<QString> slackTeamId;
        std::optional<QString> slackHandle;
        std::optional<QString> gmailAddress;
        QString source = QStringLiteral("manual");
        std::optional<QString> category; // "bot" marks a Slack bot
        std::optional<QString> role;
        std::optional<QString> accountKey;
        qint64 createdAt = 0;
        qint64 updatedAt = 0;

        bool operator==(const StoredContact &) const = default;
    };

    // A contact found for a query; name and fuzzy matches carry zero counts and no hints.
    struct Candidate
    {
        StoredContact contact;
        int confirmCount = 0;
        int rejectCount = 0;
        qint64 lastUsedAt = 0;
        qint64 firstUsedAt = 0;
        QStringList contextHints; // oldest first

        bool operator==(const Candidate &) const = default;
    };

    // The whole table in id order. `complete` is false when the read stopped early (an error
    // part-way): the rows then say nothing about the ones after them.
    struct Roster
    {
        QList<StoredContact> contacts;
        bool complete = false;
    };

    // How a batch of contacts ended.
    struct WriteOutcome
    {
        enum class Kind {
            stored,  // in the database (rows that failed one by one are counted in `skipped`)
            busy,    // another connection held the lock (only when the memory closed before a retry)
            refused, // the database would not take it (not open, a schema of another program)
        };
        Kind kind = Kind::stored;
        int stored = 0;
        int skipped = 0;
        // SQLite's words for what went wrong, when something did.
        QString error;
        bool operator==(const WriteOutcome &) const = default;
    };

    struct Options
    {
        std::chrono::milliseconds busyTimeout;
        Clock *clock = nullptr; // the retries' clock; the shared one when null
    };

    // Opens nothing: the first operation (or prepare()) opens the file on the worker.
    explicit ContactMemory(QString databasePath);
    ContactMemory(QString databasePath, Options options);
    // Runs the queued writes, then closes the connection.
    ~ContactMemory();
    ContactMemory(const ContactMemory &) = delete;
    ContactMemory &operator=(const ContactMemory &) = delete;

    // The process's store unless a test installed one (SharedInstance<ContactMemory>).
    static ContactMemory &shared();
    static ContactMemory *makeDefault();
    // <Application Support>/com.quillstead/contacts.sqlite; the folder is created (0700).
    static QString defaultDatabasePath();

    // "source:" then "accountKey:" when the key is non-empty, then the native id.
    static QString qualifiedId(const QString &source, const std::optional<QString> &accountKey,
                               const QString &nativeId);

    // Opens the database now (a warm-up); blocks until it is open or the open failed.
    void prepare();
    // Opens the database on the worker without waiting for it: a start's warm-up, which must not hold
    // the caller (a new file's schema steps write to disk).
    void warmUp();
    // Blocks until every call made before it has run.
    void waitUntilIdle();

    // Writes (queued). One transaction for the batch, tried again while another connection's lock
    // keeps it out; an empty list queues nothing. For an existing id the names, source and account
    // key take the new values, the addresses, category, role and handle keep the stored value where
    // the new one is absent, and the creation time stays.
    void bulkUpsertContacts(QList<StoredContact> contacts);
    // The same, resolved on the caller's thread (which needs an event loop) once the batch is stored
    // or refused; the caller never waits for the database meanwhile. An empty list is stored at once.
    QCoro::Task<WriteOutcome> storeContacts(QList<StoredContact> contacts);
    // Deletes the account's contacts and, with them, their aliases and preferences.
    void deleteContacts(const QString &accountKey);
    // One confirmation of the contact for the query (lower-cased) on the channel; a non-empty hint
    // is appended to the alias's last five. An id that is not stored records nothing.
    void recordConfirmation(const QString &query, const QString &channel, const QString &contactId,
                            const std::optional<QString> &contextHint);
    void recordRejection(const QString &query, const QString &channel, const QString &contactId);
    void setPreference(const QString &contactId, const QString &key, const QString &value);

    // Reads (blocking).
    QList<StoredContact> allStoredContacts(); // at most 10,000, in no defined order
    Roster roster();                          // every row, ordered by id
    // roster() without blocking the caller: resolved on its thread (which needs an event loop). A read
    // that another connection's lock keeps out is made again on the clock until it gets through.
    QCoro::Task<Roster> loadRoster();
    std::optional<StoredContact> contactById(const QString &id);
    // The contact owning an address on a channel: a phone number (no "@", more than 6 digits) on
    // the iMessage column matches by its last ten digits, anything else exactly.
    std::optional<StoredContact> contactByAddress(const QString &address, const QString &channel);
    // Learned aliases of the query on the channel, then up to 50 contacts with an address on the
    // channel whose folded name contains the folded query literally; one candidate per contact.
    QList<Candidate> candidates(const QString &query, const QString &channel);
    // Contacts every query token of which (2+ letters or digits) matches a name token: exactly when
    // either is shorter than 4, else within an edit distance of 2. At most 50, from 5,000 scanned.
    QList<Candidate> fuzzyCandidates(const QString &query, const QString &channel);
    QHash<QString, QString> getPreferences(const QString &contactId);
    // One entry per Slack user id, at most 2,000; no team reads every team.
    QList<SlackDirectoryEntry> slackDirectory(const QDateTime &now, const std::optional<QString> &teamId);
    std::optional<QString> slackUserId(const QString &displayName, const QString &teamId);
    std::optional<QString> slackTeamId(const QString &userId);
    // True without a team (or with an empty one), and when the lookup cannot run.
    bool slackIdBelongsToTeam(const QString &userId, const std::optional<QString> &teamId);

    // The largest schema version reached; 0 when the database is not open.
    int schemaVersion();

    // Pure rules, public for their tests.
    static QStringList tokenize(const QString &text);
    static int editDistance(const QString &a, const QString &b, int max);
    static bool allQueryTokensMatch(const QStringList &queryTokens, const QStringList &nameTokens, int maxDistance);

private:
    class Worker;
    struct PendingWrite;

    void upsert(std::shared_ptr<PendingWrite> write);
    static QCoro::Task<void> retryAfter(ContactMemory *self, std::shared_ptr<PendingWrite> write,
                                        std::chrono::milliseconds delay);
    Clock &clock() const;

    Options m_options;
    // Where retries wait: the application's thread. Goes after the worker, whose last jobs post here.
    std::unique_ptr<QObject> m_home;
    CancellationSource m_lifetime;
    std::unique_ptr<Worker> m_worker;
};

} // namespace quillstead
