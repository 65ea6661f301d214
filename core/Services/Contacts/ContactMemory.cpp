/*
 * Stores the people the application knows in a SQLite file and finds them by id, address or name.
 * Public methods pack their arguments into a job for one Worker, whose single thread uses the
 * connection and a lower-cased index of names. Reads wait for their answer, while writes are
 * queued. Jobs run in the order posted, and the first one opens, checks and migrates the file. A
 * batch that meets another connection's lock goes back to the application's thread, waits there
 * and is posted again, so it can land after writes that were queued later.
 */
#include "core/Services/Contacts/ContactMemory.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Async/Completion.h"
#include "core/Services/Coding/AtomicFile.h"
#include "core/Services/Coding/Graphemes.h"
#include "core/Services/Coding/StorageHealth.h"
#include "core/Services/Config/AppPaths.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Diagnostics/ThreadName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QUuid>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <QSet>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace quillstead {

namespace {

// How long a batch, or the check of the file as it opens, waits for another connection's lock before
// it is tried again later: the reads queued behind it (some from the main thread) wait as long.
constexpr std::chrono::milliseconds shortLockWait{100};

// An alias keeps its newest five context hints, each cut to 140 by Graphemes::left() before it is
// stored; recordConfirmation() applies both limits.
constexpr int maxHints = 5;
constexpr int maxHintLength = 140;
// slackDirectory() compares with "less than", so an alias last used exactly 30 days ago no longer
// earns the bonus.
constexpr qint64 recencyWindowSeconds = 2592000; // 30 days

// Statement::contact() reads these columns by position, 0 to 15, so the order here is a contract.
// The join in candidates() repeats the list and puts its alias columns at 16 to 20. A new column
// has to be added to both lists and to contact(), and it moves those alias positions.
const char *const contactColumns = "SELECT id, display_name, given_name, family_name,\n"
                                   "       apple_contact_id, imessage_address, slack_user_id,\n"
                                   "       slack_team_id, gmail_address, source,\n"
                                   "       category, role, account_key,\n"
                                   "       created_at, updated_at, slack_handle\n";

// The address column a channel selects (for candidate filters; address lookups default to iMessage).
enum class AddressColumn { imessage, slack, gmail, none };

// Calendar people are found by their mail address, so both channels select the gmail column. An
// unknown channel gives none, which NameEntry::has() accepts for every entry: such a search is not
// filtered.
AddressColumn filterColumn(const QString &channel)
{
    if (channel == QLatin1String("imessage"))
        return AddressColumn::imessage;
    if (channel == QLatin1String("slack"))
        return AddressColumn::slack;
    if (channel == QLatin1String("gmail") || channel == QLatin1String("calendar"))
        return AddressColumn::gmail;
    return AddressColumn::none;
}

// Takes the low surrogates off the UTF-16 length. A letter followed by one character beyond the
// BMP has 3 units, one of them a low surrogate, so the count is 2.
qsizetype codePoints(const QString &text)
{
    qsizetype count = text.size();
    for (const QChar c : text) {
        if (c.isLowSurrogate())
            --count;
    }
    return count;
}

// Reads the system clock and not the Clock from the options, so a replaced clock steers the waits
// between retries but not the times stored with aliases and preferences.
qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

// One prepared statement, finalised when it goes. Every value is bound, text as a copy.
class Statement
{
public:
    // With a null connection, or SQL that does not prepare, m_stmt stays null and ok() says so.
    // Jobs rely on this: they pass worker->db() in without checking it and return their empty
    // result when ok() is false.
    Statement(sqlite3 *db, const QByteArray &sql)
    {
        if (db && sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &m_stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
        }
    }
    // Finalizing a null statement does nothing, so one that never prepared needs no check here.
    ~Statement() { sqlite3_finalize(m_stmt); }
    // A copy would finalize the same handle a second time.
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool ok() const { return m_stmt != nullptr; }

    // Parameters count from 1, while the column readers below count from 0. A null QString is
    // bound as an empty text; only the optional overload can bind NULL.
    void bind(int index, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because utf8 is gone
        // when this method returns, before the statement is stepped.
        sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, const std::optional<QString> &text)
    {
        if (text)
            bind(index, *text);
        else
            sqlite3_bind_null(m_stmt, index);
    }
    void bind(int index, qint64 value) { sqlite3_bind_int64(m_stmt, index, value); }

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return sqlite3_step(m_stmt); }
    void reset()
    {
        // A stepped statement has to be reset before it takes new values. Reset alone keeps the
        // old bindings; clearing them makes every parameter NULL, so no value can pass from one
        // row of a batch to the next.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }

    bool isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
    std::optional<QString> optText(int column) const
    {
        // The type is asked before the text is fetched, because a conversion by
        // sqlite3_column_text() can leave the reported type undefined.
        if (isNull(column))
            return std::nullopt;
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return QString::fromUtf8(bytes, sqlite3_column_bytes(m_stmt, column));
    }
    // NULL and an empty text look the same here. Use optText() where the difference matters.
    QString text(int column) const { return optText(column).value_or(QString()); }
    qint64 int64(int column) const { return sqlite3_column_int64(m_stmt, column); }
    int int32(int column) const { return sqlite3_column_int(m_stmt, column); }

    // The parameter is the position of the id column; the other fifteen follow it in the order of
    // contactColumns.
    ContactMemory::StoredContact contact(int first = 0) const
    {
        ContactMemory::StoredContact row;
        // SQLite allows NULL in a TEXT primary key. Such a row gets a random id, a different one
        // on each read, so that id cannot be used to find the row again.
        row.id = isNull(first) ? QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() : text(first);
        row.displayName = text(first + 1);
        row.givenName = optText(first + 2);
        row.familyName = optText(first + 3);
        row.appleContactId = optText(first + 4);
        row.imessageAddress = optText(first + 5);
        row.slackUserId = optText(first + 6);
        row.slackTeamId = optText(first + 7);
        row.gmailAddress = optText(first + 8);
        row.source = optText(first + 9).value_or(QStringLiteral("manual"));
        row.category = optText(first + 10);
        row.role = optText(first + 11);
        row.accountKey = optText(first + 12);
        row.createdAt = int64(first + 13);
        row.updatedAt = int64(first + 14);
        row.slackHandle = optText(first + 15);
        return row;
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

// A missing name becomes an empty text, which contains no query except the empty one.
QString folded(const std::optional<QString> &text)
{
    return text ? text->toLower() : QString();
}

// Qt's full lower-casing for SQL comparisons (SQLite's lower() folds ASCII only).
void sqlFold(sqlite3_context *context, int, sqlite3_value **values)
{
    // NULL stays NULL, so a comparison on it is never true and the row does not match.
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(values[0]));
    const QByteArray lowered = QString::fromUtf8(bytes, sqlite3_value_bytes(values[0])).toLower().toUtf8();
    sqlite3_result_text(context, lowered.constData(), int(lowered.size()), SQLITE_TRANSIENT);
}

// All or nothing: the text ["from work", 3] gives an empty list because one element is not a
// string. recordConfirmation() then starts a new list, which replaces the unreadable text when a
// hint is added.
QStringList decodeHints(const std::optional<QString> &text)
{
    if (!text)
        return {};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    QStringList hints;
    for (const QJsonValue &value : document.array()) {
        if (!value.isString())
            return {};
        hints.append(value.toString());
    }
    return hints;
}

// Callers fill this by position. The first three fields have the same type, so the compiler would
// not notice two of them swapped.
struct AliasUse
{
    QString query; // lower-cased
    QString channel;
    QString contactId;
    qint64 now = 0;
    std::optional<QString> hints; // the JSON array to store; none stores NULL
};

// An alias row's insert or update: query, channel, contact, the time twice and the hints bound.
void writeAlias(sqlite3 *db, const char *sql, const AliasUse &use)
{
    Statement statement(db, sql);
    if (!statement.ok())
        return;
    statement.bind(1, use.query);
    statement.bind(2, use.channel);
    statement.bind(3, use.contactId);
    // Parameters 4 and 5 are last_used_at and first_used_at. They are equal when the row is
    // inserted; the callers' conflict clauses later move only last_used_at.
    statement.bind(4, use.now);
    statement.bind(5, use.now);
    statement.bind(6, use.hints);
    statement.step(); // a contact that is not stored fails its foreign key: nothing is recorded
}

} // namespace

// The worker thread, its FIFO queue and everything only it may touch: the connection and the
// folded-name index.
class ContactMemory::Worker
{
public:
    // The thread starts with the first job: a start that asks nothing of the memory (signed out)
    // runs no thread for it.
    Worker(QString path, std::chrono::milliseconds busyTimeout)
        : m_path(std::move(path))
        , m_busyTimeout(busyTimeout)
    {
    }

    // loop() ends only when the queue is empty, so jobs still waiting run before the join returns.
    // The connection is closed after that, when no job can be using it. A worker that never got a
    // job has no thread to join and no connection to close.
    ~Worker()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
        if (m_db)
            sqlite3_close_v2(m_db);
    }

