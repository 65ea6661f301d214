#include "app/Main/Thread/AttachmentFiles.h"

#include "core/Chat/Model/AttachmentCap.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Coding/DateTexts.h"
#include "core/Services/Coding/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>

namespace quillstead::AttachmentFiles {

const QHash<QString, QString> &extForMime()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("application/pdf"), QStringLiteral("pdf")},
        {QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"),
         QStringLiteral("docx")},
        {QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation"),
         QStringLiteral("pptx")},
        {QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"), QStringLiteral("xlsx")},
        {QStringLiteral("application/msword"), QStringLiteral("doc")},
        {QStringLiteral("application/vnd.ms-excel"), QStringLiteral("xls")},
        {QStringLiteral("application/vnd.ms-powerpoint"), QStringLiteral("ppt")},
        {QStringLiteral("text/csv"), QStringLiteral("csv")},
        {QStringLiteral("text/plain"), QStringLiteral("txt")},
        {QStringLiteral("application/json"), QStringLiteral("json")},
        {QStringLiteral("text/markdown"), QStringLiteral("md")},
        {QStringLiteral("text/html"), QStringLiteral("html")},
        {QStringLiteral("application/zip"), QStringLiteral("zip")},
        {QStringLiteral("image/png"), QStringLiteral("png")},
        {QStringLiteral("image/jpeg"), QStringLiteral("jpg")},
        {QStringLiteral("image/gif"), QStringLiteral("gif")},
        {QStringLiteral("image/webp"), QStringLiteral("webp")},
    };
    return table;
}

Kind kindOf(const QString &mimeType)
{
    if (mimeType.startsWith(u"image/"))
        return Kind::image;
    if (mimeType == u"application/pdf")
        return Kind::pdf;
    if (mimeType.startsWith(u"video/"))
        return Kind::video;
    if (mimeType.startsWith(u"audio/"))
        return Kind::audio;
    if (AttachmentMime::isTextLike(mimeType))
        return Kind::text;
    return Kind::file;
}

QString formattedSize(qint64 sizeBytes)
{
    if (sizeBytes <= 0)
        return QString();
    return DateTexts::fileSize(sizeBytes, QLocale::system());
}

Snippet readSnippet(const QString &path, int maxLines, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("(couldn't read file)"), false};
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.isNull() && file.error() != QFileDevice::NoError)
        return {QStringLiteral("(couldn't read file)"), false};
    const bool byteTruncated = bytes.size() > maxBytes;
    bytes.truncate(maxBytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes); // every byte is a Latin-1 character
    // Pieces split at line feeds that are characters of their own (CR LF is one character).
    int pieces = 1;
    qsizetype cut = -1;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] != u'\n' || (at > 0 && text[at - 1] == u'\r'))
            continue;
        if (pieces == maxLines && cut < 0)
            cut = at;
        ++pieces;
    }
    if (pieces > maxLines)
        return {text.left(cut), true};
    return {text, byteTruncated};
}

QString safeFileName(const QString &displayName)
{
    QString name = displayName.mid(std::max(displayName.lastIndexOf(u'/'), displayName.lastIndexOf(u'\\')) + 1);
    name.removeIf([](QChar ch) { return ch.category() == QChar::Other_Control; });
    qsizetype dots = 0;
    while (dots < name.size() && name[dots] == u'.')
        ++dots;
    return name.mid(dots);
}

QString copiesFolder(const QString &cacheDir)
{
    return QDir::cleanPath(QDir(cacheDir).absoluteFilePath(QStringLiteral("../attachment-copies")));
}

namespace {

bool hasExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 && dot + 1 < name.size();
}

} // namespace

QString correctlyNamedPath(const QString &cachedPath, const QString &filename, const QString &fileId,
                           const QString &mimeType, const QString &copiesRoot)
{
    if (!AccountScope::isUsableSegment(fileId))
        return cachedPath;
    QString name = safeFileName(filename);
    if (name.isEmpty())
        name = fileId;
    if (!hasExtension(name)) {
        if (const auto ext = extForMime().constFind(mimeType.toLower()); ext != extForMime().constEnd())
            name += u'.' + *ext;
    }
    if (!hasExtension(name))
        return cachedPath;
    const QString folder = QDir::cleanPath(QDir(copiesRoot).absoluteFilePath(fileId));
    const QString target = QDir::cleanPath(QDir(folder).absoluteFilePath(name));
    if (QFileInfo(target).absolutePath() != folder)
        return cachedPath;
    if (!PrivateFiles::makeFolder(copiesRoot) || !PrivateFiles::makeFolder(folder))
        return cachedPath;
    if (!QFileInfo::exists(target)) {
        if (!QFile::copy(cachedPath, target))
            return cachedPath;
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return QFileInfo::exists(target) ? target : cachedPath;
}

} // namespace quillstead::AttachmentFiles
