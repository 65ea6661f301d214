/*
 * Lays out the ask bar and turns its example texts over on a repeating timer. A tick calls
 * `rotate`, which advances the index, lets `showPlaceholder` write the new text and then drives
 * one motion value from 0 to 1 to fade two stacked labels against each other. Typing also runs
 * `showPlaceholder`, which hides the example and ends a fade in progress. The entered text is
 * never read for its content here, just tested for being empty.
 */
#include "app/Main/Helpers/HelperAskBar.h"

#include "app/Main/Design/GlyphButton.h"
#include "app/Main/Design/ScreenMotion.h"
#include "app/Main/Helpers/HelperPills.h"
#include "ui/DesignTokens.h"
#include "ui/HelperPlaceholders.h"
#include "ui/OpacityFade.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace quillstead {

HelperAskBar::HelperAskBar(int maxWidth, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("helperAskBar"));
    setFixedHeight(barHeight);
    setMaximumWidth(maxWidth);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 0, 8, 0);
    row->setSpacing(13);
    auto *mic = new QLabel(SymbolGlyphs::text(u"mic.fill"), this);
    mic->setObjectName(QStringLiteral("askMic"));
    mic->setFont(SymbolGlyphs::font(19));
    mic->setStyleSheet(QStringLiteral("color: %1;").arg(AppColor::accent().name()));
    row->addWidget(mic);

    auto *input = new QWidget(this);
    auto *stack = new QGridLayout(input);
    stack->setContentsMargins(0, 0, 0, 0);
    m_placeholder
        = textLabel(QString(), AppFont::geist(16.5), AppColor::muted2(), QStringLiteral("askPlaceholder"), input);
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_leaving = textLabel(QString(), AppFont::geist(16.5), AppColor::muted2(), QStringLiteral("askPlaceholderLeaving"),
                          input);
    m_leaving->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_leaving->hide();
    // One level drives both labels in opposite directions: at 0.25 the new text is at 25 % and the
    // old at 75 %. At 1 the old label is hidden, so it takes no further part until the next fade.
    m_crossFade = new MotionValue(
        1, crossFadeMs, Transitions::easeInOut(),
        [this](qreal level) {
            setOpacityLevel(m_placeholder, level);
            setOpacityLevel(m_leaving, 1 - level);
            if (level >= 1)
                m_leaving->hide();
        },
        this);
    // Created after the two labels and therefore stacked above them; its transparent background is
    // what lets the examples show through.
    m_field = new QLineEdit(input);
    m_field->setObjectName(QStringLiteral("askField"));
    m_field->setAccessibleName(QStringLiteral("Describe a helper"));
    m_field->setFrame(false);
    m_field->setFont(AppFont::geist(16.5));
    m_field->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; color: %1; }").arg(AppColor::fg().name()));
    // All three share one grid cell, so the examples lie exactly where typed text appears.
    stack->addWidget(m_field, 0, 0);
    stack->addWidget(m_leaving, 0, 0);
    stack->addWidget(m_placeholder, 0, 0);
    row->addWidget(input, 1);

    m_send = new GlyphButton({QStringLiteral("arrow.right"), 18, Qt::white, AppColor::accent(), 13}, 46, this);
    m_send->setObjectName(QStringLiteral("askSend"));
    m_send->setAccessibleName(QStringLiteral("Send"));
    m_send->setToolTip(QStringLiteral("Send"));
    auto *glow = new QGraphicsDropShadowEffect(m_send); // parent: the button
    QColor glowColour = AppColor::accent();
    glowColour.setAlphaF(0.4);
    glow->setColor(glowColour);
    glow->setBlurRadius(18);
    glow->setOffset(0, 8);
    m_send->setGraphicsEffect(glow);
    row->addWidget(m_send);

    // Return and the button are equivalent, and neither checks for text: the signal is also
    // emitted when the field is empty.
    connect(m_field, &QLineEdit::returnPressed, this, &HelperAskBar::submitted);
    connect(m_send, &QAbstractButton::clicked, this, &HelperAskBar::submitted);
    connect(m_field, &QLineEdit::textChanged, this, &HelperAskBar::showPlaceholder);
    m_cycle.setInterval(rotationInterval);
    connect(&m_cycle, &QTimer::timeout, this, &HelperAskBar::rotate);
    m_cycle.start();
    // Shows the first example at once instead of leaving the field blank until the first tick.
    showPlaceholder();
}

void HelperAskBar::rotate()
{
    // The timer keeps running while there is text, but its ticks change nothing, so the rotation
    // resumes from the same example once the field is cleared.
    if (!m_field->text().isEmpty())
        return;
    // Read before `showPlaceholder` overwrites the label, as the fade needs the old text.
    const QString before = m_placeholder->text();
    const int count = static_cast<int>(HelperPrompts::rotating().size());
    // Wraps at the end, so with three examples index 2 is followed by 0. The test avoids a modulo
    // by zero when the list is empty.
    m_index = count > 0 ? (m_index + 1) % count : 0;
    showPlaceholder();
    // A list with a single example yields the same text again, and fading a text into itself would
    // just flicker.
    const bool animate = m_animate && isVisible() && m_placeholder->text() != before;
    if (animate) {
        m_leaving->setText(before);
        m_leaving->show();
        // Jumps to the old text first; without this the level would already be at 1 from the last
        // round and there would be nothing to fade.
        m_crossFade->moveTo(0, false);
    }
    m_crossFade->moveTo(1, animate);
}

void HelperAskBar::showPlaceholder()
{
    // `value` gives an empty text for an index outside the list, so an empty list is handled too.
    m_placeholder->setText(HelperPrompts::rotating().value(m_index));
    m_placeholder->setVisible(m_field->text().isEmpty());
    // Typing ends a cross-fade: nothing of the old text stays behind.
    if (!m_field->text().isEmpty())
        m_crossFade->moveTo(1, false);
}

void HelperAskBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintPillShape(painter, rect(), {AppColor::bgElev(), AppColor::hairlineStrong(), 18});
}

} // namespace quillstead
