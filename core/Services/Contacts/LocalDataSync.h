#pragma once

// The upload protocol of a local collection (contacts, calendar events, reminders): the backend
// keeps a copy, and each run sends the difference to the last copy it accepted.
//
// Every item has a content hash over the fields that matter; the manifest is one "id:hash" line
// per item, ordered by the code points of the id's composed (NFC) text, joined by line feeds; its
// SHA-256 is the manifest hash. After a 2xx answer the manifest hash and the id-to-hash map are
// remembered in the user defaults under "<prefix>last_manifest_hash.<scope>" and
// "<prefix>last_roster_hashes.<scope>". A run whose manifest hash equals the remembered one sends
// nothing; with no remembered map it sends "full", otherwise "added", "modified" and "removed".
// Nothing is retried: a failed run leaves the remembered state alone, so the next one sends the
// same diff again.

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

namespace quillstead {

class Defaults;

// One item of a collection: its id, its content hash and its wire object, to which the protocol
// adds "content_hash".
struct LocalDataItem
{
    QString id;
    QString contentHash;
    QJsonObject wire;
};

class LocalDataSync
{
public:
    // `keyPrefix` ends with a dot ("quillstead.contacts."); `path` is appended to
    // CONTACTS_API_BASE_URL as text ("/v1/contacts/sync"); `log` receives the POST's lines.
    LocalDataSync(QString keyPrefix, QString path, QMessageLogger::CategoryFunction log);

    // What one run would send, from the items in collection order and the state remembered for
    // `scope` (read once by the caller: the run remembers under the same scope).
    struct Plan
    {
        QString scope;
        QString manifestHash;
        QHash<QString, QString> current; // id to hash; the first item of an id wins
        bool unchanged = false;          // the remembered manifest hash is this one
        bool full = false;
        qsizetype added = 0;
        qsizetype modified = 0;
        qsizetype removed = 0;
        QJsonObject body; // empty when unchanged
    };
    Plan plan(const QList<LocalDataItem> &items, const QString &scope) const;

    // POSTs the body with the identity token; true only for a 2xx answer. Never throws.
    QCoro::Task<bool> post(QJsonObject body) const;

    // Stores the plan's manifest hash and map under its scope (after an accepted upload).
    void remember(const Plan &plan) const;

    QString manifestKey(const QString &scope) const;
    QString rosterKey(const QString &scope) const;
    const QString &path() const { return m_path; }

    // Pure helpers.
    static QString sha256Hex(const QByteArray &bytes);
    // SHA-256 of the fields joined by U+001F (an absent field counts as empty text).
    static QString contentHash(const QStringList &fields);
    // The manifest text of (id, hash) pairs, ordered here.
    static QString manifest(QList<std::pair<QString, QString>> pairs);

private:
    QHash<QString, QString> rememberedMap(const QString &scope) const;

    QString m_keyPrefix;
    QString m_path;
    QMessageLogger::CategoryFunction m_log;
};

} // namespace quillstead
