/*
 * Builds a reply's blocks into widgets once, in the constructor: each block's type leads to
 * gallery, options or place, and what that returns joins one vertical layout in list order. These
 * builders share the helpers at the top for labels, chips and layouts, and get their pictures
 * through clippedImage, which calls the embedder's builder. Widgets are made without a parent and
 * gain one when a layout, frame or scroll area takes them. The chips, picture frames and map tile
 * paint themselves from values set at construction, so a different list of blocks needs a new
 * view.
 */
#include "ui/RichComponentsView.h"

#include "ui/DesignTokens.h"
#include "ui/FlowLayout.h"
#include "ui/RoundedPanel.h"
#include "ui/SidewaysScrollHint.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace quillstead {

namespace {

// A wrapping label grows in height when its column is narrow; symbolLabel turns wrapping off so
// that a symbol and its value stay on one line.
QLabel *text(const QString &value, const QFont &font, const QColor &colour, const char *objectName, bool wraps = true)
{
    QLabel *label = textLabel(value, font, colour, QString::fromLatin1(objectName));
    label->setWordWrap(wraps);
    return label;
}

QLabel *blockTitle(const QString &title)
{
    return text(title, AppFont::system(13, QFont::DemiBold), AppColor::fgSoft(), "blockTitle");
}

// Constructing the layout with `owner` installs it there, so `owner` must not have a layout yet.
// Margins are set even when they are zero, since Qt would otherwise apply the style's own.
QVBoxLayout *column(QWidget *owner, int spacing, QMargins margins = {})
{
    auto *layout = new QVBoxLayout(owner);
    layout->setSpacing(spacing);
    layout->setContentsMargins(margins);
    return layout;
}

// A capsule with one or two texts (label and value), used for badges and attribute chips.
class Chip : public QWidget
{
public:
    struct Part
    {
        QString text;
        QColor colour;
    };

