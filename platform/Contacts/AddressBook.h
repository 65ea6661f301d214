#pragma once

// The user's address book: cards to copy into the contact memory. Only read, never written. The
// Linux one reads vCard files in <data>/Contacts; an in-memory one serves tests.

#include "core/Services/Coding/UnreadableFile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace quillstead {

struct AddressBookCard
{
    // A phone number, e-mail address or related person with its label.
    struct Labelled
    {
        QString label; // see the label constants below; anything else is a custom label
        QString value;

        bool operator==(const Labelled &) const = default;
    };

    QString identifier;
    QString givenName;
    QString familyName;
    QString organizationName;
    QString jobTitle;
    QList<Labelled> phoneNumbers;
    QList<Labelled> emailAddresses;
    QList<Labelled> relations; // value: the related person's name
    // The name as the card itself writes it whole (vCard FN), in the order the person's culture uses.
    QString formattedName;

    bool operator==(const AddressBookCard &) const = default;
};

namespace AddressBookLabels {
// Phone labels.
inline constexpr char mobile[] = "mobile";
inline constexpr char iPhone[] = "iPhone";
inline constexpr char main[] = "main";
} // namespace AddressBookLabels

enum class AddressBookAuthorization { notDetermined, restricted, denied, authorized, limited };

class AddressBook
{
public:
    virtual ~AddressBook() = default;

    // Never prompts.
    virtual AddressBookAuthorization authorization() const = 0;
    // Asks the user where the platform can; the Linux book has nothing to ask and answers its state.
    virtual AddressBookAuthorization requestAccess() { return authorization(); }
    // Every card, unified, and each file that could not be read whole, by its path and why (the cards
    // that could be read of it are among the others).
    virtual ReadResult<AddressBookCard> cards() const = 0;
    // What to watch while the program runs for cards other programs change; nothing for a book
    // that cannot change under it.
    virtual QStringList watchedPaths() const { return {}; }

    // The vCard folder <data>/Contacts.
    static std::unique_ptr<AddressBook> create();
};

// vCard 2.1, 3.0 and 4.0 files (*.vcf, *.vcard) of one folder, read in name order. Authorised while
// the folder is readable, denied otherwise; a folder that cannot be listed is itself reported unread.
class VCardAddressBook final : public AddressBook
{
public:
    explicit VCardAddressBook(QString folder);
    static QString defaultFolder();

    AddressBookAuthorization authorization() const override;
    ReadResult<AddressBookCard> cards() const override;
    // The folder and each vCard file in it (a file rewritten in place is reported only by a watch on
    // the file itself); the folder's parent while the folder does not exist, so that one made later
    // is seen.
    QStringList watchedPaths() const override;

private:
    QString m_folder;
};

class InMemoryAddressBook final : public AddressBook
{
public:
    explicit InMemoryAddressBook(QList<AddressBookCard> cards = {},
                                 AddressBookAuthorization authorization = AddressBookAuthorization::authorized)
        : m_cards(std::move(cards))
        , m_authorization(authorization)
    {
    }

    AddressBookAuthorization authorization() const override { return m_authorization; }
    ReadResult<AddressBookCard> cards() const override
    {
        if (m_failAfter < 0)
            return {m_cards, {}};
        return {m_cards.mid(0, m_failAfter), {m_unreadable}};
    }

    void setAuthorization(AddressBookAuthorization authorization) { m_authorization = authorization; }
    // Reading stops after `count` cards and reports `unreadable`; negative reads everything.
    void failAfter(qsizetype count,
                   UnreadableFile unreadable = {QStringLiteral("contacts.vcf"), UnreadableFile::Reason::truncated})
    {
        m_failAfter = count;
        m_unreadable = std::move(unreadable);
    }

private:
    QList<AddressBookCard> m_cards;
    AddressBookAuthorization m_authorization;
    qsizetype m_failAfter = -1;
    UnreadableFile m_unreadable;
};

} // namespace quillstead
