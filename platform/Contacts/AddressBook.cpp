#include "platform/Contacts/AddressBook.h"

#include "core/Services/Config/AppPaths.h"
#include "platform/Contacts/VCardReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quillstead {

std::unique_ptr<AddressBook> AddressBook::create()
{
    return std::make_unique<VCardAddressBook>(VCardAddressBook::defaultFolder());
}

VCardAddressBook::VCardAddressBook(QString folder)
    : m_folder(std::move(folder))
{
}

QString VCardAddressBook::defaultFolder()
{
    return QDir(AppPaths::applicationSupport()).filePath(QStringLiteral("Contacts"));
}

AddressBookAuthorization VCardAddressBook::authorization() const
{
    const QFileInfo info(m_folder);
    return info.isDir() && info.isReadable() && info.isExecutable() ? AddressBookAuthorization::authorized
                                                                    : AddressBookAuthorization::denied;
}

QList<AddressBookCard> VCardAddressBook::cards(bool *failed) const
{
    if (failed)
        *failed = false;
    QList<AddressBookCard> cards;
    const QDir folder(m_folder);
    if (!folder.exists()) {
        if (failed)
            *failed = true;
        return cards;
    }
    const QStringList names = folder.entryList({QStringLiteral("*.vcf"), QStringLiteral("*.vcard")},
                                               QDir::Files | QDir::Readable | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        QFile file(folder.filePath(name));
        if (file.size() > VCardReader::maximumFileBytes || !file.open(QIODevice::ReadOnly)) {
            if (failed)
                *failed = true;
            continue;
        }
        cards.append(VCardReader::parse(file.read(VCardReader::maximumFileBytes), name));
    }
    return cards;
}

} // namespace quillstead
