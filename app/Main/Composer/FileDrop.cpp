/*
 * Turns files dropped on a widget into attachments and draws the veil shown during the drag.
 * stage() copies what it needs out of the drop at once and posts the rest to the application's
 * event queue. There resolveAndAttach() hands the resolving to a pool thread, suspends until the
 * list is complete, and passes the URLs to the attach callback. FileDropOverlay shares no state
 * with that path: it lays out three labels and paints behind them.
 */
#include "app/Main/Composer/FileDrop.h"

#include "core/Chat/Model/AttachmentCap.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Completion.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QThreadPool>
#include <QVBoxLayout>

namespace quillstead {

namespace {

QCoro::Task<void> resolveAndAttach(QList<DropItem> items, QString folder, QPointer<QObject> context,
                                   std::function<void(QList<QUrl>)> attach)
{
    // The worker's lambda holds its own copy of this completion, and both copies stand for the
    // same result, so complete() there wakes the wait below.
    Completion<QList<DroppedFile>> resolved;
    QThreadPool::globalInstance()->start([resolved, items = std::move(items), folder = std::move(folder)] {
        resolved.complete(DroppedFileResolver::resolve(items, folder));
    });
    const QList<DroppedFile> files = co_await resolved.wait();
    // Checked only after the wait, because the context can be destroyed while the worker runs.
    if (!context || files.isEmpty() || !attach)
        co_return;
    QList<QUrl> urls;
    for (const DroppedFile &file : files)
        urls.append(file.url);
    attach(std::move(urls));
}

} // namespace

bool FileDrop::stage(const QMimeData &drop, const AttachmentIntake &intake, QObject *context, const QString &folder)
{
    if (!drop.hasUrls())
        return false;
    // Started on the next turn, so the files never arrive inside the drop even when resolving is quick.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [items = DroppedFileResolver::items(drop), folder, context = QPointer<QObject>(context),
         attach = intake.attachFiles] { detach(resolveAndAttach(items, folder, context, attach), "FileDrop.stage"); },
        Qt::QueuedConnection);
    return true;
}

FileDropOverlay::FileDropOverlay(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fileDropOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Drop files to attach"));

    // Equal stretches above and below the labels keep the group centred vertically at any height.
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->addStretch();
    auto addLabel = [&](const QString &text, const QFont &font, const QColor &colour, const QString &name) {
        QLabel *label = textLabel(text, font, colour, name, this);
        label->setAlignment(Qt::AlignHCenter);
        layout->addWidget(label);
    };
    addLabel(SymbolGlyphs::text(u"paperclip"), SymbolGlyphs::font(28), AppColor::accent(), QStringLiteral("dropGlyph"));
    addLabel(QStringLiteral("Drop files to attach"), AppFont::geist(15, QFont::DemiBold), AppColor::accent(),
             QStringLiteral("dropTitle"));
    addLabel(QStringLiteral("Up to %1 files per message").arg(AttachmentMime::maxAttachmentsPerMessage),
             AppFont::geist(12), AppColor::muted2(), QStringLiteral("dropLimit"));
    layout->addStretch();
}

void FileDropOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor veil = AppColor::bgElev();
    veil.setAlphaF(0.88f);
    painter.fillRect(rect(), veil);
    QPen dashed(AppColor::accent(), 2);
    // With a pen 2 wide this gives 4 and 3 units: dashes of 8 and gaps of 6.
    dashed.setDashPattern({8.0 / 2, 6.0 / 2}); // in units of the pen width
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(14, 14, -14, -14), 16, 16);
}

} // namespace quillstead
