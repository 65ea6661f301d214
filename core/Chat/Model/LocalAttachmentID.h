#pragma once

#include <QString>
#include <QStringList>

namespace quillstead {

// Ids of attachments that exist only on this machine. They are never sent to the server: the sync
// leaves them out of uploaded messages and downloads refuse them.
namespace LocalAttachmentID {

inline const QString prefix = QStringLiteral("local-");

// "local-" and a new random UUID in upper-case canonical form (42 characters).
QString mint();
// Exact, case-sensitive prefix test.
bool isLocal(const QString &id);
// The ids that are not local, in their order.
QStringList serverVisible(const QStringList &ids);

} // namespace LocalAttachmentID

} // namespace quillstead
