/*
 * Builds the cards of the voice panel and redraws them from HudState. Each constructor lays out
 * its widgets once, with the small helpers below; the cards that can change while shown override
 * refresh(), which reads the state again and shows, hides or relabels those same widgets. A sound
 * level takes a shorter way, through setLevel() straight to the waveform. The transcript blocks do
 * not count their own lines: the number comes from the state, where HudController puts it after
 * measuring the text. Presses leave a card as callbacks of the state or as writes to the dictation
 * settings.
 */
#include "app/HUD/HudCards.h"

#include "app/HUD/HudState.h"
#include "app/Services/Voice/DictationSettings.h"
#include "app/Services/Voice/HotkeyKeys.h"
#include "ui/DesignTokens.h"
#include "ui/LineLimitedText.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quillstead {

namespace {

// The margins are zeroed because a new Qt layout otherwise takes those of the style. The layout
// has no parent yet: the caller must install it on a widget or add it to another layout, which
// then owns it.
QHBoxLayout *row(int spacing)
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QVBoxLayout *column(int spacing)
{
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Wraps a layout in a widget because a layout cannot be hidden and a widget can: one setVisible()
// then switches the whole group. Installing the layout also makes the holder the parent of the
// widgets in it, though they were created with the card as theirs.
QWidget *holder(QLayout *layout, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setLayout(layout);
    return widget;
}

QLabel *text(const QString &value, const QFont &font, const QColor &colour, const char *name, QWidget *parent)
{
    return textLabel(value, font, colour, QString::fromLatin1(name), parent);
}

QFont tracked(qreal size, QFont::Weight weight, qreal tracking)
{
    QFont font = AppFont::system(size, weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

// Compares before it writes: refresh() runs for many changes that leave the colour alone, and a
// new palette sends the label a change event and a repaint.
void setColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    if (palette.color(QPalette::WindowText) == colour)
        return;
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

void setText(QLabel *label, const QString &value)
{
    if (label->text() != value)
        label->setText(value);
}

// The accessible name spells out the key that the visible text shortens to "Esc". The fixed size
// policy keeps the label at its size hint, so spare room goes to its neighbours.
QLabel *escHint(QWidget *parent)
{
    QLabel *label = text(HudCardCopy::escHint, AppFont::system(10.5), HudColors::white(1, 0.5), "hudEscHint", parent);
    label->setAccessibleName(QStringLiteral("Press Escape to cancel"));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

// False for the hidden stage and for an approval, where HudController::handleEscape() discards the
// proposal and does not cancel.
bool showsEscHint(HudCancelStage stage)
{
    return stage == HudCancelStage::listening || stage == HudCancelStage::processing
        || stage == HudCancelStage::dictationListening || stage == HudCancelStage::dictationCleaning;
}

// A capsule button of the style toggle: a light pill with dark text when selected.
class StyleSegment : public QAbstractButton
{
public:
    StyleSegment(const QString &label, const QString &help, QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(label);
        setToolTip(help);
        setAccessibleName(label);
        setAccessibleDescription(help);
        // A click on a checkable button flips its mark before clicked() is emitted, and nothing
        // here ties the two segments together. The card that owns them must therefore set both
        // marks after each click.
        setCheckable(true);
        // Pressing the button must not move the keyboard focus to it.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }
    // Measured in the demi-bold font even when the segment is drawn in the normal one, so the
    // toggle does not change width when the selection moves. The padding is 10 at each side and 4
    // above and below: a label 50.3 wide gives ceil(70.3) = 71.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(AppFont::system(11, QFont::DemiBold));
        return {int(std::ceil(metrics.horizontalAdvance(text()) + 20)), int(std::ceil(metrics.height() + 8))};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            QPainterPath path;
            // A radius of half the height turns both ends into half circles: a button 22 high gets
            // 11.
            path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
            painter.fillPath(path, AppColor::sideMark());
        }
        painter.setFont(AppFont::system(11, isChecked() ? QFont::DemiBold : QFont::Normal));
        painter.setPen(isChecked() ? AppColor::fg() : HudColors::white(1, 0.6));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

// A filled accent capsule with a label and a trailing symbol.
class AccentActionButton : public QAbstractButton
{
public:
    explicit AccentActionButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }
    // Label and symbol are set together so that they cannot drift apart. The size hint depends on
    // the label, so the layout is told to ask for it again; the symbol is known only to this
    // class, which must request the repaint for it.
    void set(const QString &label, const QString &symbol)
    {
        setText(label);
        setAccessibleName(label);
        m_symbol = symbol;
        updateGeometry();
        update();
    }
    // The width is the label plus 24 for the insets of 12, 5 for the gap and 10 for the symbol.
    // paintEvent() uses the same numbers, so a change to one needs the other.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(AppFont::system(12, QFont::DemiBold));
        return {int(std::ceil(metrics.horizontalAdvance(text()) + 24 + 5 + 10)), int(std::ceil(metrics.height() + 12))};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.fillPath(path, AppColor::accent());
        painter.setFont(AppFont::system(12, QFont::DemiBold));
        painter.setPen(Qt::white);
        // For a label 60 wide the button is 99 wide: the inner area runs from 12 to 87, the text
        // takes 12 to 72, and the symbol 77 to 87, which leaves the gap of 5.
        const QRectF inner = QRectF(rect()).adjusted(12, 0, -12, 0);
        painter.drawText(inner.adjusted(0, 0, -15, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
        SymbolGlyphs::draw(painter, QRectF(inner.right() - 10, 0, 10, height()), m_symbol, 10, Qt::white);
    }

private:
    QString m_symbol;
};

// The condition chooses the second argument alone: 0.55 while the state is warming up and no words
// have come, otherwise 1. The first words bring the full value even if the warm-up still goes on.
QColor transcriptColour(const HudState &state)
{
    return HudColors::white(0.96, state.transcript().isEmpty() && state.warmingUp() ? 0.55 : 1);
}

} // namespace

namespace HudCardCopy {

// Both values go in with one arg() call, which replaces the markers in a single pass. With two
// chained calls a recipient containing "%2" would have the channel put into its name.
QString routedHeadline(const HudRoutedResult &result)
{
    return QStringLiteral("Delegated to %1 · %2").arg(result.recipient, result.channel);
}

QString routedSummary(const HudRoutedResult &result)
{
    return QStringLiteral("“%1”").arg(result.summary);
}

// The braces fill AXLostTexts by position: title, body, button, symbol, hint. All five are
// strings, so reordering the fields of the struct would swap texts without an error from the
// compiler.
AXLostTexts axLost(bool needsRelaunch)
{
    if (needsRelaunch)
        return {QStringLiteral("Ondi needs to relaunch to finish turning this on"),
                QStringLiteral("This computer only lets Ondi type into other apps after a restart once Accessibility "
                               "is switched on. Press Ctrl+V to paste this one."),
                QStringLiteral("Relaunch"), QStringLiteral("arrow.clockwise"),
                QStringLiteral("Takes a couple of seconds")};
    return {QStringLiteral("Copied — dictation can't type right now"),
            QStringLiteral("Ondi needs Accessibility to type for you. Press Ctrl+V to paste this one."),
            QStringLiteral("Turn it on"), QStringLiteral("arrow.right"),
            QStringLiteral("Permissions › Accessibility › Allow")};
}

} // namespace HudCardCopy

// --- HudTranscriptBlock -------------------------------------------------------------------------

HudTranscriptBlock::HudTranscriptBlock(HudTranscriptLayout::Block block, bool pinToNewest, QWidget *parent)
    : QWidget(parent)
    , m_block(block)
    , m_pinned(pinToNewest)
{
    setObjectName(QStringLiteral("hudTranscript"));
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
    // The free function is named with its namespace because the member text() hides it inside this
    // class; setColour() below does so for the same reason.
    m_label = quillstead::text(QString(), AppFont::system(HudTranscriptLayout::fontSize(block)), Qt::white,
                               "hudTranscriptText", this);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // One line, matching the initial value of m_visibleLines. setMeasuredLines() returns early
    // when the count is unchanged, so a different height here would stay wrong until a second line
    // arrived.
    setFixedHeight(HudTranscriptLayout::lineHeight(block));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// A new text can change the label's height, and no layout manages the label, so it is placed again
// by hand. An equal text returns first and spares the wrapping work.
void HudTranscriptBlock::setText(const QString &value)
{
    if (m_label->text() == value)
        return;
    m_label->setText(value);
    placeLabel();
}

QString HudTranscriptBlock::text() const
{
    return m_label->text();
}

void HudTranscriptBlock::setColour(const QColor &colour)
{
    quillstead::setColour(m_label, colour);
}

// Takes a count made elsewhere: HudController::applyTranscriptLayout() measures the text and
// stores the number in the state, and the cards pass it on. The block's height changes only when
// the visible count does.
void HudTranscriptBlock::setMeasuredLines(int lines)
{
    const int visible = HudTranscriptLayout::visibleLines(lines, m_block);
    if (visible == m_visibleLines)
        return;
    m_visibleLines = visible;
    setFixedHeight(visible * HudTranscriptLayout::lineHeight(m_block));
    // Not left to resizeEvent(): a hidden widget gets that event only when it is about to be
    // shown.
    placeLabel();
}

void HudTranscriptBlock::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeLabel();
}

// With a block 40 high and a text 100 high, a pinned label sits at 40 - 100 = -60, so the oldest
// 60 pixels are cut off above; an unpinned one sits at 0 and loses the last 60. A text only 20
// high is raised to 40, which puts both kinds at 0 with the words at the top.
void HudTranscriptBlock::placeLabel()
{
    // The text's height at the block's width, never less than the block; the children clip to it.
    const int textHeight = std::max(m_label->heightForWidth(width()), height());
    m_label->setGeometry(0, m_pinned ? height() - textHeight : 0, width(), textHeight);
}

// --- HudGlassCard -------------------------------------------------------------------------------

HudGlassCard::HudGlassCard(HudState &state, Clock &clock, const QString &assistantKeyLabel, QWidget *parent)
    : HudCard(Look::glass, parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("hudGlassCard"));
    auto *layout = row(14);
    setLayout(layout);

    m_well = new HudIconTile(HudColors::white(1, 0.07), QStringLiteral("mic.fill"), Qt::white, this);
    m_well->setObjectName(QStringLiteral("hudIconWell"));
    // The dot joins the tile's own layout, so the tile must already have one when its constructor
    // returns. refresh() shows either the symbol or the dot.
    m_dot = new ProcessingDot(m_well);
    m_well->layout()->addWidget(m_dot);
    layout->addWidget(m_well, 0, Qt::AlignVCenter);

    // The three bodies share this column and refresh() shows the one of the current mode. A hidden
    // widget takes no room in a layout, so the card is only as high as the visible body needs.
    auto *body = column(0);
    // Idle: "Hold" [key] "to delegate".
    auto *idle = row(10);
    idle->addWidget(text(QStringLiteral("Hold"), AppFont::system(13.5), HudColors::white(1, 0.7), "hudIdleHold", this));
    m_idleCap = new HudKeyCap(HotkeyHints::name(assistantKeyLabel), HudKeyCap::Size::small, this);
    m_idleCap->setObjectName(QStringLiteral("hudIdleKeyCap"));
    idle->addWidget(m_idleCap);
    idle->addWidget(
        text(QStringLiteral("to delegate"), AppFont::system(13.5), HudColors::white(1, 0.7), "hudIdleRest", this));
    idle->addStretch(1);
    m_idleRow = holder(idle, this);
    body->addWidget(m_idleRow);

    // Listening: waveform, "LISTENING", microphone; the transcript below.
    auto *listening = column(6);
    auto *header = row(10);
    m_waveform = new Waveform(clock, this);
    header->addWidget(m_waveform, 0, Qt::AlignVCenter);
    header->addWidget(text(QStringLiteral("LISTENING"), tracked(11, QFont::Medium, 0.6), HudColors::white(1, 0.55),
                           "hudListeningLabel", this));
    header->addStretch(1);
    m_mic = new MicNameTag(this);
    header->addWidget(m_mic);
    listening->addLayout(header);
    // Pinned, so the newest words stay in view while the user speaks; the processing block below
    // is not, and reads from its first line.
    m_listeningTranscript = new HudTranscriptBlock(HudTranscriptLayout::Block::listening, true, this);
    listening->addWidget(m_listeningTranscript);
    m_listeningColumn = holder(listening, this);
    body->addWidget(m_listeningColumn);

    // Processing: the status word over the transcript so far.
    auto *processing = column(4);
    m_processingLabel
        = text(QString(), AppFont::system(13.5, QFont::Medium), HudColors::white(0.96), "hudProcessingLabel", this);
    processing->addWidget(m_processingLabel);
    m_processingTranscript = new HudTranscriptBlock(HudTranscriptLayout::Block::processing, false, this);
    m_processingTranscript->setColour(HudColors::white(1, 0.55));
    processing->addWidget(m_processingTranscript);
    m_processingColumn = holder(processing, this);
    body->addWidget(m_processingColumn);
    layout->addLayout(body, 1);

    auto *keys = column(5);
    m_escHint = escHint(this);
    keys->addWidget(m_escHint, 0, Qt::AlignRight);
    m_keyCap = new HudKeyCap(HotkeyHints::keycap(assistantKeyLabel), HudKeyCap::Size::large, this);
    keys->addWidget(m_keyCap, 0, Qt::AlignRight);
    layout->addLayout(keys);
    // Without this first pass all three bodies would appear at once. A virtual call in a
    // constructor runs the version of the class being built, here HudGlassCard's own.
    refresh();
}

// In a mode other than idle, listening and processing all three bodies are hidden. The texts of a
// body are updated only while it is the visible one, so they may be stale until its mode comes
// round again.
void HudGlassCard::refresh()
{
    const HudMode::Case mode = m_state.mode().value;
    const bool listening = mode == HudMode::Case::listening;
    const bool processing = mode == HudMode::Case::processing;
    m_well->setFill(listening ? AppColor::accent() : HudColors::white(1, 0.07));
    m_well->setSymbol(processing ? QString() : QStringLiteral("mic.fill"), Qt::white);
    m_dot->setVisible(processing);
    m_idleRow->setVisible(mode == HudMode::Case::idle);
    m_listeningColumn->setVisible(listening);
    m_processingColumn->setVisible(processing);
    if (listening) {
        m_waveform->setLevel(m_state.level());
        m_mic->setName(m_state.micName());
        // This is the count last stored in the state, not one taken from the text set below.
        // HudController::updateTranscript() stores the text first and measures afterwards, so a
        // refresh between the two shows the new words at the old height until the next one.
        m_listeningTranscript->setMeasuredLines(m_state.transcriptLines());
        m_listeningTranscript->setText(m_state.listeningTranscriptLine());
        m_listeningTranscript->setColour(transcriptColour(m_state));
    }
    if (processing) {
        // The warm-up text wins over the state's own label for as long as warmingUp() holds.
        setText(m_processingLabel, m_state.warmingUp() ? QStringLiteral("Warming up…") : m_state.processingLabel());
        // With no words yet the block is hidden and the status word stands alone, without an empty
        // line under it.
        m_processingTranscript->setVisible(!m_state.transcript().isEmpty());
        m_processingTranscript->setMeasuredLines(m_state.transcriptLines());
        m_processingTranscript->setText(m_state.transcript());
    }
    const bool hint = showsEscHint(m_state.cancelStage());
    m_escHint->setVisible(hint);
    // The hint sits above the key cap in the same column, so the cap gives up some of its size
    // while the hint is shown.
    m_keyCap->setCapSize(hint ? HudKeyCap::Size::medium : HudKeyCap::Size::large);
}

// Leaves out the text and visibility work of refresh(), as a level can change far more often than
// the rest of the state.
void HudGlassCard::setLevel(float level)
{
    m_waveform->setLevel(level);
}

void HudGlassCard::setAssistantKeyLabel(const QString &label)
{
    m_idleCap->setLabel(HotkeyHints::name(label));
    m_keyCap->setLabel(HotkeyHints::keycap(label));
}

// --- HudDictationCard ---------------------------------------------------------------------------

HudDictationCard::HudDictationCard(HudState &state, DictationSettings &dictation, Clock &clock, QWidget *parent)
    : HudCard(Look::glass, parent)
    , m_state(state)
    , m_dictation(dictation)
{
    setObjectName(QStringLiteral("hudDictationCard"));
    auto *outer = column(10);
    setLayout(outer);
    auto *top = row(12);
    m_tile = new HudIconTile(AppColor::accent(), QStringLiteral("keyboard"), Qt::white, this);
    m_tile->setObjectName(QStringLiteral("hudDictationTile"));
    m_dot = new ProcessingDot(m_tile);
    m_tile->layout()->addWidget(m_dot);
    top->addWidget(m_tile, 0, Qt::AlignVCenter);

    auto *stack = column(5);
    auto *header = row(10);
    // This row holds two sets of widgets: waveform, label and microphone for listening, and the
    // status label for processing. refresh() shows one set at a time.
    m_waveform = new Waveform(clock, this);
    header->addWidget(m_waveform, 0, Qt::AlignVCenter);
    m_listeningLabel
        = text(QString(), tracked(11, QFont::Medium, 0.6), HudColors::white(1, 0.55), "hudDictationHeader", this);
    header->addWidget(m_listeningLabel);
    m_mic = new MicNameTag(this);
    header->addWidget(m_mic);
    m_processingLabel
        = text(QString(), AppFont::system(12, QFont::Medium), HudColors::white(1, 0.7), "hudDictationProcessing", this);
    header->addWidget(m_processingLabel);
    header->addStretch(1);
    // Not kept in a member, since this card shows the hint in both of its modes and never switches
    // it.
    header->addWidget(escHint(this));
    stack->addLayout(header);
    // One block serves both modes, so it stays pinned to the newest line during processing too,
    // unlike the processing block of HudGlassCard.
    m_transcript = new HudTranscriptBlock(HudTranscriptLayout::Block::dictation, true, this);
    stack->addWidget(m_transcript);
    top->addLayout(stack, 1);
    outer->addLayout(top);

    auto *toggle = row(6);
    auto *capsule = new QWidget(this);
    capsule->setObjectName(QStringLiteral("hudStyleToggle"));
    auto *segments = row(2);
    // Overrides the zero margins of row(), so that a rim of 2 pixels of the capsule's fill shows
    // round the selected pill.
    segments->setContentsMargins(2, 2, 2, 2);
    capsule->setLayout(segments);
    capsule->setAutoFillBackground(false);
    m_yourTone = new StyleSegment(QStringLiteral("Your Tone"),
                                  QStringLiteral("Written in your voice for this app and person"), capsule);
    m_yourTone->setObjectName(QStringLiteral("hudStyleYourTone"));
    m_verbatim = new StyleSegment(QStringLiteral("Verbatim"),
                                  QStringLiteral("Insert your exact words — stays on this computer"), capsule);
    m_verbatim->setObjectName(QStringLiteral("hudStyleVerbatim"));
    segments->addWidget(m_yourTone);
    segments->addWidget(m_verbatim);
    // The capsule's faint fill.
    capsule->setStyleSheet(
        QStringLiteral("#hudStyleToggle { background: rgba(255,255,255,15); border-radius: 12px; }"));
    capsule->setAttribute(Qt::WA_StyledBackground);
    toggle->addWidget(capsule);
    toggle->addStretch(1);
    m_toggle = holder(toggle, this);
    outer->addWidget(m_toggle);

    // Written also when the segment is selected already: the switch stores it each time.
    connect(m_yourTone, &QAbstractButton::clicked, this, [this] {
        m_dictation.setVerbatim(false);
        // Called directly and not left to changed(): a click on the selected segment has just
        // removed its mark, which must come back even if the settings report no change.
        refreshToggle();
    });
    connect(m_verbatim, &QAbstractButton::clicked, this, [this] {
        m_dictation.setVerbatim(true);
        refreshToggle();
    });
    // Covers changes of the setting made outside this card while it is shown.
    connect(&m_dictation, &DictationSettings::changed, this, &HudDictationCard::refreshToggle);
    refresh();
}

// Both marks derive from the one flag, so exactly one segment is selected afterwards. setChecked()
// does not emit clicked(), so this cannot lead back into writing the setting.
void HudDictationCard::refreshToggle()
{
    m_yourTone->setChecked(!m_dictation.verbatim());
    m_verbatim->setChecked(m_dictation.verbatim());
}

// Any mode but dictationListening is drawn as processing. The labels are written whether or not
// they are visible, so each is right at the moment it is shown.
void HudDictationCard::refresh()
{
    const bool listening = m_state.mode().is(HudMode::Case::dictationListening);
    m_tile->setFill(listening ? AppColor::accent() : HudColors::white(1, 0.07));
    m_tile->setSymbol(listening ? QStringLiteral("keyboard") : QString(), Qt::white);
    m_dot->setVisible(!listening);
    m_waveform->setVisible(listening);
    m_listeningLabel->setVisible(listening);
    // The name is optional, so it is tested for a value before it is read; a missing and an empty
    // name both hide the tag.
    m_mic->setVisible(listening && m_state.micName() && !m_state.micName()->isEmpty());
    m_processingLabel->setVisible(!listening);
    setText(m_listeningLabel,
            m_state.dictationRevising() ? QStringLiteral("REVISING LAST DICTATION") : QStringLiteral("DICTATING"));
    m_mic->setName(m_state.micName());
    m_waveform->setLevel(m_state.level());
    setText(m_processingLabel,
            m_state.warmingUp() ? QStringLiteral("Warming up…") : m_state.dictationProcessingLabel());
    m_transcript->setMeasuredLines(m_state.transcriptLines());
    // Three cases: while listening, the state's listening line; while processing, the transcript;
    // and for an empty transcript a single space. The block thus stays in place with blank
    // content, where HudGlassCard hides its own.
    m_transcript->setText(listening                            ? m_state.listeningTranscriptLine()
                              : m_state.transcript().isEmpty() ? QStringLiteral(" ")
                                                               : m_state.transcript());
    m_transcript->setColour(transcriptColour(m_state));
    // A revision offers no choice of style, so the whole row goes and not just its marks.
    m_toggle->setVisible(!m_state.dictationRevising());
    refreshToggle();
}

void HudDictationCard::setLevel(float level)
{
    m_waveform->setLevel(level);
}

// --- result cards -------------------------------------------------------------------------------

namespace {

// Installs a column as the card's layout and returns the row inside it, which starts with the
// tile, for the caller to fill to the right. The card must have no layout yet, because
// QWidget::setLayout() does not replace an existing one. The column owns the returned row.
QHBoxLayout *resultRow(HudCardFrame *card, QWidget *tile)
{
    auto *outer = column(8);
    card->setLayout(outer);
    auto *line = row(14);
    line->addWidget(tile, 0, Qt::AlignVCenter);
    outer->addLayout(line);
    return line;
}

HudIconTile *checkTile(QWidget *parent)
{
    auto *tile = new HudIconTile(AppColor::faded(AppColor::accent(), 0.14), QStringLiteral("checkmark"),
                                 AppColor::accentInk(), parent);
    tile->setObjectName(QStringLiteral("hudCheckTile"));
    return tile;
}

// The tile of a problem: the red warning sign.
HudIconTile *warningTile(QWidget *parent)
{
    return new HudIconTile(AppColor::faded(HudColors::systemRed(), 0.18),
                           QStringLiteral("exclamationmark.triangle.fill"),
                           AppColor::faded(HudColors::systemRed(), 0.9), parent);
}

} // namespace

HudInsertedCard::HudInsertedCard(HudState &state, QWidget *parent)
    : HudCard(Look::light, parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("hudInsertedCard"));
    QHBoxLayout *line = resultRow(this, checkTile(this));
    line->addWidget(text(HudCardCopy::typedItIn, AppFont::system(13, QFont::Medium), AppColor::fg(), "hudTitle", this));
    line->addStretch(1);
    // The text is passed in here, so this constructor needs no refresh() at its end as the other
    // cards that read the state do.
    m_copy = new DictationCopyButton(state.lastDictationText(), this);
    line->addWidget(m_copy, 0, Qt::AlignVCenter);
}

// If a second dictation ends while the card is still up, the button then copies the newer text.
void HudInsertedCard::refresh()
{
    m_copy->setCopyText(m_state.lastDictationText());
}

HudCopiedCard::HudCopiedCard(QWidget *parent)
    : HudCard(Look::light, parent)
{
    setObjectName(QStringLiteral("hudCopiedCard"));
    QHBoxLayout *line = resultRow(this, new CopiedBadge(this));
    auto *texts = column(2);
    texts->addWidget(
        text(HudCardCopy::copiedTitle, AppFont::system(13, QFont::DemiBold), AppColor::fg(), "hudTitle", this));
    texts->addWidget(text(HudCardCopy::copiedBody, AppFont::system(11.5), AppColor::muted(), "hudBody", this));
    line->addLayout(texts);
    line->addStretch(1);
    line->addWidget(new PasteHintCap(this), 0, Qt::AlignVCenter);
}

// A problem is drawn as every problem of the panel is, on the dark glass with the red warning tile:
// the light card is for a dictation that arrived.
HudAXLostCard::HudAXLostCard(HudState &state, QWidget *parent)
    : HudCard(Look::glass, parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("hudAXLostCard"));
    auto *outer = column(10);
    setLayout(outer);
    auto *top = row(14);
    auto *tile = warningTile(this);
    tile->setObjectName(QStringLiteral("hudWarningTile"));
    // Tile and paste hint are aligned to the top because the body wraps over several lines;
    // centred, they would drift down away from the title.
    top->addWidget(tile, 0, Qt::AlignTop);
    auto *texts = column(2);
    m_title = text(QString(), AppFont::system(13, QFont::DemiBold), HudColors::white(0.96), "hudTitle", this);
    m_body = text(QString(), AppFont::system(11.5), HudColors::white(1, 0.6), "hudBody", this);
    m_body->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_body);
    top->addLayout(texts, 1);
    top->addWidget(new PasteHintCap(PasteHintCap::Ground::glass, this), 0, Qt::AlignTop);
    outer->addLayout(top);
    auto *actions = row(10);
    auto *button = new AccentActionButton(this);
    button->setObjectName(QStringLiteral("hudAXLostAction"));
    // The member has the base type because AccentActionButton exists only in this source file.
    // refresh() casts it back, which holds as long as the button is created here as that class.
    m_action = button;
    actions->addWidget(m_action);
    m_hint = text(QString(), AppFont::system(10.5), HudColors::white(1, 0.55), "hudAXLostHint", this);
    actions->addWidget(m_hint);
    actions->addStretch(1);
    outer->addLayout(actions);
    // The flag is read at the press: the card may have switched since it was drawn.
    connect(m_action, &QAbstractButton::clicked, this, [this] {
        // Both choices are members of the state, so the reference binds to the stored callback
        // without copying it. HudController fills them in its constructor.
        const auto &callback
            = m_state.axLostNeedsRelaunch() ? m_state.onRelaunchForAccessibility : m_state.onOpenAccessibilitySettings;
        // With no callback set, a press does nothing.
        if (callback)
            callback();
    });
    refresh();
}

void HudAXLostCard::refresh()
{
    const HudCardCopy::AXLostTexts texts = HudCardCopy::axLost(m_state.axLostNeedsRelaunch());
    setText(m_title, texts.title);
    setText(m_body, texts.body);
    setText(m_hint, texts.hint);
    // Comparing the label is enough, since each of the two labels comes with its own symbol. On
    // the first call the button's text is still empty, so set() always runs once.
    if (m_action->text() != texts.button)
        static_cast<AccentActionButton *>(m_action)->set(texts.button, texts.symbol);
}

HudRoutedCard::HudRoutedCard(const HudRoutedResult &result, QWidget *parent)
    : HudCard(Look::light, parent)
{
    setObjectName(QStringLiteral("hudRoutedCard"));
    QHBoxLayout *line = resultRow(this, checkTile(this));
    auto *texts = column(2);
    QLabel *headline = text(HudCardCopy::routedHeadline(result), AppFont::system(13, QFont::Medium), AppColor::fg(),
                            "hudTitle", this);
    // The headline may wrap to as many lines as it needs; only the summary under it is capped, at
    // 2.
    headline->setWordWrap(true);
    texts->addWidget(headline);
    auto *summary = new LineLimitedText(this);
    summary->setObjectName(QStringLiteral("hudRoutedSummary"));
    summary->setTextFont(AppFont::system(12));
    summary->setColour(HudColors::systemGrey());
    summary->setMaximumLines(2);
    summary->setText(HudCardCopy::routedSummary(result));
    texts->addWidget(summary);
    line->addLayout(texts, 1);
}

// The kind decides the object name, the tile and the line cap once, at construction. The card
// overrides no refresh(), so another message needs another card.
HudMessageCard::HudMessageCard(Kind kind, const QString &message, QWidget *parent)
    : HudCard(Look::glass, parent)
{
    const bool error = kind == Kind::error;
    setObjectName(error ? QStringLiteral("hudErrorCard") : QStringLiteral("hudCancelledCard"));
    auto *tile = error ? warningTile(this)
                       : new HudIconTile(HudColors::white(1, 0.1), QStringLiteral("arrow.uturn.backward"),
                                         HudColors::white(0.86), this);
    QHBoxLayout *line = resultRow(this, tile);
    m_text = new LineLimitedText(this);
    m_text->setObjectName(QStringLiteral("hudMessage"));
    m_text->setTextFont(AppFont::system(13));
    m_text->setColour(HudColors::white(0.96));
    m_text->setMaximumLines(error ? 2 : 3);
    m_text->setText(message);
    line->addWidget(m_text, 1);
    if (!error) {
        // Read once, as the message alone.
        setAccessibleName(message);
        setFocusPolicy(Qt::NoFocus);
    }
}

} // namespace quillstead
