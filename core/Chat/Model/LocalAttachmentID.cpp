/*
 * Marks attachment ids made on this machine with a fixed prefix, so that one string test tells
 * them from other ids and filters them out of lists.
 */
#include "core/Chat/Model/LocalAttachmentID.h"

#include <QUuid>

namespace quillstead {

QString LocalAttachmentID::mint()
{
    return prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

bool LocalAttachmentID::isLocal(const QString &id)
{
    return id.startsWith(prefix);
}

QStringList LocalAttachmentID::serverVisible(const QStringList &ids)
{
    QStringList visible;
    for (const QString &id : ids) {
        if (!isLocal(id))
            visible.append(id);
    }
    return visible;
}

} // namespace quillstead
