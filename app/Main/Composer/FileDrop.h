#pragma once

#include "app/Main/Composer/ComposerPaste.h"
#include "core/Chat/Composer/DroppedFileResolver.h"

#include <QWidget>

class QMimeData;

namespace quillstead {

// Files dropped on the composer box or anywhere on the conversation.
namespace FileDrop {

// Whether the drop is taken: only drops that carry URLs are. The items' data is read now, while the
// drop lasts; they are resolved off the GUI thread and every file that resolves reaches
// intake.attachFiles once, in drop order, on the GUI thread, unless `context` is gone by then.
// Nothing is attached when nothing resolves (a web link alone); the drop still counts as taken.
bool stage(const QMimeData &drop, const AttachmentIntake &intake, QObject *context,
           const QString &folder = DroppedFileResolver::defaultFolder());

} // namespace FileDrop

// The veil over the conversation while files are dragged over it. Takes no mouse events, so the
// drop reaches the view beneath.
class FileDropOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit FileDropOverlay(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quillstead
