/*
 * Imports the system address book into contact memory. Once access is granted, the cards are read
 * and turned into rows on a pool thread, and the rows are then stored in a single awaited write.
 * Each row gets a display name, one preferred address per channel, and a category and role guessed
 * from relations or job. Unreadable files and a failed write are reported through the log or
 * storage health, not to the caller.
 */
#include "app/Services/Contacts/ContactsService.h"

#include "core/Services/Async/Clock.h"
#include "core/Services/Async/OffThread.h"
#include "core/Services/Coding/StorageHealth.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QElapsedTimer>
#include <QSet>
#include <QThreadPool>

namespace quillstead {

namespace {

// Labels are compared exactly, so only these lower-case words match.
const QSet<QString> &partnerLabels()
{
    static const QSet<QString> labels{QStringLiteral("spouse"), QStringLiteral("partner"), QStringLiteral("girlfriend"),
                                      QStringLiteral("boyfriend")};
    return labels;
}

// The Part's family labels, with this build's vCard "sibling" and "kin".
const QSet<QString> &familyLabels()
{
    static const QSet<QString> labels{
        QStringLiteral("mother"),      QStringLiteral("father"),  QStringLiteral("parent"),
        QStringLiteral("sister"),      QStringLiteral("brother"), QStringLiteral("daughter"),
        QStringLiteral("son"),         QStringLiteral("child"),   QStringLiteral("grandmother"),
        QStringLiteral("grandfather"), QStringLiteral("aunt"),    QStringLiteral("uncle"),
        QStringLiteral("cousin"),      QStringLiteral("sibling"), QStringLiteral("kin"),
    };
    return labels;
}

std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Filled on the worker and handed back whole, so logging and health reports wait until the read
// has ended.
struct ReadOutcome
{
    QList<ContactMemory::StoredContact> rows;
    QList<UnreadableFile> unreadable;
};

} // namespace

ContactsService::ContactsService(ContactMemory &memory, std::shared_ptr<AddressBook> book)
    : m_memory(memory)
    , m_book(std::move(book))
{
}

// Limited access is enough: the import then works with the cards the book hands out.
bool ContactsService::mayImport() const
{
    const auto status = m_book->authorization();
    return status == AddressBookAuthorization::authorized || status == AddressBookAuthorization::limited;
}

// Prompts only while the choice is still open. An earlier denial ends here without a prompt or a
// log line, and the caller cannot tell that from a finished import.
QCoro::Task<void> ContactsService::requestAccessAndSync()
{
    auto status = m_book->authorization();
    if (status == AddressBookAuthorization::notDetermined) {
        status = m_book->requestAccess();
        if (status != AddressBookAuthorization::authorized && status != AddressBookAuthorization::limited) {
            qCDebug(Log::contacts, "requestAccessAndSync: Contacts access denied by user via prompt");
            co_return;
        }
    } else if (status != AddressBookAuthorization::authorized && status != AddressBookAuthorization::limited) {
        co_return;
    }
    co_await enumerateAndUpsert();
}

QCoro::Task<void> ContactsService::enumerateAndUpsert()
{
    QElapsedTimer elapsed;
    elapsed.start();
    // Read once, so all rows of one import carry the same timestamp.
    const qint64 now = Clock::shared().now().toSecsSinceEpoch();
    // The book is shared with the worker so it outlives this service if the caller drops it.
    std::shared_ptr<AddressBook> book = m_book;
    // Captures copies and not the service itself; makeStored works from its arguments alone, which
    // lets it run on the worker.
    const auto readBook = [book, now] {
        ReadOutcome read;
        const ReadResult<AddressBookCard> cards = book->cards();
        read.unreadable = cards.unreadable;
        read.rows.reserve(std::max<qsizetype>(1024, cards.items.size()));
        // A card that yields no display name is left out, so there can be fewer rows than cards.
        for (const auto &card : cards.items)
            if (auto row = makeStored(card, now))
                read.rows.append(std::move(*row));
        return read;
    };
    const ReadOutcome outcome = co_await runOffThread<ReadOutcome>(*QThreadPool::globalInstance(), readBook);
    for (const UnreadableFile &file : outcome.unreadable)
        qCWarning(Log::contacts, "enumerateAndUpsert: %s %s; what could be read of it is kept", qPrintable(file.path),
                  logText(file.reason));
    // Called after each read, with an empty list when every file could be read.
    StorageHealth::shared().noteUnreadable(outcome.unreadable, ContactsService::lookAfterText);
    // Awaited, never waited for: a database another program holds is tried again until it is free.
    const ContactMemory::WriteOutcome stored = co_await m_memory.storeContacts(outcome.rows);
    // A failed write ends the import with a warning; the rows are dropped and nothing here starts
    // another attempt.
    if (stored.kind != ContactMemory::WriteOutcome::Kind::stored) {
        qCWarning(Log::contacts, "enumerateAndUpsert: address book import not stored (%lld contacts): %s",
                  qlonglong(outcome.rows.size()), qUtf8Printable(stored.error));
        co_return;
    }
    // The time covers the reading as well as the write.
    qCInfo(Log::contacts, "enumerateAndUpsert: address book sync done — %d of %lld contacts stored in %lldms",
           stored.stored, qlonglong(outcome.rows.size()), qlonglong(elapsed.elapsed()));
}

// Builds the row for one card, or none when nothing on the card can name it.
std::optional<ContactMemory::StoredContact> ContactsService::makeStored(const AddressBookCard &card, qint64 now)
{
    QStringList names;
    if (!card.givenName.isEmpty())
        names.append(card.givenName);
    if (!card.familyName.isEmpty())
        names.append(card.familyName);
    // The card's own whole name keeps the order the person's culture writes it in.
    QString displayName = card.formattedName.isEmpty() ? names.join(QLatin1Char(' ')) : card.formattedName;
    // Falls back to organization, then first email, then first phone number. A card holding only
    // the number "555 0100" is shown under that number, and a card without any of these is
    // skipped.
    if (displayName.isEmpty()) {
        if (!card.organizationName.isEmpty())
            displayName = card.organizationName;
        else if (!card.emailAddresses.isEmpty())
            displayName = card.emailAddresses.first().value;
        else if (!card.phoneNumbers.isEmpty())
            displayName = card.phoneNumbers.first().value;
        else
            return std::nullopt;
    }
    const std::optional<QString> phone = preferredPhone(card);
    const std::optional<QString> email
        = card.emailAddresses.isEmpty() ? std::nullopt : std::optional<QString>(card.emailAddresses.first().value);
    const auto [category, role] = inferCategoryAndRole(card);

    ContactMemory::StoredContact row;
    // The card's identifier serves both as the row's own id and as the link back to the address
    // book.
    row.id = card.identifier;
    row.displayName = displayName;
    row.givenName = nonEmpty(card.givenName);
    row.familyName = nonEmpty(card.familyName);
    row.appleContactId = card.identifier;
    // A phone number is preferred, and the email stands in when the card has none; with neither,
    // the address stays unset.
    row.imessageAddress = phone ? phone : email;
    row.gmailAddress = email;
    row.source = QStringLiteral("apple");
    row.category = category;
    row.role = role;
    // Both times are set to this import's, also for a card that an earlier import has read.
    row.createdAt = now;
    row.updatedAt = now;
    return row;
}

// The label loop is the outer one, so the label's rank decides and not the order on the card: with
// a "main" number listed before a mobile one, the mobile one is returned. Among numbers with the
// same label the first wins.
std::optional<QString> ContactsService::preferredPhone(const AddressBookCard &card)
{
    for (const char *label : {AddressBookLabels::mobile, AddressBookLabels::iPhone, AddressBookLabels::main})
        for (const auto &number : card.phoneNumbers)
            if (number.label == QLatin1String(label))
                return number.value;
    // No preferred label matched, so the first number of any label will do.
    if (card.phoneNumbers.isEmpty())
        return std::nullopt;
    return card.phoneNumbers.first().value;
}

// Relations outrank work: the first relation with a known label, in card order, settles the
// result. A card with the job title "Editor" and the relation "sister" becomes family with the
// role "sister".
std::pair<std::optional<QString>, std::optional<QString>> ContactsService::inferCategoryAndRole(
    const AddressBookCard &card)
{
    for (const auto &relation : card.relations) {
        if (partnerLabels().contains(relation.label))
            return {QStringLiteral("personal"), friendlyRelationLabel(relation.label)};
        if (familyLabels().contains(relation.label))
            return {QStringLiteral("family"), friendlyRelationLabel(relation.label)};
    }
    // None for both means unknown, which keeps such a contact apart from one classed as work.
    if (card.organizationName.isEmpty() && card.jobTitle.isEmpty())
        return {std::nullopt, std::nullopt};
    // Title "Editor" and organization "City Library" give "Editor at City Library"; with just one
    // of the two, that one alone is the role.
    if (!card.jobTitle.isEmpty() && !card.organizationName.isEmpty())
        return {QStringLiteral("work"), card.jobTitle + QStringLiteral(" at ") + card.organizationName};
    return {QStringLiteral("work"), card.jobTitle.isEmpty() ? card.organizationName : card.jobTitle};
}

// Both callers pass a label already found in one of the sets, so for them the result is never
// none.
std::optional<QString> ContactsService::friendlyRelationLabel(const QString &label)
{
    // The address book's labels are already the English words.
    return nonEmpty(label);
}

} // namespace quillstead
