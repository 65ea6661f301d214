/*
 * Parses a checksum manifest and compares files on disk with it. verifyFolder() has parse() turn
 * the manifest into entries, checks that the required names are among them, and only then hashes
 * the listed files; verifyFile() checks a single file against a given digest. Both return a reason
 * on failure and an empty optional on success, the reverse of parse() and sha256OfFile(), where
 * empty means failure.
 */
#include "core/Services/Audio/ModelManifest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace quillstead::ModelManifest {

namespace {

constexpr qint64 maxManifestBytes = 1024 * 1024;

// The result only lets parse() fail in one statement: the comma operator drops it and nullopt is
// returned.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A name that stays inside the folder: relative, no "." or ".." part, no empty part, no NUL.
bool staysInside(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QChar(0))
        || name.contains(QLatin1Char('\\')))
        return false;
    // split() keeps empty parts, so a//b and a/ are refused as well as a/../b.
    for (const QString &part : name.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

} // namespace

std::optional<QList<Entry>> parse(const QByteArray &text, QString *error)
{
    if (text.size() > maxManifestBytes)
        return fail(error, QStringLiteral("SHA256SUMS is %1 bytes, more than a manifest can be").arg(text.size())),
               std::nullopt;
    QList<Entry> out;
    QSet<QString> names;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        // Blank lines count too, so the number matches the one an editor shows.
        const int number = int(i + 1);
        // The digest fills bytes 0 to 63, a space is at 64, a space or * at 65, and the name
        // starts at 66, so the shortest line has 67 bytes. The size test comes first to keep the
        // indexing in range.
        if (line.size() < 67 || line[64] != ' ' || (line[65] != ' ' && line[65] != '*'))
            return fail(error, QStringLiteral("SHA256SUMS line %1 is not \"<digest>  <file>\"").arg(number)),
                   std::nullopt;
        const QByteArray hex = line.left(64);
        // fromHex() skips characters that are not hex digits, so without this test a bad digest
        // would decode to other bytes instead of being refused.
        if (!std::all_of(hex.begin(), hex.end(), isHex))
            return fail(error, QStringLiteral("SHA256SUMS line %1 has a digest that is not 64 hex digits").arg(number)),
                   std::nullopt;
        const QString name = QString::fromUtf8(line.mid(66));
        // Decoding replaces invalid bytes, so a name that does not encode back to the same bytes
        // was not valid UTF-8.
        if (name.toUtf8() != line.mid(66))
            return fail(error, QStringLiteral("SHA256SUMS line %1 names a file in invalid UTF-8").arg(number)),
                   std::nullopt;
        if (!staysInside(name))
            return fail(error, QStringLiteral("SHA256SUMS line %1 names a file outside the folder").arg(number)),
                   std::nullopt;
        if (names.contains(name))
            return fail(error, QStringLiteral("SHA256SUMS lists %1 twice").arg(name)), std::nullopt;
        names.insert(name);
        out.append({QByteArray::fromHex(hex), name});
    }
    // A manifest of blank lines would otherwise count as valid with nothing to check.
    if (out.isEmpty())
        return fail(error, QStringLiteral("SHA256SUMS lists no file")), std::nullopt;
    return out;
}

std::optional<QByteArray> sha256OfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // One buffer of 1 MiB is reused, so memory use does not grow with the file. It needs no
    // initial value because only the n bytes just read are hashed.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    while (true) {
        const qint64 n = file.read(buffer.data(), buffer.size());
        // A negative count is an error and 0 is the end; telling them apart keeps a partly read
        // file from yielding a digest.
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        hash.addData(QByteArrayView(buffer.constData(), n));
    }
    return hash.result();
}

std::optional<QString> verifyFile(const QString &path, const QByteArray &sha256Hex)
{
    const QString name = QFileInfo(path).fileName();
    const auto digest = sha256OfFile(path);
    if (!digest)
        return QStringLiteral("%1 missing or unreadable").arg(name);
    // Compared as raw bytes, so the case of the hex digits does not matter.
    if (*digest != QByteArray::fromHex(sha256Hex))
        return QStringLiteral("%1 does not match its pinned SHA-256").arg(name);
    return std::nullopt;
}

std::optional<QString> verifyFolder(const QString &folder, const QStringList &required)
{
    const QDir dir(folder);
    QFile file(dir.filePath(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("SHA256SUMS missing");
    // Tested before readAll(), so an oversized file is not loaded; parse() applies the same limit
    // to text from other callers.
    if (file.size() > maxManifestBytes)
        return QStringLiteral("SHA256SUMS too large");
    QString error;
    const auto entries = parse(file.readAll(), &error);
    if (!entries)
        return error;
    // The loop below sees only listed files, so a manifest that leaves out a required one has to
    // be refused here.
    for (const QString &name : required) {
        if (std::none_of(entries->begin(), entries->end(), [&](const Entry &e) { return e.fileName == name; }))
            return QStringLiteral("%1 is not listed in SHA256SUMS").arg(name);
    }
    for (const Entry &entry : *entries) {
        const auto digest = sha256OfFile(dir.filePath(entry.fileName));
        if (!digest)
            return QStringLiteral("%1 missing or unreadable").arg(entry.fileName);
        if (*digest != entry.sha256)
            return QStringLiteral("%1 does not match SHA256SUMS").arg(entry.fileName);
    }
    return std::nullopt;
}

} // namespace quillstead::ModelManifest
