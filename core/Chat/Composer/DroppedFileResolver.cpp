/*
 * Turns what a drag delivers into local files, in two steps. items() reads the mime data while it
 * is available and keeps URL, types, name and bytes in plain DropItem values; resolve() later
 * needs only those values and a folder. A local URL passes through untouched, while other file
 * data goes through isFileLike, representationType and filename to copyToTemp. emptyFolder clears
 * the folder, so it must run before any copy still in use is made there.
 */
#include "core/Chat/Composer/DroppedFileResolver.h"
#include "core/Services/Coding/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QThreadPool>
#include <QUuid>

#include <algorithm>

namespace quillstead::DroppedFileResolver {

namespace {

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Link types: what a dragged web address is offered as.
bool isLinkType(const QString &type)
{
    static const QStringList links{QStringLiteral("text/uri-list"), QStringLiteral("text/x-moz-url"),
                                   QStringLiteral("application/x-mozilla-url"), QStringLiteral("_NETSCAPE_URL")};
    return links.contains(type);
}

QMimeType knownType(const QString &type)
{
    static const QMimeDatabase database;
    return database.mimeTypeForName(type);
}

bool isTextType(const QMimeType &type)
{
    return type.inherits(QStringLiteral("text/plain"));
}

QString uuidText()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// The platform's path-extension rule: what follows the last dot, unless that dot starts the name.
bool hasPathExtension(const QString &name)
{
    // "photo.png" has an extension; ".profile" (dot at 0), "notes." (nothing after the dot) and
    // "notes" (index -1) have none.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 && dot + 1 < name.size();
}

bool makePrivateFolder(const QString &path)
{
    return PrivateFiles::makeFolder(path);
}

} // namespace

bool namesLocalFiles(const QList<QUrl> &urls)
{
    return std::any_of(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); });
}

QString defaultFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(tempDirectoryName);
}

void emptyFolder(const QString &folder)
{
    // Earlier runs may have left large copies: they are set aside at once (a rename) and deleted off
    // the GUI thread, so start-up does not wait for them. Leftovers of an earlier sweep go too.
    const QFileInfo place(folder);
    // The folder's own name is shorter than this prefix, so the sweep below can't take the fresh
    // folder for a leftover.
    const QString asidePrefix = place.fileName() + QStringLiteral(".old-");
    const QString aside = place.absolutePath() + u'/' + asidePrefix + QUuid::createUuid().toString(QUuid::Id128);
    // The rename stays within one parent directory, so no file data is moved. If it fails, the
    // folder is deleted here, on the calling thread, because the sweep would not find it under its
    // old name.
    if (place.exists() && !QDir().rename(folder, aside))
        QDir(folder).removeRecursively();
    makePrivateFolder(folder);
    QThreadPool::globalInstance()->start([parent = place.absolutePath(), asidePrefix] {
        const QDir dir(parent);
        // Matched by hand: a name filter is a wildcard pattern, compiled at every start.
        for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (name.startsWith(asidePrefix))
                QDir(dir.filePath(name)).removeRecursively();
        }
    });
}

bool isFileLike(const QStringList &typeIdentifiers, const std::optional<QString> &suggestedName)
{
    if (suggestedName && !suggestedName->isEmpty())
        return true;
    for (const QString &identifier : typeIdentifiers) {
        if (isLinkType(identifier))
            continue;
        // "image/png" is known and not text, so it makes the item file-like; "text/plain" alone
        // does not.
        const QMimeType type = knownType(identifier);
        if (!type.isValid() || !isTextType(type))
            return true;
    }
    return false;
}

std::optional<QString> representationType(const QStringList &typeIdentifiers)
{
    if (typeIdentifiers.isEmpty())
        return std::nullopt;
    const auto notLink = std::find_if(typeIdentifiers.begin(), typeIdentifiers.end(),
                                      [](const QString &type) { return !isLinkType(type); });
    return notLink != typeIdentifiers.end() ? *notLink : typeIdentifiers.first();
}