    void post(std::function<void()> job)
    {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
            // Checked under the mutex, so two threads posting their first jobs together start only
            // one worker thread.
            if (!m_thread.joinable())
                m_thread = std::thread([this] { loop(); });
        }
        m_wake.notify_one();
    }

    void warmUp()
    {
        // Nothing waits for this job. It moves the cost of opening and checking the file ahead of
        // the first read that would block for it.
        post([this] { openIfNeeded(); });
    }

    // Blocks the caller until the jobs queued earlier and this one have run. On the main thread
    // the wait is therefore as long as the queue, which is why other jobs must not linger.
    template <typename T>
    T read(std::function<T()> job)
    {
        // A job that calls read() is already on the worker's thread. Queuing would make it wait
        // for a job that can only start once it has ended, so it runs in place.
        if (s_current == this) {
            openIfNeeded();
            return job();
        }
        std::packaged_task<T()> task([this, job = std::move(job)] {
            openIfNeeded();
            return job();
        });
        std::future<T> result = task.get_future();
        // std::function needs a callable that can be copied and a packaged_task can only be moved,
        // so the task travels behind a shared pointer.
        auto shared = std::make_shared<std::packaged_task<T()>>(std::move(task));
        post([shared] { (*shared)(); });
        return result.get();
    }

    // read() that resolves on the awaiting thread instead of blocking it.
    template <typename T>
    QCoro::Task<T> readLater(std::function<T()> job)
    {
        // The same rule as in read(): on the worker's own thread the job runs in place rather than
        // behind the current one.
        if (s_current == this) {
            openIfNeeded();
            co_return job();
        }
        const Completion<T> done;
        post([this, job = std::move(job), done] {
            openIfNeeded();
            done.complete(job());
        });
        T value = co_await done.wait();
        co_return value;
    }

    // Returns before the job has run, unless it is called from the worker's thread. A failure is
    // seen only in what the job itself logs or reports.
    void write(std::function<void()> job)
    {
        if (s_current == this) {
            openIfNeeded();
            job();
            return;
        }
        post([this, job = std::move(job)] {
            openIfNeeded();
            job();
        });
    }

    // Null before the first open, after an open that failed and while another program holds the
    // file, so each job has to cope with null.
    sqlite3 *db() const { return m_db; }

    // --- statements (worker only) ---------------------------------------------------------

    bool exec(const char *sql)
    {
        // Without a connection this is a failure like any other, so a chain of "ok && exec(...)"
        // stops here too.
        if (!m_db)
            return false;
        char *message = nullptr;
        const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            qCWarning(Log::contacts, "sqlite3_exec failed: %s", message ? message : sqlite3_errstr(rc));
            // SQLite allocated the message, so SQLite has to free it; a null message is accepted.
            sqlite3_free(message);
            return false;
        }
        return true;
    }

    // Never leaves the connection inside a transaction: a failed BEGIN or COMMIT rolls back.
    bool begin()
    {
        if (!m_db)
            return false;
        // IMMEDIATE takes the write lock at once. A conflict with another writer then shows here,
        // before any change, and not halfway through a migration step.
        if (exec("BEGIN IMMEDIATE TRANSACTION;"))
            return true;
        qCCritical(Log::contacts, "contacts.sqlite: BEGIN failed: %s", sqlite3_errmsg(m_db));
        rollbackIfOpen();
        return false;
    }
    bool commit()
    {
        if (exec("COMMIT;"))
            return true;
        // The message is read before the rollback, because a further statement on the connection
        // replaces it.
        qCCritical(Log::contacts, "contacts.sqlite: COMMIT failed, rolled back: %s", sqlite3_errmsg(m_db));
        rollbackIfOpen();
        return false;
    }
    void rollbackIfOpen()
    {
        // Autocommit is off only while a transaction is open. SQLite may already have rolled back
        // by itself after an error, and a second ROLLBACK would then fail.
        if (m_db && !sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK;", nullptr, nullptr, nullptr);
    }

    bool hasColumn(const char *table, const QString &column)
    {
        Statement statement(m_db, QByteArray("PRAGMA table_info(") + table + ");");
        while (statement.ok() && statement.step() == SQLITE_ROW) {
            if (statement.text(1) == column)
                return true;
        }
        return false;
    }

    int schemaVersion()
    {
        Statement statement(m_db, "SELECT MAX(version) FROM schema_version;");
        if (!statement.ok() || statement.step() != SQLITE_ROW)
            return 0;
        // MAX() over an empty table still gives one row, holding NULL, which reads as 0. A table
        // that cannot be read gives 0 as well.
        return statement.int32(0);
    }

    // --- the folded-name index ------------------------------------------------------------

    struct NameEntry
    {
        QString id;
        // The three names are held in lower case, ready to be compared with a lower-cased query.
        // Entries are built by position in loadNames() and noteUpserted(), which leave the tokens
        // at the end unset.
        QString display;
        QString given;
        QString family;
        // These flags say only whether an address exists; the address itself is read from the
        // database once an entry has matched.
        bool imessage = false;
        bool slack = false;
        bool gmail = false;
        std::optional<QString> accountKey;
        // The fuzzy search's name tokens, made on its first look at the entry.
        std::optional<QStringList> tokens;

        // The tokens of all three names in one list. For display "ann lee", given "ann" and family
        // "lee" it holds ann, lee, ann, lee; the repeats do not change whether a query matches.
        // noteUpserted() replaces the whole entry, so tokens of an old name go with it.
        const QStringList &nameTokens()
        {
            if (!tokens)
                tokens = ContactMemory::tokenize(display) + ContactMemory::tokenize(given)
                    + ContactMemory::tokenize(family);
            return *tokens;
        }

        bool has(AddressColumn column) const
        {
            switch (column) {
            case AddressColumn::imessage:
                return imessage;
            case AddressColumn::slack:
                return slack;
            case AddressColumn::gmail:
                return gmail;
            case AddressColumn::none:
                break;
            }
            return true;
        }
    };

    // The reference points into the worker's own state, so it may be used only inside the running
    // job and not handed to another thread.
    std::vector<NameEntry> &names()
    {
        if (!m_namesLoaded)
            loadNames();
        return m_names;
    }

    void loadNames()
    {
        m_names.clear();
        m_nameIndex.clear();
        m_namesLoaded = true;
        // Row order puts newer contacts last, as noteUpserted() does when it appends. The searches
        // stop at a limit, so this order decides which matches are returned.
        Statement statement(m_db,
                            "SELECT id, display_name, given_name, family_name,\n"
                            "       imessage_address IS NOT NULL, slack_user_id IS NOT NULL,\n"
                            "       gmail_address IS NOT NULL, account_key\n"
                            "FROM contacts ORDER BY rowid;");
        if (!statement.ok())
            return;
        int rc = SQLITE_ROW;
        while ((rc = statement.step()) == SQLITE_ROW) {
            NameEntry entry{statement.text(0),
                            statement.text(1).toLower(),
                            folded(statement.optText(2)),
                            folded(statement.optText(3)),
                            statement.int32(4) != 0,
                            statement.int32(5) != 0,
                            statement.int32(6) != 0,
                            statement.optText(7)};
            // The position is taken before the entry is appended, so it is the one the entry will
            // get. The index stores positions, so entries must not be removed one by one; a
            // deletion drops the whole index through forgetNames().
            m_nameIndex.insert(entry.id, qsizetype(m_names.size()));
            m_names.push_back(std::move(entry));
        }
        // After an error midway, the entries read so far still serve the current search, but the
        // flag makes the next one load them again.
        if (rc != SQLITE_DONE)
            m_namesLoaded = false; // read again next time
    }

    // Mirrors the upsert's rules: names and account key replaced, addresses only ever gained.
    void noteUpserted(const StoredContact &row)
    {
        // Nothing to keep in step yet: the first search will read the row from the database.
        if (!m_namesLoaded)
            return;
        NameEntry entry{row.id,
                        row.displayName.toLower(),
                        folded(row.givenName),
                        folded(row.familyName),
                        row.imessageAddress.has_value(),
                        row.slackUserId.has_value(),
                        row.gmailAddress.has_value(),
                        row.accountKey};
        const auto found = m_nameIndex.constFind(row.id);
        if (found == m_nameIndex.cend()) {
            m_nameIndex.insert(row.id, qsizetype(m_names.size()));
            m_names.push_back(std::move(entry));
            return;
        }
        NameEntry &stored = m_names[size_t(*found)];
        // Follows the COALESCE in the SQL. An entry known by Slack that is stored again with only
        // a mail address ends with both flags set, as the row does.
        entry.imessage = entry.imessage || stored.imessage;
        entry.slack = entry.slack || stored.slack;
        entry.gmail = entry.gmail || stored.gmail;
        stored = std::move(entry);
    }

    // For changes whose rows are not known one by one, such as a deletion by account. The next
    // search reads all names again.
    void forgetNames() { m_namesLoaded = false; }

    // One try of a batch: stored (some rows may fail one by one), kept out by another connection's
    // lock, or refused.
    WriteOutcome upsertBatch(const QList<StoredContact> &contacts)
    {
        using Kind = WriteOutcome::Kind;
        // The error code is taken before the rollback, which would replace it; the callers have
        // already copied the message. The counts are 0 because the rollback removes the rows
        // written so far, so a retry has to store the whole batch again. Only a lock gives busy,
        // and only busy is retried.
        const auto failed = [this](const QString &why) {
            const int code = m_db ? sqlite3_errcode(m_db) : SQLITE_CANTOPEN;
            rollbackIfOpen();
            const bool busy = code == SQLITE_BUSY || code == SQLITE_LOCKED;
            return WriteOutcome{busy ? Kind::busy : Kind::refused, 0, 0, why};
        };
        // The file is closed here because of another program's lock, which may pass, so the batch
        // counts as busy. A connection missing for any other reason is final and counts as
        // refused.
        if (!m_db && m_heldElsewhere)
            return {Kind::busy, 0, 0, QStringLiteral("another program holds the database")};
        if (!m_db)
            return {Kind::refused, 0, 0, QStringLiteral("the database is not open")};
        // Tried again on the clock rather than waiting here (shortLockWait).
        sqlite3_busy_timeout(m_db, int(std::min(m_busyTimeout, shortLockWait).count()));
        // IMMEDIATE asks for the write lock here, so this is where another writer is met, and only
        // this statement gets the short wait. A configured timeout of 5000 ms becomes 100 ms, one
        // of 20 ms stays 20. The line below puts the full timeout back.
        const bool begun = exec("BEGIN IMMEDIATE TRANSACTION;");
        sqlite3_busy_timeout(m_db, int(m_busyTimeout.count()));
        if (!begun)
            return failed(QString::fromUtf8(sqlite3_errmsg(m_db)));
        // A plain assignment replaces the stored value even with NULL; COALESCE keeps it when the
        // new one is NULL. A contact stored with a mail address and a given name, then written
        // again with neither, keeps the address and loses the given name. created_at is left out
        // of the update, so the first one stays. A change to these rules has to be repeated in
        // noteUpserted() where it concerns names, addresses or the account key.
        Statement statement(m_db,
                            "INSERT INTO contacts (id, display_name, given_name, family_name,\n"
                            "    apple_contact_id, imessage_address, slack_user_id, slack_team_id,\n"
                            "    gmail_address, source, category, role, account_key, created_at, updated_at,\n"
                            "    slack_handle)\n"
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)\n"
                            "ON CONFLICT(id) DO UPDATE SET\n"
                            "    display_name=excluded.display_name,\n"
                            "    given_name=excluded.given_name,\n"
                            "    family_name=excluded.family_name,\n"
                            "    apple_contact_id=excluded.apple_contact_id,\n"
                            "    imessage_address=COALESCE(excluded.imessage_address, contacts.imessage_address),\n"
                            "    slack_user_id=COALESCE(excluded.slack_user_id, contacts.slack_user_id),\n"
                            "    slack_team_id=COALESCE(excluded.slack_team_id, contacts.slack_team_id),\n"
                            "    gmail_address=COALESCE(excluded.gmail_address, contacts.gmail_address),\n"
                            "    source=excluded.source,\n"
                            "    category=COALESCE(excluded.category, contacts.category),\n"
                            "    role=COALESCE(excluded.role, contacts.role),\n"
                            "    account_key=excluded.account_key,\n"
                            "    slack_handle=COALESCE(excluded.slack_handle, contacts.slack_handle),\n"
                            "    updated_at=excluded.updated_at;");
        if (!statement.ok())
            return failed(QString::fromUtf8(sqlite3_errmsg(m_db)));
        // Points into the caller's list, which does not change during this call. The rows are
        // remembered so that the name index can follow after the commit.
        std::vector<const StoredContact *> written;
        WriteOutcome outcome;
        for (const StoredContact &row : contacts) {
            statement.bind(1, row.id);
            statement.bind(2, row.displayName);
            statement.bind(3, row.givenName);
            statement.bind(4, row.familyName);
            statement.bind(5, row.appleContactId);
            statement.bind(6, row.imessageAddress);
            statement.bind(7, row.slackUserId);
            statement.bind(8, row.slackTeamId);
            statement.bind(9, row.gmailAddress);
            statement.bind(10, row.source);
            statement.bind(11, row.category);
            statement.bind(12, row.role);
            statement.bind(13, row.accountKey);
            statement.bind(14, row.createdAt);
            statement.bind(15, row.updatedAt);
            statement.bind(16, row.slackHandle);
            const int rc = statement.step();
            // A lock concerns the whole batch and not this row, so everything is rolled back and
            // tried again later, where other errors cost only their own row.
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                const QString why = QString::fromUtf8(sqlite3_errmsg(m_db));
                statement.reset();
                return failed(why);
            }
            // A row that fails is skipped; the others are kept.
            if (rc == SQLITE_DONE) {
                written.push_back(&row);
            } else {
                // Only the last error text is kept, while the count covers each skipped row.
                ++outcome.skipped;
                outcome.error = QString::fromUtf8(sqlite3_errmsg(m_db));
            }
            statement.reset();
        }
        // A COMMIT that fails can leave the transaction open; failed() rolls it back, so the
        // connection is usable for the next job.
        if (!exec("COMMIT;"))
            return failed(QString::fromUtf8(sqlite3_errmsg(m_db)));
        // The index changes only after the commit. Had it followed each row, a rollback would
        // leave it naming contacts that the database does not hold.
        for (const StoredContact *row : written)
            noteUpserted(*row);
        outcome.stored = int(written.size());
        return outcome;
    }

    // An incomplete roster can have several causes. keptOut picks out the one that time may cure,
    // and loadRoster() reads again only for that.
    struct RosterRead
    {
        Roster roster;
        bool keptOut = false; // another connection's lock stopped the read
    };

    RosterRead readRoster()
    {
        RosterRead read;
        // Used when the statement did not prepare. With no connection there is no error code to
        // ask for, so m_heldElsewhere alone decides; a file that failed to open is not reported as
        // a lock.
        const auto keptOut = [this] {
            const int code = m_db ? sqlite3_errcode(m_db) : SQLITE_OK;
            return m_heldElsewhere || code == SQLITE_BUSY || code == SQLITE_LOCKED;
        };
        Statement statement(m_db, QByteArray(contactColumns) + "FROM contacts ORDER BY id;");
        if (!statement.ok()) {
            read.keptOut = keptOut();
            return read;
        }
        int rc = SQLITE_ROW;
        while ((rc = statement.step()) == SQLITE_ROW)
            read.roster.contacts.append(statement.contact());
        // Only SQLITE_DONE means that the last row was reached. Rows read before an error are
        // still returned, but marked incomplete, so a caller must not take a missing contact for a
        // deleted one.
        read.roster.complete = rc == SQLITE_DONE;
        read.keptOut = rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
        return read;
    }

    // Rows by id, in no defined order.
    QList<StoredContact> contactsByIds(const QStringList &ids)
    {
        QList<StoredContact> rows;
        if (ids.isEmpty())
            return rows;
        QByteArray sql = QByteArray(contactColumns) + "FROM contacts WHERE id IN (";
        // One placeholder per id: three ids give "(?,?,?)". The two searches pass at most 50, far
        // below SQLite's limit on parameters.
        for (qsizetype i = 0; i < ids.size(); ++i)
            sql += i == 0 ? "?" : ",?";
        sql += ");";
        Statement statement(m_db, sql);
        if (!statement.ok())
            return rows;
        for (qsizetype i = 0; i < ids.size(); ++i)
            statement.bind(int(i + 1), ids[i]);
        while (statement.step() == SQLITE_ROW)
            rows.append(statement.contact());
        return rows;
    }

