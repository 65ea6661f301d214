// Context hints as the contact memory stores them, whatever the column holds (a hand-edited or
// damaged database): reading them never fails, and the next confirmation with a hint leaves a
// JSON list of at most five hints ending with the new one.
#include "tests/fuzz/FuzzInput.h"

#include "core/Services/Contacts/ContactMemory.h"

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

using namespace quillstead;

namespace {

struct Store
{
    Store()
    {
        ContactMemory::StoredContact row;
        row.id = QStringLiteral("c");
        row.displayName = QStringLiteral("Marlo");
        memory.bulkUpsertContacts({row});
        memory.waitUntilIdle();
        sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(raw, 2000);
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("contacts.sqlite"));
    ContactMemory memory{path};
    sqlite3 *raw = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Store store;
    const QByteArray stored = fuzz::bytes(data, size).toByteArray();
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(
        store.raw,
        "INSERT OR REPLACE INTO contact_aliases (query, channel, contact_id, confirm_count, reject_count,"
        " last_used_at, first_used_at, context_hints) VALUES ('q', 'gmail', 'c', 1, 0, 1, 1, ?);",
        -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, stored.constData(), int(stored.size()), SQLITE_TRANSIENT);
    sqlite3_step(statement);
    sqlite3_finalize(statement);

    const QString input = QString::fromUtf8(stored);
    if (store.memory.candidates(QStringLiteral("q"), QStringLiteral("gmail")).size() != 1)
        fuzz::fail("the alias's contact is not found once", input);
    store.memory.recordConfirmation(QStringLiteral("q"), QStringLiteral("gmail"), QStringLiteral("c"),
                                    QStringLiteral("newest"));
    const auto after = store.memory.candidates(QStringLiteral("q"), QStringLiteral("gmail"));
    if (after.size() != 1)
        fuzz::fail("the alias's contact is lost after a confirmation", input);
    const QStringList hints = after.first().contextHints;
    if (hints.isEmpty() || hints.size() > 5 || hints.last() != QLatin1String("newest"))
        fuzz::fail("the hints after a confirmation are not at most five ending with the new one", input);
    return 0;
}
