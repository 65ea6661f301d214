/*
 * Shows the one card that fits the HudState's mode, resting on the bottom edge of the view. A mode
 * change is mapped to a card kind, and the present card is then either refreshed or deleted and
 * replaced by a new one. Mode changes, refreshes, resizes, layout requests from the card and the
 * frames of the entrance animation place it through placeCard(), which adds m_slide to its
 * position. m_card is null while the panel is hidden, so code that uses it tests it first.
 */
#include "app/HUD/HudView.h"

#include "app/HUD/HudCards.h"
#include "app/HUD/HudState.h"
#include "app/HUD/SlackApprovalBody.h"
#include "app/Services/Voice/HotkeyBinding.h"
#include "app/Services/Voice/HotkeyKeys.h"
#include "ui/OpacityFade.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

#include <algorithm>

namespace quillstead {

HudView::HudView(HudState &state, DictationSettings &dictation, HotkeyBinding &binding, Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_dictation(dictation)
    , m_binding(binding)
    , m_clock(clock)
    , m_directory(SlackDirectorySource::contactMemory())
    , m_enter(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("hudView"));
    setAttribute(Qt::WA_TranslucentBackground);
    m_enter->setStartValue(0.0);
    m_enter->setEndValue(1.0);
    m_enter->setDuration(enterMs);
    m_enter->setEasingCurve(QEasingCurve::OutCubic);
    // One value t from 0 to 1 drives both fade and slide: at t = 0.5 the card is half opaque and
    // sits half of slideDistance below its resting place.
    connect(m_enter, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const qreal t = value.toReal();
        m_slide = (1 - t) * slideDistance;
        if (m_card) {
            if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_card->graphicsEffect()))
                effect->setOpacity(t);
        }
        placeCard();
    });
    connect(m_enter, &QVariantAnimation::finished, this, [this] {
        m_slide = 0;
        // Removing the effect also deletes it and ends the offscreen rendering that a graphics
        // effect costs on each repaint.
        if (m_card)
            m_card->setGraphicsEffect(nullptr);
        placeCard();
    });

    connect(&m_state, &HudState::modeChanged, this, &HudView::onModeChanged);
    // These signals share one signature, so a single list can hold them. levelChanged stays out of
    // it: a new level goes straight to the card, without a refresh or a new placement.
    for (auto signal :
         {&HudState::transcriptChanged, &HudState::transcriptLinesChanged, &HudState::processingLabelChanged,
          &HudState::lastDictationTextChanged, &HudState::dictationRevisingChanged, &HudState::warmingUpChanged,
          &HudState::axLostNeedsRelaunchChanged, &HudState::micNameChanged, &HudState::approvalProgressChanged,
          &HudState::dictationProcessingLabelChanged})
        connect(&m_state, signal, this, &HudView::refreshCard);
    connect(&m_state, &HudState::levelChanged, this, [this] {
        if (m_card)
            m_card->setLevel(m_state.level());
    });
    connect(&m_binding, &HotkeyBinding::labelChanged, this, [this] {
        if (m_card)
            m_card->setAssistantKeyLabel(assistantKeyLabel());
    });
    // The state may already have a mode that no signal will announce, so the first card is built
    // here.
    onModeChanged();
}

QString HudView::assistantKeyLabel() const
{
    return m_binding.label(HotkeyMode::assistant);
}

void HudView::setSlackDirectory(std::shared_ptr<SlackDirectorySource> directory)
{
    m_directory = std::move(directory);
}

void HudView::setBookingPreview(BookingPreviewFactory factory)
{
    m_bookingPreview = std::move(factory);
}

void HudView::setOpaque(bool opaque)
{
    if (m_opaque == opaque)
        return;
    m_opaque = opaque;
    if (m_card)
        m_card->setOpaque(opaque);
}

// Modes that share a kind share a card: going from listening to processing stays glass, so the
// card is kept. The switch has no default, which lets a compiler warn when a mode is added without
// a kind.
HudView::CardKind HudView::kindOf(HudMode::Case mode)
{
    switch (mode) {
    case HudMode::Case::hidden:
        return CardKind::none;
    case HudMode::Case::idle:
    case HudMode::Case::listening:
    case HudMode::Case::processing:
        return CardKind::glass;
    case HudMode::Case::dictationListening:
    case HudMode::Case::dictationCleaning:
        return CardKind::dictation;
    case HudMode::Case::dictationInserted:
        return CardKind::inserted;
    case HudMode::Case::dictationCopied:
        return CardKind::copied;
    case HudMode::Case::dictationAXLost:
        return CardKind::axLost;
    case HudMode::Case::routed:
        return CardKind::routed;
    case HudMode::Case::error:
        return CardKind::error;
    case HudMode::Case::cancelled:
        return CardKind::cancelled;
    case HudMode::Case::approval:
        return CardKind::approval;
    }
    return CardKind::none;
}

