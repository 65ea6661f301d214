/*
 * Turns chat threads and messages into files and back, with two ways to write that share one
 * queue. A direct save drains the queue and then writes on the caller's thread. A later save
 * checks the id and encodes the thread, or fetches the key, on the caller's thread, and leaves the
 * folders, the sealing and the write to the queue. Messages pass through one envelope both ways:
 * storedForm seals into it and openEnvelope opens from it. Reads, direct saves and deletions must
 * drain the queue first, or they would miss or be undone by a write still waiting in it.
 */
#include "app/Chat/ChatStore.h"

#include "app/Services/Diagnostics/PerfTrace.h"
#include "core/Chat/Store/ChatCrypto.h"
#include "core/Chat/Store/ChatFolders.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Async/WriteBehindQueue.h"
#include "core/Services/Coding/AtomicFile.h"
#include "core/Services/Coding/PrivateFiles.h"
#include "core/Services/Coding/StorageHealth.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <algorithm>

namespace quillstead {

namespace {

const QString jsonSuffix = QStringLiteral(".json");
// These two texts name what was affected when a damaged file is reported to StorageHealth.
const QString threadSettings = QStringLiteral("the settings of your threads (in the sidebar)");
const QString historyHere = QStringLiteral("your chat history on this computer");

// Plain names of the folder's "<name>.json" entries in the folder's order; none when it cannot be
// read. Temporary files of interrupted writes end otherwise and are never taken.
std::optional<QStringList> jsonEntries(const QString &folder)
{
    // A missing folder gives no value, while an existing folder without entries gives an empty
    // list. Callers that only want the names treat both as nothing to read.
    QDir dir(folder);
    if (!dir.exists() || !dir.isReadable())
        return std::nullopt;
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        // The length test refuses a file called just ".json", which would stand for an empty id:
        // its 5 characters are not more than the suffix's 5, while "a.json" has 6 and is taken.
        if (name.size() > jsonSuffix.size() && name.endsWith(jsonSuffix))
            names.append(name);
    }
    return names;
}

std::optional<QByteArray> readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Called before an id is joined into a path for saving. The deletions and the message listing make
// the same test themselves, because they return quietly instead of throwing.
void requireUsable(const QString &id)
{
    if (!AccountScope::isUsableSegment(id))
        throw ChatStore::StoreError("an id that is not a single plain file name is refused");
}

// AtomicFile reports a failure as a returned text; here it becomes a StoreError, so that the
// direct saves have one way of failing.
void write(const QString &path, const QByteArray &bytes)
{
    if (const auto failure = AtomicFile::writePrivate(path, bytes))
        throw ChatStore::StoreError(("write failed: " + *failure).toStdString());
}

// One for every store of the process, so a read by any store sees what another one still writes.
WriteBehindQueue &pendingWrites()
{
    static WriteBehindQueue queue;
    return queue;
}

// The file's bytes are made on the writing thread too: sealing a long reply is work of its own. So
// are the folders, outermost first (each made and narrowed to the owner as the store's calls do):
// the caller touches no disk at all.
void writeLater(const QStringList &folders, const QString &path, std::function<QByteArray()> bytes)
{
    // Everything is captured by value, since the job may run long after the caller's arguments are
    // gone. The job is queued under its file path, so that a drain can be limited to the files
    // below one folder.
    pendingWrites().enqueue(path, [folders, path, bytes = std::move(bytes)] {
        std::optional<QString> failure;
        // `bytes()` may throw while encoding or sealing. The caller has long returned and can't
        // catch it, so the exception becomes a failure text for the log.
        try {
            // Stops at the first folder that can't be made, so the deeper ones are not tried and
            // `bytes()` is not called: no sealing is done for a file that has nowhere to go.
            const bool made = std::all_of(folders.cbegin(), folders.cend(),
                                          [](const QString &folder) { return PrivateFiles::makeFolder(folder); });
            if (!made)
                failure = QStringLiteral("the folder could not be created");
            else
                failure = AtomicFile::writePrivate(path, bytes());
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        if (failure)
            qCWarning(Log::chat, "writeLater: a chat file was not written: %s", qUtf8Printable(*failure));
    });
}

// The stored form of one message: identity and dates in the clear, everything said sealed.
struct MessageEnvelope
{
    QString id;
    QString sessionId;
    MessageRole role = MessageRole::user;
    QByteArray bodyCiphertext;
    MessageStatus status = MessageStatus::pending;
    QDateTime createdAt;
    QStringList attachmentIds;
    std::optional<MessageKind> kind;
    std::optional<QByteArray> payloadCiphertext;
    std::optional<QStringList> mirrorThreadIds;
    std::optional<QDateTime> cancelledAt;
    std::optional<QByteArray> workSummaryCiphertext;
    // Later keys: files written before them lack them.
    std::optional<QByteArray> driveFilesCiphertext;
    // The four fields from here on are copied across by storedForm without sealing, so they are
    // readable in the file.
    std::optional<QString> usedSkill;
    std::optional<QString> source;
    std::optional<QString> cronJobName;
    std::optional<QString> resolvesMessageId;

    static MessageEnvelope decode(const JsonReader &in)
    {
        // A missing required key makes the whole envelope fail to decode, and openEnvelope then
        // skips the message. A new field therefore has to be read as optional, or files already on
        // disk would vanish from their threads.
        MessageEnvelope e;
        e.id = in.required<QString>(u"id");
        e.sessionId = in.required<QString>(u"sessionId");
        e.role = in.required<MessageRole>(u"role");
        e.bodyCiphertext = in.required<QByteArray>(u"bodyCiphertext");
        e.status = in.required<MessageStatus>(u"status");
        e.createdAt = in.required<QDateTime>(u"createdAt");
        e.attachmentIds = in.optional<QStringList>(u"attachmentIds").value_or(QStringList());
        e.kind = in.optional<MessageKind>(u"kind");
        e.payloadCiphertext = in.optional<QByteArray>(u"payloadCiphertext");
        e.mirrorThreadIds = in.optional<QStringList>(u"mirrorThreadIds");
        e.cancelledAt = in.optional<QDateTime>(u"cancelledAt");
        e.workSummaryCiphertext = in.optional<QByteArray>(u"workSummaryCiphertext");
        e.driveFilesCiphertext = in.optional<QByteArray>(u"driveFilesCiphertext");
        e.usedSkill = in.optional<QString>(u"usedSkill");
        e.source = in.optional<QString>(u"source");
        e.cronJobName = in.optional<QString>(u"cronJobName");
        e.resolvesMessageId = in.optional<QString>(u"resolvesMessageId");
        return e;
    }

    void encode(JsonWriter &out) const
    {
        out.put(u"id", id);
        out.put(u"sessionId", sessionId);
        out.put(u"role", role);
        out.put(u"bodyCiphertext", bodyCiphertext);
        out.put(u"status", status);
        out.put(u"createdAt", createdAt);
        // An empty list is left out, and decode reads the missing key as an empty list again.
        if (!attachmentIds.isEmpty())
            out.put(u"attachmentIds", attachmentIds);
        out.putIfPresent(u"kind", kind);
        out.putIfPresent(u"payloadCiphertext", payloadCiphertext);
        // Here an empty list does not survive the round trip: it is left out like an absent one,
        // and reads back as no value.
        if (mirrorThreadIds && !mirrorThreadIds->isEmpty())
            out.put(u"mirrorThreadIds", *mirrorThreadIds);
        out.putIfPresent(u"cancelledAt", cancelledAt);
        out.putIfPresent(u"workSummaryCiphertext", workSummaryCiphertext);
        out.putIfPresent(u"driveFilesCiphertext", driveFilesCiphertext);
        out.putIfPresent(u"usedSkill", usedSkill);
        out.putIfPresent(u"source", source);
        out.putIfPresent(u"cronJobName", cronJobName);
        out.putIfPresent(u"resolvesMessageId", resolvesMessageId);
    }
};

// A sealed JSON value of the plain coder; an optional part that fails to encode is left out.
template <typename T>
std::optional<QByteArray> sealJson(const std::optional<T> &value, const QByteArray &key)
{
    if (!value)
        return std::nullopt;
    QByteArray json;
    // Only the encoding is guarded. Sealing happens outside the try, so an exception from it
    // passes to the caller and the whole message is not written, rather than being written without
    // this part.
    try {
        json = JsonEncoder::plain().encode(*value);
    } catch (const EncodingError &) {
        return std::nullopt;
    }
    return ChatCrypto::seal(json, key);
}

// Any failure drops the part only.
template <typename T>
std::optional<T> openJson(const std::optional<QByteArray> &sealed, const QByteArray &key)
{
    if (!sealed)
        return std::nullopt;
    // A part that can't be opened and one whose JSON no longer decodes both look like a part that
    // was never there; the rest of the message is still shown.
    const auto json = ChatCrypto::open(*sealed, key);
    if (!json)
        return std::nullopt;
    try {
        return JsonDecoder::plain().decode<T>(*json);
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

std::optional<ChatMessage> openEnvelope(const QByteArray &bytes, const QByteArray &key)
{
    MessageEnvelope e;
    try {
        e = JsonDecoder::chatPersistence().decode<MessageEnvelope>(bytes);
    } catch (const DecodingError &) {
        return std::nullopt;
    }
    // The body decides whether there is a message at all: if it can't be opened, the file is
    // skipped. The payload, work summary and Drive files are treated more leniently, and a message
    // may come back without them.
    std::optional<QString> body;
    try {
        body = ChatCrypto::openText(e.bodyCiphertext, key);
    } catch (const ChatCrypto::CryptoError &) {
        return std::nullopt;
    }
    if (!body)
        return std::nullopt;
    std::optional<QByteArray> payload;
    if (e.payloadCiphertext)
        payload = ChatCrypto::open(*e.payloadCiphertext, key);
    return ChatMessage(e.id, e.sessionId, e.role, *body, e.status, e.createdAt, e.attachmentIds,
                       openJson<QList<DriveFileRef>>(e.driveFilesCiphertext, key), e.usedSkill, e.kind, payload,
                       e.cancelledAt, e.source, e.cronJobName, e.mirrorThreadIds, e.resolvesMessageId,
                       openJson<WorkSummary>(e.workSummaryCiphertext, key));
}

// A message's envelope sealed with `key`, as the file holds it. Pure: any thread.
QByteArray storedForm(const ChatMessage &message, const QByteArray &key)
{
    // Must stay the mirror of openEnvelope: a field added to the message has to be set here, read
    // there, and handled in both decode and encode, or it is lost on the next save.
    MessageEnvelope e;
    e.id = message.id;
    e.sessionId = message.sessionId;
    e.role = message.role;
    e.bodyCiphertext = ChatCrypto::seal(message.body.toUtf8(), key);
    e.status = message.status;
    e.createdAt = message.createdAt;
    e.attachmentIds = message.attachmentIds;
    e.kind = message.kind;
    // An absent payload stays absent and is not sealed as empty bytes, so that reading gives back
    // the same difference.
    if (message.payload)
        e.payloadCiphertext = ChatCrypto::seal(*message.payload, key);
    e.mirrorThreadIds = message.mirrorThreadIds;
    e.cancelledAt = message.cancelledAt;
    e.workSummaryCiphertext = sealJson(message.workSummary, key);
    e.driveFilesCiphertext = sealJson(message.driveFiles, key);
    e.usedSkill = message.usedSkill;
    e.source = message.source;
    e.cronJobName = message.cronJobName;
    e.resolvesMessageId = message.resolvesMessageId;

    return JsonEncoder::chatPersistence().encode(e);
}

} // namespace

ChatStore &ChatStore::shared()
{
    return SharedInstance<ChatStore>::get();
}

QString ChatStore::root() const
{
    // The caller gets a bare path and may read below it directly, so every waiting write has to be
    // on disk first. The private accountFolder leaves this out, which lets listMessagesUnmeasured
    // wait for a single thread's files only.
    pendingWrites().drain();
    return accountFolder();
}

QStringList ChatStore::accountFolderPaths()
{
    return ChatFolders::accountPaths(AccountScope::pathSegment());
}

QString ChatStore::accountFolder() const
{
    // The chat folder's listing names the accounts: it is the owner's only too.
    const QStringList folders = accountFolderPaths();
    // The paths come outermost first, so each parent exists before its child is made. Results are
    // not checked here; a folder that could not be made shows up when something in it is read or
    // written.
    for (const QString &folder : folders)
        PrivateFiles::makeFolder(folder);
    return folders.last();
}

QString ChatStore::sessionsDir() const
{
    const QString path = QDir(accountFolder()).filePath(QStringLiteral("sessions"));
    PrivateFiles::makeFolder(path);
    return path;
}

QString ChatStore::messagesDir() const
{
    const QString path = QDir(accountFolder()).filePath(QStringLiteral("messages"));
    PrivateFiles::makeFolder(path);
    return path;
}

QList<ChatSession> ChatStore::listSessions() const
{
    pendingWrites().drain();
    const QString folder = sessionsDir();
    const auto names = jsonEntries(folder);
    if (!names)
        return {};
    QList<ChatSession> sessions;
    sessions.reserve(names->size());
    const QDir dir(folder);
    for (const QString &name : *names) {
        const QString path = dir.filePath(name);
        const auto bytes = readAll(path);
        // A record that can't be read is only left out of the list. Moving aside is kept for bytes
        // that were read and did not decode.
        if (!bytes)
            continue;
        try {
            sessions.append(JsonDecoder::chatPersistence().decode<ChatSession>(*bytes));
        } catch (const DecodingError &) {
            // The thread is made again (the standing ones at once) and its record written anew: the
            // damaged bytes go aside first. Its messages are files of their own and stay.
            const std::optional<QString> aside = AtomicFile::moveAside(path, Clock::shared().now());
            qCWarning(Log::chat, "listSessions: a thread record does not decode — %s",
                      aside ? "moved aside" : "could not be moved aside");
            StorageHealth::shared().noteDamaged({path, aside.value_or(QString()), threadSettings, 0, std::nullopt,
                                                 QStringLiteral("Its messages are kept.")});
        }
    }
    // Sorted only after all records are read, as the folder's order says nothing about time. With
    // records updated at 10:00, 12:00 and 11:00 the result is 12:00, 11:00, 10:00.
    std::stable_sort(sessions.begin(), sessions.end(),
                     [](const ChatSession &a, const ChatSession &b) { return a.updatedAt > b.updatedAt; });
    return sessions;
}

void ChatStore::saveSession(const ChatSession &session) const
{
    // A later save of the same thread may still be waiting. Without this drain it could land after
    // this write and put the older record back.
    pendingWrites().drain();
    requireUsable(session.id);
    const QByteArray bytes = JsonEncoder::chatPersistence().encode(session);
    write(QDir(sessionsDir()).filePath(session.id + jsonSuffix), bytes);
}

void ChatStore::saveSessionLater(const ChatSession &session) const
{
    requireUsable(session.id);
    // Encoded before queueing, so an EncodingError reaches the caller, and the file holds the
    // thread as it was at the time of the call.
    const QByteArray bytes = JsonEncoder::chatPersistence().encode(session);
    QStringList folders = accountFolderPaths();
    // The list grows by one level and its new last entry is the sessions folder, which the next
    // line uses for the file's path.
    folders.append(QDir(folders.last()).filePath(QStringLiteral("sessions")));
    writeLater(folders, QDir(folders.last()).filePath(session.id + jsonSuffix), [bytes] { return bytes; });
}

bool ChatStore::setAsideHistoryTheKeyDoesNotOpen() const
{
    pendingWrites().drain();
    const QString account = accountFolder();
    const QString messages = QDir(account).filePath(QStringLiteral("messages"));
    // Asking late means that an account without any decodable message never needs the key here.
    std::optional<QByteArray> key; // asked for once a sealed message is found
    QDirIterator threads(messages, QDir::Dirs | QDir::NoDotAndDotDot);
    while (threads.hasNext()) {
        const QDir folder(threads.next());
        for (const QString &name : jsonEntries(folder.path()).value_or(QStringList())) {
            const auto bytes = readAll(folder.filePath(name));
            if (!bytes)
                continue;
            QByteArray body;
            try {
                body = JsonDecoder::chatPersistence().decode<MessageEnvelope>(*bytes).bodyCiphertext;
            } catch (const DecodingError &) {
                continue; // a damaged file says nothing of the key
            }
            if (!key)
                key = ChatCrypto::masterKey();
            // One message that opens proves the key right for this account. If nine messages
            // refuse it and the tenth opens, nothing is moved.
            if (ChatCrypto::open(body, *key))
                return false;
        }
    }
    // An unset key means that the loop met no envelope it could decode: there were no messages, or
    // only unreadable and damaged files. That is no evidence against the key, so nothing is moved.
    if (!key)
        return false; // no sealed message: nothing to open
    // Every sealed message refuses the key: it is not the one they were sealed with. The thread records
    // go aside together, so nothing is written among them under the new key.
    const std::optional<QString> aside = AtomicFile::moveAside(account, Clock::shared().now());
    // Clears what StorageHealth holds for the folder before the new report is made; in the other
    // order the report itself could be dropped.
    StorageHealth::shared().forget(account);
    qCWarning(Log::chat, "setAsideHistoryTheKeyDoesNotOpen: the chat key opens no stored message — %s",
              aside ? "the account's thread records moved aside" : "they could not be moved aside");
    StorageHealth::shared().noteDamaged(
        {account, aside.value_or(QString()), historyHere, 0, UnreadableFile::Reason::notOpenedWithKey});
    // False also when the key opened nothing but the move failed, so true means that the old
    // folder really is out of the way.
    return aside.has_value();
}

void ChatStore::deleteSession(const QString &sessionId) const
{
    // The id becomes the target of a recursive removal below, so a refused one has to end here,
    // before any path is built from it.
    if (!AccountScope::isUsableSegment(sessionId))
        return;
    // A queued save for this thread would otherwise run after the removal and create its files
    // again.
    pendingWrites().drain();
    const QString record = QDir(sessionsDir()).filePath(sessionId + jsonSuffix);
    const QString messages = QDir(messagesDir()).filePath(sessionId);
    // A write that failed on a full disk must not bring them back once there is room.
    StorageHealth::shared().forget(record);
    StorageHealth::shared().forget(messages);
    QFile::remove(record);
    QDir(messages).removeRecursively();
}

QList<ChatMessage> ChatStore::listMessages(const QString &sessionId) const
{
    return PerfTrace::measure("ChatStore.listMessages", 20, [&] {
        // The catch sits inside the measured call, so a failing listing is timed as well. A
        // missing key thus looks the same to the caller as a thread without messages.
        try {
            return listMessagesUnmeasured(sessionId);
        } catch (const std::exception &) {
            return QList<ChatMessage>();
        }
    });
}

void ChatStore::saveMessage(const ChatMessage &message) const
{
    PerfTrace::measure("ChatStore.saveMessage", 5, [&] {
        try {
            saveMessageUnmeasured(message);
        } catch (const std::exception &) {
        }
    });
}

void ChatStore::deleteMessage(const QString &sessionId, const QString &messageId) const
{
    if (!AccountScope::isUsableSegment(sessionId) || !AccountScope::isUsableSegment(messageId))
        return;
    // Waits for a queued save of this same message, which would otherwise write the file back
    // after it was removed.
    pendingWrites().drain();
    const QString path = QDir(messagesDir()).filePath(sessionId + QLatin1Char('/') + messageId + jsonSuffix);
    StorageHealth::shared().forget(path);
    QFile::remove(path);
}

QList<ChatMessage> ChatStore::listMessagesUnmeasured(const QString &sessionId) const
{
    if (!AccountScope::isUsableSegment(sessionId))
        return {};
    const QString folder = QDir(messagesDir()).filePath(sessionId);
    // Only this thread's writes: at the first start, the new threads' own files are still being written.
    pendingWrites().drainUnder(folder);
    const auto names = jsonEntries(folder);
    if (!names)
        return {}; // before the key: listing an empty thread never touches the keychain
    // Fetched once for the whole thread and not per file. If it can't be had, the exception leaves
    // this method, and listMessages turns it into an empty list.
    const QByteArray key = ChatCrypto::masterKey();
    QList<ChatMessage> messages;
    messages.reserve(names->size());
    const QDir dir(folder);
    for (const QString &name : *names) {
        const auto bytes = readAll(dir.filePath(name));
        if (!bytes)
            continue;
        // A file that doesn't open is left out without a report or a move, so one bad message
        // doesn't hide the others.
        if (auto message = openEnvelope(*bytes, key))
            messages.append(std::move(*message));
    }
    std::stable_sort(messages.begin(), messages.end(),
                     [](const ChatMessage &a, const ChatMessage &b) { return a.createdAt < b.createdAt; });
    return messages;
}

void ChatStore::saveMessageUnmeasured(const ChatMessage &message) const
{
    // Keeps saves in order: with one version of a message queued and a newer one saved here, the
    // queued one lands first and the newer one stays.
    pendingWrites().drain();
    requireUsable(message.sessionId);
    requireUsable(message.id);
    // The key comes before the folder, so that without a key not even an empty message folder is
    // made for the thread.
    const QByteArray key = ChatCrypto::masterKey();
    const QString folder = QDir(messagesDir()).filePath(message.sessionId);
    if (!PrivateFiles::makeFolder(folder))
        throw StoreError("the session's message folder could not be created");
    write(QDir(folder).filePath(message.id + jsonSuffix), storedForm(message, key));
}

void ChatStore::saveMessageLater(const ChatMessage &message) const
{
    requireUsable(message.sessionId);
    requireUsable(message.id);
    const QByteArray key = ChatCrypto::masterKey(); // here: the keychain is this thread's
    QStringList folders = accountFolderPaths();
    // Each append builds on the entry before it: chat folder, account folder, "messages", then the
    // thread's own folder. The writing thread makes them in this order.
    folders.append(QDir(folders.last()).filePath(QStringLiteral("messages")));
    folders.append(QDir(folders.last()).filePath(message.sessionId));
    // Message and key are captured by value, so changes the caller makes afterwards don't reach
    // the file, and the writing thread seals without asking the keychain.
    writeLater(folders, QDir(folders.last()).filePath(message.id + jsonSuffix),
               [message, key] { return storedForm(message, key); });
}

} // namespace quillstead
