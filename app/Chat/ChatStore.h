#pragma once

#include "core/Chat/Model/ChatModels.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace quillstead {

// The chat sessions and messages of the account bound now, one small JSON file each under
// <Application Support>/chat/<account segment>: sessions/<id>.json in plain text, and
// messages/<session id>/<message id>.json whose body, payload, work summary and Drive files are
// sealed under the account's chat key (ChatCrypto). No data is held in memory: every call resolves
// the folder from the account of that moment and works on the files, on the caller's thread.
//
// Ids become file names only when AccountScope::isUsableSegment accepts them. Files are written
// whole and atomically; a message file that cannot be read, decoded or opened is skipped and left on
// disk, and a thread record that does not decode goes aside before it is written again (told to
// StorageHealth). Without a chat key (a keychain that keeps nothing beyond this run) nothing is stored
// or listed.
class ChatStore
{
public:
    class StoreError : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    static ChatStore &shared();

    // Saves made "later" are written on a thread of their own, so the caller never waits for the disk;
    // every other call of any store first waits until they are on disk, so it reads what they wrote.

    // The account's folder, made owner-only (with the chat folder above it) on every resolution.
    QString root() const;

    // Latest updatedAt first; ties keep the folder's order. Never fails; a record that does not decode
    // is moved aside ("<name>.damaged-<time>") and left out.
    QList<ChatSession> listSessions() const;
    // When the account's chat key opens none of the sealed messages kept here (the keyring's key was
    // replaced or lost), moves the account's thread records aside together before anything is written
    // among them, tells StorageHealth, and answers true. Stops at the first message that opens. Throws
    // ChatCrypto::CryptoError when the key cannot be had yet.
    bool setAsideHistoryTheKeyDoesNotOpen() const;
    // Throws StoreError (unusable id, write) or EncodingError.
    void saveSession(const ChatSession &session) const;
    // Throws StoreError (unusable id) or EncodingError; a failed write is logged.
    void saveSessionLater(const ChatSession &session) const;
    // The session file, then its whole message folder; reports nothing.
    void deleteSession(const QString &sessionId) const;

    // Oldest createdAt first; ties keep the folder's order. Any failure gives an empty list.
    // Timed as "ChatStore.listMessages" (20 ms budget).
    QList<ChatMessage> listMessages(const QString &sessionId) const;
    // Swallows every failure: the message is then simply not on disk. Timed as
    // "ChatStore.saveMessage" (5 ms budget).
    void saveMessage(const ChatMessage &message) const;
    void deleteMessage(const QString &sessionId, const QString &messageId) const;

    // The work of the two timed calls, with their errors (StoreError, EncodingError,
    // ChatCrypto::CryptoError).
    QList<ChatMessage> listMessagesUnmeasured(const QString &sessionId) const;
    void saveMessageUnmeasured(const ChatMessage &message) const;
    // Sealed and written later. Throws as saveMessageUnmeasured does for an unusable id or a missing
    // key; what fails after is logged.
    void saveMessageLater(const ChatMessage &message) const;

private:
    // The chat folder and the account's folder under it, not made.
    static QStringList accountFolderPaths();
    QString accountFolder() const;
    QString sessionsDir() const;
    QString messagesDir() const;
};

} // namespace quillstead