HudCard *HudView::build(CardKind kind)
{
    const HudMode &mode = m_state.mode();
    switch (kind) {
    case CardKind::none:
        return nullptr;
    case CardKind::glass:
        return new HudGlassCard(m_state, m_clock, assistantKeyLabel(), this);
    case CardKind::dictation:
        return new HudDictationCard(m_state, m_dictation, m_clock, this);
    case CardKind::inserted:
        return new HudInsertedCard(m_state, this);
    case CardKind::copied:
        return new HudCopiedCard(this);
    case CardKind::axLost:
        return new HudAXLostCard(m_state, this);
    case CardKind::routed:
        return new HudRoutedCard(mode.routedResult, this);
    case CardKind::error:
        return new HudMessageCard(HudMessageCard::Kind::error, mode.message, this);
    case CardKind::cancelled:
        return new HudMessageCard(HudMessageCard::Kind::cancelled, mode.message, this);
    case CardKind::approval:
        return new HudApprovalCard(m_state, *mode.request, assistantKeyLabel(), m_directory, m_clock, m_bookingPreview,
                                   this);
    }
    return nullptr;
}

void HudView::onModeChanged()
{
    const HudMode &mode = m_state.mode();
    if (mode == m_shownMode && m_card)
        return;
    const CardKind kind = kindOf(mode.value);
    // Kinds such as error and routed receive their payload at construction, so a second error with
    // another message needs a new card.
    const bool payloadFree = kind == CardKind::glass || kind == CardKind::dictation;
    // The glass and dictation cards stay across their modes and change in place.
    if (kind == m_kind && m_card && payloadFree) {
        m_shownMode = mode;
        m_card->refresh();
        placeCard();
        return;
    }
    m_shownMode = mode;
    m_kind = kind;
    // Stopping midway does not emit finished, so m_slide may be left between its ends; both
    // branches below set it anew.
    m_enter->stop();
    delete m_card.data();
    m_card = build(kind);
    if (!m_card)
        return;
    m_card->setAttribute(Qt::WA_TranslucentBackground);
    m_card->setOpaque(m_opaque);
    // A card whose content changes size (a text that wraps onto more lines) rests on the bottom again.
    m_card->installEventFilter(this);
    // Opaque, a fade would rise out of black.
    if (Transitions::play() && isVisible() && !m_opaque) {
        auto *effect = new QGraphicsOpacityEffect(m_card);
        // Set before show(), so the card does not flash at full strength ahead of the first
        // animation frame.
        effect->setOpacity(0);
        m_card->setGraphicsEffect(effect);
        m_slide = slideDistance;
        m_enter->start();
    } else {
        m_slide = 0;
    }
    m_card->show();
    placeCard();
}

void HudView::refreshCard()
{
    if (m_card)
        m_card->refresh();
    placeCard();
}

void HudView::placeCard()
{
    if (!m_card)
        return;
    // A view 600 wide leaves 568, so the card takes 560 at x = 20; at 400 it takes 368 at x = 16.
    const int available = std::max(0, width() - 32);
    const int cardWidth = std::min(available, 560);
    const int natural = m_card->hasHeightForWidth() ? m_card->heightForWidth(cardWidth) : m_card->sizeHint().height();
    // The approval card fills the panel, which the controller sized from its content; its scroll
    // view takes what the hint row and the bar leave.
    const int cardHeight = m_kind == CardKind::approval ? height() : std::min(natural, height());
    const int x = (width() - cardWidth) / 2;
    // In a view 200 high, a card of natural height 120 rests at y = 80. The cap on cardHeight
    // keeps y from going negative for a taller card.
    const int y = height() - cardHeight + int(m_slide);
    const QRect place(x, y, cardWidth, cardHeight);
    // setGeometry() can make the card ask for layout again, which returns here through
    // eventFilter(); stopping on an unchanged place ends that round and keeps cardPlaced to real
    // changes of place or size.
    if (m_card->geometry() == place)
        return;
    m_card->setGeometry(place);
    Q_EMIT cardPlaced();
}

bool HudView::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: a card being destroyed still sends its events here, and reading the guarded
    // pointer casts the half-destroyed object to a card.
    if (event->type() == QEvent::LayoutRequest && watched == m_card)
        placeCard();
    return QWidget::eventFilter(watched, event);
}

void HudView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCard();
}

} // namespace quillstead
