#include "app/Main/Thread/ThreadViewParts.h"

#include "core/Services/Async/Completion.h"

#include <QImageReader>
#include <QLabel>
#include <QThreadPool>

#include <algorithm>

namespace quillstead {

QLabel *styledLabel(const QString &text, const QFont &font, const QColor &colour, QWidget *parent, const QString &name)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QCoro::Task<DecodedImage> decodeImage(QString path, int maxPixels)
{
    Completion<DecodedImage> done;
    QThreadPool::globalInstance()->start([done, path, maxPixels] {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QSize natural = reader.size();
        if (natural.isValid() && std::max(natural.width(), natural.height()) > maxPixels)
            reader.setScaledSize(natural.scaled(maxPixels, maxPixels, Qt::KeepAspectRatio));
        QImage image = reader.read();
        done.complete(DecodedImage{std::move(image), natural});
    });
    co_return co_await done.wait();
}

} // namespace quillstead