private:
    void loop()
    {
        nameCurrentThread("qs-contacts", Log::contacts);
        // Marks this thread as the worker's, which is how read(), readLater() and write() notice a
        // call made from inside a job.
        s_current = this;
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                // Wakes for work or for the end. The condition is tested under the mutex, so a
                // notification sent before the wait began is not lost.
                m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                if (m_jobs.empty())
                    return; // stopping, and every queued write has run
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            // Runs with the mutex released, so other threads can post while a slow query works,
            // and a job may post another one itself.
            job();
        }
    }

    void openIfNeeded()
    {
        if (m_didOpen)
            return;
        // Set before the work starts. Only the branch for a foreign lock clears it again, and then
        // the next job makes a new attempt.
        m_didOpen = true; // a failed open is not retried while the process lives
        m_heldElsewhere = false;
        open();
        // A failed open leaves no connection to check. Calling it sound passes over both branches
        // below, and prepareSchema() returns at once without a connection.
        const Soundness soundness = m_db ? check() : Soundness::sound;
        if (soundness == Soundness::heldElsewhere) {
            // Another program's lock is no damage: the file stays as it is, and the next job opens again.
            qCWarning(Log::contacts, "contacts.sqlite is held by another program — opening it again later");
            sqlite3_close_v2(m_db);
            m_db = nullptr;
            m_didOpen = false;
            m_heldElsewhere = true;
            return;
        }
        if (soundness == Soundness::damaged) {
            // A damaged database goes aside whole (with its journal) and a new one starts; nothing is
            // written into the damaged one.
            sqlite3_close_v2(m_db);
            m_db = nullptr;
            const std::optional<QString> aside = AtomicFile::moveAside(m_path, Clock::shared().now());
            // SQLite finds these files by the database's name. Left behind, they would lie beside
            // the new database under its name, and the set that was put aside would lack its
            // latest changes.
            for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
                if (aside && QFileInfo::exists(m_path + suffix))
                    QFile::rename(m_path + suffix, *aside + suffix);
            }
            StorageHealth::shared().noteDamaged({m_path, aside.value_or(QString()),
                                                 QStringLiteral("the people Ondi knows (What Ondi knows in Settings)"),
                                                 std::nullopt});
            // When the damaged file could not be moved, no connection is opened: reads give empty
            // results and batches are refused until the process ends, and the file stays
            // untouched.
            if (aside)
                open();
        }
        prepareSchema();
    }

    enum class Soundness { sound, heldElsewhere, damaged };

    // The header and every page read: a zeroed, cut or garbled file fails here, not in some later query.
    Soundness check()
    {
        const auto keptOut = [](int rc) { return rc == SQLITE_BUSY || rc == SQLITE_LOCKED; };
        // Callers may be blocked behind the first job, so the check waits for a lock only briefly.
        // prepareSchema() sets the configured timeout again afterwards.
        sqlite3_busy_timeout(m_db, int(std::min(m_busyTimeout, shortLockWait).count()));
        sqlite3_stmt *statement = nullptr;
        // The argument 1 ends the check at the first problem, as one is enough to decide. A file
        // that is no database at all already fails while this is prepared. The plain calls are
        // used instead of Statement because the result code is needed to tell a lock from damage.
        const int prepared = sqlite3_prepare_v2(m_db, "PRAGMA quick_check(1);", -1, &statement, nullptr);
        if (prepared != SQLITE_OK) {
            if (keptOut(prepared))
                return Soundness::heldElsewhere;
            qCCritical(Log::contacts, "contacts.sqlite cannot be read: %s", sqlite3_errmsg(m_db));
            return Soundness::damaged;
        }
        const int rc = sqlite3_step(statement);
        // A sound file gives one row with the text "ok"; for a damaged one the row describes the
        // problem.
        const bool ok = rc == SQLITE_ROW
            && QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)))
                == QLatin1String("ok");
        sqlite3_finalize(statement);
        // Asked before the result is judged, since a step stopped by a lock gives no "ok" row
        // either and would otherwise count as damage.
        if (keptOut(rc))
            return Soundness::heldElsewhere;
        if (!ok)
            qCCritical(Log::contacts, "contacts.sqlite is damaged: %s", sqlite3_errmsg(m_db));
        return ok ? Soundness::sound : Soundness::damaged;
    }

    void open()
    {
        if (!QFileInfo::exists(m_path)) {
            // Created private before SQLite sees it; its WAL and shared-memory files take its mode.
            QFile file(m_path);
            if (file.open(QIODevice::WriteOnly))
                file.close();
        }
        // Applied on each open, so an existing file with wider permissions is narrowed to its
        // owner as well.
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        sqlite3 *handle = nullptr;
        const QByteArray path = QFile::encodeName(m_path);
        const int rc = sqlite3_open_v2(path.constData(), &handle,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
        // SQLite can hand out a handle even when opening fails, and it has to be closed. m_db is
        // set only on success, so a non-null m_db means an open connection.
        if (rc != SQLITE_OK || !handle) {
            qCCritical(Log::contacts, "Failed to open contacts.sqlite (rc=%d)", rc);
            if (handle)
                sqlite3_close_v2(handle);
            return;
        }
        m_db = handle;
    }

    void prepareSchema()
    {
        if (!m_db)
            return;
        // The function belongs to the connection, not to the file, so it is registered after each
        // open; slackUserId() fails to prepare without it.
        sqlite3_create_function_v2(m_db, "qs_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &sqlFold, nullptr,
                                   nullptr, nullptr);
        exec("PRAGMA journal_mode=WAL;");
        exec("PRAGMA synchronous=NORMAL;");
        // SQLite keeps this setting per connection and ignores it inside a transaction, so it is
        // set here, before the migrations. Without it, deleting a contact would leave its aliases
        // and preferences behind, and aliases could be stored for unknown contacts.
        exec("PRAGMA foreign_keys=ON;");
        exec(
            (QByteArray("PRAGMA busy_timeout=") + QByteArray::number(qint64(m_busyTimeout.count())) + ';').constData());
        // The tables come first because the migrations read schema_version and alter contacts,
        // both of which createSchema() makes in a new file.
        createSchema();
        migrateIfNeeded();
    }

    // Runs on each open, so each statement has to be repeatable. The contacts table is made in its
    // version 1 shape, without category, role, account_key and slack_handle; a new file gets these
    // from the same migration steps as an old one. A column added only here would never reach
    // existing files.
    void createSchema()
    {
        exec("CREATE TABLE IF NOT EXISTS contacts (\n"
             "    id TEXT PRIMARY KEY,\n"
             "    display_name TEXT NOT NULL,\n"
             "    given_name TEXT,\n"
             "    family_name TEXT,\n"
             "    apple_contact_id TEXT,\n"
             "    imessage_address TEXT,\n"
             "    slack_user_id TEXT,\n"
             "    slack_team_id TEXT,\n"
             "    gmail_address TEXT,\n"
             "    source TEXT NOT NULL,\n"
             "    created_at INTEGER NOT NULL,\n"
             "    updated_at INTEGER NOT NULL\n"
             ");");
        exec("CREATE INDEX IF NOT EXISTS idx_contacts_apple ON contacts(apple_contact_id);");
        exec("CREATE INDEX IF NOT EXISTS idx_contacts_display_name ON contacts(display_name COLLATE NOCASE);");
        exec("CREATE INDEX IF NOT EXISTS idx_contacts_given ON contacts(given_name COLLATE NOCASE);");
        // The key joins query, channel and contact, so one query can lead to several people: "sam"
        // on Slack may have a row for each of them, with separate counts. Rows go when their
        // contact is deleted.
        exec("CREATE TABLE IF NOT EXISTS contact_aliases (\n"
             "    query TEXT NOT NULL,\n"
             "    channel TEXT NOT NULL,\n"
             "    contact_id TEXT NOT NULL,\n"
             "    confirm_count INTEGER NOT NULL DEFAULT 0,\n"
             "    reject_count INTEGER NOT NULL DEFAULT 0,\n"
             "    last_used_at INTEGER NOT NULL,\n"
             "    first_used_at INTEGER NOT NULL,\n"
             "    context_hints TEXT,\n"
             "    PRIMARY KEY (query, channel, contact_id),\n"
             "    FOREIGN KEY (contact_id) REFERENCES contacts(id) ON DELETE CASCADE\n"
             ");");
        exec("CREATE INDEX IF NOT EXISTS idx_aliases_query_channel\n"
             "    ON contact_aliases(query, channel, last_used_at DESC);");
        exec("CREATE TABLE IF NOT EXISTS disambiguations (\n"
             "    query TEXT NOT NULL,\n"
             "    channel TEXT NOT NULL,\n"
             "    chosen_id TEXT NOT NULL,\n"
             "    rejected_ids TEXT NOT NULL,\n"
             "    context_hint TEXT,\n"
             "    timestamp INTEGER NOT NULL\n"
             ");");
        exec("CREATE TABLE IF NOT EXISTS preferences (\n"
             "    contact_id TEXT NOT NULL,\n"
             "    key TEXT NOT NULL,\n"
             "    value TEXT NOT NULL,\n"
             "    updated_at INTEGER NOT NULL,\n"
             "    is_self INTEGER NOT NULL DEFAULT 0,\n"
             "    PRIMARY KEY (contact_id, key),\n"
             "    FOREIGN KEY (contact_id) REFERENCES contacts(id) ON DELETE CASCADE\n"
             ");");
        // An older file's preferences table gains the column in the version 3 step, which makes the index.
        if (hasColumn("preferences", QStringLiteral("is_self")))
            exec("CREATE INDEX IF NOT EXISTS idx_preferences_is_self ON preferences(is_self);");
        exec("CREATE TABLE IF NOT EXISTS schema_version (\n"
             "    version INTEGER PRIMARY KEY\n"
             ");");
        // Records the base version. Each migration adds a row of its own, and schemaVersion()
        // takes the highest.
        exec("INSERT OR IGNORE INTO schema_version VALUES (1);");
    }

    // ALTER TABLE has no "IF NOT EXISTS" for columns, so the names are kept beside the SQL for
    // hasColumn() to ask first.
    struct AddedColumn
    {
        const char *table;
        const char *column;
        const char *sql;
    };
    // Columns are added before the statements run, because the indexes in those statements need
    // them.
    struct MigrationStep
    {
        int version;
        std::vector<AddedColumn> columns;
        std::vector<const char *> statements;
        const char *done;
    };

    // Each step runs with its version row in one transaction: a step that fails records nothing
    // and stops the chain, leaving the data as it was.
    void migrateIfNeeded()
    {
        // Steps have to stay in rising order. schemaVersion() reports the highest version
        // recorded, so a later step recorded before an earlier one would make the earlier one look
        // done.
        static const std::vector<MigrationStep> steps{
            {2,
             {{"contacts", "category", "ALTER TABLE contacts ADD COLUMN category TEXT;"},
              {"contacts", "role", "ALTER TABLE contacts ADD COLUMN role TEXT;"}},
             {"CREATE INDEX IF NOT EXISTS idx_contacts_category ON contacts(category);"},
             "contacts.sqlite migrated to v2 (category/role)"},
            {3,
             {{"preferences", "is_self", "ALTER TABLE preferences ADD COLUMN is_self INTEGER NOT NULL DEFAULT 0;"}},
             {"CREATE INDEX IF NOT EXISTS idx_preferences_is_self ON preferences(is_self);"},
             "contacts.sqlite migrated to v3 (preferences.is_self)"},
            {4,
             {{"contacts", "account_key", "ALTER TABLE contacts ADD COLUMN account_key TEXT;"}},
             {"CREATE INDEX IF NOT EXISTS idx_contacts_account_key ON contacts(account_key);"},
             "contacts.sqlite migrated to v4 (account_key)"},
            {5,
             {{"contacts", "slack_handle", "ALTER TABLE contacts ADD COLUMN slack_handle TEXT;"}},
             {},
             "contacts.sqlite migrated to v5 (slack_handle)"},
        };
        const int current = schemaVersion();
        for (const MigrationStep &step : steps) {
            // Read once before the loop: a file at version 3 skips steps 2 and 3 and runs 4 and 5.
            if (current >= step.version)
                continue;
            if (!begin())
                return;
            bool ok = true;
            for (const AddedColumn &added : step.columns) {
                // The column may be there already: createSchema() gives a new preferences table
                // is_self, so step 3 then only makes sure of its index.
                if (ok && !hasColumn(added.table, QString::fromLatin1(added.column)))
                    ok = exec(added.sql);
            }
            // After the first failure the remaining statements are not run, and neither is the
            // insert of the version row.
            for (const char *sql : step.statements)
                ok = ok && exec(sql);
            const QByteArray version
                = "INSERT OR IGNORE INTO schema_version VALUES (" + QByteArray::number(step.version) + ");";
            ok = ok && exec(version.constData());
            if (!ok) {
                qCCritical(Log::contacts, "contacts.sqlite migration to v%d failed, left at v%d: %s", step.version,
                           schemaVersion(), sqlite3_errmsg(m_db));
                rollbackIfOpen();
                return;
            }
            // commit() has already rolled back when it fails. The chain stops, and the next
            // process to open the file begins with this step again.
            if (!commit())
                return;
            qCDebug(Log::contacts, "%s", step.done);
        }
    }

    QString m_path;
    std::chrono::milliseconds m_busyTimeout;
    // Opened and used on the worker's thread; the destructor touches it only after joining that
    // thread. It needs no lock.
    sqlite3 *m_db = nullptr;
    bool m_didOpen = false;
    // The last open found another program's lock on the file (and left it closed).
    bool m_heldElsewhere = false;
    std::vector<NameEntry> m_names;
    // Maps a contact's id to its position in m_names. Both are filled and cleared together.
    QHash<QString, qsizetype> m_nameIndex;
    bool m_namesLoaded = false;

    // Guards the queue, the stop flag and the start of the thread. The database and the name index
    // need no lock because only jobs use them.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread; // guarded by m_mutex until the destructor joins it
    // The worker whose thread this is: a job that asks the worker again runs in place.
    static inline thread_local const Worker *s_current = nullptr;
};

