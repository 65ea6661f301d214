/*
 * Builds the chat store's paths and tells from the message files on disk whether an account has
 * been used here.
 */
#include "core/Chat/Store/ChatFolders.h"

#include "core/Services/Config/AppPaths.h"

#include <QDir>
#include <QDirIterator>

namespace quillstead {

QStringList ChatFolders::accountPaths(const QString &segment)
{
    const QString chat = QDir(AppPaths::applicationSupport()).filePath(QStringLiteral("chat"));
    return {chat, QDir(chat).filePath(segment)};
}

bool ChatFolders::holdsMessages(const QString &segment)
{
    const QString messages = QDir(accountPaths(segment).last()).filePath(QStringLiteral("messages"));
    QDirIterator threads(messages, QDir::Dirs | QDir::NoDotAndDotDot);
    while (threads.hasNext()) {
        // A thread folder without a .json file does not count, and a missing messages folder gives
        // the loop nothing to visit.
        QDirIterator files(threads.next(), {QStringLiteral("*.json")}, QDir::Files | QDir::Hidden);
        if (files.hasNext())
            return true;
    }
    return false;
}

} // namespace quillstead
