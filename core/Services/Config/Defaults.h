#pragma once

#include <QObject>
#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace quillstead {

// On Linux: a QSettings INI file, under the user-defaults name the rest of the product uses.
// The user-defaults store: exact keys ("Quillstead.account.skipAssistantSetup",
// "quillstead.reminders.state.v1") in an INI file, typed reads, and a change signal per key.
// Lives on the main thread; the shared instance writes $XDG_CONFIG_HOME/Quillstead/Quillstead.conf.
class Defaults : public QObject
{
    Q_OBJECT
public:
    explicit Defaults(const QString &iniPath, QObject *parent = nullptr);

    // The process's store unless a test installed one on a temporary file (SharedInstance<Defaults>).
    static Defaults &shared();
    static Defaults *makeDefault();
    static QString defaultIniPath();

    bool contains(const QString &key) const;
    QVariant value(const QString &key) const;
    std::optional<QString> string(const QString &key) const;
    std::optional<bool> boolean(const QString &key) const;
    std::optional<qint64> integer(const QString &key) const;
    std::optional<double> real(const QString &key) const;
    std::optional<QByteArray> data(const QString &key) const;
    std::optional<QStringList> stringList(const QString &key) const;

    void set(const QString &key, const QVariant &value);
    void setData(const QString &key, const QByteArray &bytes);
    void remove(const QString &key);
    // Removes every key the predicate accepts (per-account keys on sign-out).
    void removeIf(const std::function<bool(const QString &key)> &predicate);
    QStringList keys() const;

    // Writes the file now, made of the file as it is on disk with this store's changes since the last
    // write over it: keys this store did not change keep what another writer gave them. A failure is
    // told to StorageHealth and tried again every retryInterval until it succeeds, the changes kept in
    // memory meanwhile.
    void sync();

    // Whether the file was found damaged when this store opened it: what did not parse is not among
    // this run's values, so a missing key may only have been lost.
    bool recoveredFromDamage() const { return m_recovered; }
    // The file this store reads and writes.
    const QString &iniPath() const { return m_iniPath; }

    static constexpr std::chrono::seconds retryInterval{15};

Q_SIGNALS:
    void changed(const QString &key);

private:
    // Keys hold dots and other characters QSettings treats specially; store them percent-encoded.
    static QString encodeKey(const QString &key);
    static QString decodeKey(const QString &stored);

    // A file that no longer reads as written (zeroed, garbled, cut short) goes aside, keeping what parsed.
    void recoverIfDamaged(const QString &iniPath);
    void report(QSettings::Status status);
    // Makes sure QSettings reads the file again before it writes, when another writer changed it.
    void readAgainIfChangedOnDisk();
    // What the file held when this store last read or wrote it.
    size_t fileDigest() const;

    const QString m_iniPath;
    std::unique_ptr<QSettings> m_settings;
    size_t m_seenDigest = 0;
    bool m_changedSinceSync = false;
    QTimer *m_retry; // parent: this
    bool m_recovered = false;
};

} // namespace quillstead