// One batch on its way into the database. When the last holder lets it go unstored (the memory
// closed before its next try), whoever awaits it learns so.
struct ContactMemory::PendingWrite
{
    QList<StoredContact> rows;
    Completion<WriteOutcome> done;
    // Counts the tries begun. upsert() raises it before posting, so it is 1 during the first try.
    int attempt = 0;

    // Runs for finished writes too, after their outcome was delivered, so Completion has to accept
    // a second complete().
    ~PendingWrite()
    {
        done.complete(
            {WriteOutcome::Kind::busy, 0, 0, QStringLiteral("the contact memory closed before the database was free")});
    }
};

ContactMemory::ContactMemory(QString databasePath)
    : ContactMemory(std::move(databasePath), Options{std::chrono::milliseconds(busyTimeoutMs)})
{
}

ContactMemory::ContactMemory(QString databasePath, Options options)
    : m_options(options)
    , m_home(std::make_unique<QObject>())
    , m_worker(std::make_unique<Worker>(std::move(databasePath), options.busyTimeout))
{
    // The retries' waits need an event loop: the application's, whichever thread made the memory.
    if (QCoreApplication *app = QCoreApplication::instance())
        m_home->moveToThread(app->thread());
}

ContactMemory::~ContactMemory()
{
    // Cancelled before the members are destroyed, so batches that meet a lock while the worker
    // empties its queue arrange no further retry and report busy instead.
    m_lifetime.cancel();
}

