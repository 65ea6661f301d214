#include "ui/SoftShadow.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quillstead {

namespace {

// One pass of a box blur of `radius` over `count` values `stride` apart; outside them is transparent.
void boxPass(uchar *first, int count, int stride, int radius, std::vector<int> &scratch)
{
    scratch.assign(size_t(count), 0);
    for (int i = 0; i < count; ++i)
        scratch[size_t(i)] = first[i * stride];
    const int window = 2 * radius + 1;
    int sum = 0;
    for (int i = 0; i < std::min(radius, count); ++i)
        sum += scratch[size_t(i)];
    for (int i = 0; i < count; ++i) {
        if (i + radius < count)
            sum += scratch[size_t(i + radius)];
        if (i - radius - 1 >= 0)
            sum -= scratch[size_t(i - radius - 1)];
        first[i * stride] = uchar((sum + window / 2) / window);
    }
}

// Three box passes each way come close to a Gaussian reaching `reach` pixels.
void blurAlpha(QImage &alpha, int reach)
{
    const int radius = std::max(1, int(std::lround(reach / 3.0)));
    std::vector<int> scratch;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < alpha.height(); ++y)
            boxPass(alpha.scanLine(y), alpha.width(), 1, radius, scratch);
        for (int x = 0; x < alpha.width(); ++x)
            boxPass(alpha.bits() + x, alpha.height(), int(alpha.bytesPerLine()), radius, scratch);
    }
}

struct Tiles
{
    QImage image;
    QColor middle;
};

// A new card comes with each change of cards, and its shadow with it: the blur is made once per look
// and pixel ratio instead of at each shadow's first paint. Images, not pixmaps: they may outlive the
// application.
Tiles sharedTiles(const SoftShadowLook &look, qreal pixelRatio)
{
    struct Made
    {
        SoftShadowLook look;
        qreal pixelRatio;
        Tiles tiles;
    };
    static std::vector<Made> made; // GUI thread only, a look or two
    for (const Made &entry : made) {
        if (entry.look == look && entry.pixelRatio == pixelRatio)
            return entry.tiles;
    }
    QImage image = SoftShadowUnder::tiles(look, pixelRatio);
    const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
    made.push_back({look, pixelRatio, {std::move(image), middle}});
    return made.back().tiles;
}

} // namespace

SoftShadowUnder::SoftShadowUnder(QWidget *card, SoftShadowLook look)
    : QWidget(card->parentWidget())
    , m_card(card)
    , m_look(std::move(look))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    card->installEventFilter(this);
    connect(card, &QObject::destroyed, this, &QObject::deleteLater);
    follow();
}

QRect SoftShadowUnder::extent(const QRect &shape, const SoftShadowLook &look)
{
    return shape.adjusted(-look.blur, -look.blur, look.blur, look.blur).translated(look.offset);
}

QImage SoftShadowUnder::tiles(const SoftShadowLook &look, qreal pixelRatio)
{
    const int blur = int(std::ceil(look.blur * pixelRatio));
    const int corner = int(std::ceil(look.radius * pixelRatio)) + 2 * blur;
    const int side = 2 * corner + 1;
    QImage alpha(side, side, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter painter(&alpha);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        const qreal radius = look.radius * pixelRatio;
        painter.drawRoundedRect(QRectF(blur, blur, side - 2 * blur, side - 2 * blur), radius, radius);
    }
    blurAlpha(alpha, blur);
    QImage shadow(side, side, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(look.colour);
    QPainter painter(&shadow);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, alpha);
    painter.end();
    shadow.setDevicePixelRatio(pixelRatio);
    return shadow;
}

bool SoftShadowUnder::eventFilter(QObject *watched, QEvent *event)
{
    // Each change of the card redoes only what it changes (a sliding card moves at every frame).
    if (watched == m_card) {
        switch (event->type()) {
        case QEvent::ParentChange:
            setParent(m_card->parentWidget());
            follow();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            setGeometry(extent(m_card->geometry(), m_look));
            break;
        case QEvent::Show:
        case QEvent::Hide:
            if (parentWidget())
                setVisible(m_card->isVisibleTo(parentWidget()));
            break;
        case QEvent::ZOrderChange:
            if (parentWidget())
                stackUnder(m_card);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SoftShadowUnder::follow()
{
    // A card without a parent yet has nothing to cast on; its shadow waits, hidden.
    if (!parentWidget()) {
        hide();
        return;
    }
    setGeometry(extent(m_card->geometry(), m_look));
    stackUnder(m_card);
    setVisible(m_card->isVisibleTo(parentWidget()));
}

void SoftShadowUnder::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    if (m_tiles.isNull() || m_tiles.devicePixelRatio() != ratio) {
        const Tiles shared = sharedTiles(m_look, ratio);
        m_tiles = shared.image;
        m_middle = shared.middle;
    }
    // Corners as they are, edges and middle stretched from the image's middle row and column.
    const qreal source = (m_tiles.width() - 1) / 2;
    // A shape smaller than the corners meets them half-way.
    const qreal across = std::min(source / ratio, width() / 2.0);
    const qreal down = std::min(source / ratio, height() / 2.0);
    const qreal xs[] = {0, across, width() - across, qreal(width())};
    const qreal ys[] = {0, down, height() - down, qreal(height())};
    const qreal sx[] = {0, source, source + 1, qreal(m_tiles.width())};
    // Unfiltered: each stretched piece repeats one uniform row or column, and filtering it would cost
    // more than the rest of the card's paint. The middle is one colour.
    QPainter painter(this);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF target(QPointF(xs[column], ys[row]), QPointF(xs[column + 1], ys[row + 1]));
            if (target.isEmpty())
                continue;
            if (row == 1 && column == 1) {
                painter.fillRect(target, m_middle);
                continue;
            }
            painter.drawImage(target, m_tiles,
                              QRectF(QPointF(sx[column], sx[row]), QPointF(sx[column + 1], sx[row + 1])));
        }
    }
}

} // namespace quillstead
