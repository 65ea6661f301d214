#pragma once

#include "app/Main/Thread/AttachmentFiles.h"
#include "core/Chat/Model/AttachmentCap.h"
#include "ui/ThumbnailImage.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace quillstead {

// Where an attachment preview gets its file and what it knows of it (the chat view model's
// attachment service and metadata in the application; fixtures in tests and the gallery).
struct AttachmentSource
{
    // The cached file's path; none (or a throw) when it could not be fetched.
    std::function<QCoro::Task<std::optional<QString>>(QString fileId)> ensureCached;
    std::function<std::optional<ChatAttachmentMeta>(QString fileId)> meta;
    QString copiesRoot; // AttachmentFiles::copiesFolder of the store's cache folder
    // Image thumbnails (the shared thumbnail store in the application); decoded here when unset.
    ThumbnailLoader thumbnails;
};

// One attachment under a message: a placeholder chip while the file is fetched, then a preview by
// its type (image thumbnail, PDF page, video, audio, text snippet, or a file chip with the type's
// icon; a video that cannot play shows the chip too), opened on a click (images in the lightbox, the
// rest in their default application) with a save button; a dimmed chip when the fetch failed.
class AttachmentPreview : public QWidget
{
    Q_OBJECT
public:
    enum class State { loading, failed, ready };

    AttachmentPreview(QString fileId, AttachmentSource source, QWidget *parent = nullptr);

    // Fetches again; a ready preview stays ready through a failure.
    void load();
    State state() const;
    const QString &localPath() const { return m_localPath; }
    QString displayName() const;
    QString mimeType() const;
    // What a click does: the lightbox for images, the default application for the rest.
    void open();

Q_SIGNALS:
    void stateChanged();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void rebuild();
    void placeSaveButton();
    QWidget *readyBlock();
    QWidget *fileChip(bool dimmed);
    // The dimmed chip with why in place of its size, and Retry: a failure never reads as a file.
    QWidget *failedChip();
    // The size line says why a clip or memo has no player.
    static void sayCantPlay(QLabel &size, const QString &reason);
    static QToolButton *saveButton(QWidget *parent);
    static QSize saveButtonSize();
    QWidget *mediaFrame(QWidget *media, QSize size, QWidget *parent);

    QString m_fileId;
    AttachmentSource m_source;
    QString m_localPath;
    std::optional<QString> m_loadError;
    // The media framework could not read the clip or memo: shown without a player.
    bool m_mediaUnplayable = false;
    QVBoxLayout *m_layout;
    QWidget *m_content = nullptr;
};

} // namespace quillstead