QString filename(const QString &sourceName, const std::optional<QString> &preferredName, const QString &type)
{
    QString name = sourceName == QLatin1String("/") ? QString() : sourceName;
    if (name.isEmpty() && preferredName) {
        // Only the last component: the copy never lands outside its own folder.
        name = preferredName->mid(preferredName->lastIndexOf(u'/') + 1);
        // A name ending in "/" is already empty at this point; "." and ".." name directories and
        // are dropped too, which leads to the generated name.
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            name.clear();
    }
    if (name.isEmpty())
        name = QStringLiteral("Dropped-") + uuidText().left(6);
    const QMimeType mimeType = knownType(type);
    const QString extension = mimeType.isValid() ? mimeType.preferredSuffix() : QString();
    // "photo" with type image/png becomes "photo.png"; "photo.jpg" stays as it is, whatever the
    // type. An unknown type adds nothing.
    if (!hasPathExtension(name) && !extension.isEmpty())
        name += u'.' + extension;
    return name;
}

std::optional<DroppedFile> copyToTemp(const QByteArray &data, const QString &sourceName,
                                      const std::optional<QString> &preferredName, const QString &type,
                                      const QString &folder)
{
    if (!makePrivateFolder(folder))
        return std::nullopt;
    // A new UUID folder for each copy lets two drops of the same name keep that name side by side.
    const QString own = QDir(folder).filePath(uuidText());
    const QString destination = QDir(own).filePath(filename(sourceName, preferredName, type));
    if (makePrivateFolder(own)) {
        QFile file(destination);
        // NewOnly refuses an existing file. The flush pushes buffered bytes out, so a full disk
        // shows up here as a failure and not after success was reported. Empty data counts as
        // success, since 0 bytes written equals size 0.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(data) == data.size() && file.flush()) {
            file.close();
            return DroppedFile{QUrl::fromLocalFile(destination), true};
        }
    }
    // By now the file object has left its scope and is closed, so a partial file goes away with
    // its folder.
    QDir(own).removeRecursively();
    return std::nullopt;
}

std::optional<DroppedFile> resolve(const DropItem &item, const QString &folder)
{
    if (item.url && item.url->isLocalFile())
        return DroppedFile{*item.url, false};
    if (!isFileLike(item.typeIdentifiers, item.suggestedName))
        return std::nullopt;
    const std::optional<QString> type = representationType(item.typeIdentifiers);
    // A suggested name makes an item file-like even with no types, so the type can still be absent
    // here.
    if (!type || !item.representation)
        return std::nullopt;
    return copyToTemp(*item.representation, QString(), item.suggestedName, *type, folder);
}

QList<DroppedFile> resolve(const QList<DropItem> &items, const QString &folder)
{
    QList<DroppedFile> resolved;
    for (const DropItem &item : items) {
        if (std::optional<DroppedFile> file = resolve(item, folder))
            resolved.append(std::move(*file));
    }
    return resolved;
}

QList<DropItem> items(const QMimeData &mime)
{
    const QList<QUrl> urls = mime.urls();
    if (namesLocalFiles(urls)) {
        QList<DropItem> perUrl;
        // In a mixed drop the web URLs become items too; with only a link type and no name,
        // resolve() leaves them out.
        for (const QUrl &url : urls)
            perUrl.append(DropItem{url, {QStringLiteral("text/uri-list")}, std::nullopt, std::nullopt});
        return perUrl;
    }
    DropItem whole;
    if (!urls.isEmpty())
        whole.url = urls.first();
    for (const QString &format : mime.formats()) {
        // The name format is no link type, so left in the list it could be picked as the data to
        // copy.
        if (format != suggestedNameFormat)
            whole.typeIdentifiers.append(format);
    }
    if (mime.hasFormat(suggestedNameFormat)) {
        const QString name = QString::fromUtf8(mime.data(suggestedNameFormat)).trimmed();
        if (!name.isEmpty())
            whole.suggestedName = name;
    }
    if (isFileLike(whole.typeIdentifiers, whole.suggestedName)) {
        if (const std::optional<QString> type = representationType(whole.typeIdentifiers))
            whole.representation = mime.data(*type);
    }
    return {whole};
}

} // namespace quillstead::DroppedFileResolver
