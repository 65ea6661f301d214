/*
 * Builds the card's content on an inner widget and paints the card behind it, so a single hover
 * level from 0 to 1 can move both. Each hover step runs place(), which turns the level into the
 * inner widget's position, the arrow's shift and the glow's opacity, then asks for a repaint;
 * paintEvent takes the card's rectangle from where place() left the inner widget. A resize runs
 * place() too, and both size functions ask for one point more than the content needs, which is the
 * room the lift uses.
 */
#include "app/Main/Helpers/LibraryDoor.h"

#include "app/Main/Design/ScreenMotion.h"
#include "app/Main/Helpers/HelperPills.h"
#include "ui/DesignTokens.h"
#include "ui/LibraryCatalog.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace quillstead {

namespace {

// The symbol is a bare pointer to a null-terminated UTF-16 literal, which lives as long as the
// program, so nothing owns or frees it.
struct MosaicTile
{
    QColor colour;
    const char16_t *symbol;
};

// A rounded square in a colour with a white symbol; painted, not interactive.
class SymbolTile : public QWidget
{
public:
    SymbolTile(QColor fill, QString symbol, int side, qreal radius, qreal glyph, QWidget *parent)
        : QWidget(parent)
        , m_fill(std::move(fill))
        , m_symbol(std::move(symbol))
        , m_radius(radius)
        , m_glyph(glyph)
    {
        setFixedSize(side, side);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintPillShape(painter, rect(), {m_fill, std::nullopt, m_radius});
        SymbolGlyphs::draw(painter, rect(), m_symbol, m_glyph, Qt::white);
    }

private:
    QColor m_fill;
    QString m_symbol;
    qreal m_radius;
    qreal m_glyph;
};

} // namespace

const QColor &LibraryDoor::subInk()
{
    static const QColor colour(0x6B, 0x69, 0x83);
    return colour;
}

QString LibraryDoor::countText(int skillCount)
{
    return QString::number(skillCount) + QStringLiteral(" helpers");
}

LibraryDoor::LibraryDoor(QWidget *parent)
    : QAbstractButton(parent)
    , m_hover(new HoverMotion(this, hoverMs,
                              [this](qreal) {
                                  // The callback touches the body, the arrow and the glow's
                                  // colour, and the first two are set later in the constructor, so
                                  // no hover step may arrive before they exist.
                                  place();
                                  // The card is drawn by the door and not by the moving body, so
                                  // the door itself must repaint at each step.
                                  update();
                              }))
    , m_glow(new QGraphicsDropShadowEffect(this))
{
    setObjectName(QStringLiteral("libraryDoor"));
    setAccessibleName(QStringLiteral("Browse starter helpers"));
    setCursor(Qt::PointingHandCursor);
    m_body = new QWidget(this);
    // Qt withholds mouse events from the children too, so a click on the texts, the pill or the
    // arrow reaches the door button.
    m_body->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(m_body);
    row->setContentsMargins(20, 18, 20, 18);
    row->setSpacing(18);

    const MosaicTile tiles[6]
        = {{CardHue::email(), u"chart.line.uptrend.xyaxis"}, {QColor(0x2F, 0x6F, 0xE5), u"megaphone.fill"},
           {QColor(0xC9, 0x8A, 0x5E), u"tray.full.fill"},    {QColor(0x9A, 0x8C, 0x6B), u"doc.text.fill"},
           {QColor(0x8C, 0x7B, 0x4F), u"photo.fill"},        {QColor(0x9C, 0x7B, 0x57), u"calendar"}};
    auto *mosaic = new QWidget(m_body);
    mosaic->setObjectName(QStringLiteral("libraryMosaic"));
    auto *grid = new QGridLayout(mosaic);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    // Fills row by row, three to a row: tile 4 goes to row 1, column 1.
    for (int i = 0; i < 6; ++i)
        grid->addWidget(new SymbolTile(tiles[i].colour, QString::fromUtf16(tiles[i].symbol), 22, 7, 11, mosaic), i / 3,
                        i % 3);
    row->addWidget(mosaic);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(9);
    titleRow->addWidget(textLabel(QStringLiteral("Browse starter helpers"), AppFont::geist(16, QFont::DemiBold),
                                  AppColor::fg(), QStringLiteral("libraryDoorTitle"), m_body));
    m_count = new OutlinePill(countText(Library::entryCount()), AppFont::geistMono(11), AppColor::accentDeep(),
                              QMargins(8, 2, 8, 2), m_body, {QColor(255, 255, 255, 140), std::nullopt, -1});
    m_count->setObjectName(QStringLiteral("libraryDoorCount"));
    titleRow->addWidget(m_count);
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    // A no-break space before each separator keeps it at the end of the line it follows.
    QLabel *summary = textLabel(
        QStringLiteral("Sales & CRM \u00b7 marketing & ads \u00b7 your inbox \u00b7 research \u00b7 files & "
                       "images \u00b7 and more. If you can say it, it's probably in here.")
            .replace(QStringLiteral(" \u00b7 "), QStringLiteral("\u00a0\u00b7 ")),
        AppFont::geist(12.5), subInk(), QStringLiteral("libraryDoorSummary"), m_body);
    summary->setWordWrap(true);
    texts->addWidget(summary);
    row->addLayout(texts, 1);
    row->addSpacing(8);
    m_arrow = new SymbolTile(AppColor::accent(), QStringLiteral("arrow.right"), 38, 11, 17, m_body);
    m_arrow->setObjectName(QStringLiteral("libraryDoorArrow"));
    row->addWidget(m_arrow);

    m_glow->setBlurRadius(28);
    m_glow->setOffset(0, 8);
    setGraphicsEffect(m_glow); // the door owns it from here
    // Sets the resting glow before the first resize; it has to come after the body and the arrow
    // are built.
    place();
}

