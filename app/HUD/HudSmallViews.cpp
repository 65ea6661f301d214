/*
 * Paints the small parts of the voice panel by hand: card and tile grounds, key caps, level bars,
 * the working dots, copy feedback and the microphone name. Setters store a value and mostly ask
 * for a repaint, and paintEvent() draws from what is stored. Cards, icon tiles and key caps keep
 * their rounded ground in a RoundedFillCache, while the other rounded grounds are drawn afresh
 * through fillRounded(). Waveform and ProcessingDot start their motion when shown and stop it when
 * hidden, so a hidden panel causes no repaints from them. Where sizeHint() and paintEvent() both
 * measure text they must use the same font and insets, or text is cut off.
 */
#include "app/HUD/HudSmallViews.h"

#include "core/Services/Async/Clock.h"
#include "ui/DesignTokens.h"
#include "ui/OpacityFade.h"
#include "ui/SymbolGlyphs.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTimeZone>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace quillstead {

namespace HudColors {

// The level is a grey value from 0 to 1, so white(1, 0.08) is pure white at 8 % opacity while a
// level of 0.9 is a light grey.
QColor white(double level, double opacity)
{
    return QColor::fromRgbF(float(level), float(level), float(level), float(opacity));
}

QColor black(double opacity)
{
    return QColor::fromRgbF(0, 0, 0, float(opacity));
}

QColor systemGrey()
{
    return QColor(0x6E, 0x6E, 0x73);
}

QColor systemRed()
{
    return QColor(0xFF, 0x3B, 0x30);
}

} // namespace HudColors

namespace {

// An invalid stroke, the default, means no outline. The painter comes back with antialiasing on
// and, after a stroke, with the stroke's pen still set.
void fillRounded(QPainter &painter, const QRectF &rect, qreal radius, const QColor &fill, const QColor &stroke = {})
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset puts the centre of the one-wide outline on pixel centres: on a 36 wide
    // rect the path runs from 0.5 to 35.5 and the line covers 0 to 36 without being clipped.
    path.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(path, fill);
    if (stroke.isValid()) {
        painter.setPen(QPen(stroke, 1));
        painter.drawPath(path);
    }
}

} // namespace

// --- RoundedFillCache ---------------------------------------------------------------------------

void RoundedFillCache::paint(QPainter &painter, const QRect &rect, qreal radius, const QColor &fill,
                             const QColor &stroke)
{
    // The image is kept in device pixels so that it stays sharp on scaled screens: a 36 by 36 tile
    // at a ratio of 1.5 is cached as 54 by 54.
    const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (QSizeF(rect.size()) * scale).toSize();
    // A QImage without pixels is null and cannot be painted on, so an empty rect leaves the cache
    // as it was.
    if (pixels.isEmpty())
        return;
    // Everything that changes the picture has to be compared here and stored below, or a stale
    // image would be drawn. The position is left out because the image is drawn from its own
    // origin and placed at the rect's corner at the end.
    if (m_image.size() != pixels || m_image.devicePixelRatio() != scale || m_radius != radius || m_fill != fill
        || m_stroke != stroke) {
        m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        // Set before the painter opens, so the drawing below works in logical units, and the
        // finished image also takes up its logical size when it is drawn.
        m_image.setDevicePixelRatio(scale);
        m_image.fill(Qt::transparent);
        QPainter onImage(&m_image);
        fillRounded(onImage, QRect(QPoint(0, 0), rect.size()), radius, fill, stroke);
        m_radius = radius;
        m_fill = fill;
        m_stroke = stroke;
    }
    painter.drawImage(rect.topLeft(), m_image);
}

// --- HudCardFrame -------------------------------------------------------------------------------

HudCardFrame::HudCardFrame(Look look, QWidget *parent)
    : QWidget(parent)
    , m_look(look)
{
    setMaximumWidth(560);
    setContentsMargins(16, 14, 16, 14);
}

void HudCardFrame::setOpaque(bool opaque)
{
    if (m_opaque == opaque)
        return;
    m_opaque = opaque;
    update();
}

void HudCardFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool glass = m_look == Look::glass;
    const QColor stroke = glass ? HudColors::white(1, 0.06) : HudColors::black(0.06);
    if (m_opaque) {
        // Every pixel solid, the hairline too: an edge half covered would come out dark.
        painter.fillRect(rect(), glass ? AppColor::hudGlass() : AppColor::sideMark());
        painter.setPen(stroke);
        // The hairline is translucent, so it has to come after the solid fill to end up opaque. A
        // one-wide pen draws the right and bottom edges one pixel past the rect's size, hence the
        // - 1.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        return;
    }
    m_ground.paint(painter, rect(), 18, glass ? AppColor::faded(AppColor::hudGlass(), 0.94) : AppColor::sideMark(),
                   stroke);
}

// --- HudIconTile --------------------------------------------------------------------------------

HudIconTile::HudIconTile(QColor fill, QString symbol, QColor symbolColour, QWidget *parent)
    : QWidget(parent)
    , m_fill(std::move(fill))
    , m_symbol(std::move(symbol))
    , m_symbolColour(std::move(symbolColour))
{
    setFixedSize(36, 36);
    // The layout is left empty here: a widget added to it sits centred on top of the painted tile,
    // and with an empty symbol it has the tile to itself.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignCenter);
}

void HudIconTile::setFill(const QColor &fill)
{
    if (m_fill == fill)
        return;
    m_fill = fill;
    update();
}

// Repaints on each call, without the comparison setFill() makes.
void HudIconTile::setSymbol(const QString &symbol, const QColor &colour)
{
    m_symbol = symbol;
    m_symbolColour = colour;
    update();
}

void HudIconTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_ground.paint(painter, rect(), 10, m_fill);
    if (!m_symbol.isEmpty())
        SymbolGlyphs::draw(painter, QRectF(rect()), m_symbol, 14, m_symbolColour);
}

// --- HudKeyCap ----------------------------------------------------------------------------------

qreal HudKeyCap::fontSize(Size size)
{
    return size == Size::small ? 11 : size == Size::medium ? 12.5 : 14;
}

int HudKeyCap::side(Size size)
{
    return size == Size::small ? 20 : size == Size::medium ? 24 : 28;
}

qreal HudKeyCap::radius(Size size)
{
    return size == Size::small ? 5 : size == Size::medium ? 6 : 7;
}

namespace {
// Used for both measuring and drawing, so a cap's width fits its label. The generic monospace
// family replaces the one AppFont sets.
QFont keyCapFont(qreal size)
{
    QFont font = AppFont::system(size, QFont::Medium);
    font.setStyleHint(QFont::Monospace);
    font.setFamilies({QStringLiteral("monospace")});
    return font;
}
} // namespace

