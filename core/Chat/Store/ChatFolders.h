#pragma once

#include <QString>
#include <QStringList>

namespace quillstead {

// Where the chat store keeps each account's thread records: <Application Support>/chat/<account
// segment>, holding sessions/<thread id>.json and messages/<thread id>/<message id>.json.
namespace ChatFolders {

// The chat folder and the account's folder under it, outermost first; neither is made.
QStringList accountPaths(const QString &segment);
// Whether the account's folder holds a message of any thread: the account was used on this computer.
// Lists the thread folders until one holds a message file; opens none.
bool holdsMessages(const QString &segment);

} // namespace ChatFolders

} // namespace quillstead
