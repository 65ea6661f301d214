#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quillstead {

class Defaults;

// The providers the user can connect, as the integrations backend publishes them: the four built-in
// ones (also the integrations client's providers) always first, the others by name. Pure.
namespace IntegrationsCatalog {

struct Entry
{
    QString id;
    QString displayName;
    QString description;
    bool multiAccount = true;
    bool serverNativeSupport = false;
    QString brandColorHex; // "#" and six upper-case hexadecimal digits
    bool servesTasks = false;

    // The first character of the name (else the id), blanks trimmed, upper-cased; empty when none.
    QString monogram() const;
    bool operator==(const Entry &) const = default;
};

// Defined in the source file: an inline QString is initialised at start by every file that includes this.
extern const QString defaultsKey;
extern const QString fallbackColorHex;

const QList<Entry> &fallback();
const QStringList &compiledIds();

// The answer's entries in its order (an empty list included); none when it is not an object whose
// "providers" is an array of objects.
std::optional<QList<Entry>> decode(const QByteArray &answer);
// De-duplicated by id (a later entry takes the earlier one's place), the built-in ids pinned in
// their order, then the others by display name (the locale's case-insensitive order), then id.
QList<Entry> ordered(const QList<Entry> &entries);
// A string of "#" and six hexadecimal digits, blanks trimmed, upper-cased; none otherwise.
std::optional<QString> normalizedHex(const QJsonValue &value);
// The colour as 0xRRGGBB; the grey of "#4A4A4A" for any other text.
quint32 color(const QString &hex);
// "google-workspace" -> "Google Workspace".
QString defaultDisplayName(const QString &id);

} // namespace IntegrationsCatalog

// The current catalogue for the whole application: the copy kept in the user defaults (or the
// built-ins) at once, the server's on refresh. A refresh that fails or brings no entry changes
// nothing; calls made while one runs share its request. Main thread.
class IntegrationsCatalogStore : public QObject
{
    Q_OBJECT
public:
    // Throws on any failure.
    using Fetch = std::function<QCoro::Task<QByteArray>()>;

    IntegrationsCatalogStore(Defaults &defaults, Fetch fetch, QObject *parent = nullptr);
    ~IntegrationsCatalogStore() override;

    // The application's store: the shared defaults and the integrations client's catalogue.
    static IntegrationsCatalogStore &shared();
    static IntegrationsCatalogStore *makeDefault();

    const QList<IntegrationsCatalog::Entry> &entries() const { return m_entries; }
    bool loadedFromServer() const { return m_loadedFromServer; }

    // Never throws.
    QCoro::Task<void> refresh();

Q_SIGNALS:
    void changed();

private:
    struct Flight;

    Defaults &m_defaults;
    Fetch m_fetch;
    QList<IntegrationsCatalog::Entry> m_entries;
    bool m_loadedFromServer = false;
    std::shared_ptr<Flight> m_inFlight;
};

} // namespace quillstead
