#include "ui/AppAppearance.h"

#include "ui/DesignTokens.h"
#include "ui/PageStackAccessible.h"
#include "ui/PopoverAccessible.h"
#include "ui/SymbolAccessibility.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTextDocument>
#include <QTextEdit>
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
    // Beyond the base style's margin, between a field's rounded edge and its words.
    static constexpr int fieldTextInset = 6;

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

    // A field and a push button stand as tall as the cards' buttons beside them.
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
                           const QWidget *widget) const override
    {
        QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        if (widget && widget->testAttribute(Qt::WA_StyleSheet))
            return size;
        if (type == CT_LineEdit) {
            const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
            if (frame && frame->lineWidth > 0)
                size.setHeight(std::max(size.height(), AppAppearance::controlHeight));
        } else if (type == CT_ComboBox || type == CT_SpinBox) {
            size.setHeight(std::max(size.height(), AppAppearance::controlHeight));
            size.setWidth(size.width() + fieldTextInset);
        } else if (type == CT_PushButton) {
            const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
            if (button && !(button->features & QStyleOptionButton::Flat)) {
                size.setHeight(std::max(size.height(), AppAppearance::controlHeight));
                // Words padded as the cards' buttons pad theirs.
                size.setWidth(std::max(size.width(), contents.width() + 28));
            }
        }
        return size;
    }

    // An editable text area lies on the field its frame draws, as a line edit does.
    void polish(QWidget *widget) override
    {
        QProxyStyle::polish(widget);
        if (isTextArea(widget)) {
            auto *area = static_cast<QAbstractScrollArea *>(widget);
            area->viewport()->setAutoFillBackground(false);
            // Its words keep clear of the rounded edge, as a line edit's do.
            QTextDocument *document = nullptr;
            if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
                document = plain->document();
            else if (auto *rich = qobject_cast<QTextEdit *>(widget))
                document = rich->document();
            if (document && document->documentMargin() < 8)
                document->setDocumentMargin(8);
        }
    }
    using QProxyStyle::polish;

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl part,
                         const QWidget *widget) const override
    {
        if (control == CC_ScrollBar) {
            if (const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option))
                return scrollBarPart(*bar, part, widget);
        }
        QRect rect = QProxyStyle::subControlRect(control, option, part, widget);
        // A combo or spin box's words keep clear of the rounded edge, as a line edit's do.
        if (((control == CC_ComboBox && part == SC_ComboBoxEditField)
             || (control == CC_SpinBox && part == SC_SpinBoxEditField))
            && !(widget && widget->testAttribute(Qt::WA_StyleSheet))) {
            if (option->direction == Qt::RightToLeft)
                rect.setRight(rect.right() - fieldTextInset);
            else
                rect.setLeft(rect.left() + fieldTextInset);
        }
        return rect;
    }

    // A scroll bar is its thumb alone, over no groove and with no arrows; with nothing to scroll
    // nothing is drawn, though the bar keeps its place (a list that fills up lays out only once).
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        if (control == CC_ComboBox || control == CC_SpinBox) {
            drawBoxField(control, option, painter, widget);
            return;
        }
        // A tool button that opens a menu draws its own mark ("⋯", a chevron): the style's arrow beside
        // it was a second one.
        if (const auto *tool
            = control == CC_ToolButton ? qstyleoption_cast<const QStyleOptionToolButton *>(option) : nullptr;
            tool && tool->features & QStyleOptionToolButton::HasMenu
            && !(tool->features & QStyleOptionToolButton::MenuButtonPopup)) {
            QStyleOptionToolButton plain = *tool;
            plain.features &= ~QStyleOptionToolButton::HasMenu;
            QProxyStyle::drawComplexControl(control, &plain, painter, widget);
            return;
        }
        // A disclosure (an arrow beside its words) says open or closed by its arrow: checked, it is not
        // drawn as a pressed grey box.
        if (const auto *tool
            = control == CC_ToolButton ? qstyleoption_cast<const QStyleOptionToolButton *>(option) : nullptr;
            tool && tool->state & State_AutoRaise && tool->features & QStyleOptionToolButton::Arrow
            && tool->state & State_On) {
            QStyleOptionToolButton plain = *tool;
            plain.state &= ~(State_On | State_Sunken);
            QProxyStyle::drawComplexControl(control, &plain, painter, widget);
            return;
        }
        const auto *bar = control == CC_ScrollBar ? qstyleoption_cast<const QStyleOptionSlider *>(option) : nullptr;
        if (!bar) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        if (bar->minimum == bar->maximum)
            return;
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

    // Fields, combo and spin boxes and check boxes drawn as the app's own fields are: a soft ground
    // with a hairline edge, rounded, the accent's ring while focused; a checked box in the accent.
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        switch (element) {
        case PE_PanelLineEdit: {
            // A line edit without a frame lies on a field its view draws; one inside a combo or spin
            // box lies on that box's field.
            if (widget
                && (qobject_cast<const QAbstractSpinBox *>(widget->parentWidget())
                    || qobject_cast<const QComboBox *>(widget->parentWidget())))
                return;
            const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
            if (frame && frame->lineWidth <= 0)
                break;
            drawField(painter, option->rect, option->state);
            return;
        }
        case PE_FrameLineEdit:
            return;
        case PE_PanelMenu:
            if (isComboPopup(widget)) {
                painter->fillRect(option->rect, AppColor::paper());
                return;
            }
            break;
        case PE_Frame:
            if (isTextArea(widget)) {
                drawField(painter, option->rect, option->state | (widget->hasFocus() ? State_HasFocus : State_None));
                return;
            }
            [[fallthrough]];
        case PE_FrameMenu:
            if (isComboPopup(widget)) {
                painter->save();
                painter->setPen(QPen(over(AppColor::hairlineStrong(), AppColor::paper()), 1));
                painter->setBrush(Qt::NoBrush);
                painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
                painter->restore();
                return;
            }
            break;
        case PE_IndicatorCheckBox:
            drawCheckBox(painter, option);
            return;
        default:
            break;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    // A framed line edit's text stays clear of its rounded edge.
    QRect subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const override
    {
        const QRect rect = QProxyStyle::subElementRect(element, option, widget);
        const auto *frame
            = element == SE_LineEditContents ? qstyleoption_cast<const QStyleOptionFrame *>(option) : nullptr;
        if (!frame || frame->lineWidth <= 0)
            return rect;
        return rect.adjusted(fieldTextInset, 0, -fieldTextInset, 0);
    }

    // A stock push button is a rounded paper button with a hairline edge; a checked one (a choice
    // among several) is tinted in the accent; the default one, which Return presses, is the primary
    // button, filled in the accent. A combo box's list is drawn as the app's own lists.
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element == CE_MenuItem && qobject_cast<const QComboBox *>(widget)) {
            drawComboItem(option, painter, widget);
            return;
        }
        if (const auto *label
            = element == CE_PushButtonLabel ? qstyleoption_cast<const QStyleOptionButton *>(option) : nullptr;
            label && isPrimary(*label, widget)) {
            QStyleOptionButton white = *label;
            white.palette.setColor(QPalette::ButtonText, Qt::white);
            painter->save();
            if (!(label->state & State_Enabled))
                painter->setOpacity(disabledPrimaryOpacity);
            QProxyStyle::drawControl(element, &white, painter, widget);
            painter->restore();
            return;
        }
        // A rule is a hairline, whatever shadow the frame asks for.
        if (const auto *frame
            = element == CE_ShapedFrame ? qstyleoption_cast<const QStyleOptionFrame *>(option) : nullptr;
            frame && (frame->frameShape == QFrame::HLine || frame->frameShape == QFrame::VLine)) {
            const QRect area = frame->rect;
            const QRect line = frame->frameShape == QFrame::HLine
                ? QRect(area.left(), area.center().y(), area.width(), 1)
                : QRect(area.center().x(), area.top(), 1, area.height());
            painter->fillRect(line, AppColor::hairlineStrong());
            return;
        }
        const auto *button
            = element == CE_PushButtonBevel ? qstyleoption_cast<const QStyleOptionButton *>(option) : nullptr;
        if (!button || button->features & QStyleOptionButton::Flat) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const bool on = button->state & State_On;
        const bool down = button->state & State_Sunken;
        const bool hovered = button->state & State_MouseOver && button->state & State_Enabled;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (isPrimary(*button, widget)) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(down ? AppColor::accentDeep() : AppColor::accent());
            // Faded as a card's primary button is: the same button, not yet to be pressed.
            if (!(button->state & State_Enabled))
                painter->setOpacity(disabledPrimaryOpacity);
        } else {
            painter->setPen(QPen(on ? AppColor::accent() : over(AppColor::hairlineStrong(), AppColor::paper()), 1));
            painter->setBrush(on            ? AppColor::accentSoft()
                                  : down    ? AppColor::softer()
                                  : hovered ? AppColor::soft()
                                            : AppColor::paper());
        }
        painter->drawRoundedRect(QRectF(button->rect).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter->restore();
        if (button->features & QStyleOptionButton::HasMenu) {
            QStyleOptionButton arrow = *button;
            const int size = pixelMetric(PM_MenuButtonIndicator, button, widget);
            arrow.rect = QRect(button->rect.right() - size - 4, button->rect.top(), size, button->rect.height());
            drawPrimitive(PE_IndicatorArrowDown, &arrow, painter, widget);
        }
    }

