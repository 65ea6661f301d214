/*
 * Drives the voice panel: it puts what is to be shown into HudState, sizes the window to fit and
 * places it at the bottom centre of a screen. The show calls share one order: ensurePanel() first,
 * then the state, then the height where it has to change, and present() last, because the position
 * is worked out from the final size. The panel is built on first use and kept; hide() only takes
 * it off the screen. Escape is registered while the mode is not hidden, and handleEscape() turns a
 * press into a cancel or a discarded proposal.
 */
#include "app/HUD/HudController.h"

#include "app/HUD/HudCards.h"
#include "app/HUD/HudPanel.h"
#include "app/HUD/HudView.h"
#include "app/Services/Desktop/MainWindowOpener.h"
#include "app/Services/Diagnostics/ClientLogger.h"
#include "app/Services/Voice/DictationSettings.h"
#include "app/Services/Voice/EscapeHotkey.h"
#include "app/Services/Voice/HotkeyBinding.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Diagnostics/Logger.h"
#include "platform/Desktop/PanelWindowHints.h"
#include "platform/Desktop/WindowCompositing.h"
#include "ui/DesignTokens.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace quillstead {

namespace {

// An active window that reports no screen falls through to the primary one. The result is null
// when there is no screen at all, which present() allows for.
QScreen *activeWindowScreen()
{
    if (QWidget *active = QApplication::activeWindow())
        if (QScreen *screen = active->screen())
            return screen;
    return QGuiApplication::primaryScreen();
}

} // namespace