// The argument is the number of the try about to be made. Try 2 waits 1 s, try 3 waits 2 s, try 4
// waits 4 s, and try 7 waits 32 s; try 8 would reach 64 s and is cut to 60, as are all later ones.
// The loop stops once the limit is passed, so a large number cannot overflow the delay.
std::chrono::milliseconds ContactLockRetryPolicy::delayBefore(int attempt)
{
    constexpr std::chrono::milliseconds first{1000};
    constexpr std::chrono::milliseconds longest{60'000};
    std::chrono::milliseconds delay = first;
    for (int n = 2; n < attempt && delay < longest; ++n)
        delay *= 2;
    return std::min(delay, longest);
}

ContactMemory &ContactMemory::shared()
{
    return SharedInstance<ContactMemory>::get();
}

ContactMemory *ContactMemory::makeDefault()
{
    return new ContactMemory(defaultDatabasePath());
}

QString ContactMemory::defaultDatabasePath()
{
    const QString folder = AppPaths::applicationSupport() + QStringLiteral("/com.quillstead");
    // The worker creates the database file but not its folder, so the folder is made here. The
    // result is not looked at: the path is returned either way, and a file that cannot be opened
    // is logged by the worker.
    AppPaths::ensure(folder);
    return folder + QStringLiteral("/contacts.sqlite");
}

// Source "slack", account "T1" and native id "U9" give "slack:T1:U9"; without an account, or with
// an empty one, "slack:U9". The account keeps equal native ids of two accounts apart. The parts
// are not escaped, so a colon inside one of them cannot be told from a separator.
QString ContactMemory::qualifiedId(const QString &source, const std::optional<QString> &accountKey,
                                   const QString &nativeId)
{
    if (accountKey && !accountKey->isEmpty())
        return source + QLatin1Char(':') + *accountKey + QLatin1Char(':') + nativeId;
    return source + QLatin1Char(':') + nativeId;
}

void ContactMemory::prepare()
{
    // The job does nothing itself. By the time it answers, the worker has tried to open the file
    // and has run the jobs queued before it.
    m_worker->read<bool>([] { return true; });
}

void ContactMemory::warmUp()
{
    m_worker->warmUp();
}

void ContactMemory::waitUntilIdle()
{
    // Waits for the jobs queued so far. A batch waiting for its next try is not in the queue, so
    // it may still be unstored afterwards.
    prepare();
}

int ContactMemory::schemaVersion()
{
    Worker *worker = m_worker.get();
    // 0 stands for a database that is not open.
    return worker->read<int>([worker] { return worker->db() ? worker->schemaVersion() : 0; });
}

// Nobody waits for this outcome, so it shows only in the log. Use storeContacts() to learn whether
// the rows were stored.
void ContactMemory::bulkUpsertContacts(QList<StoredContact> contacts)
{
    if (contacts.isEmpty())
        return;
    auto write = std::make_shared<PendingWrite>();
    write->rows = std::move(contacts);
    upsert(std::move(write));
}

QCoro::Task<ContactMemory::WriteOutcome> ContactMemory::storeContacts(QList<StoredContact> contacts)
{
    if (contacts.isEmpty())
        co_return WriteOutcome{};
    auto write = std::make_shared<PendingWrite>();
    write->rows = std::move(contacts);
    // Only the completion is kept and the write itself is given away. Were this coroutine to hold
    // on to the write, its destructor could not run when the memory closes, and the wait would
    // never end.
    const Completion<WriteOutcome> done = write->done;
    upsert(std::move(write));
    const WriteOutcome outcome = co_await done.wait();
    co_return outcome;
}

void ContactMemory::upsert(std::shared_ptr<PendingWrite> write)
{
    ++write->attempt;
    Worker *worker = m_worker.get();
    QObject *home = m_home.get();
    // The job gets its own copy of the token, so it can ask about cancellation without reaching
    // for the member from another thread.
    const CancellationToken alive = m_lifetime.token();
    worker->write([this, worker, home, alive, write] {
        const WriteOutcome outcome = worker->upsertBatch(write->rows);
        const qlonglong rows = write->rows.size();
        // With the memory closing, a busy batch is not sent round again: it passes on to the lines
        // below, is logged as not stored and completes with the busy outcome.
        if (outcome.kind == WriteOutcome::Kind::busy && !alive.isCancelled()) {
            // The delay belongs to the next try, so the first failure, with attempt at 1, asks for
            // try 2 and waits one second. The number of tries has no limit.
            const std::chrono::milliseconds delay = ContactLockRetryPolicy::delayBefore(write->attempt + 1);
            qCWarning(Log::contacts, "storeContacts: %lld contacts not stored (try %d): %s; trying again in %llds",
                      rows, write->attempt, qUtf8Printable(outcome.error), qlonglong(delay.count() / 1000));
            // Waits on the application's thread: the worker never sleeps with reads queued behind it.
            QMetaObject::invokeMethod(
                home, [this, write, delay] { detach(retryAfter(this, write, delay), "ContactMemory.retry"); },
                Qt::QueuedConnection);
            return;
        }
        if (outcome.kind == WriteOutcome::Kind::stored) {
            if (write->attempt > 1 || outcome.skipped > 0)
                qCInfo(Log::contacts, "storeContacts: %d of %lld contacts stored on try %d%s%s", outcome.stored, rows,
                       write->attempt, outcome.skipped > 0 ? "; refused one by one: " : "",
                       qUtf8Printable(outcome.error));
        } else {
            qCCritical(Log::contacts, "storeContacts: %lld contacts not stored: %s", rows,
                       qUtf8Printable(outcome.error));
        }
        write->done.complete(outcome);
    });
}

QCoro::Task<void> ContactMemory::retryAfter(ContactMemory *self, std::shared_ptr<PendingWrite> write,
                                            std::chrono::milliseconds delay)
{
    // The token is taken before the wait because the memory may be gone when the coroutine
    // resumes. After the wait it is tested first, and self is used only when it was not cancelled.
    const CancellationToken alive = self->m_lifetime.token();
    Clock &clock = self->clock();
    const bool waited = co_await clock.sleep(delay, alive);
    // A memory that closed meanwhile lets the write go: whoever awaits it learns it was not stored.
    if (!waited || alive.isCancelled())
        co_return;
    self->upsert(std::move(write));
}

Clock &ContactMemory::clock() const
{
    return m_options.clock ? *m_options.clock : Clock::shared();
}

void ContactMemory::deleteContacts(const QString &accountKey)
{
    Worker *worker = m_worker.get();
    worker->write([worker, accountKey] {
        // Aliases and preferences of these contacts go with them through their foreign keys.
        // Contacts without an account key hold NULL, which equals nothing, so they stay.
        Statement statement(worker->db(), "DELETE FROM contacts WHERE account_key = ?;");
        if (!statement.ok())
            return;
        statement.bind(1, accountKey);
        statement.step();
        qCDebug(Log::contacts, "Deleted contacts for disconnected account (%d rows)", sqlite3_changes(worker->db()));
        worker->forgetNames();
    });
}

void ContactMemory::recordConfirmation(const QString &query, const QString &channel, const QString &contactId,
                                       const std::optional<QString> &contextHint)
{
    Worker *worker = m_worker.get();
    // The query is lower-cased as in candidates(), or the alias would not be found again. Reading
    // the old hints and writing the new list happen in one job, so no other job of this worker can
    // change them in between.
    worker->write([worker, query = query.toLower(), channel, contactId, contextHint] {
        const qint64 now = nowSeconds();
        std::optional<QString> stored;
        {
            Statement existing(worker->db(),
                               "SELECT context_hints FROM contact_aliases WHERE query=? AND channel=? "
                               "AND contact_id=? LIMIT 1;");
            if (existing.ok()) {
                existing.bind(1, query);
                existing.bind(2, channel);
                existing.bind(3, contactId);
                if (existing.step() == SQLITE_ROW)
                    stored = existing.optText(0);
            }
        }
        // The update below assigns the hints in any case, so without a new hint the stored text is
        // passed back unchanged; passing none would erase it.
        std::optional<QString> hints = stored;
        if (contextHint && !contextHint->isEmpty()) {
            QStringList list = decodeHints(stored);
            list.append(Graphemes::left(*contextHint, maxHintLength));
            // Drops from the front, where the oldest are: with five hints stored, a sixth pushes
            // out the first.
            while (list.size() > maxHints)
                list.removeFirst();
            hints = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact));
        }
        // The first confirmation inserts the counts 1 and 0. Later ones raise confirm_count and
        // leave reject_count and first_used_at as they are.
        writeAlias(worker->db(),
                   "INSERT INTO contact_aliases\n"
                   "    (query, channel, contact_id, confirm_count, reject_count,\n"
                   "     last_used_at, first_used_at, context_hints)\n"
                   "VALUES (?, ?, ?, 1, 0, ?, ?, ?)\n"
                   "ON CONFLICT(query, channel, contact_id) DO UPDATE SET\n"
                   "    confirm_count = confirm_count + 1,\n"
                   "    last_used_at = excluded.last_used_at,\n"
                   "    context_hints = excluded.context_hints;",
                   {query, channel, contactId, now, hints});
    });
}