    // The texts are painted, not held in child labels, so a screen reader would find nothing here.
    // The parts joined by spaces become the accessible name: "Size" and "M" read "Size M".
    Chip(QList<Part> parts, QFont font, QColor ground, QMargins padding, int spacing)
        : m_parts(std::move(parts))
        , m_font(std::move(font))
        , m_ground(std::move(ground))
        , m_padding(padding)
        , m_spacing(spacing)
    {
        QStringList spoken;
        for (const Part &part : m_parts)
            spoken.append(part.text);
        setAccessibleName(spoken.join(u' '));
        // Fixed both ways, so a layout keeps the capsule at its size hint and neither stretches it
        // nor cuts its text.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // Adds the fractional text widths first and rounds up once, so the text is not cut. Parts 30.4
    // and 20.3 wide with a gap of 3 make 53.7, hence 54, and side paddings of 7 bring the chip to
    // 68. paintEvent steps through the parts by the same measures; change the two together.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(m_font);
        qreal width = 0;
        for (const Part &part : m_parts)
            width += metrics.horizontalAdvance(part.text);
        // Gaps stand only between parts: two parts have one, and the floor of 0 keeps an empty
        // list from counting minus one.
        width += m_spacing * std::max<qsizetype>(0, m_parts.size() - 1);
        return QSize(int(std::ceil(width)) + m_padding.left() + m_padding.right(),
                     int(std::ceil(metrics.height())) + m_padding.top() + m_padding.bottom());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        // A radius of half the height turns both ends into half circles.
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.fillPath(capsule, m_ground);
        painter.setFont(m_font);
        const QFontMetricsF metrics(m_font);
        qreal x = m_padding.left();
        for (const Part &part : m_parts) {
            painter.setPen(part.colour);
            // Drawing at a point places the text's baseline there, so the ascent is added to bring
            // the top of the line to the padding.
            painter.drawText(QPointF(x, m_padding.top() + metrics.ascent()), part.text);
            x += metrics.horizontalAdvance(part.text) + m_spacing;
        }
    }

private:
    QList<Part> m_parts;
    QFont m_font;
    QColor m_ground;
    QMargins m_padding;
    int m_spacing;
};

QWidget *badgeChip(const QString &badge)
{
    // With a single part there is no gap, so the spacing of 0 has no effect.
    auto *chip = new Chip({{badge, AppColor::accentInk()}}, AppFont::system(10, QFont::DemiBold),
                          AppColor::accentSoft(), QMargins(6, 2, 6, 2), 0);
    chip->setObjectName(QStringLiteral("badge"));
    return chip;
}

QWidget *attributeChip(const RichAttribute &attribute)
{
    auto *chip = new Chip({{attribute.label, AppColor::muted2()}, {attribute.value, AppColor::fgSoft()}},
                          AppFont::system(11, QFont::Medium), AppColor::soft(), QMargins(7, 3, 7, 3), 3);
    chip->setObjectName(QStringLiteral("attribute"));
    return chip;
}

// A symbol and a text in one colour.
QWidget *symbolLabel(const QString &symbol, const QString &value, const QColor &colour, const char *objectName)
{
    auto *row = new QWidget;
    row->setObjectName(QString::fromLatin1(objectName));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    QLabel *glyph = text(SymbolGlyphs::text(symbol), SymbolGlyphs::font(10), colour, "symbol", false);
    layout->addWidget(glyph);
    layout->addWidget(text(value, AppFont::system(12), colour, "value", false));
    return row;
}

// Draws its widget cut to a rounded rectangle with smooth corners (a widget mask cuts whole pixels,
// so its corners step); it follows the widget's own repaints.
class RoundedCut : public QGraphicsEffect
{
public:
    RoundedCut(qreal radius, QObject *parent)
        : QGraphicsEffect(parent)
        , m_radius(radius)
    {
    }

protected:
    // Runs in place of the widget's own drawing: the source is taken as a picture and painted back
    // through a rounded clip.
    void draw(QPainter *painter) override
    {
        QPoint offset;
        // NoPad keeps the picture to the source's own bounds, so the rounded corners fall on the
        // widget's corners. Shape and offset are both in logical units: on a screen of ratio 2, a
        // picture of 352 by 264 pixels gives a shape of 176 by 132.
        const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        if (picture.isNull())
            return;
        const QRectF shape(offset, picture.deviceIndependentSize());
        QPainterPath path;
        path.addRoundedRect(shape, m_radius, m_radius);
        // The painter is lent to the effect, so the clip and hints are undone before it goes back.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->setClipPath(path);
        painter->drawPixmap(offset, picture);
        painter->restore();
    }

private:
    qreal m_radius;
};

// A picture frame: the child fills it and is cut to a rounded rectangle.
class ClippedFrame : public QWidget
{
public:
    // Takes ownership of `content`, which must not be null. The fixed size comes first because it
    // resizes the frame at once, and rect() then gives the content its final geometry. No layout
    // is involved, so the content stays at that size.
    ClippedFrame(QWidget *content, QSize size, qreal radius, bool border)
        : m_content(content)
        , m_radius(radius)
        , m_border(border)
    {
        setFixedSize(size);
        content->setParent(this);
        content->setGeometry(rect());
        content->setGraphicsEffect(new RoundedCut(radius, content)); // the content owns it once set
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_border)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppColor::hairline(), 1));
        // Half a pixel inwards, a one-pixel pen covers whole pixels: on a frame 176 wide the left
        // line is centred on 0.5 and fills 0 to 1.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    }

private:
    QWidget *m_content;
    qreal m_radius;
    bool m_border;
};

