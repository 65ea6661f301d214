/*
 * Turns a folder of vCard files into one list of cards and one list of files that could not be
 * read whole. Authorization, cards and watchedPaths each look at the disk anew, so the folder may
 * appear, change or vanish between calls. Reading and watching take their files from the same name
 * filter.
 */
#include "platform/Contacts/AddressBook.h"

#include "core/Services/Config/AppPaths.h"
#include "platform/Contacts/VCardReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quillstead {

namespace {

QStringList vCardNames(const QDir &folder)
{
    return folder.entryList({QStringLiteral("*.vcf"), QStringLiteral("*.vcard")}, QDir::Files | QDir::Hidden,
                            QDir::Name);
}

} // namespace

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
    // On a folder, the executable bit is the right to reach the files in it; with the readable bit
    // alone, names could be listed but no file opened.
    const QFileInfo info(m_folder);
    return info.isDir() && info.isReadable() && info.isExecutable() ? AddressBookAuthorization::authorized
                                                                    : AddressBookAuthorization::denied;
}

ReadResult<AddressBookCard> VCardAddressBook::cards() const
{
    ReadResult<AddressBookCard> out;
    const QDir folder(m_folder);
    if (!folder.exists() || !QFileInfo(m_folder).isReadable()) {
        out.unreadable.append({m_folder, UnreadableFile::Reason::cannotOpen});
        return out;
    }
    for (const QString &name : vCardNames(folder)) {
        const QString path = folder.filePath(name);
        QFile file(path);
        // A file that fails is noted and skipped, so the others are still read.
        if (file.size() > VCardReader::maximumFileBytes) {
            out.unreadable.append({path, UnreadableFile::Reason::tooLarge});
            continue;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            out.unreadable.append({path, UnreadableFile::Reason::cannotOpen});
            continue;
        }
        // Asks for one byte over the limit, so a file that grew after the size check is reported
        // by parse as too large instead of being cut unnoticed.
        ReadResult<AddressBookCard> read = VCardReader::parse(file.read(VCardReader::maximumFileBytes + 1), name);
        out.items += std::move(read.items);
        // The parser knows only the file's name; its reason is kept and the full path put in place
        // of the name.
        for (const UnreadableFile &unreadable : read.unreadable)
            out.unreadable.append({path, unreadable.reason});
    }
    return out;
}

QStringList VCardAddressBook::watchedPaths() const
{
    const QFileInfo info(m_folder);
    if (!info.isDir())
        return {info.absolutePath()};
    const QDir folder(m_folder);
    QStringList paths{folder.absolutePath()};
    for (const QString &name : vCardNames(folder))
        paths.append(folder.absoluteFilePath(name));
    return paths;
}

} // namespace quillstead