void ContactMemory::recordRejection(const QString &query, const QString &channel, const QString &contactId)
{
    Worker *worker = m_worker.get();
    worker->write([worker, query = query.toLower(), channel, contactId] {
        // The missing hints matter only for a new row. The conflict clause does not name
        // context_hints, so a rejection keeps those an earlier confirmation stored.
        writeAlias(worker->db(),
                   "INSERT INTO contact_aliases\n"
                   "    (query, channel, contact_id, confirm_count, reject_count,\n"
                   "     last_used_at, first_used_at, context_hints)\n"
                   "VALUES (?, ?, ?, 0, 1, ?, ?, ?)\n"
                   "ON CONFLICT(query, channel, contact_id) DO UPDATE SET\n"
                   "    reject_count = reject_count + 1,\n"
                   "    last_used_at = excluded.last_used_at;",
                   {query, channel, contactId, nowSeconds(), std::nullopt});
    });
}

void ContactMemory::setPreference(const QString &contactId, const QString &key, const QString &value)
{
    Worker *worker = m_worker.get();
    worker->write([worker, contactId, key, value] {
        // is_self is not named, so a new row gets its default of 0 and an update leaves it alone.
        // A contact that is not stored fails the foreign key, and nothing is written.
        Statement statement(worker->db(),
                            "INSERT INTO preferences (contact_id, key, value, updated_at)\n"
                            "VALUES (?, ?, ?, ?)\n"
                            "ON CONFLICT(contact_id, key) DO UPDATE SET\n"
                            "    value=excluded.value, updated_at=excluded.updated_at;");
        if (!statement.ok())
            return;
        statement.bind(1, contactId);
        statement.bind(2, key);
        statement.bind(3, value);
        statement.bind(4, nowSeconds());
        statement.step();
    });
}

QList<ContactMemory::StoredContact> ContactMemory::allStoredContacts()
{
    Worker *worker = m_worker.get();
    return worker->read<QList<StoredContact>>([worker] {
        QList<StoredContact> rows;
        // At most 10000 rows, in no defined order and without a sign that some were cut off.
        // roster() has no such limit and tells whether it is complete.
        Statement statement(worker->db(), QByteArray(contactColumns) + "FROM contacts LIMIT 10000;");
        while (statement.ok() && statement.step() == SQLITE_ROW)
            rows.append(statement.contact());
        return rows;
    });
}

ContactMemory::Roster ContactMemory::roster()
{
    Worker *worker = m_worker.get();
    // Makes one attempt. A lock held elsewhere gives an incomplete roster, where loadRoster()
    // would wait and read again.
    return worker->read<Roster>([worker] { return worker->readRoster().roster; });
}

QCoro::Task<ContactMemory::Roster> ContactMemory::loadRoster()
{
    using RosterRead = Worker::RosterRead;
    Worker *worker = m_worker.get();
    const CancellationToken alive = m_lifetime.token();
    // Repeats only while a lock keeps the read out, waiting 1 s, 2 s, 4 s and so on up to a
    // minute, without a limit on tries. Any other failure returns its incomplete roster at once.
    for (int attempt = 1;; ++attempt) {
        std::function<RosterRead()> readOnce = [worker] { return worker->readRoster(); };
        RosterRead read = co_await worker->readLater<RosterRead>(std::move(readOnce));
        if (!read.keptOut || alive.isCancelled())
            co_return read.roster;
        const std::chrono::milliseconds delay = ContactLockRetryPolicy::delayBefore(attempt + 1);
        qCWarning(Log::contacts,
                  "loadRoster: another program holds the contact memory (try %d); reading again in %llds", attempt,
                  qlonglong(delay.count() / 1000));
        // A memory that closes meanwhile answers with the incomplete read.
        const bool waited = co_await clock().sleep(delay, alive);
        if (!waited || alive.isCancelled())
            co_return read.roster;
    }
}

