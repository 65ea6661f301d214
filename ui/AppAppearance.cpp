#include "ui/AppAppearance.h"

#include "ui/DesignTokens.h"
#include "ui/SymbolAccessibility.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>

namespace quillstead::AppAppearance {

namespace {

// A translucent token laid over an opaque ground, for the palette roles that must be opaque.
QColor over(const QColor &top, const QColor &ground)
{
    const qreal a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + ground.redF() * (1 - a)),
                            float(top.greenF() * a + ground.greenF() * (1 - a)),
                            float(top.blueF() * a + ground.blueF() * (1 - a)));
}

// A double chevron pointing along the bar (right, down, or left for right-to-left text), drawn at the
// size a button asks for when it first shows it: every menu bar asks for the icon as it is built, and
// almost none ever overflows.
class ChevronIconEngine final : public QIconEngine
{
public:
    explicit ChevronIconEngine(qreal rotation)
        : m_rotation(rotation)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(QRectF(rect).center());
        painter->rotate(m_rotation);
        const qreal scale = std::min(rect.width(), rect.height()) / 16.0;
        painter->scale(scale, scale);
        QPainterPath chevrons;
        for (const qreal x : {-4.0, 1.0}) {
            chevrons.moveTo(x, -4);
            chevrons.lineTo(x + 4, 0);
            chevrons.lineTo(x, 4);
        }
        painter->setPen(QPen(AppColor::fg(), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->drawPath(chevrons);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent); // QIconEngine's own pixmap() would leave it uninitialised
        {
            QPainter painter(&pixmap);
            paint(&painter, QRect(QPoint(), size), mode, state);
        }
        if (mode == QIcon::Normal)
            return pixmap;
        // Disabled and selected looks as for any other icon.
        QStyleOption option;
        option.palette = QGuiApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {{16, 16}, {32, 32}}; }
    QIconEngine *clone() const override { return new ChevronIconEngine(m_rotation); }

private:
    qreal m_rotation;
};

QIcon overflowChevron(bool vertical, bool rightToLeft)
{
    return QIcon(new ChevronIconEngine(vertical ? 90 : rightToLeft ? 180 : 0));
}

// Fusion, with the menu bar's overflow icon drawn rather than read: Qt decodes it from image files
// while it builds any menu bar, and the process's first image decode loads every image-format plugin
// and its libraries (a dozen, and megabytes) before the first frame.
class AppStyle final : public QProxyStyle
{
public:
    explicit AppStyle(QStyle *base)
        : QProxyStyle(base)
    {
    }

    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const override
    {
        if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton) {
            const Qt::LayoutDirection direction = option ? option->direction
                : widget                                 ? widget->layoutDirection()
                                                         : QGuiApplication::layoutDirection();
            return overflowChevron(icon == SP_ToolBarVerticalExtensionButton, direction == Qt::RightToLeft);
        }
        return QProxyStyle::standardIcon(icon, option, widget);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_ScrollBarExtent)
            return scrollBarThickness;
        if (metric == PM_ScrollBarSliderMin)
            return 28;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl part,
                         const QWidget *widget) const override
    {
        if (control == CC_ScrollBar) {
            if (const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option))
                return scrollBarPart(*bar, part, widget);
        }
        return QProxyStyle::subControlRect(control, option, part, widget);
    }

    // A scroll bar is its thumb alone, over no groove and with no arrows; with nothing to scroll
    // nothing is drawn, though the bar keeps its place (a list that fills up lays out only once).
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        const auto *bar = control == CC_ScrollBar ? qstyleoption_cast<const QStyleOptionSlider *>(option) : nullptr;
        if (!bar) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        if (bar->minimum == bar->maximum)
            return;
        const bool vertical = bar->orientation == Qt::Vertical;
        QRectF thumb = scrollBarPart(*bar, SC_ScrollBarSlider, widget);
        thumb.adjust(2, 2, -2, -2);
        QColor ink = bar->palette.color(QPalette::Dark);
        const bool pressed = bar->state & State_Sunken && bar->activeSubControls & SC_ScrollBarSlider;
        const bool hovered = bar->state & State_MouseOver;
        ink.setAlphaF(pressed ? 0.9f : hovered ? 0.75f : 0.5f);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(ink);
        const qreal radius = std::min(thumb.width(), thumb.height()) / 2;
        painter->drawRoundedRect(thumb, radius, radius);
        painter->restore();
    }