// The place's location as a still tile: no map view is available, so a pin over a faint grid, with
// the place's name under it as a map's marker has it, and where it is. It ignores the pointer.
class PlaceTile : public QWidget
{
public:
    // Both coordinates must be set, since they are dereferenced here without a check; place()
    // tests them before making a tile.
    explicit PlaceTile(const RichPlace &place)
        : m_name(place.name)
        , m_coordinates(RichComponentsView::coordinatesText(*place.lat, *place.lng))
    {
        setObjectName(QStringLiteral("placeMap"));
        // A place without a name is read by its coordinates alone, with no leading comma.
        setAccessibleName(m_name.isEmpty() ? m_coordinates : m_name + QStringLiteral(", ") + m_coordinates);
        setFixedHeight(RichComponentsView::placeMapHeight);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The clip reaches 12 below the tile, so its lower arcs fall outside and the bottom
        // corners stay square: a tile 120 high is clipped by a shape ending at 132.
        QPainterPath clip;
        // Only the top corners are rounded: the card's text block continues below.
        clip.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 12), 12, 12);
        painter.setClipPath(clip);
        painter.fillRect(rect(), AppColor::soft());
        painter.setPen(QPen(AppColor::hairline(), 1));
        for (int x = 16; x < width(); x += 24)
            painter.drawLine(x, 0, x, height());
        // At a height of 120 the lines fall at 12, 36, 60, 84 and 108, leaving 12 at the top and
        // the bottom.
        for (int y = 12; y < height(); y += 24)
            painter.drawLine(0, y, width(), y);
        // Pin, name and coordinates are placed from the middle of the tile. At a height of 120
        // they take 26 to 54, 56 to 74 and 76 to 92, so a change to one offset or height can make
        // them overlap.
        const QRectF pin(width() / 2.0 - 14, height() / 2.0 - 34, 28, 28);
        SymbolGlyphs::draw(painter, pin, u"mappin.and.ellipse", 24, AppColor::accent());
        const QRectF nameBox(8, height() / 2.0 - 4, width() - 16, 18);
        painter.setPen(AppColor::fg());
        painter.setFont(m_nameFont);
        painter.drawText(nameBox, Qt::AlignHCenter | Qt::AlignTop,
                         QFontMetrics(m_nameFont).elidedText(m_name, Qt::ElideRight, int(nameBox.width())));
        painter.setPen(AppColor::muted());
        painter.setFont(m_font);
        painter.drawText(QRectF(0, height() / 2.0 + 16, width(), 16), Qt::AlignHCenter | Qt::AlignTop, m_coordinates);
    }

private:
    QString m_name;
    QString m_coordinates;
    // Used both to shorten the name and to draw it; with two different fonts the shortened name
    // could overrun its box.
    QFont m_nameFont = AppFont::system(12, QFont::DemiBold);
    QFont m_font = AppFont::geistMono(10);
};

} // namespace

// The letter carries the sign, so the number is printed without it. -33.868 rounds to -33.87 and
// reads "33.87° S" as a latitude; -0.004 rounds to negative zero, which is not below 0, and reads
// "0.00° N".
QString RichComponentsView::coordinatesText(double lat, double lng)
{
    // Rounded first, so a hair south of the equator reads "0.00° N", not "0.00° S".
    const auto part = [](double value, QChar positive, QChar negative) {
        const double rounded = std::round(value * 100) / 100;
        return QString::number(std::abs(rounded), 'f', 2) + QStringLiteral("\u00b0 ")
            + (rounded < 0 ? negative : positive);
    };
    return part(lat, u'N', u'S') + QStringLiteral(", ") + part(lng, u'E', u'W');
}

// The builders read m_image and m_offersMaps, so those are set before the loop. The loop goes over
// the member because the parameter has been moved from.
RichComponentsView::RichComponentsView(QList<RichComponent> components, ImageBuilder image, bool offersMaps,
                                       QWidget *parent)
    : QWidget(parent)
    , m_components(std::move(components))
    , m_image(std::move(image))
    , m_offersMaps(offersMaps)
{
    QVBoxLayout *layout = column(this, 14);
    for (const RichComponent &component : m_components) {
        // Whatever is neither a gallery nor an option list goes to place(), so a further block
        // type needs a branch of its own above the last one.
        layout->addWidget(std::visit(
            [this](const auto &block) -> QWidget * {
                using Block = std::decay_t<decltype(block)>;
                if constexpr (std::is_same_v<Block, RichGallery>)
                    return gallery(block);
                else if constexpr (std::is_same_v<Block, RichOptions>)
                    return options(block);
                else
                    return place(block);
            },
            component));
    }
}