std::optional<ContactMemory::StoredContact> ContactMemory::contactById(const QString &id)
{
    Worker *worker = m_worker.get();
    return worker->read<std::optional<StoredContact>>([worker, id]() -> std::optional<StoredContact> {
        Statement statement(worker->db(), QByteArray(contactColumns) + "FROM contacts WHERE id = ? LIMIT 1;");
        if (!statement.ok())
            return std::nullopt;
        statement.bind(1, id);
        if (statement.step() != SQLITE_ROW)
            return std::nullopt;
        return statement.contact();
    });
}

std::optional<ContactMemory::StoredContact> ContactMemory::contactByAddress(const QString &address,
                                                                            const QString &channel)
{
    // Unlike filterColumn(), an unknown channel here means iMessage.
    QString column = QStringLiteral("imessage_address");
    if (channel == QLatin1String("slack"))
        column = QStringLiteral("slack_user_id");
    else if (channel == QLatin1String("gmail") || channel == QLatin1String("calendar"))
        column = QStringLiteral("gmail_address");
    QString digits;
    for (const QChar c : address) {
        if (c.isNumber())
            digits.append(c);
    }
    // More than six digits and no "@" make a phone number. A short code such as "12345" and a mail
    // address used for iMessage are compared exactly.
    const bool byPhone
        = column == QLatin1String("imessage_address") && !address.contains(QLatin1Char('@')) && digits.size() > 6;
    QByteArray sql;
    QString bound;
    if (byPhone) {
        // Only the last ten digits count, so a country code does not matter: "+1 555 010 4477" has
        // the digits 15550104477 and is looked up as 5550104477, which also finds a stored "(555)
        // 010-4477". The bound value holds no LIKE wildcard, as only number characters were
        // collected.
        bound = digits.right(10);
        sql = QByteArray(contactColumns)
            + "FROM contacts\n"
              "WHERE imessage_address IS NOT NULL\n"
              "  AND replace(replace(replace(replace(replace(replace(\n"
              "        imessage_address,' ',''),'-',''),'(',''),')',''),'+',''),'.','')\n"
              "      LIKE '%' || ?\n"
              "LIMIT 1;";
    } else {
        bound = address;
        // A column name cannot be bound, so it is joined in; it is one of the three fixed names
        // above. The address itself is bound and has to match exactly, case included.
        sql = QByteArray(contactColumns) + "FROM contacts WHERE " + column.toLatin1() + " = ? LIMIT 1;";
    }
    Worker *worker = m_worker.get();
    return worker->read<std::optional<StoredContact>>([worker, sql, bound]() -> std::optional<StoredContact> {
        Statement statement(worker->db(), sql);
        if (!statement.ok())
            return std::nullopt;
        statement.bind(1, bound);
        if (statement.step() != SQLITE_ROW)
            return std::nullopt;
        return statement.contact();
    });
}

// Collects people in two passes: first those whom earlier confirmations or rejections tie to this
// very query, with their counts, then those whose name contains it. The set of seen ids keeps a
// person of the first pass from appearing again without counts.
QList<ContactMemory::Candidate> ContactMemory::candidates(const QString &query, const QString &channel)
{
    const QString lowered = query.toLower();
    const AddressColumn column = filterColumn(channel);
    Worker *worker = m_worker.get();
    return worker->read<QList<Candidate>>([worker, lowered, channel, column] {
        QList<Candidate> found;
        QSet<QString> seen;
        // This has to come before worker->names(). Without a connection, loadNames() would mark an
        // empty index as loaded, and searches would go on finding nobody after the file opens
        // later.
        if (!worker->db())
            return found;
        {
            // The alias has to match the whole query and the exact channel name, so "calendar" and
            // "gmail" have separate aliases although they share a column below. These rows come
            // back even when the contact has no address for the channel.
            Statement aliases(worker->db(),
                              "SELECT c.id, c.display_name, c.given_name, c.family_name,\n"
                              "       c.apple_contact_id, c.imessage_address, c.slack_user_id,\n"
                              "       c.slack_team_id, c.gmail_address, c.source,\n"
                              "       c.category, c.role, c.account_key,\n"
                              "       c.created_at, c.updated_at, c.slack_handle,\n"
                              "       a.confirm_count, a.reject_count, a.last_used_at,\n"
                              "       a.first_used_at, a.context_hints\n"
                              "FROM contact_aliases a\n"
                              "JOIN contacts c ON c.id = a.contact_id\n"
                              "WHERE a.query = ? AND a.channel = ?;");
            if (aliases.ok()) {
                aliases.bind(1, lowered);
                aliases.bind(2, channel);
                while (aliases.step() == SQLITE_ROW) {
                    Candidate candidate{aliases.contact(), aliases.int32(16), aliases.int32(17),
                                        aliases.int64(18), aliases.int64(19), decodeHints(aliases.optText(20))};
                    if (seen.contains(candidate.contact.id))
                        continue;
                    seen.insert(candidate.contact.id);
                    found.append(std::move(candidate));
                }
            }
        }
        // Literal containment of the folded query: "%", "_" and "\" are characters like any other.
        QStringList matched;
        // An empty query is contained in each name, so it gives the first 50 entries the channel
        // allows. The limit counts matches before known people are dropped, so fewer than 50 may
        // be added.
        for (const Worker::NameEntry &entry : worker->names()) {
            if (matched.size() >= 50)
                break;
            if (!entry.has(column))
                continue;
            if (entry.display.contains(lowered) || entry.given.contains(lowered) || entry.family.contains(lowered))
                matched.append(entry.id);
        }
        for (StoredContact &contact : worker->contactsByIds(matched)) {
            if (seen.contains(contact.id))
                continue;
            seen.insert(contact.id);
            found.append(Candidate{std::move(contact)});
        }
        return found;
    });
}

QList<ContactMemory::Candidate> ContactMemory::fuzzyCandidates(const QString &query, const QString &channel)
{
    const QStringList queryTokens = tokenize(query.toLower());
    // A query without a token of two or more units, such as "?" or "a", finds nobody.
    if (queryTokens.isEmpty())
        return {};
    const AddressColumn column = filterColumn(channel);
    Worker *worker = m_worker.get();
    return worker->read<QList<Candidate>>([worker, queryTokens, column] {
        QList<Candidate> found;
        // As in candidates(), names() must not be asked without a connection.
        if (!worker->db())
            return found;
        QStringList matched;
        int scanned = 0;
        // Not const, because nameTokens() fills its cache in the entry. The first fuzzy search
        // pays for splitting the names, later ones reuse the result.
        for (Worker::NameEntry &entry : worker->names()) {
            // Only entries that pass the channel filter count as scanned, so the 5000 limits the
            // comparisons made and not the entries looked at.
            if (scanned >= 5000 || matched.size() >= 50)
                break;
            if (!entry.has(column))
                continue;
            ++scanned;
            if (allQueryTokensMatch(queryTokens, entry.nameTokens(), 2))
                matched.append(entry.id);
        }
        // Back in scan order.
        QHash<QString, StoredContact> rows;
        for (StoredContact &contact : worker->contactsByIds(matched))
            rows.insert(contact.id, std::move(contact));
        for (const QString &id : matched) {
            const auto row = rows.constFind(id);
            // The index does not see changes by other connections, so a matched id may have no row
            // any more; it is left out.
            if (row != rows.cend())
                found.append(Candidate{*row});
        }
        return found;
    });
}

QHash<QString, QString> ContactMemory::getPreferences(const QString &contactId)
{
    Worker *worker = m_worker.get();
    return worker->read<QHash<QString, QString>>([worker, contactId] {
        QHash<QString, QString> preferences;
        Statement statement(worker->db(), "SELECT key, value FROM preferences WHERE contact_id = ?;");
        if (!statement.ok())
            return preferences;
        statement.bind(1, contactId);
        while (statement.step() == SQLITE_ROW) {
            if (statement.isNull(0) || statement.isNull(1))
                continue;
            preferences.insert(statement.text(0), statement.text(1));
        }
        return preferences;
    });
}