HudKeyCap::HudKeyCap(const QString &label, Size size, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
    , m_size(size)
{
    setObjectName(QStringLiteral("hudKeyCap"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void HudKeyCap::setLabel(const QString &label)
{
    if (m_label == label)
        return;
    m_label = label;
    // The size policy is fixed, so the size hint is the width the layout gives. Without this call
    // a longer label would be drawn in the old width.
    updateGeometry();
    update();
}

void HudKeyCap::setCapSize(Size size)
{
    if (m_size == size)
        return;
    m_size = size;
    updateGeometry();
    update();
}

QSize HudKeyCap::sizeHint() const
{
    const QFontMetricsF metrics(keyCapFont(fontSize(m_size)));
    const int s = side(m_size);
    // A word ("Super") keeps the corner radius clear on either side; one glyph stays square.
    const qreal text = metrics.horizontalAdvance(m_label) + 2 * radius(m_size);
    // The side is the least width. A medium cap has side 24 and radius 6: a glyph 9 wide needs 21
    // and stays 24 square, while a word 40.2 wide needs 52.2 and gets 53.
    return {std::max(s, int(std::ceil(text))), s};
}

void HudKeyCap::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_ground.paint(painter, rect(), radius(m_size), HudColors::white(1, 0.08), HudColors::white(1, 0.12));
    painter.setFont(keyCapFont(fontSize(m_size)));
    painter.setPen(HudColors::white(0.96));
    painter.drawText(rect(), Qt::AlignCenter, m_label);
}

// --- Waveform -----------------------------------------------------------------------------------

Waveform::Waveform(Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_clock(clock)
{
    setObjectName(QStringLiteral("hudWaveform"));
    setFixedSize(74, 18);
    for (double &seed : m_seeds)
        seed = 0.2 + 0.7 * QRandomGenerator::global()->generateDouble();
    m_tick.setInterval(frameMs);
    connect(&m_tick, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

// Asks for no repaint: the next tick picks the value up, so levels may arrive faster than frames
// at no extra drawing cost.
void Waveform::setLevel(float level)
{
    m_level = level;
}

double Waveform::barHeight(double seed, float level, int index, double seconds)
{
    const double wave = (std::sin(index * 0.55 + seconds * 5) + 1) * 0.5;
    const double base = 0.2 + 0.15 * wave;
    const double gain = 0.35 + 0.65 * seed;
    const double height = (gain * double(level) * 0.85 + base) * 18;
    // A level that is not a number would compare false in std::min and come out as a full bar, so
    // it is turned into the lowest one here.
    if (!std::isfinite(height))
        return 3;
    return std::max(3.0, std::min(18.0, height));
}

double Waveform::nowSeconds() const
{
    // Built once and reused for each frame. The seconds are counted from a fixed date and not from
    // the moment of showing, so the ripple does not start over when the widget comes back.
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return double(reference.msecsTo(m_clock.now())) / 1000.0;
}

void Waveform::paintBars(QPainter &painter, double seconds) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(HudColors::white(1, 0.85));
    for (int index = 0; index < bars; ++index) {
        const double h = barHeight(m_seeds[std::size_t(index)], m_level, index, seconds);
        // Bars are 2.5 wide with gaps of 3, so index 13 ends exactly at the widget's width of 74.
        // Half the spare height goes above: a bar 12 high starts at 3.
        painter.drawRoundedRect(QRectF(index * 5.5, (18 - h) / 2, 2.5, h), 1.25, 1.25);
    }
}

void Waveform::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBars(painter, nowSeconds());
}

void Waveform::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_tick.start();
}

void Waveform::hideEvent(QHideEvent *event)
{
    m_tick.stop();
    QWidget::hideEvent(event);
}

// --- ProcessingDot ------------------------------------------------------------------------------

ProcessingDot::ProcessingDot(QWidget *parent)
    : QWidget(parent)
    , m_pulse(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("hudProcessingDot"));
    setFixedSize(sizeHint());
    // From full strength and back to it: where transitions do not play the dot rests there, a
    // clear mark rather than its faintest.
    m_pulse->setStartValue(1.0);
    m_pulse->setKeyValueAt(0.5, 0.0);
    m_pulse->setEndValue(1.0);
    m_pulse->setDuration(1400); // 0.7 s each way
    m_pulse->setEasingCurve(QEasingCurve::InOutSine);
    // Loops without end, so hideEvent() has to stop it.
    m_pulse->setLoopCount(-1);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_phase = value.toReal();
        update();
    });
}

void ProcessingDot::paintEvent(QPaintEvent *)
{
    // Three dots, the mark of work under way: one dot alone in the tile read as a blank. Pulsing, the
    // later dots fade sooner, so the strength runs along the row; at rest all three are full.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(HudColors::white(1, 0.9));
    // The free width is shared among the gaps between dots, which needs at least two dots.
    const qreal gap = (width() - dots * dotSize) / qreal(dots - 1);
    for (int i = 0; i < dots; ++i) {
        // A higher power fades sooner: at phase 0.5 the strengths are 0.5, 0.25 and 0.125, for
        // opacities of about 0.68, 0.51 and 0.43. At phase 1 each power is 1.
        const qreal strength = std::pow(m_phase, qreal(1 + i));
        painter.setOpacity(0.35 + 0.65 * strength);
        const qreal d = dotSize * (0.8 + 0.2 * strength);
        // Placed by the full dot size and not by the pulsing diameter, so a dot shrinks about its
        // own centre and the row does not shift.
        const QPointF centre(dotSize / 2.0 + i * (dotSize + gap), height() / 2.0);
        painter.drawEllipse(centre, d / 2, d / 2);
    }
}

void ProcessingDot::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (Transitions::play())
        m_pulse->start();
}

void ProcessingDot::hideEvent(QHideEvent *event)
{
    m_pulse->stop();
    // Stopping leaves the phase wherever the pulse was. Without the reset, a later show with
    // transitions off would rest on a half-faded row.
    m_phase = 1;
    QWidget::hideEvent(event);
}

// --- CopiedBadge --------------------------------------------------------------------------------