// The extra point pairs with place(), which gives the body height() - 1: content that needs 90
// makes the door 91, and the body gets its 90 back. Change one and the other must follow.
int LibraryDoor::heightForWidth(int width) const
{
    return m_body->layout()->hasHeightForWidth() ? m_body->layout()->totalHeightForWidth(width) + 1
                                                 : m_body->sizeHint().height() + 1;
}

QSize LibraryDoor::sizeHint() const
{
    const QSize body = m_body->sizeHint();
    return {body.width(), body.height() + 1};
}

bool LibraryDoor::isHovering() const
{
    return m_hover->hovering();
}

void LibraryDoor::setAnimated(bool animated)
{
    m_hover->setAnimated(animated);
}

MotionValue *LibraryDoor::lift() const
{
    return m_hover->motion();
}

void LibraryDoor::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    place();
}

void LibraryDoor::place()
{
    // Up to one point up while hovered, the arrow up to two more to the right.
    const qreal lift = m_hover->level();
    // At rest the body sits at y = 1 and when lifted at y = 0, with the same height. Rounding to
    // whole points makes it jump once, just past level 0.5.
    m_body->setGeometry(0, int(std::lround(1 - lift)), width(), height() - 1);
    // Rounds to whole points as well: level 0.2 gives 0, 0.25 gives 1 and 0.75 gives 2.
    const int shift = int(std::lround(2 * lift));
    m_arrow->setProperty("shifted", shift > 0);
    if (QLayout *layout = m_body->layout()) {
        // Laid out afresh, so the arrow's shift starts from its place.
        layout->invalidate();
        layout->activate();
        if (shift > 0)
            m_arrow->move(m_arrow->pos() + QPoint(shift, 0));
    }
    QColor glow = AppColor::accent();
    // Linear between the two opacities: level 0.5 gives 0.10 + 0.08 * 0.5 = 0.14.
    glow.setAlphaF(float(restGlow + (hoverGlow - restGlow) * lift));
    m_glow->setColor(glow);
}

void LibraryDoor::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a point in on each side, since a one-point pen straddles its path; the outline then
    // stays inside the body's rectangle.
    const QRectF card = QRectF(m_body->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(card.topLeft(), card.bottomRight());
    fill.setColorAt(0, AppColor::peach());
    fill.setColorAt(1, AppColor::peach2());
    QColor outline = AppColor::accent();
    outline.setAlphaF(0.22);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(card, 16, 16);
}

} // namespace quillstead