QList<SlackDirectoryEntry> ContactMemory::slackDirectory(const QDateTime &now, const std::optional<QString> &teamId)
{
    const qint64 nowSecs = now.toSecsSinceEpoch();
    Worker *worker = m_worker.get();
    return worker->read<QList<SlackDirectoryEntry>>([worker, nowSecs, teamId] {
        QList<SlackDirectoryEntry> entries;
        // The same Slack user can have several contact rows, which are merged into one entry.
        // MAX() ignores NULL and picks each column by itself, so handle and names may come from
        // different rows. The left join keeps people without aliases, with sums of 0. A NULL team
        // covers all teams. An unset category gives NULL for the bot test, which reads as false.
        Statement statement(worker->db(),
                            "SELECT c.slack_user_id,\n"
                            "       MAX(c.slack_handle), MAX(c.display_name),\n"
                            "       MAX(c.given_name), MAX(c.family_name),\n"
                            "       COALESCE(SUM(a.confirm_count), 0),\n"
                            "       COALESCE(SUM(a.reject_count), 0),\n"
                            "       COALESCE(MAX(a.last_used_at), 0),\n"
                            "       MAX(c.category = 'bot')\n"
                            "FROM contacts c\n"
                            "LEFT JOIN contact_aliases a\n"
                            "  ON a.contact_id = c.id AND a.channel = 'slack'\n"
                            "WHERE c.slack_user_id IS NOT NULL\n"
                            "  AND (?1 IS NULL OR c.slack_team_id = ?1)\n"
                            "GROUP BY c.slack_user_id\n"
                            "LIMIT 2000;");
        if (!statement.ok())
            return entries;
        statement.bind(1, teamId);
        while (statement.step() == SQLITE_ROW) {
            const QString userId = statement.text(0);
            const QString displayName = statement.text(2);
            if (userId.isEmpty() || displayName.isEmpty())
                continue;
            const qint64 lastUsed = statement.int64(7);
            // 0 means never used. Three confirmations, one rejection and a use yesterday give 3 -
            // 1 + 1.0 = 3.0; the same counts last used two months ago give 2.0.
            const double bonus = lastUsed > 0 && nowSecs - lastUsed < recencyWindowSeconds ? 1.0 : 0.0;
            entries.append(SlackDirectoryEntry{
                userId, statement.optText(1), displayName, statement.optText(3), statement.optText(4),
                double(statement.int64(5) - statement.int64(6)) + bonus, statement.int64(8) != 0});
        }
        return entries;
    });
}

std::optional<QString> ContactMemory::slackUserId(const QString &displayName, const QString &teamId)
{
    const QString name = displayName.trimmed();
    if (name.isEmpty() || teamId.isEmpty())
        return std::nullopt;
    Worker *worker = m_worker.get();
    return worker->read<std::optional<QString>>([worker, name, teamId]() -> std::optional<QString> {
        // Both sides go through qs_fold, so names differing only in the case of accented letters
        // match too, which SQLite's own NOCASE would miss.
        Statement statement(worker->db(),
                            "SELECT slack_user_id FROM contacts\n"
                            "WHERE slack_team_id = ? AND qs_fold(display_name) = qs_fold(?)\n"
                            "  AND slack_user_id IS NOT NULL\n"
                            "LIMIT 1;");
        if (!statement.ok())
            return std::nullopt;
        statement.bind(1, teamId);
        statement.bind(2, name);
        if (statement.step() != SQLITE_ROW)
            return std::nullopt;
        return statement.optText(0);
    });
}

std::optional<QString> ContactMemory::slackTeamId(const QString &userId)
{
    const QString id = userId.trimmed();
    if (id.isEmpty())
        return std::nullopt;
    Worker *worker = m_worker.get();
    return worker->read<std::optional<QString>>([worker, id]() -> std::optional<QString> {
        // Rows without a team are passed over, so a user stored with and without one still gives
        // the team. With several teams, which one comes back is not defined.
        Statement statement(worker->db(),
                            "SELECT slack_team_id FROM contacts\n"
                            "WHERE slack_user_id = ? AND slack_team_id IS NOT NULL\n"
                            "LIMIT 1;");
        if (!statement.ok())
            return std::nullopt;
        statement.bind(1, id);
        if (statement.step() != SQLITE_ROW)
            return std::nullopt;
        return statement.optText(0);
    });
}

bool ContactMemory::slackIdBelongsToTeam(const QString &userId, const std::optional<QString> &teamId)
{
    // Without a team there is nothing to contradict, so the answer is yes.
    if (!teamId || teamId->isEmpty())
        return true;
    Worker *worker = m_worker.get();
    return worker->read<bool>([worker, userId, team = *teamId] {
        Statement statement(worker->db(),
                            "SELECT 1 FROM contacts\n"
                            "WHERE slack_user_id = ? AND slack_team_id = ? LIMIT 1;");
        // An unreadable database gives the benefit of the doubt as well. A readable one without
        // such a row gives false, so an unknown user does not belong.
        if (!statement.ok())
            return true;
        statement.bind(1, userId);
        statement.bind(2, team);
        return statement.step() == SQLITE_ROW;
    });
}

// Splits at whatever is no letter, number or combining mark and keeps the case, so callers
// lower-case first. "Mary-Ann O'Neil" gives Mary, Ann and Neil; the single O is dropped.
QStringList ContactMemory::tokenize(const QString &text)
{
    QStringList tokens;
    QString current;
    const auto flush = [&] {
        // Measured in UTF-16 units, so a lone letter beyond the BMP has two and is kept.
        if (current.size() >= 2)
            tokens.append(current);
        current.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Letters and numbers by code point, so a letter outside the BMP stays in its token.
        char32_t code = text[i].unicode();
        qsizetype width = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            width = 2;
        }
        // Combining marks stay with their letter; otherwise a name with decomposed accents would
        // break apart at each of them.
        if (QChar::isLetterOrNumber(code) || QChar::category(code) == QChar::Mark_NonSpacing
            || QChar::category(code) == QChar::Mark_SpacingCombining)
            current.append(text.mid(i, width));
        else
            flush();
        // The loop adds one itself, so a surrogate pair needs one step more to pass its second
        // half.
        i += width - 1;
    }
    // The last token has no separator after it, so it is added here.
    flush();
    return tokens;
}

namespace {

// Two rows of the table only, on the stack for names of ordinary length.
template <typename Char>
int levenshtein(const Char *left, qsizetype leftSize, const Char *right, qsizetype rightSize, int max)
{
    if (leftSize == 0)
        return int(rightSize);
    if (rightSize == 0)
        return int(leftSize);
    QVarLengthArray<int, 64> previous(rightSize + 1);
    QVarLengthArray<int, 64> row(rightSize + 1);
    // Row 0: making the first j characters out of nothing takes j insertions.
    for (qsizetype j = 0; j <= rightSize; ++j)
        previous[j] = int(j);
    for (qsizetype i = 1; i <= leftSize; ++i) {
        row[0] = int(i);
        int smallest = row[0];
        for (qsizetype j = 1; j <= rightSize; ++j) {
            // For "jon" against "john" the rows end in 3, 2 and 1, so the distance is 1: the
            // inserted h.
            const int substitution = previous[j - 1] + (left[i - 1] == right[j - 1] ? 0 : 1);
            row[j] = std::min({previous[j] + 1, row[j - 1] + 1, substitution});
            smallest = std::min(smallest, row[j]);
        }
        // The smallest value of a row never falls in later rows, so once it exceeds max the result
        // must too, and the remaining rows are spared.
        if (smallest > max)
            return max + 1;
        std::swap(previous, row);
    }
    // The last swap moved the finished row into previous, so the result is there and not in row.
    return previous[rightSize];
}

} // namespace

// The distance is exact only up to max; beyond that the result is max + 1 and means "too far".
int ContactMemory::editDistance(const QString &a, const QString &b, int max)
{
    const qsizetype leftSize = codePoints(a);
    const qsizetype rightSize = codePoints(b);
    // Each edit changes the length by at most one, so the difference in length is a lower bound.
    // "al" and "alexander" differ by 7, which with max 2 gives 3 without building a table.
    if (std::abs(int(leftSize) - int(rightSize)) > max)
        return max + 1;
    // Equal counts mean no low surrogates, so the UTF-16 units are the code points and can be
    // compared without a conversion.
    if (leftSize == a.size() && rightSize == b.size())
        return levenshtein(a.constData(), a.size(), b.constData(), b.size(), max);
    // Characters beyond the BMP count once, as code points.
    const QList<uint> left = a.toUcs4();
    const QList<uint> right = b.toUcs4();
    return levenshtein(left.constData(), left.size(), right.constData(), right.size(), max);
}

// Each query token needs some name token, in any order, and one name token may serve several. With
// distance 2, "jhon" matches "john" through two substitutions, but "jon" does not: below four
// characters the two have to be equal, as two edits would turn almost any short name into another.
bool ContactMemory::allQueryTokensMatch(const QStringList &queryTokens, const QStringList &nameTokens, int maxDistance)
{
    // Without this an empty query would match everybody, since the loop below would find nothing
    // to refuse.
    if (queryTokens.isEmpty() || nameTokens.isEmpty())
        return false;
    for (const QString &query : queryTokens) {
        bool matched = false;
        for (const QString &name : nameTokens) {
            // Length in characters (code points), as the distance counts them.
            const bool longEnough = codePoints(query) >= 4 && codePoints(name) >= 4;
            if (longEnough ? editDistance(query, name, maxDistance) <= maxDistance : query == name) {
                matched = true;
                break;
            }
        }
        if (!matched)
            return false;
    }
    return true;
}

} // namespace quillstead