CopiedBadge::CopiedBadge(QWidget *parent)
    : QWidget(parent)
    , m_spring(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("hudCopiedBadge"));
    setFixedSize(36, 36);
    m_spring->setStartValue(0.0);
    m_spring->setEndValue(1.0);
    m_spring->setDuration(320);
    // OutBack runs past 1 before it settles, which is why paintEvent() lets the pop go above 1.
    m_spring->setEasingCurve(QEasingCurve::OutBack);
    connect(m_spring, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_pop = value.toReal();
        update();
    });
}

void CopiedBadge::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The pop plays once per badge: after it has arrived, hiding and showing again leaves the
    // badge at rest.
    if (m_pop >= 1)
        return;
    if (Transitions::play()) {
        m_spring->start();
    } else {
        // Without the animation nothing else would raise the pop, and the badge would stay
        // transparent.
        m_pop = 1;
        update();
    }
}

void CopiedBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Opacity stops at 1 while the scale may overshoot: at pop 0 the tile is invisible at 0.55 of
    // its size, at 1.1 it is opaque at 1.045, and at 1 it rests at full size.
    const qreal pop = std::clamp(m_pop, 0.0, 1.2);
    painter.setOpacity(std::clamp(pop, 0.0, 1.0));
    const qreal scale = 0.55 + 0.45 * pop;
    // Moves the origin to the middle of the 36 wide badge and back, so it grows from its centre
    // and not from the top left corner.
    painter.translate(18, 18);
    painter.scale(scale, scale);
    painter.translate(-18, -18);
    fillRounded(painter, QRectF(0, 0, 36, 36), 10, AppColor::faded(AppColor::accent(), 0.16));
    SymbolGlyphs::draw(painter, QRectF(0, 0, 36, 36), u"doc.on.clipboard.fill", 14, AppColor::accentInk());
    const qreal check = 0.1 + 0.9 * pop;
    painter.translate(31, 31);
    // This scale multiplies the tile's, as the painter still carries that one: at pop 0 the mark
    // is 0.1 of 0.55, about a twentieth of its size, and at pop 1 both factors are 1.
    painter.scale(check, check);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColor::sideMark());
    painter.drawEllipse(QPointF(0, 0), 7, 7);
    SymbolGlyphs::draw(painter, QRectF(-7, -7, 14, 14), u"checkmark.circle.fill", 12,
                       QColor::fromRgbF(0.2f, 0.55f, 0.3f));
}

// --- PasteHintCap -------------------------------------------------------------------------------

namespace {
// Draws the key's ground itself and leaves the text, its alignment and its margins to QLabel.
class PasteKey : public QLabel
{
public:
    PasteKey(const QString &label, PasteHintCap::Ground ground, QWidget *parent)
        : QLabel(label, parent)
        , m_glass(ground == PasteHintCap::Ground::glass)
    {
        QFont font = AppFont::system(12, QFont::DemiBold);
        font.setStyleHint(QFont::Monospace);
        setFont(font);
        setAlignment(Qt::AlignCenter);
        // A single letter gets a 22 wide square, while the side margins let a word such as "Ctrl"
        // widen the key.
        setMinimumSize(22, 22);
        setContentsMargins(5, 0, 5, 0);
        QPalette p = palette();
        p.setColor(QPalette::WindowText, m_glass ? HudColors::white(0.9) : AppColor::fgSoft());
        setPalette(p);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        if (m_glass)
            fillRounded(painter, rect(), 6, HudColors::white(1, 0.1), HudColors::white(1, 0.18));
        else
            fillRounded(painter, rect(), 6, HudColors::black(0.05), HudColors::black(0.12));
        // QLabel opens its own painter on this widget, and two painters may not be active on one
        // device, so this one has to end first.
        painter.end();
        QLabel::paintEvent(event);
    }

private:
    bool m_glass;
};
} // namespace

// The parent owns the returned key. With a null parent the caller does.
QWidget *PasteHintCap::cap(const QString &label, QWidget *parent, Ground ground)
{
    auto *key = new PasteKey(label, ground, parent);
    key->setObjectName(QStringLiteral("pasteKey"));
    return key;
}

PasteHintCap::PasteHintCap(QWidget *parent)
    : PasteHintCap(Ground::light, parent)
{
}

