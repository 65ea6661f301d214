#pragma once

#include "core/Services/Coding/UnreadableFile.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <array>
#include <functional>
#include <mutex>
#include <optional>

class QTimer;

namespace quillstead {

// Why a kept file could not be written, as the person can act on it.
enum class SaveTrouble { diskFull, readOnly, other };

// The newest failed write of one file, kept until that file is written again.
struct SaveFailure
{
    QString path;
    SaveTrouble trouble = SaveTrouble::other;
    // The folder the trouble is in (the one to free space on, or that cannot be written).
    QString folder;
    QString reason;
};

// A kept file that could not be read and was moved aside (never overwritten).
struct DamagedFile
{
    QString path;
    // Where it went; empty when it stayed in place (it could not be moved, or is the person's own).
    QString movedTo;
    // Where the person looks after what the file held ("Settings", "Reminders"…).
    QString lookAfter;
    // How many entries of it could still be read and were kept; nothing when that is not counted.
    std::optional<int> keptEntries;
    // What the reader found wrong with it, where a reader said.
    std::optional<UnreadableFile::Reason> reason;
    // What the application did differently because of it, in a sentence; empty when nothing.
    QString consequence;
    // A file the person may take out of a folder of theirs; where to look for it is in lookAfter.
};

// What the application's kept files are going through: the writes that failed and are waiting for
// space or a writable folder again, and the files found damaged. Every whole-file write reports here
// (AtomicFile), so a banner can tell the person without each store knowing of it.
//
// A failed write keeps its bytes and is tried again while retrying runs, so what the window showed as
// saved reaches the disk once it can. Writes of one path are serialised against its retry, and a
// retry whose path was written or removed since does not run: an older retry never replaces newer
// bytes and never brings back a removed file.
//
// Any thread may report; changed() is emitted on the thread of the application object.
class StorageHealth : public QObject
{
    Q_OBJECT

public:
    using Retry = std::function<std::optional<QString>()>;

    StorageHealth();
    ~StorageHealth() override;

    static StorageHealth &shared();

    // Held while a path is written: a retry of the same path waits for it, and it for the retry.
    [[nodiscard]] std::unique_lock<std::mutex> lockPath(const QString &path);

    // Called with the path's lock held.
    void noteSaved(const QString &path);
    void noteFailed(const QString &path, const QString &reason, Retry retry);
    // A file or folder the application removed: no retry writes it again.
    void forget(const QString &pathOrFolder);

    // The failure to tell first (a full disk before a read-only folder before anything else), if any.
    std::optional<SaveFailure> worstFailure() const;
    int pendingCount() const;

    // Tries every waiting write once, on the calling thread; what succeeds is no longer waiting.
    void retryPending();
    // From now on retries run every interval on a worker thread, while writes wait (the application).
    void startRetrying(std::chrono::milliseconds interval);

    // Told once a run for each file: a source read again and again is not told again.
    void noteDamaged(DamagedFile file);
    // Each file of a reader's result it could not read whole, left where it is.
    void noteUnreadable(const QList<UnreadableFile> &files, const QString &lookAfter);
    QList<DamagedFile> damagedFiles() const;
    // What the application did because the file noted damaged at that path could not be read, added to
    // what the person is told of it; nothing when that file is not being told.
    void noteConsequence(const QString &path, const QString &consequence);
    // The person read the notice: it is not shown again this run.
    void acknowledgeDamaged();

    // How the folder of a failed write reads now: full, read-only or otherwise failing.
    static SaveTrouble troubleOf(const QString &path);

Q_SIGNALS:
    void changed();

private:
    struct Waiting
    {
        SaveFailure failure;
        Retry retry;
        quint64 generation = 0;
    };

    void announce();
    void retryInBackground();

    mutable std::mutex m_mutex;
    QHash<QString, Waiting> m_waiting; // by path
    QList<DamagedFile> m_damaged;
    QSet<QString> m_toldDamaged; // paths told this run
    quint64 m_generation = 0;
    bool m_retrying = false;
    std::array<std::mutex, 32> m_pathLocks;
    QTimer *m_timer = nullptr; // parent: this
};

} // namespace quillstead
