#include "app/Main/Thread/ThreadViewParts.h"

#include "core/Services/Async/Completion.h"
#include "ui/DesignTokens.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QThreadPool>

#include <algorithm>

namespace quillstead {

void CapsuleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColor::soft());
    painter.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
}

namespace {

DecodedImage readBounded(QImageReader &reader, int maxPixels)
{
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    if (natural.isValid() && std::max(natural.width(), natural.height()) > maxPixels)
        reader.setScaledSize(natural.scaled(maxPixels, maxPixels, Qt::KeepAspectRatio));
    QImage image = reader.read();
    return DecodedImage{std::move(image), natural};
}

} // namespace

QCoro::Task<DecodedImage> decodeImage(QString path, int maxPixels)
{
    Completion<DecodedImage> done;
    QThreadPool::globalInstance()->start([done, path, maxPixels] {
        QImageReader reader(path);
        done.complete(readBounded(reader, maxPixels));
    });
    co_return co_await done.wait();
}

QCoro::Task<DecodedImage> decodeImageData(QByteArray data, int maxPixels)
{
    Completion<DecodedImage> done;
    QThreadPool::globalInstance()->start([done, data, maxPixels] {
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        done.complete(readBounded(reader, maxPixels));
    });
    co_return co_await done.wait();
}

QCoro::Task<std::optional<Thumbnail>> decodeThumbnail(QString path, int maxPixelSize)
{
    DecodedImage decoded = co_await decodeImage(std::move(path), maxPixelSize);
    if (decoded.image.isNull())
        co_return std::nullopt;
    const QSizeF natural = decoded.natural.isValid() ? QSizeF(decoded.natural) : QSizeF(decoded.image.size());
    co_return Thumbnail{std::move(decoded.image), natural};
}

} // namespace quillstead