private:
    static constexpr int scrollBarThickness = 10;
    static constexpr qreal disabledPrimaryOpacity = 0.45;

    // A style sheet draws a button in its own colours, which may not stand out from the accent.
    static bool isPrimary(const QStyleOptionButton &button, const QWidget *widget)
    {
        return button.features & QStyleOptionButton::DefaultButton && !(button.features & QStyleOptionButton::Flat)
            && !(button.state & State_On) && !(widget && widget->testAttribute(Qt::WA_StyleSheet));
    }

    // A framed text area a person types into, drawn by the style rather than a style sheet.
    static bool isTextArea(const QWidget *widget)
    {
        if (!widget || widget->testAttribute(Qt::WA_StyleSheet))
            return false;
        const auto *frame = qobject_cast<const QFrame *>(widget);
        if (!frame || frame->frameShape() != QFrame::StyledPanel)
            return false;
        if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
            return !plain->isReadOnly();
        if (const auto *rich = qobject_cast<const QTextEdit *>(widget))
            return !rich->isReadOnly();
        return false;
    }

    // The window a combo box opens its list in.
    static bool isComboPopup(const QWidget *widget)
    {
        return widget && widget->isWindow() && qobject_cast<const QComboBox *>(widget->parentWidget());
    }

    // An item on paper in the text colour; the one under the pointer or the keys tinted as a chosen
    // button is, inset and rounded.
    void drawComboItem(const QStyleOption *option, QPainter *painter, const QWidget *widget) const
    {
        painter->fillRect(option->rect, AppColor::paper());
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (!item) {
            QProxyStyle::drawControl(CE_MenuItem, option, painter, widget);
            return;
        }
        QStyleOptionMenuItem plain = *item;
        if (item->state & State_Selected && item->state & State_Enabled
            && item->menuItemType != QStyleOptionMenuItem::Separator) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(AppColor::accentSoft());
            painter->drawRoundedRect(QRectF(item->rect).adjusted(3, 1, -3, -1), 6, 6);
            painter->restore();
            plain.state &= ~State_Selected;
        }
        if (item->state & State_Enabled) {
            for (const auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
                plain.palette.setColor(role, AppColor::fg());
        }
        QProxyStyle::drawControl(CE_MenuItem, &plain, painter, widget);
    }

    // A combo or spin box is a field with its chevrons drawn at the trailing edge.
    void drawBoxField(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                      const QWidget *widget) const
    {
        drawField(painter, option->rect, option->state);
        const QColor ink = option->state & State_Enabled ? AppColor::muted() : AppColor::muted2();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const auto chevron = [painter](QPointF centre, bool up) {
            const qreal rise = up ? -2.0 : 2.0;
            QPainterPath path;
            path.moveTo(centre.x() - 3.5, centre.y() - rise);
            path.lineTo(centre.x(), centre.y() + rise);
            path.lineTo(centre.x() + 3.5, centre.y() - rise);
            painter->drawPath(path);
        };
        if (control == CC_ComboBox) {
            const QRect arrow = subControlRect(control, option, SC_ComboBoxArrow, widget);
            chevron(QRectF(arrow).center(), false);
        } else {
            const auto *spin = qstyleoption_cast<const QStyleOptionSpinBox *>(option);
            if (spin && spin->buttonSymbols != QAbstractSpinBox::NoButtons) {
                chevron(QRectF(subControlRect(control, option, SC_SpinBoxUp, widget)).center() + QPointF(0, 1), true);
                chevron(QRectF(subControlRect(control, option, SC_SpinBoxDown, widget)).center() - QPointF(0, 1),
                        false);
            }
        }
        painter->restore();
    }

    static void drawField(QPainter *painter, const QRect &rect, State state)
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const bool focused = state & State_HasFocus;
        const bool enabled = state & State_Enabled;
        QColor edge = focused ? AppColor::accent() : over(AppColor::hairlineStrong(), AppColor::soft());
        painter->setPen(QPen(edge, focused ? 1.5 : 1.0));
        painter->setBrush(enabled ? AppColor::soft() : AppColor::softer());
        painter->drawRoundedRect(QRectF(rect).adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
        painter->restore();
    }

    static void drawCheckBox(QPainter *painter, const QStyleOption *option)
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(option->rect).adjusted(1, 1, -1, -1);
        const bool on = option->state & (State_On | State_NoChange);
        const bool enabled = option->state & State_Enabled;
        QColor fill = on ? AppColor::accent() : AppColor::paper();
        if (!enabled)
            fill = on ? AppColor::muted2() : AppColor::soft();
        painter->setPen(on ? Qt::NoPen : QPen(AppColor::muted2(), 1.2));
        painter->setBrush(fill);
        painter->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        if (on) {
            painter->setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->setBrush(Qt::NoBrush);
            QPainterPath mark;
            if (option->state & State_NoChange) {
                mark.moveTo(box.left() + box.width() * 0.28, box.center().y());
                mark.lineTo(box.right() - box.width() * 0.28, box.center().y());
            } else {
                mark.moveTo(box.left() + box.width() * 0.26, box.top() + box.height() * 0.53);
                mark.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.70);
                mark.lineTo(box.left() + box.width() * 0.75, box.top() + box.height() * 0.33);
            }
            painter->drawPath(mark);
        }
        painter->restore();
    }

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

bool drawsAsPrimary(const QPushButton &button)
{
    return button.isDefault() && !button.isFlat() && !button.isChecked() && !button.testAttribute(Qt::WA_StyleSheet);
}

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
    PopoverAccessible::install();
    PageStackAccessible::install();
}

void installFonts()
{
    AppFont::registerFonts();
    QApplication::setFont(AppFont::geist(13));
}

} // namespace quillstead::AppAppearance