// Without an image builder, or when it returns null, an empty widget stands in and the frame keeps
// its size, so the layout around it does not shift. The frame takes over the widget it is given,
// so the builder must return a new one for each call: one returned twice would move to the second
// frame.
QWidget *RichComponentsView::clippedImage(const QString &fileId, QSize size, qreal radius, bool border)
{
    QWidget *content = m_image ? m_image(fileId) : nullptr;
    if (!content)
        content = new QWidget;
    auto *frame = new ClippedFrame(content, size, radius, border);
    frame->setObjectName(QStringLiteral("image"));
    return frame;
}

QWidget *RichComponentsView::gallery(const RichGallery &block)
{
    auto *widget = new QWidget;
    widget->setObjectName(QStringLiteral("gallery"));
    QVBoxLayout *layout = column(widget, 6);
    if (block.title)
        layout->addWidget(blockTitle(*block.title));

    // The strip is filled before the scroll area takes it, because QScrollArea expects the
    // widget's layout to be in place by then.
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(8);
    for (const QString &fileId : block.imageFileIds)
        row->addWidget(clippedImage(fileId, galleryTileSize, 12, true), 0, Qt::AlignVCenter);
    // Takes the spare width so that the tiles stay together at the left. Three tiles need 3 × 176
    // + 2 × 8 = 544: in a view 700 wide the stretch gets 156, in one 400 wide the strip keeps its
    // 544 and scrolls.
    row->addStretch(1);

    auto *scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("galleryScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidgetResizable(true);
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setAccessibleName(block.title.value_or(tr("Images")));
    scroller->viewport()->setAutoFillBackground(false);
    scroller->setWidget(strip);
    // Has to follow setWidget, which turns the strip's background filling on; together with the
    // viewport's setting this lets the card behind show through.
    strip->setAutoFillBackground(false);
    // The 4 are the strip's margins of 2 above and 2 below: 132 + 4 = 136. Vertical scrolling has
    // no bar, so the strip should fit exactly.
    scroller->setFixedHeight(galleryTileSize.height() + 4);
    // With no scroll bar, the fade at an edge says more pictures lie beyond it.
    new SidewaysScrollHint(*scroller, AppColor::bgElev()); // parent: the scroll area
    layout->addWidget(scroller);

    if (block.caption)
        layout->addWidget(text(*block.caption, AppFont::system(10), AppColor::muted(), "caption"));
    return widget;
}

QWidget *RichComponentsView::options(const RichOptions &block)
{
    auto *widget = new QWidget;
    widget->setObjectName(QStringLiteral("options"));
    QVBoxLayout *layout = column(widget, 8);
    if (block.title)
        layout->addWidget(blockTitle(*block.title));
    auto *cards = new QVBoxLayout;
    cards->setSpacing(8);
    for (const RichOptionItem &item : block.items)
        cards->addWidget(optionCard(item));
    // The cards get their parent here: adding the nested layout hands the widgets it holds to
    // `widget`.
    layout->addLayout(cards);
    return widget;
}

// The picture keeps its fixed size at the top left, and the text column takes the rest of the
// width. An item without a picture leaves no gap for one.
QWidget *RichComponentsView::optionCard(const RichOptionItem &item)
{
    auto *card = new RoundedPanel(AppColor::paper(), 12, AppColor::hairline());
    card->setObjectName(QStringLiteral("optionCard"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    if (item.imageFileId)
        row->addWidget(clippedImage(*item.imageFileId, optionImageSize, 10, false), 0, Qt::AlignTop);

    auto *textColumn = new QVBoxLayout;
    textColumn->setSpacing(4);
    // The badge stands over the name, not beside it: beside a long name it took the column's width
    // and squeezed the name into a few letters a line.
    if (item.badge)
        textColumn->addWidget(badgeChip(*item.badge), 0, Qt::AlignLeft);
    textColumn->addWidget(text(item.name, AppFont::system(14, QFont::DemiBold), AppColor::fg(), "name"));
    if (item.subtitle)
        textColumn->addWidget(text(*item.subtitle, AppFont::system(12), AppColor::muted(), "subtitle"));
    // The container is made only when there are chips, so an option without attributes gets no
    // extra spacing at its foot.
    if (!item.attributes.isEmpty()) {
        auto *chips = new QWidget;
        chips->setObjectName(QStringLiteral("attributes"));
        auto *flow = new FlowLayout(chips, 6, 4);
        for (const RichAttribute &attribute : item.attributes)
            flow->addWidget(attributeChip(attribute));
        // Declares that the container's height follows from its width, as chips that wrap into a
        // second row need more height in a narrow card.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        chips->setSizePolicy(policy);
        textColumn->addSpacing(2);
        textColumn->addWidget(chips);
    }
    row->addLayout(textColumn, 1);
    return card;
}

// The spacing of 0 lets the text block meet the map tile; the text block brings its own margins of
// 12, which also serve a card without a tile.
QWidget *RichComponentsView::place(const RichPlace &block)
{
    auto *card = new RoundedPanel(AppColor::paper(), 12, AppColor::hairline());
    card->setObjectName(QStringLiteral("place"));
    QVBoxLayout *layout = column(card, 0);
    // One coordinate alone counts as none, since PlaceTile dereferences both.
    if (block.lat && block.lng)
        layout->addWidget(new PlaceTile(block));

    auto *textBlock = new QWidget;
    textBlock->setObjectName(QStringLiteral("placeText"));
    QVBoxLayout *lines = column(textBlock, 4, QMargins(12, 12, 12, 12));
    lines->addWidget(text(block.name, AppFont::system(15, QFont::DemiBold), AppColor::fg(), "name"));
    auto *labels = new QWidget;
    labels->setObjectName(QStringLiteral("labelRow"));
    auto *labelRow = new QHBoxLayout(labels);
    labelRow->setContentsMargins(0, 0, 0, 0);
    labelRow->setSpacing(8);
    if (block.rating)
        labelRow->addWidget(symbolLabel(QStringLiteral("star.fill"), *block.rating, AppColor::accentInk(), "rating"));
    if (block.area)
        labelRow->addWidget(symbolLabel(QStringLiteral("mappin.circle"), *block.area, AppColor::muted(), "area"));
    labelRow->addStretch(1);
    lines->addWidget(labels);
    if (block.address)
        lines->addWidget(text(*block.address, AppFont::system(12), AppColor::muted(), "address"));
    // The button does not depend on the coordinates, so a receiver of openMapsRequested may get a
    // place with neither and has to check.
    if (m_offersMaps) {
        auto *button = new QPushButton(tr("Open in Maps"));
        button->setObjectName(QStringLiteral("openInMaps"));
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(AppFont::system(12, QFont::Medium));
        // The link colour is written into the style sheet as text when the card is built, and the
        // button keeps it from then on.
        button->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; border: none; padding: 2px 0 0 0; text-align: left; }")
                .arg(AppColor::link().name()));
        // The handler holds its own copy of the place and does not refer back to the list. With
        // the view as the connection's context, the connection ends when the view is destroyed, so
        // the captured `this` is not used after that.
        const RichPlace value = block;
        connect(button, &QPushButton::clicked, this, [this, value] { Q_EMIT openMapsRequested(value); });
        lines->addWidget(button, 0, Qt::AlignLeft);
    }
    layout->addWidget(textBlock);
    return card;
}

} // namespace quillstead
