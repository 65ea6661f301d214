/*
 * Provides the capsule painting for buttons and moves thumbnail decoding off the calling thread:
 * both decode functions wrap a ThumbnailDecoder call in a lambda, and one shared coroutine runs it
 * on the global pool and awaits its result.
 */
#include "app/Main/Thread/ThreadViewParts.h"

#include "core/Services/Async/Completion.h"
#include "platform/Images/ThumbnailDecoding.h"
#include "ui/DesignTokens.h"

#include <QPainter>
#include <QThreadPool>

namespace quillstead {

void CapsuleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColor::soft());
    // A corner radius of half the height makes the short ends semicircles: a button 28 high gets a
    // radius of 14.
    painter.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
}

namespace {

// Runs one decode of the shared thumbnail decoder on the thread pool.
template <typename Decode>
QCoro::Task<std::optional<Thumbnail>> offThread(Decode decode)
{
    Completion<std::optional<ThumbnailDecoder::Thumbnail>> done;
    // The pool job owns copies of the completion and the decode call, so it holds no reference
    // into the awaiting coroutine.
    QThreadPool::globalInstance()->start([done, decode = std::move(decode)] { done.complete(decode()); });
    std::optional<ThumbnailDecoder::Thumbnail> decoded = co_await done.wait();
    if (!decoded)
        co_return std::nullopt;
    co_return Thumbnail{std::move(decoded->image), decoded->naturalSize};
}

} // namespace

QCoro::Task<std::optional<Thumbnail>> decodeThumbnail(QString path, int maxPixelSize)
{
    return offThread([path = std::move(path), maxPixelSize] { return ThumbnailDecoder::decode(path, maxPixelSize); });
}

QCoro::Task<std::optional<Thumbnail>> decodeThumbnailData(QByteArray data, int maxPixelSize)
{
    return offThread(
        [data = std::move(data), maxPixelSize] { return ThumbnailDecoder::decodeData(data, maxPixelSize); });
}

} // namespace quillstead