PasteHintCap::PasteHintCap(Ground ground, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("hudPasteHint"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addWidget(cap(QStringLiteral("Ctrl"), this, ground), 0, Qt::AlignVCenter);
    layout->addWidget(cap(QStringLiteral("V"), this, ground), 0, Qt::AlignVCenter);
}

// --- DictationCopyButton ------------------------------------------------------------------------

DictationCopyButton::DictationCopyButton(const QString &text, QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("hudCopyButton"));
    setAccessibleName(QStringLiteral("Copy dictation"));
    // A click copies without moving the keyboard focus to the button.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setText(QStringLiteral("Copy"));
    setCopyText(text);
    connect(this, &QAbstractButton::clicked, this, &DictationCopyButton::copy);
}

void DictationCopyButton::setCopyText(const QString &text)
{
    m_text = text;
    // With no text the button is disabled, so a click cannot replace the clipboard's content with
    // nothing.
    setEnabled(!text.isEmpty());
}

void DictationCopyButton::copy()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_text);
    m_done = true;
    setText(QStringLiteral("Copied"));
    // "Copied" is wider than "Copy", so the layout has to ask for the size again.
    updateGeometry();
    update();
}

QSize DictationCopyButton::sizeHint() const
{
    const QFontMetricsF metrics(AppFont::system(11.5, QFont::Medium));
    // The width is 10 of padding on each side, a 12 wide icon, a gap of 5 and the text.
    // paintEvent() relies on the same sums: the text starts at 27 and loses 37 of the width, so
    // change both together.
    return {int(std::ceil(20 + 12 + 5 + metrics.horizontalAdvance(text()))), int(std::ceil(12 + metrics.height()))};
}

void DictationCopyButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(isEnabled() ? 1 : 0.45);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    fillRounded(painter, box, box.height() / 2, HudColors::black(0.05), HudColors::black(0.12));
    SymbolGlyphs::draw(painter, QRectF(10, 0, 12, height()), m_done ? u"checkmark" : u"doc.on.doc", 11,
                       AppColor::fgSoft());
    painter.setFont(AppFont::system(11.5, QFont::Medium));
    painter.setPen(AppColor::fgSoft());
    painter.drawText(QRectF(27, 0, width() - 37, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

// --- MicNameTag ---------------------------------------------------------------------------------

MicNameTag::MicNameTag(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("hudMicName"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setVisible(false);
}

// No name and an empty name count as the same. The tag starts hidden with an empty name, so either
// one leaves it untouched at first.
void MicNameTag::setName(const std::optional<QString> &name)
{
    const QString value = name.value_or(QString());
    if (value == m_name)
        return;
    m_name = value;
    // No name: no tag and no room taken.
    setVisible(!m_name.isEmpty());
    setToolTip(m_name);
    updateGeometry();
    update();
}

QString MicNameTag::shownText() const
{
    const QFontMetricsF metrics(AppFont::system(10.5));
    // The 16 is the 12 wide icon and a gap of 4, as in paintEvent() and the size hints. Below that
    // width the room is held at 0 and not negative. Shortening in the middle keeps both ends of
    // the name readable, and the tooltip has it whole.
    return metrics.elidedText(m_name, Qt::ElideMiddle, std::max(0, width() - 16));
}

QSize MicNameTag::sizeHint() const
{
    // The whole advance, rounded up: the rounded whole-pixel one can fall short of the text, which
    // is then shortened at the very width it asked for.
    const QFontMetricsF metrics(AppFont::system(10.5));
    return {16 + int(std::ceil(metrics.horizontalAdvance(m_name))), int(std::ceil(metrics.height()))};
}

QSize MicNameTag::minimumSizeHint() const
{
    const QFontMetrics metrics(AppFont::system(10.5));
    // Far less than a long name needs, so a tight layout may squeeze the tag down to a letter on
    // each side of the ellipsis, and shownText() shortens the name to fit.
    return {16 + metrics.horizontalAdvance(QStringLiteral("M…M")), metrics.height()};
}

void MicNameTag::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor colour = HudColors::white(1, 0.48);
    SymbolGlyphs::draw(painter, QRectF(0, 0, 12, height()), u"mic", 10.5, colour);
    painter.setFont(AppFont::system(10.5));
    painter.setPen(colour);
    painter.drawText(QRectF(16, 0, width() - 16, height()), Qt::AlignVCenter | Qt::AlignLeft, shownText());
}

} // namespace quillstead