private:
    static constexpr int scrollBarThickness = 10;

    QRect scrollBarPart(const QStyleOptionSlider &bar, SubControl part, const QWidget *widget) const
    {
        const QRect groove = bar.rect;
        if (part == SC_ScrollBarGroove)
            return groove;
        if (part == SC_ScrollBarAddLine || part == SC_ScrollBarSubLine || part == SC_ScrollBarFirst
            || part == SC_ScrollBarLast)
            return {};
        const bool vertical = bar.orientation == Qt::Vertical;
        const int length = vertical ? groove.height() : groove.width();
        const qint64 range = qint64(bar.maximum) - bar.minimum;
        int thumbLength = length;
        if (range > 0) {
            const qint64 whole = range + bar.pageStep;
            thumbLength = int(qint64(length) * bar.pageStep / std::max<qint64>(whole, 1));
            thumbLength
                = std::clamp(thumbLength, std::min(length, pixelMetric(PM_ScrollBarSliderMin, &bar, widget)), length);
        }
        const int start = sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition, length - thumbLength,
                                                  bar.upsideDown);
        const QRect thumb = vertical ? QRect(groove.left(), groove.top() + start, groove.width(), thumbLength)
                                     : QRect(groove.left() + start, groove.top(), thumbLength, groove.height());
        if (part == SC_ScrollBarSlider)
            return thumb;
        if (part == SC_ScrollBarSubPage)
            return vertical ? QRect(groove.topLeft(), QPoint(groove.right(), thumb.top() - 1))
                            : QRect(groove.topLeft(), QPoint(thumb.left() - 1, groove.bottom()));
        if (part == SC_ScrollBarAddPage)
            return vertical ? QRect(QPoint(groove.left(), thumb.bottom() + 1), groove.bottomRight())
                            : QRect(QPoint(thumb.right() + 1, groove.top()), groove.bottomRight());
        return {};
    }
};

} // namespace

QPalette lightPalette()
{
    QPalette palette;
    const QColor white(255, 255, 255);
    palette.setColor(QPalette::Window, AppColor::bgElev());
    palette.setColor(QPalette::WindowText, AppColor::fg());
    palette.setColor(QPalette::Base, AppColor::paper());
    palette.setColor(QPalette::AlternateBase, AppColor::soft());
    palette.setColor(QPalette::Text, AppColor::fg());
    palette.setColor(QPalette::BrightText, white);
    palette.setColor(QPalette::Button, AppColor::soft());
    palette.setColor(QPalette::ButtonText, AppColor::fg());
    palette.setColor(QPalette::ToolTipBase, AppColor::paper());
    palette.setColor(QPalette::ToolTipText, AppColor::fg());
    palette.setColor(QPalette::PlaceholderText, AppColor::muted2());
    palette.setColor(QPalette::Highlight, AppColor::accent());
    palette.setColor(QPalette::HighlightedText, white);
    palette.setColor(QPalette::Link, AppColor::link());
    palette.setColor(QPalette::LinkVisited, AppColor::link());
    palette.setColor(QPalette::Light, white);
    palette.setColor(QPalette::Midlight, AppColor::soft());
    palette.setColor(QPalette::Mid, over(AppColor::hairlineStrong(), AppColor::bgElev()));
    palette.setColor(QPalette::Dark, AppColor::muted2());
    palette.setColor(QPalette::Shadow, AppColor::muted());
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, AppColor::muted2());
    palette.setColor(QPalette::Disabled, QPalette::Highlight, AppColor::muted2());
    return palette;
}

void install()
{
    installStyle();
    installFonts();
}

void installStyle()
{
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(new AppStyle(fusion)); // the application owns the style, the style its base
    QApplication::setPalette(lightPalette());
    // Before any view: a label's accessible reading is made once, when first asked for.
    SymbolAccessibility::install();
}

void installFonts()
{
    AppFont::registerFonts();
    QApplication::setFont(AppFont::geist(13));
}

} // namespace quillstead::AppAppearance
