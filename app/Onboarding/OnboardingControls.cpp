/*
 * Draws the small controls of the onboarding screens: a pill button, two links, a breathing dot, a
 * row of notes, a line of legal links and swaying bars. Colours and type come from OnbColor and
 * OnbFont. The self-painted controls work out their look afresh in paintEvent from a little state,
 * so a state change needs only update(). The two animated ones start their animation or timer in
 * showEvent and stop it in hideEvent, so they ask for no repaints while hidden. OnbButton paints
 * only its pill; its title is a child label, so size comes from the row layout and a fade has to
 * reach the label separately.
 */
#include "app/Onboarding/OnboardingControls.h"

#include "app/Onboarding/OnboardingLook.h"
#include "app/Services/Diagnostics/SupportLinks.h"
#include "core/Services/Async/Clock.h"
#include "ui/FirstFocus.h"
#include "ui/LabelLinks.h"
#include "ui/SymbolGlyphs.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace quillstead {

namespace {

constexpr double referenceDateOffset = 978307200.0; // 2001-01-01 in Unix seconds

// A radius of half the shorter side rounds the short ends fully: a 120 by 40 button gets 20, a 2
// by 12 bar gets 1. OnbButton and WaveformBars both draw with it.
QPainterPath capsule(const QRectF &rect)
{
    QPainterPath path;
    const qreal radius = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

// ---- OnbButton

OnbButton::OnbButton(const QString &title, Style style, bool big, QWidget *parent)
    : QPushButton(parent)
    , m_style(style)
    , m_big(big)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    // The button's own text stays empty because the label shows the title, so the accessible name
    // has to be given here and again in setTitle.
    setAccessibleName(title);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(padding(big));
    m_row->setSpacing(8);
    // The row starts as stretch, title, stretch. The equal stretches centre the content when the
    // button is wider than its hint, and place() relies on the first one being item 0.
    m_row->addStretch(1);
    m_title = new QLabel(title, this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setObjectName(QStringLiteral("onbButtonTitle"));
    m_title->setFont(titleFont(big));
    // Without this the label would take the presses that land on the words, and the button would
    // miss them.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Inside a push button a label would draw with the button's text role, not the colour set here.
    m_title->setForegroundRole(QPalette::WindowText);
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, colours(style).text);
    m_title->setPalette(palette);
    m_row->addWidget(m_title);
    m_row->addStretch(1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void OnbButton::setFullWidth(bool fullWidth)
{
    m_fullWidth = fullWidth;
    // Only the horizontal policy changes; the height stays fixed at the size hint in both modes.
    setSizePolicy(fullWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
}

void OnbButton::setTitle(const QString &title)
{
    m_title->setText(title);
    setAccessibleName(title);
    updateGeometry();
}

// Adopts the view into the row at the given item index. The view lets the mouse through like the
// title does, so a click on an icon still presses the button.
void OnbButton::place(QWidget *view, int index)
{
    view->setParent(this);
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_row->insertWidget(index, view);
    updateGeometry();
}

void OnbButton::setLeading(QWidget *view)
{
    // The old view is deleted, which also takes it out of the row, so the indexes below count only
    // what remains. Passing null just removes it.
    delete m_leading;
    m_leading = view;
    // Index 1 is right after the opening stretch and so directly before the title.
    if (view)
        place(view, 1);
}

void OnbButton::setTrailing(QWidget *view)
{
    delete m_trailing;
    m_trailing = view;
    // The title's index depends on the leading view: it is 1 without one and 2 with one, so the
    // trailing view goes to 2 or 3. Looking it up lets the two setters be called in either order.
    if (view)
        place(view, m_row->indexOf(m_title) + 1);
}

QSize OnbButton::sizeHint() const
{
    // The layout's hint already includes the padding set as its margins: a big button measures its
    // content plus 56 across and 28 down.
    return m_row->sizeHint();
}

OnbButton::Colours OnbButton::colours(Style style)
{
    switch (style) {
    case Style::primary:
        // The application's one primary colour, as the cards' and the main window's primary buttons.
        return {Qt::white, OnbColor::accent(), std::nullopt};
    case Style::accent:
        return {Qt::white, OnbColor::accent(), std::nullopt};
    case Style::ghost:
        return {OnbColor::fgSoft(), OnbColor::bgElev(), OnbColor::hairlineStrong()};
    case Style::tertiary:
        // Tertiary leaves the switch for the return below it: muted text on a transparent fill,
        // with no outline.
        break;
    }
    return {OnbColor::muted(), Qt::transparent, std::nullopt};
}

QFont OnbButton::titleFont(bool big)
{
    return OnbFont::sans(big ? 15 : 14, QFont::Medium);
}

QMargins OnbButton::padding(bool big)
{
    return big ? QMargins(28, 14, 28, 14) : QMargins(22, 11, 22, 11);
}

void OnbButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Disabled is tested first, so it wins over pressed. The painter's opacity covers the pill
    // only; changeEvent fades the title label.
    if (!isEnabled())
        painter.setOpacity(0.5);
    else if (isDown())
        painter.setOpacity(0.8);
    const Colours look = colours(m_style);
    const QRectF frame = QRectF(rect());
    const QPainterPath shape = capsule(frame);
    painter.fillPath(shape, look.fill);
    if (look.outline) {
        // Stroked on the edge and clipped to the shape: the inner half of the line shows.
        painter.setClipPath(shape);
        painter.setPen(QPen(*look.outline, 2));
        painter.drawPath(shape);
    }
}

void OnbButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        // The title is a child label: fade it with the fill.
        QPalette palette = m_title->palette();
        // The fade starts from the style's colour, not from the label's present one, so repeated
        // disabling cannot add up: an opaque text goes to alpha 0.5 and comes back to 1 when
        // enabled.
        QColor text = colours(m_style).text;
        if (!isEnabled())
            text.setAlphaF(text.alphaF() * 0.5);
        palette.setColor(QPalette::WindowText, text);
        m_title->setPalette(palette);
    }
    QPushButton::changeEvent(event);
}

// ---- OnbTextLink

OnbTextLink::OnbTextLink(const QString &title, QWidget *parent)
    : PlainTextButton(title, Look{OnbFont::sans(13), OnbColor::muted(), {}, {}, {}, {}, false, {}, 12}, parent)
{
    setCursor(Qt::PointingHandCursor);
}

// ---- OnbHelpLink

namespace {

constexpr qreal helpGlyphSize = 11;

// An absent address gives the short question; a present one is appended as it stands, even if
// empty.
QString helpText(const std::optional<QString> &email)
{
    if (!email)
        return QStringLiteral("Need help?");
    return QStringLiteral("Need help? Email ") + *email;
}

} // namespace

OnbHelpLink::OnbHelpLink(const std::optional<QString> &supportEmail, QWidget *parent)
    : QAbstractButton(parent)
{
    // The base class only stores the text. sizeHint and paintEvent both read it back, so what is
    // measured is what is drawn.
    setText(helpText(supportEmail));
    setAccessibleName(text());
    setToolTip(QStringLiteral("Help & feedback"));
    // On the Tab chain, but a screen that appears starts on its own controls.
    setFocusPolicy(Qt::StrongFocus);
    FirstFocus::passOver(*this);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Colour and underline both derive from m_hovering, so setHovering has nothing else to keep in
// step.
QColor OnbHelpLink::currentColour() const
{
    return m_hovering ? OnbColor::accent() : OnbColor::muted();
}

QFont OnbHelpLink::currentFont() const
{
    QFont font = OnbFont::sans(11.5);
    font.setUnderline(m_hovering);
    return font;
}

QSize OnbHelpLink::sizeHint() const
{
    const QFontMetricsF metrics(currentFont());
    // Glyph, a gap of 4, then the words: a text 120.3 wide gives 135.3, rounded up to 136 so the
    // last letter is not cut. The same 4 is used in paintEvent and must change with it.
    const qreal width = helpGlyphSize + 4 + metrics.horizontalAdvance(text());
    const qreal height = std::max(metrics.height(), helpGlyphSize);
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void OnbHelpLink::setHovering(bool hovering)
{
    // Repaints only on a real change of state.
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    update();
}

void OnbHelpLink::enterEvent(QEnterEvent *event)
{
    setHovering(true);
    QAbstractButton::enterEvent(event);
}

void OnbHelpLink::leaveEvent(QEvent *event)
{
    setHovering(false);
    QAbstractButton::leaveEvent(event);
}

void OnbHelpLink::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = currentColour();
    // The glyph's box is centred on the height: in a widget 15 high it starts at 2.
    const QRectF glyph(0, (height() - helpGlyphSize) / 2, helpGlyphSize, helpGlyphSize);
    SymbolGlyphs::draw(painter, glyph, u"questionmark.circle", helpGlyphSize, colour);
    painter.setFont(currentFont());
    painter.setPen(colour);
    painter.drawText(QRectF(helpGlyphSize + 4, 0, width() - helpGlyphSize - 4, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
}

// ---- LiveDot

LiveDot::LiveDot(qreal size, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
{
    // Fixed at the full-breath size, rounded up, so the breathing never changes the layout around
    // the dot.
    setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
    m_breath = new QVariantAnimation(this);
    // One breath in and out every two seconds, each half easing in and out.
    m_breath->setDuration(2000);
    m_breath->setStartValue(0.0);
    // The value rises from 0 to 1 at the middle of the loop and returns to 0 at its end, so the
    // next loop begins without a jump.
    m_breath->setKeyValueAt(0.5, 1.0);
    m_breath->setEndValue(0.0);
    m_breath->setEasingCurve(QEasingCurve::InOutSine);
    // A count of -1 loops until stopped, which is why hideEvent has to stop it.
    m_breath->setLoopCount(-1);
    connect(m_breath, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_pulse = value.toReal();
        update();
    });
}

bool LiveDot::animating() const
{
    return m_breath->state() == QAbstractAnimation::Running;
}

void LiveDot::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_breath->start();
}

void LiveDot::hideEvent(QHideEvent *event)
{
    m_breath->stop();
    QWidget::hideEvent(event);
}

void LiveDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a breath, a pulse of 0.5, gives scale 0.85 and opacity 0.8; a dot of size 8 is then 6.8
    // across.
    const qreal scale = 0.7 + 0.3 * m_pulse;
    painter.setOpacity(0.6 + 0.4 * m_pulse);
    const qreal diameter = m_size * scale;
    // Growing around the centre keeps the dot in place as its diameter changes.
    const QPointF centre = QRectF(rect()).center();
    painter.setPen(Qt::NoPen);
    painter.setBrush(OnbColor::accent());
    painter.drawEllipse(centre, diameter / 2, diameter / 2);
}

// ---- TrustLine

namespace {

// The separator between two notes, a widget of its own so that the row layout spaces it like the
// labels.
class TrustDot : public QWidget
{
public:
    explicit TrustDot(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(3, 3);
        setObjectName(QStringLiteral("trustDot"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(OnbColor::muted2());
        painter.drawEllipse(QRectF(rect()));
    }
};

} // namespace

TrustLine::TrustLine(const QStringList &items, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addStretch(1);
    for (qsizetype i = 0; i < items.size(); ++i) {
        // A dot goes before each item but the first: three items give two dots, one item or none
        // gives no dots.
        if (i > 0) {
            row->addWidget(new TrustDot(this), 0, Qt::AlignVCenter); // parent: this
            ++m_dots;
        }
        auto *label = new QLabel(items[i], this); // parent: this
        label->setTextFormat(Qt::PlainText);
        label->setObjectName(QStringLiteral("trustItem"));
        label->setFont(OnbFont::mono(11));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, OnbColor::muted2());
        label->setPalette(palette);
        row->addWidget(label);
    }
    row->addStretch(1);
}

// ---- AgreeLine

AgreeLine::AgreeLine(const QString &prefix, QWidget *parent)
    : AgreeLine(prefix, SupportLinks::webBase(), parent)
{
}

// Builds the sentence as HTML and then adds an inline style to its links. The replacement matches
// the exact start of an anchor whose first attribute is href, so it depends on how
// SupportLinks::toHtml writes its links.
AgreeLine::AgreeLine(const QString &prefix, const QString &webBase, QWidget *parent)
    : QLabel(parent)
{
    // The links keep the sentence's colour and no underline: only the pointer tells them apart.
    QString html = SupportLinks::toHtml(SupportLinks::agreeText(prefix, webBase));
    html.replace(QStringLiteral("<a href="),
                 QStringLiteral("<a style=\"color:%1; text-decoration:none\" href=").arg(OnbColor::muted().name()));
    setTextFormat(Qt::RichText);
    setText(html);
    // The label opens a clicked link through the desktop itself, so no linkActivated handler is
    // needed.
    setOpenExternalLinks(true);
    setWordWrap(true);
    setFont(OnbFont::sans(12));
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, OnbColor::muted());
    palette.setColor(QPalette::Link, OnbColor::muted());
    setPalette(palette);
    setObjectName(QStringLiteral("agreeLine"));
    // Each link a stop of its own, named by its words.
    LabelLinks::expose(*this);
}

// ---- WaveformBars

namespace {

constexpr qreal barWidth = 2;
constexpr qreal barGap = 2;
constexpr qreal waveHeight = 12;

} // namespace

WaveformBars::WaveformBars(int bars, QWidget *parent)
    : QWidget(parent)
    , m_bars(std::max(0, bars))
{
    // Needs m_bars, which the initialiser list has already set. Inside the constructor the call
    // reaches this class's own sizeHint.
    setFixedSize(sizeHint());
    m_tick = new QTimer(this);
    m_tick->setInterval(80);
    // update is overloaded; this picks the form without arguments. The tick carries no phase, it
    // only asks for a repaint.
    connect(m_tick, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

QSize WaveformBars::sizeHint() const
{
    // The gaps number one fewer than the bars: 5 bars take 5 * 2 + 4 * 2 = 18. Zero is handled
    // apart, since the formula would give -2.
    const qreal width = m_bars > 0 ? m_bars * barWidth + (m_bars - 1) * barGap : 0;
    return QSize(int(width), int(waveHeight));
}

bool WaveformBars::running() const
{
    return m_tick->isActive();
}

qreal WaveformBars::barHeight(int index, double seconds)
{
    // The absolute sine runs from 0 to 1, so the height runs from 4 to 12, the full waveHeight.
    // The 0.6 per index shifts each bar against its neighbour: at 0 seconds bar 0 is 4 high and
    // bar 1 about 8.5.
    return std::abs(std::sin(0.6 * index + 4 * seconds)) * 8 + 4;
}

void WaveformBars::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // With no bars there is nothing to draw, so the timer stays off and running() stays false.
    if (m_bars > 0)
        m_tick->start();
}

void WaveformBars::hideEvent(QHideEvent *event)
{
    m_tick->stop();
    QWidget::hideEvent(event);
}

void WaveformBars::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor fill = OnbColor::accent();
    fill.setAlphaF(0.85);
    // One reading serves all bars of a frame. Taking the phase from the clock and not from a tick
    // count means late or dropped ticks do not slow the sway. Dividing by 1000.0 keeps the
    // fraction of a second.
    const double seconds = Clock::shared().now().toMSecsSinceEpoch() / 1000.0 - referenceDateOffset;
    for (int i = 0; i < m_bars; ++i) {
        const qreal h = barHeight(i, seconds);
        // Bars start 4 apart and grow from the middle line: one 4 high in the 12-high widget
        // starts at 4.
        const QRectF bar(i * (barWidth + barGap), (height() - h) / 2, barWidth, h);
        painter.fillPath(capsule(bar), fill);
    }
}

} // namespace quillstead
