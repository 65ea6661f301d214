#pragma once

#include "core/Services/LinkPreview/LinkMetadata.h"
#include "ui/RoundedPanel.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace quillstead {

// A page's picture or icon decoded no larger than maxPixels on its longer side; none when it cannot.
using LinkImageLoader = std::function<QCoro::Task<std::optional<QImage>>(QUrl image, int maxPixels)>;

// A card under a message for one web link: the bare address at first, the page's title, site, picture
// and icon once the shared LinkMetadataCache has them (a failed fetch leaves the address); the picture
// and icon come through the embedder's loader, and without one the card shows text only. A click, or
// Return or Space while it has the keyboard focus, opens the link when it is http or https; the
// pointer over it is a pointing hand. A screen reader meets it as a link named by its title.
class LinkPreviewCard : public RoundedPanel
{
    Q_OBJECT
public:
    static constexpr int maxWidth = 480;
    static constexpr int maxImageHeight = 220;
    static constexpr int iconSize = 16;

    explicit LinkPreviewCard(const QUrl &url, LinkImageLoader images = {}, QWidget *parent = nullptr);

    // The loader the application passes: the page's picture over the network (http and https only,
    // within the metadata fetch's time and a size cap), decoded off the GUI thread.
    static QCoro::Task<std::optional<QImage>> fetchWebImage(QUrl image, int maxPixels);

    const QUrl &url() const { return m_url; }
    bool isRich() const { return m_rich; }
    bool hasImage() const;
    bool hasIcon() const;
    void showMetadata(const LinkMetadata &metadata);
    // What a click does.
    void open();

Q_SIGNALS:
    void becameRich();
    void imageShown();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    class Picture;
    void loadPicture(const QUrl &source, Picture *target, QSize bound);

    QUrl m_url;
    LinkImageLoader m_images;
    bool m_rich = false;
    Picture *m_image;
    QLabel *m_title;
    Picture *m_icon;
    QLabel *m_site;
};

} // namespace quillstead
