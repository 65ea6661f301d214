#pragma once

#include <QCoro/QCoroTask>
#include <QImage>
#include <QPointer>
#include <QSizeF>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

namespace quillstead {

// One decoded thumbnail: the picture and the source's full pixel size.
struct Thumbnail
{
    QImage image;
    QSizeF naturalSize;
};

// Decodes a local file bounded by a pixel size off the GUI thread; nothing when it cannot.
using ThumbnailLoader = std::function<QCoro::Task<std::optional<Thumbnail>>(QString path, int maxPixelSize)>;

// A local image as a thumbnail no larger than maxDim on its longer side: a placeholder with a spinner
// while the embedder's loader decodes it at the screen's pixel density, the picture once it arrives,
// and the embedder's fallback when nothing could be decoded. Without a loader it shows the fallback.
// A change of file, size or screen density loads again; only another file clears the picture first.
class ThumbnailImage : public QWidget
{
    Q_OBJECT

public:
    enum class State { loading, shown, failed };

    ThumbnailImage(QUrl url, qreal maxDim, std::function<QWidget *()> fallback, ThumbnailLoader loader = {},
                   qreal cornerRadius = 10, QWidget *parent = nullptr);

    void setUrl(const QUrl &url);
    void setMaxDim(qreal maxDim);

    State state() const;
    QSizeF placeholderSize() const { return {0.62 * m_maxDim, 0.42 * m_maxDim}; }
    // The drawn size of the picture, once there is one.
    std::optional<QSizeF> pictureSize() const;
    int lastRequestedPixels() const { return m_lastPixels; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void stateChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Key
    {
        QString path;
        qreal maxDim = 0;
        qreal scale = 1;
        friend bool operator==(const Key &, const Key &) = default;
    };

    Key currentKey() const;
    void reloadIfKeyChanged();
    void load();
    void finish(quint64 generation, std::optional<Thumbnail> thumbnail);
    void showFallback(bool shown);

    QUrl m_url;
    qreal m_maxDim;
    qreal m_cornerRadius;
    std::function<QWidget *()> m_fallback;
    ThumbnailLoader m_loader;
    std::optional<Thumbnail> m_thumb;
    std::optional<QString> m_loadedPath;
    bool m_failed = false;
    std::optional<Key> m_loadingKey;
    quint64 m_generation = 0;
    int m_lastPixels = 0;
    QPointer<QWidget> m_fallbackWidget;
    QWidget *m_spinner = nullptr;
};

} // namespace quillstead
