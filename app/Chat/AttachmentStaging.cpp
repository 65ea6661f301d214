#include "app/Chat/AttachmentStaging.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Async/OffThread.h"
#include "core/Services/Coding/RegularFile.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Http/FailureSentence.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QThreadPool>

#include <vector>

namespace quillstead {

namespace AttachmentStagingCopy {

QString noRoom()
{
    return QStringLiteral("Up to %1 files per message").arg(AttachmentMime::maxAttachmentsPerMessage);
}

QString partialFit(int dropped)
{
    return QStringLiteral("Up to %1 files per message — %2 not added")
        .arg(AttachmentMime::maxAttachmentsPerMessage)
        .arg(dropped);
}

QString unreadable(const QString &reason)
{
    return QStringLiteral("Couldn't read file: ") + reason;
}

QString executableRefused()
{
    return QStringLiteral("Executable files aren't allowed");
}

QString tooLarge()
{
    return QStringLiteral("File exceeds %1 MB limit").arg(100);
}

} // namespace AttachmentStagingCopy

namespace {

// Why a file of this type and size cannot be attached; the type is checked first.
std::optional<QString> refusal(const QString &mimeType, qint64 size)
{
    if (!AttachmentMime::isAccepted(mimeType))
        return AttachmentStagingCopy::executableRefused();
    if (size > AttachmentMime::maxBytes)
        return AttachmentStagingCopy::tooLarge();
    return std::nullopt;
}

QCoro::Task<void> ignoreFailure(QCoro::Task<QString> fetch)
{
    try {
        co_await std::move(fetch);
    } catch (...) {
        // Whatever was fetched stays cached; the thread shows what it has.
    }
}

QCoro::Task<void> awaitAll(std::vector<QCoro::Task<void>> running)
{
    for (QCoro::Task<void> &task : running)
        co_await std::move(task);
}

} // namespace

AttachmentStaging::AttachmentStaging(std::function<QString()> currentThreadId, AttachmentCache cache, QObject *parent)
    : QObject(parent)
    , m_currentThreadId(std::move(currentThreadId))
    , m_service(std::move(cache))
{
}

void AttachmentStaging::attach(const QList<QUrl> &fileUrls)
{
    setError(std::nullopt);
    if (fileUrls.isEmpty())
        return;
    const AttachmentAdmission admission = AttachmentMime::admit(static_cast<int>(fileUrls.size()), slotsUsed());
    if (admission.accepted == 0) {
        setError(AttachmentStagingCopy::noRoom());
        return;
    }
    // The partial-fit text stands for the whole batch: a file of it that fails later says nothing.
    const bool reportsFailures = admission.dropped == 0;
    for (int i = 0; i < admission.accepted; ++i)
        attachOne(fileUrls.at(i), reportsFailures);
    if (admission.dropped > 0)
        setError(AttachmentStagingCopy::partialFit(admission.dropped));
}

int AttachmentStaging::slotsUsed() const
{
    return static_cast<int>(m_staged.size()) + m_pendingUploadCount;
}

namespace {

// One picked, pasted or dropped file: its bytes, type and name, or why it is not attached. The type
// comes from the name, so an executable is refused without a byte of it read.
struct ReadFile
{
    QByteArray data;
    QString mimeType;
    QString filename;
    std::optional<QString> refused;
};

ReadFile readForAttaching(const QUrl &fileUrl, const QString &mimeType)
{
    ReadFile read{{}, mimeType, fileUrl.fileName(), std::nullopt};
    const RegularFile::Opened opened = RegularFile::open(fileUrl.toLocalFile());
    if (!opened) {
        read.refused = AttachmentStagingCopy::unreadable(opened.failure);
        return read;
    }
    // The size from the file's metadata: an oversized file is refused before a byte of it is read.
    read.refused = refusal(mimeType, opened.size);
    if (read.refused)
        return read;
    std::optional<QByteArray> data = RegularFile::readHead(*opened.file, AttachmentMime::maxBytes + 1);
    if (!data) {
        read.refused = AttachmentStagingCopy::unreadable(opened.file->errorString());
        return read;
    }
    if (data->size() > AttachmentMime::maxBytes) { // it grew while it was read
        read.refused = AttachmentStagingCopy::tooLarge();
        return read;
    }
    read.data = std::move(*data);
    return read;
}

// Files are opened and read here, never on the GUI thread: a file on a mount that stops answering
// holds one of these threads, not the window, nor the threads the rest of the program shares. Never
// destroyed, so that leaving the program never waits for such a read.
QThreadPool &fileReads()
{
    static QThreadPool *pool = [] {
        auto *reads = new QThreadPool;
        reads->setMaxThreadCount(AttachmentMime::maxAttachmentsPerMessage);
        return reads;
    }();
    return *pool;
}

} // namespace

void AttachmentStaging::attachOne(const QUrl &fileUrl, bool reportsFailure)
{
    // Counted as an upload from now on: its place in the message is taken and the chip shows.
    countUploadStarted();
    // Started on the next turn, so that what the read finds arrives after the attach returned even
    // when the pool is done before the read is awaited (a file refused by its size alone).
    QMetaObject::invokeMethod(
        this,
        [this, generation = m_generation, fileUrl, threadId = currentThreadId(), reportsFailure] {
            detach(readThenUpload(QPointer(this), generation, fileUrl, threadId, reportsFailure),
                   "AttachmentStaging.read");
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> AttachmentStaging::readThenUpload(QPointer<AttachmentStaging> self, quint64 generation, QUrl fileUrl,
                                                    QString threadId, bool reportsFailure)
{
    const QString mime = mimeType(fileUrl);
    std::function<ReadFile()> work = [fileUrl, mime] { return readForAttaching(fileUrl, mime); };
    const ReadFile read = co_await runOffThread<ReadFile>(fileReads(), std::move(work));
    if (!self)
        co_return;
    if (read.refused) {
        self->finishUpload(generation, std::nullopt, reportsFailure ? read.refused : std::nullopt);
        co_return;
    }
    if (generation != self->m_generation) {
        self->finishUpload(generation, std::nullopt, std::nullopt);
        co_return;
    }
    self->runCountedUpload(read.data, read.mimeType, read.filename, threadId);
}

void AttachmentStaging::attachImage(const QByteArray &data, const QString &mimeType,
                                    const std::optional<QString> &filename)
{
    setError(std::nullopt);
    if (AttachmentMime::admit(1, slotsUsed()).accepted == 0) {
        setError(AttachmentStagingCopy::noRoom());
        return;
    }
    if (std::optional<QString> refused = refusal(mimeType, data.size())) {
        setError(std::move(refused));
        return;
    }
    startUpload(data, mimeType, filename);
}

void AttachmentStaging::startUpload(const QByteArray &data, const QString &mimeType,
                                    const std::optional<QString> &filename)
{
    countUploadStarted();
    runCountedUpload(data, mimeType, filename, currentThreadId());
}

QString AttachmentStaging::currentThreadId() const
{
    return m_currentThreadId ? m_currentThreadId() : QString();
}

void AttachmentStaging::countUploadStarted()
{
    if (m_pendingUploadCount++ == 0)
        Q_EMIT isUploadingAttachmentChanged();
}

void AttachmentStaging::runCountedUpload(const QByteArray &data, const QString &mimeType,
                                         const std::optional<QString> &filename, const QString &threadId)
{
    detach(runUpload(QPointer(this), m_generation, m_service.upload(data, mimeType, filename, threadId)),
           "AttachmentStaging.upload");
}

QCoro::Task<void> AttachmentStaging::runUpload(QPointer<AttachmentStaging> self, quint64 generation,
                                               QCoro::Task<ChatAttachment> upload)
{
    std::optional<ChatAttachment> uploaded;
    std::optional<QString> failure;
    try {
        ChatAttachment attachment = co_await std::move(upload);
        uploaded = std::move(attachment);
    } catch (const std::exception &error) {
        qCWarning(Log::attachment, "runUpload: failed: %s", qUtf8Printable(attachmentFailureDescription(error)));
        failure = describeUploadError(error);
    } catch (...) {
        failure = QStringLiteral("Upload failed: unknown error");
    }
    if (self)
        self->finishUpload(generation, std::move(uploaded), std::move(failure));
}

void AttachmentStaging::finishUpload(quint64 generation, std::optional<ChatAttachment> uploaded,
                                     std::optional<QString> failure)
{
    if (generation == m_generation) {
        if (uploaded) {
            m_staged.append(std::move(*uploaded));
            Q_EMIT stagedAttachmentsChanged();
        } else if (failure) {
            setError(std::move(failure));
        }
    }
    // Counted down after the list or the error changed, in a later turn of the event loop.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (--m_pendingUploadCount == 0)
                Q_EMIT isUploadingAttachmentChanged();
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> AttachmentStaging::prefetchAttachmentsForHistory(const QList<ChatMessage> &messages)
{
    QStringList ids;
    for (const ChatMessage &message : messages)
        ids.append(message.attachmentIds);
    ids.removeDuplicates();
    // Every fetch starts here, before the first is awaited.
    std::vector<QCoro::Task<void>> running;
    running.reserve(ids.size());
    for (const QString &id : ids)
        running.push_back(ignoreFailure(m_service.ensureCached(id)));
    return awaitAll(std::move(running));
}

std::optional<ChatAttachmentMeta> AttachmentStaging::attachmentMeta(const QString &id) const
{
    for (const ChatAttachment &staged : m_staged) {
        if (staged.id == id)
            return ChatAttachmentMeta{staged.mimeType, staged.sizeBytes, staged.filename};
    }
    return m_service.cache().readMeta(id);
}

void AttachmentStaging::clear()
{
    ++m_generation;
    if (!m_staged.isEmpty()) {
        m_staged.clear();
        Q_EMIT stagedAttachmentsChanged();
    }
    setError(std::nullopt);
}

void AttachmentStaging::setStagedAttachments(QList<ChatAttachment> attachments)
{
    if (attachments == m_staged)
        return;
    m_staged = std::move(attachments);
    Q_EMIT stagedAttachmentsChanged();
}

QString AttachmentStaging::mimeType(const QUrl &fileUrl)
{
    static const QHash<QString, QString> byExtension{
        {QStringLiteral("md"), QStringLiteral("text/markdown")},
        {QStringLiteral("markdown"), QStringLiteral("text/markdown")},
        {QStringLiteral("heic"), QStringLiteral("image/heic")},
        {QStringLiteral("csv"), QStringLiteral("text/csv")},
        {QStringLiteral("json"), QStringLiteral("application/json")},
        {QStringLiteral("py"), QStringLiteral("text/x-python")},
        {QStringLiteral("swift"), QStringLiteral("text/x-swift")},
        {QStringLiteral("go"), QStringLiteral("text/x-go")},
        {QStringLiteral("rs"), QStringLiteral("text/x-rust")},
        {QStringLiteral("ts"), QStringLiteral("application/typescript")},
        {QStringLiteral("tsx"), QStringLiteral("application/typescript")},
        {QStringLiteral("yml"), QStringLiteral("text/x-yaml")},
        {QStringLiteral("yaml"), QStringLiteral("text/x-yaml")},
        {QStringLiteral("toml"), QStringLiteral("text/x-toml")},
        {QStringLiteral("sh"), QStringLiteral("text/x-shellscript")},
    };
    // Executables this database names otherwise than the refused types do (".exe" before
    // shared-mime-info 2.3): without these, such files would pass the executable check.
    static const QHash<QString, QString> refusedUnderAnotherName{
        {QStringLiteral("application/x-ms-dos-executable"), QStringLiteral("application/x-msdownload")},
    };
    const QString fileName = fileUrl.fileName();
    const auto known = byExtension.constFind(QFileInfo(fileName).suffix().toLower());
    if (known != byExtension.constEnd())
        return *known;
    // The default type of the database is "application/octet-stream".
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    for (const QString &alias : type.aliases()) {
        if (!AttachmentMime::isAccepted(alias))
            return alias;
    }
    return refusedUnderAnotherName.value(type.name(), type.name());
}

QString AttachmentStaging::describeUploadError(const std::exception &error)
{
    // A backend call's failure says why and what to do; its own words go to the log.
    if (const auto *client = dynamic_cast<const ClientFailure *>(&error))
        return QStringLiteral("Upload failed. ") + FailureSentence::of(*client);
    const auto *attachment = dynamic_cast<const AttachmentError *>(&error);
    if (!attachment)
        return QStringLiteral("Upload failed: ") + attachmentFailureDescription(error);
    const int status = attachment->status();
    switch (attachment->kind()) {
    case AttachmentError::Kind::uploadFailed:
        if (status == 400)
            return QStringLiteral("Server rejected upload (HTTP 400) — check file integrity");
        if (status == 413)
            return AttachmentStagingCopy::tooLarge();
        if (status <= 0)
            return QStringLiteral("Upload failed — check your connection");
        return QStringLiteral("Upload failed (HTTP %1)").arg(status);
    case AttachmentError::Kind::downloadFailed:
        if (status <= 0)
            return QStringLiteral("Download failed");
        return QStringLiteral("Download failed (HTTP %1)").arg(status);
    case AttachmentError::Kind::notSignedIn:
        return QStringLiteral("Sign in to upload attachments");
    case AttachmentError::Kind::tooLarge:
        return AttachmentStagingCopy::tooLarge();
    case AttachmentError::Kind::unsupportedType:
        return AttachmentStagingCopy::executableRefused();
    case AttachmentError::Kind::finalizeFailed:
        return QStringLiteral("Server couldn't finalize upload");
    case AttachmentError::Kind::decode:
        return QStringLiteral("Server returned an unexpected response");
    }
    return QStringLiteral("Upload failed: ") + attachmentFailureDescription(error);
}

void AttachmentStaging::setError(std::optional<QString> text)
{
    if (m_error == text)
        return;
    m_error = std::move(text);
    Q_EMIT attachmentErrorChanged();
}

} // namespace quillstead
