#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillstead {

// A speech model folder's SHA256SUMS file ("<64 hex digits>  <file name>" per line, as sha256sum
// writes it) and the check of the folder against it. A model whose files were not checked never
// reaches a runtime: a corrupt file can crash the process inside it.
namespace ModelManifest {

struct Entry
{
    QByteArray sha256; // 32 bytes
    QString fileName;  // relative to the folder, never leaving it
    bool operator==(const Entry &) const = default;
};

inline const QString fileName = QStringLiteral("SHA256SUMS");

// Refuses the whole manifest, with a reason, on any line it cannot read, a name that leaves the
// folder, or a name listed twice. Blank lines are skipped; "\r\n" endings are accepted.
std::optional<QList<Entry>> parse(const QByteArray &text, QString *error = nullptr);

// The file's SHA-256, read in pieces; nothing when it cannot be read.
std::optional<QByteArray> sha256OfFile(const QString &path);

// Checks every file the manifest lists, and that each of `required` is listed. The reason of the
// first failure ("SHA256SUMS missing", "encoder.onnx does not match SHA256SUMS"...); nothing when
// all match.
std::optional<QString> verifyFolder(const QString &folder, const QStringList &required);
// One file against a digest given in hexadecimal.
std::optional<QString> verifyFile(const QString &path, const QByteArray &sha256Hex);

} // namespace ModelManifest

} // namespace quillstead
