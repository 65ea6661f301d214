#pragma once

#include "core/Chat/Model/RichComponents.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace quillstead {

// The structured blocks of a reply (galleries, option lists, places) as a column of cards, 14 apart.
// Pictures come from the embedder's image builder (an attachment file id in, a widget out); the only
// action, opening a place in a maps application, is reported through openMapsRequested and offered
// only when the embedder asks for it. Holds no state and loads nothing itself.
class RichComponentsView : public QWidget
{
    Q_OBJECT

public:
    using ImageBuilder = std::function<QWidget *(const QString &fileId)>;

    static constexpr QSize galleryTileSize{176, 132};
    static constexpr QSize optionImageSize{68, 68};
    static constexpr int placeMapHeight = 120;

    RichComponentsView(QList<RichComponent> components, ImageBuilder image, bool offersMaps, QWidget *parent = nullptr);

    const QList<RichComponent> &components() const { return m_components; }

    // A place's position as a person reads it: "52.52° N, 13.41° E".
    static QString coordinatesText(double lat, double lng);

Q_SIGNALS:
    void openMapsRequested(const quillstead::RichPlace &place);

private:
    QWidget *gallery(const RichGallery &block);
    QWidget *options(const RichOptions &block);
    QWidget *optionCard(const RichOptionItem &item);
    QWidget *place(const RichPlace &block);
    QWidget *clippedImage(const QString &fileId, QSize size, qreal radius, bool border);

    QList<RichComponent> m_components;
    ImageBuilder m_image;
    bool m_offersMaps;
};

} // namespace quillstead

Q_DECLARE_METATYPE(quillstead::RichPlace)