HudController::HudController(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_state(dependencies.clock ? *dependencies.clock : Clock::shared())
    , m_deps(std::move(dependencies))
{
    // The key service has no fallback and must be supplied; the assertion checks this in debug
    // builds only. The dependencies below get a default when left out, so later code uses them
    // without a test. focusedElementKnown gets none and is tested where it is used.
    Q_ASSERT(m_deps.escape);
    if (!m_deps.dictation)
        m_deps.dictation = &DictationSettings::shared();
    if (!m_deps.binding)
        m_deps.binding = &HotkeyBinding::shared();
    if (!m_deps.clock)
        m_deps.clock = &Clock::shared();
    if (!m_deps.focusWindow)
        m_deps.focusWindow = [] { return QGuiApplication::focusWindow(); };
    if (!m_deps.screen)
        m_deps.screen = activeWindowScreen;
    if (!m_deps.recordError)
        m_deps.recordError = [](const QString &event, const std::optional<ClientLogContext> &context) {
            ClientLogger::shared().record(QStringLiteral("hud"), event, context);
        };
    if (!m_deps.openMain)
        m_deps.openMain = [] { MainWindowOpener::openMain(); };
    if (!m_deps.blendsTranslucentWindows)
        m_deps.blendsTranslucentWindows = WindowCompositing::blendsTranslucentWindows;
    // The coordinator sets the accessibility callbacks on the service; the state's card calls them.
    m_state.onOpenAccessibilitySettings = [this] {
        if (onOpenAccessibilitySettings)
            onOpenAccessibilitySettings();
    };
    m_state.onRelaunchForAccessibility = [this] {
        if (onRelaunchForAccessibility)
            onRelaunchForAccessibility();
    };
}

HudController::~HudController()
{
    // The key service is not owned here, so its handler is dropped before the key is released and
    // no press can arrive during destruction.
    m_deps.escape->onPress = nullptr;
    m_deps.escape->unregisterKey();
    // The panel has no parent to delete it. Doing so in the body matters: the members are still
    // alive here, and the cards refer to m_state until they are gone. If the panel no longer
    // exists, the pointer is null and delete does nothing.
    delete m_panel.data();
}

// Does its work only when there is no panel, so every show call may begin with it. Sizes, key
// handling and signals are all set up here, before the first card is presented.
void HudController::ensurePanel()
{
    if (m_panel)
        return;
    m_panel = new HudPanel;
    m_panel->resize(560, 84);
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new HudView(m_state, *m_deps.dictation, *m_deps.binding, *m_deps.clock, m_panel);
    layout->addWidget(m_view);
    connect(m_view, &HudView::cardPlaced, this, &HudController::fitShape);
    m_panel->resize(panelWidth, baseHeight);
    // The native window exists from here on, not yet mapped: the workspace hints go in now.
    m_panel->winId();
    if (QWindow *window = m_panel->windowHandle())
        PanelWindowHints::makeStickyPanel(*window);

    m_state.onAutoDismiss = [self = QPointer<HudController>(this)] {
        if (self)
            self->hide();
    };
    connect(&m_state, &HudState::approvalContentHeightChanged, this, &HudController::resizeForApprovalContent);
    connect(&m_state, &HudState::modeChanged, this, &HudController::onModeChanged);
    m_deps.escape->onPress = [self = QPointer<HudController>(this)] { return self ? self->handleEscape() : false; };
    // Forgetting the last value makes the call below run in full. Otherwise it could return early
    // and leave the new panel without its click-through setting and the key without its
    // registration.
    m_lastHidden.reset();
    onModeChanged();
}

// Acts only when the mode crosses between hidden and shown. Going from listening to processing
// changes nothing here, so the key is not registered a second time.
void HudController::onModeChanged()
{
    const bool hidden = m_state.mode().is(HudMode::Case::hidden);
    if (m_lastHidden == hidden)
        return;
    m_lastHidden = hidden;
    if (m_panel)
        m_panel->setClickThrough(hidden);
    if (hidden)
        m_deps.escape->unregisterKey();
    else
        m_deps.escape->registerKey();
}

// Needs the panel at its final height, since the top edge is derived from it. With no screen the
// panel stays where it is and is still shown.
void HudController::present()
{
    if (!m_panel)
        return;
    QScreen *screen = m_deps.screen();
    if (screen) {
        const QRect visible = screen->availableGeometry();
        const QRect frame = m_panel->geometry();
        // Adding the screen's own origin keeps this right on a second monitor: for an area
        // starting at 1920 and 1920 wide, a panel 600 wide goes to 1920 + 660 = 2580.
        const int x = visible.x() + int((visible.width() - frame.width()) * 0.5);
        const int y = visible.y() + visible.height() - bottomMargin - frame.height();
        m_panel->move(x, y);
    }
    const bool blends = m_deps.blendsTranslucentWindows();
    // Must come before fitShape(), which reads the flag to choose between a mask and none.
    m_view->setOpaque(!blends);
    fitShape();
    m_panel->show();
    m_panel->raise();
    const bool visible = m_panel->isVisible();
    QScreen *on = m_panel->screen();
    qCInfo(Log::hud, "HUD present — visible=%d onScreen=%s blends=%d", visible, on ? qPrintable(on->name()) : "nil",
           blends);
}

// Runs from present() and again whenever the view has placed a card, since the mask has to follow
// the card's position and size. Without a card the mask is left as it was.
void HudController::fitShape()
{
    if (!m_panel || !m_view)
        return;
    // Where translucent pixels come out black, the window is only the card: what lies around it
    // is the desktop's, not a black band.
    if (!m_view->isOpaque()) {
        if (!m_panel->mask().isEmpty())
            m_panel->clearMask();
        return;
    }
    // The card's position is translated from the view's coordinates to the panel's, because a mask
    // is given in those of the window it cuts.
    if (const HudCard *card = m_view->card())
        m_panel->setMask(QRegion(QRect(m_view->mapTo(m_panel, card->pos()), card->size())));
}

void HudController::setContentSize(int height)
{
    if (m_panel)
        m_panel->setHeightKeepingBottom(height);
}

void HudController::baseSizeCheck()
{
    if (m_panel && std::abs(m_panel->height() - baseHeight) > 0.5)
        setContentSize(baseHeight);
}

// Measures the current mode's transcript, stores the line count for the cards and adjusts the
// panel's height. It reads mode and text from the state, so both must be set before the call.
// Modes without a transcript return with nothing changed.
void HudController::applyTranscriptLayout()
{
    using namespace HudTranscriptLayout;
    struct Params
    {
        QString text;
        int width, maxLines;
        qreal base;
        Block block;
    };
    std::optional<Params> params;
    switch (m_state.mode().value) {
    case HudMode::Case::listening:
        params = Params{m_state.listeningTranscriptLine(), 380, 6, baseHeight, Block::listening};
        break;
    case HudMode::Case::processing:
        params = Params{m_state.transcript(), 380, 8, baseHeight, Block::processing};
        break;
    case HudMode::Case::dictationListening:
        params = Params{m_state.listeningTranscriptLine(), 460, 6, dictationHeight, Block::dictation};
        break;
    case HudMode::Case::dictationCleaning:
        params = Params{m_state.transcript(), 460, 6, dictationHeight, Block::dictation};
        break;
    default:
        return;
    }
    // This has to be the font HudTranscriptBlock gives its label; with another one the words would
    // wrap elsewhere and the count would not fit the drawn text.
    const QFontMetricsF metrics(AppFont::system(fontSize(params->block)));
    // The height of 1e6 is in effect no limit, so the text wraps by width alone and the bounds
    // give its full height.
    const QRectF bounds
        = metrics.boundingRect(QRectF(0, 0, params->width, 1e6), Qt::TextWordWrap | Qt::AlignLeft, params->text);
    const qreal lineHeight = std::ceil(metrics.ascent() + metrics.descent() + metrics.leading());
    // Nine measured lines become 6 while listening but 8 while processing, by the caps in the
    // table above.
    const int visible = std::min(params->maxLines, measuredLines(bounds.height(), lineHeight));
    // Stored before the test for a panel, so the count is right even when there is no window to
    // resize.
    m_state.setTranscriptLines(visible);
    if (!m_panel)
        return;
    const qreal target = panelHeight(params->base, visible, params->block);
    if (std::abs(m_panel->height() - target) > 0.5)
        setContentSize(int(target));
}

// On a screen with 1000 available the cap is 600. Content of 500 asks for 584 and gets it if
// approvalHeight is not larger; content of 700 asks for 784 and is cut to 600. The cap is applied
// last, so on a very low screen it wins over approvalHeight too. With no known screen it is 540.
int HudController::approvalPanelHeight(qreal contentHeight, std::optional<int> screenAvailableHeight)
{
    const int cap = screenAvailableHeight ? int(std::floor(0.6 * *screenAvailableHeight)) : 540;
    return std::min(int(std::max(contentHeight + 84, qreal(approvalHeight))), cap);
}

void HudController::resizeForApprovalContent(qreal height)
{
    // A height reported after the approval has ended must not resize the card that followed it.
    if (!m_panel || !m_state.mode().is(HudMode::Case::approval))
        return;
    QScreen *screen = m_panel->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const std::optional<int> available
        = screen ? std::optional<int>(screen->availableGeometry().height()) : std::nullopt;
    setContentSize(approvalPanelHeight(height, available));
}

// The result tells the key service whether the press was used. Only the hidden stage declines it;
// in the others it counts as used even when no callback is set.
bool HudController::handleEscape()
{
    switch (m_state.cancelStage()) {
    case HudCancelStage::hidden:
        return false;
    case HudCancelStage::approval:
        if (onDiscardProposal)
            onDiscardProposal();
        return true;
    default:
        if (onCancel)
            onCancel();
        return true;
    }
}

// --- entry points -------------------------------------------------------------------------------

void HudController::hide()
{
    m_state.hide();
    if (m_panel) {
        m_panel->hide();
        // Back to the base size, so the next card does not start from the height of a long
        // transcript.
        m_panel->resize(panelWidth, baseHeight);
    }
}

// Gets the keyboard focus away from the panel before dictation types. It returns at once if the
// panel is not visible or not focused. Otherwise it hides the window, leaving the state's mode
// alone, and waits in two stages: first for the focus to leave, then for the newly focused element
// to be known.
QCoro::Task<void> HudController::handBackFocus()
{
    // A guarded pointer, because the panel may be deleted while this coroutine is suspended; the
    // focus test then yields false.
    const QPointer<HudPanel> panel = m_panel;
    const auto holdsFocus
        = [this, panel] { return panel && panel->windowHandle() && m_deps.focusWindow() == panel->windowHandle(); };
    if (!panel || !panel->isVisible() || !holdsFocus())
        co_return;
    qCInfo(Log::hud, "HUD holds the keyboard focus (the desktop activated it): ordered out while dictation types");
    panel->hide();
    Clock &clock = *m_deps.clock;
    // At most 25 steps: if the focus never leaves, the wait ends anyway and does not block the
    // dictation for good.
    for (int step = 0; step < 25 && holdsFocus(); ++step)
        co_await clock.sleep(focusHandBackStep);
    // The window the focus goes back to says so on the accessibility bus a moment later: asked at each
    // step, so that the words need not wait out the whole settle.
    const std::function<QCoro::Task<bool>()> known = m_deps.focusedElementKnown;
    // Only the sleeps are counted, so time spent in the query comes on top. Without a query the
    // full settle time is waited out.
    for (auto waited = std::chrono::milliseconds(0); waited < focusHandBackSettle; waited += focusHandBackStep) {
        // Awaited into a variable: GCC 12 miscompiles a co_await inside an if condition.
        bool said = false;
        if (known)
            said = co_await known();
        if (said)
            co_return;
        co_await clock.sleep(focusHandBackStep);
    }
}

void HudController::showListening()
{
    ensurePanel();
    m_state.showListening();
    // Follows the state change, since it chooses its text and limits by the new mode.
    applyTranscriptLayout();
    present();
}

void HudController::showDictationListening(bool revising)
{
    ensurePanel();
    m_state.showDictationListening(revising);
    // Sets the base height of this card; the transcript layout below then enlarges it if the text
    // needs more lines.
    setContentSize(dictationHeight);
    applyTranscriptLayout();
    present();
}

void HudController::showProcessing(const QString &transcript, bool awaitingTranscription)
{
    ensurePanel();
    m_state.showProcessing(transcript, awaitingTranscription);
    applyTranscriptLayout();
    present();
}

void HudController::showDictationProcessing(const QString &label)
{
    ensurePanel();
    // A dismissal still pending from an earlier card would otherwise hide this one in the middle
    // of the work.
    m_state.cancelDismiss();
    // Set before the mode, so that a card built on the mode change finds the new label already
    // there.
    m_state.setDictationProcessingLabel(label);
    m_state.setMode(HudMode::of(HudMode::Case::dictationCleaning));
    setContentSize(dictationHeight);
    applyTranscriptLayout();
    present();
}

void HudController::showDictationTranscribing()
{
    showDictationProcessing(HudState::transcribingLabel);
}

void HudController::showDictationCleaning()
{
    showDictationProcessing(QStringLiteral("Cleaning…"));
}

void HudController::showDictationRevising()
{
    showDictationProcessing(QStringLiteral("Revising…"));
}

void HudController::showDictationInserted(const QString &text)
{
    ensurePanel();
    m_state.showDictationInserted(text);
    setContentSize(baseHeight);
    present();
}

void HudController::showDictationCopied(const QString &text)
{
    ensurePanel();
    m_state.showDictationCopied(text);
    setContentSize(baseHeight);
    present();
}

void HudController::showDictationAXLost(const QString &text, bool needsRelaunch)
{
    ensurePanel();
    m_state.showDictationAXLost(text, needsRelaunch);
    setContentSize(dictationHeight);
    present();
}

void HudController::showRouted(const QString &recipient, const QString &channel, const QString &summary)
{
    ensurePanel();
    m_state.setMode(HudMode::routed({recipient, channel, summary}));
    m_state.scheduleDismiss(HudState::routedDelay);
    baseSizeCheck();
    present();
    m_deps.openMain();
}

void HudController::showError(const QString &message, bool brief)
{
    ensurePanel();
    m_state.setMode(HudMode::error(message));
    m_state.scheduleDismiss(brief ? HudState::briefErrorDelay : HudState::errorDelay);
    baseSizeCheck();
    present();
    m_deps.recordError(message, std::nullopt);
}

// The user sees the same text for every cause; the cause itself goes only into the record, as
// context.
void HudController::showCaptureError(CaptureFailureCause cause, bool brief)
{
    ensurePanel();
    m_state.setMode(HudMode::error(captureErrorText));
    m_state.scheduleDismiss(brief ? HudState::briefErrorDelay : HudState::errorDelay);
    present();
    m_deps.recordError(captureErrorText,
                       ClientLogContext{{QStringLiteral("cause"), CaptureFailureCauses::rawValue(cause)}});
}

// Unlike showError(), this records nothing: a cancellation is not a failure.
void HudController::showCancelled(const QString &text)
{
    ensurePanel();
    m_state.setMode(HudMode::cancelled(text));
    m_state.scheduleDismiss(HudState::cancelledDelay);
    baseSizeCheck();
    present();
}

void HudController::showApproval(const HudApprovalRequest &request)
{
    ensurePanel();
    m_state.showApproval(request);
    // A starting height only. resizeForApprovalContent() corrects it once the state reports how
    // high the content is.
    setContentSize(approvalHeight);
    present();
}

// Partial text that arrives late, after listening has ended, is dropped so it cannot overwrite
// what a later card shows. The panel is not presented again: a height change keeps its bottom
// edge, so it grows upward in place.
void HudController::updateTranscript(const QString &text)
{
    const HudMode::Case mode = m_state.mode().value;
    if (mode != HudMode::Case::listening && mode != HudMode::Case::dictationListening)
        return;
    m_state.setTranscript(text);
    applyTranscriptLayout();
}

// Needs no panel: the name stays in the state, and a card built later reads it from there.
void HudController::updateMicName(const std::optional<QString> &name)
{
    m_state.setMicName(name);
}

} // namespace quillstead
