#pragma once

#include "app/Chat/AttachmentService.h"
#include "core/Chat/Model/ChatMessage.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <optional>

namespace quillstead {

// What the composer shows when attaching goes wrong.
namespace AttachmentStagingCopy {

// "Up to 5 files per message"
QString noRoom();
// "Up to 5 files per message — <dropped> not added"
QString partialFit(int dropped);
// "Couldn't read file: " and the reason.
QString unreadable(const QString &reason);
QString executableRefused();
// "File exceeds 100 MB limit"
QString tooLarge();

} // namespace AttachmentStagingCopy

// The files attached to the next chat message: each is checked, uploaded at once through the
// attachment service and, when that succeeds, staged. The chat view model owns one and sends the
// staged ids with its next message. Main thread only; uploads run side by side and are staged in
// the order they finish.
class AttachmentStaging : public QObject
{
    Q_OBJECT
public:
    // `currentThreadId` names the thread that is open now; an upload belongs to the thread that was
    // open when it started.
    explicit AttachmentStaging(std::function<QString()> currentThreadId, AttachmentCache cache = AttachmentCache(),
                               QObject *parent = nullptr);

    const QList<ChatAttachment> &stagedAttachments() const { return m_staged; }
    // Uploads started and not finished.
    int pendingUploadCount() const { return m_pendingUploadCount; }
    bool isUploadingAttachment() const { return m_pendingUploadCount > 0; }
    // The last error text; kept until the next attach clears or replaces it.
    const std::optional<QString> &attachmentError() const { return m_error; }
    AttachmentService &attachments() { return m_service; }

    // Room for the batch is counted once, before any file is read: a refused file still takes its
    // place, and files beyond the room are not tried. Returns before any file is opened: each is read
    // off the GUI thread, counted as an upload (its chip showing) while it is, and refused unless it
    // is a regular file ("Couldn't read file: not a regular file"), or over the size limit by its
    // metadata (not read then); when a batch has no room for some files, that text stays the one shown.
    void attach(const QList<QUrl> &fileUrls);
    void attachImage(const QByteArray &data, const QString &mimeType, const std::optional<QString> &filename);
    // Puts every attachment of the messages in the cache, each id once and all side by side; ends
    // when every fetch has ended. Failures are ignored.
    QCoro::Task<void> prefetchAttachmentsForHistory(const QList<ChatMessage> &messages);
    // A staged attachment's values, else its cached sidecar's; none when neither is there.
    std::optional<ChatAttachmentMeta> attachmentMeta(const QString &id) const;
    // On an account change: the staged list and the error go. An upload started before finishes
    // unstaged and without an error text; its count still goes down.
    void clear();
    // The owner's writes (a send empties the list). Unlike clear(), an upload in flight is still
    // staged when it finishes: it belongs to the next message.
    void setStagedAttachments(QList<ChatAttachment> attachments);
    void setAttachmentError(std::optional<QString> text) { setError(std::move(text)); }

    // By the lower-cased extension for the types the model reads as text, else by the file name.
    static QString mimeType(const QUrl &fileUrl);
    static QString describeUploadError(const std::exception &error);

Q_SIGNALS:
    void stagedAttachmentsChanged();
    void isUploadingAttachmentChanged();
    void attachmentErrorChanged();

private:
    // Staged attachments and uploads in flight: each takes a place in the message.
    int slotsUsed() const;
    void attachOne(const QUrl &fileUrl, bool reportsFailure);
    static QCoro::Task<void> readThenUpload(QPointer<AttachmentStaging> self, quint64 generation, QUrl fileUrl,
                                            QString threadId, bool reportsFailure);
    void startUpload(const QByteArray &data, const QString &mimeType, const std::optional<QString> &filename);
    // The thread an attachment belongs to: the one open when it was attached, even if the user
    // switches before its upload ends.
    QString currentThreadId() const;
    void countUploadStarted();
    // An upload already counted by countUploadStarted().
    void runCountedUpload(const QByteArray &data, const QString &mimeType, const std::optional<QString> &filename,
                          const QString &threadId);
    static QCoro::Task<void> runUpload(QPointer<AttachmentStaging> self, quint64 generation,
                                       QCoro::Task<ChatAttachment> upload);
    void finishUpload(quint64 generation, std::optional<ChatAttachment> uploaded, std::optional<QString> failure);
    void setError(std::optional<QString> text);

    std::function<QString()> m_currentThreadId;
    AttachmentService m_service;
    QList<ChatAttachment> m_staged;
    int m_pendingUploadCount = 0;
    std::optional<QString> m_error;
    // Bumped by clear(): an upload of an earlier generation is not staged.
    quint64 m_generation = 0;
};

} // namespace quillstead
