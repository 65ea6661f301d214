#pragma once

#include "core/Chat/Model/ChatMessage.h"
#include "ui/RoundedPanel.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QMenu;

namespace quillstead {

// The symbol and tint of a Drive file's chip, by its MIME type.
struct DriveChipIcon
{
    QString symbol;
    QColor tint;
    bool operator==(const DriveChipIcon &) const = default;
};
DriveChipIcon driveChipIcon(const QString &mimeType);

// The export choices of a Google document ("PDF" always, then the type's own), in menu order.
QList<std::pair<QString, QString>> driveExportChoices(const QString &mimeType);

// Downloads a Drive file (exported to `exportMime` when given) and stages it on the next message;
// yields the failure's readable text, none on success. The default says that this build cannot
// download from Drive yet, so attaching never reports success it did not have.
using DriveAttach
    = std::function<QCoro::Task<std::optional<QString>>(DriveFileRef ref, std::optional<QString> exportMime)>;

// One Drive file under a message: icon tile, name, "Google Drive" and its size. A click opens its
// link when that is http or https; the context menu offers "Open in Drive" and attaching it to the
// next message.
class DriveFileChip : public RoundedPanel
{
    Q_OBJECT
public:
    static inline const QString idleTooltip = QStringLiteral("Click to open in Drive \u00b7 right-click to attach");

    explicit DriveFileChip(DriveFileRef ref, DriveAttach attach = {}, QWidget *parent = nullptr);

    const DriveFileRef &ref() const { return m_ref; }
    bool isAttaching() const { return m_attaching; }
    const std::optional<QString> &attachError() const { return m_attachError; }
    std::unique_ptr<QMenu> makeContextMenu();
    // One download at a time; later choices while one runs are ignored.
    void attach(std::optional<QString> exportMime);
    std::optional<QUrl> webLink() const;

Q_SIGNALS:
    void attachFinished();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void refreshTooltip();

    DriveFileRef m_ref;
    DriveAttach m_attach;
    bool m_attaching = false;
    std::optional<QString> m_attachError;
    QWidget *m_progress;
};

// The chips of a message, one per file, each on its own line.
class DriveFileChipFlow : public QWidget
{
    Q_OBJECT
public:
    explicit DriveFileChipFlow(const QList<DriveFileRef> &files, DriveAttach attach = {}, QWidget *parent = nullptr);
};

} // namespace quillstead
