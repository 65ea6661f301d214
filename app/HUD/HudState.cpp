/*
 * Keeps the voice panel's state and tells listeners of each change by signal. A property setter
 * stores first, then emits, and stays silent when the value is equal. The show functions chain
 * such setters and write the data a card needs before the mode, because a modeChanged listener may
 * build its card at once. At most one dismiss is pending: m_dismiss holds its cancellation source
 * while a detached coroutine sleeps on the clock, and it ends in onAutoDismiss or hide().
 */
#include "app/HUD/HudState.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"

#include <QPointer>

#include <utility>

namespace quillstead {

// The member initialisers of HudState copy routingLabel and transcribingLabel, so a HudState must
// be built after these are initialised, not as a static object of another file.
const QString HudState::transcribingLabel = QStringLiteral("Transcribing…");
const QString HudState::routingLabel = QStringLiteral("Routing…");
const QString HudState::wakingLabel = QStringLiteral("Waking Ondi…");
const QString HudState::warmingUpHint = QStringLiteral("Warming up — keep talking, I'll catch it");

namespace {

// Holds the state weakly: a pending dismiss never keeps it alive, and a cancelled one does nothing.
QCoro::Task<void> runDismiss(QPointer<HudState> state, Clock *clock, std::chrono::milliseconds after,
                             CancellationToken token, std::function<void(HudState &)> fire)
{
    co_await clock->sleep(after, token);
    // Both tests are needed: while ~HudState runs, the QPointer is still set, because it is
    // cleared only later by the QObject destructor, and the cancelled token is what stops the call
    // to fire.
    if (token.isCancelled() || !state)
        co_return;
    fire(*state);
}

// Signal points to a signal without arguments, which is why setApprovalContentHeight() is written
// out. The field already holds the new value when listeners run, so they can read it through its
// getter.
template <typename T, typename Signal>
bool assign(HudState *state, T &field, const T &value, Signal signal)
{
    if (field == value)
        return false;
    field = value;
    Q_EMIT(state->*signal)();
    return true;
}

} // namespace

HudState::HudState(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
}

HudState::~HudState()
{
    cancelDismiss();
}

void HudState::setMode(const Mode &mode)
{
    assign(this, m_mode, mode, &HudState::modeChanged);
}

void HudState::setTranscript(const QString &text)
{
    assign(this, m_transcript, text, &HudState::transcriptChanged);
}

void HudState::setTranscriptLines(int lines)
{
    assign(this, m_transcriptLines, lines, &HudState::transcriptLinesChanged);
}

void HudState::setDictationProcessingLabel(const QString &label)
{
    assign(this, m_dictationProcessingLabel, label, &HudState::dictationProcessingLabelChanged);
}

void HudState::setWarmingUp(bool on)
{
    assign(this, m_warmingUp, on, &HudState::warmingUpChanged);
}

void HudState::setLevel(float level)
{
    assign(this, m_level, level, &HudState::levelChanged);
}

void HudState::setMicName(const std::optional<QString> &name)
{
    assign(this, m_micName, name, &HudState::micNameChanged);
}

void HudState::setApprovalProgress(double progress)
{
    assign(this, m_approvalProgress, progress, &HudState::approvalProgressChanged);
}

void HudState::setApprovalContentHeight(double height)
{
    if (m_approvalContentHeight == height)
        return;
    m_approvalContentHeight = height;
    Q_EMIT approvalContentHeightChanged(height);
}

void HudState::setProcessingLabel(const QString &label)
{
    assign(this, m_processingLabel, label, &HudState::processingLabelChanged);
}

void HudState::setDictationRevising(bool on)
{
    assign(this, m_dictationRevising, on, &HudState::dictationRevisingChanged);
}

void HudState::setLastDictationText(const QString &text)
{
    assign(this, m_lastDictationText, text, &HudState::lastDictationTextChanged);
}

void HudState::setAxLostNeedsRelaunch(bool on)
{
    assign(this, m_axLostNeedsRelaunch, on, &HudState::axLostNeedsRelaunchChanged);
}

void HudState::showListening()
{
    // A dismiss left from an earlier result would otherwise fire while listening and take the new
    // card down.
    cancelDismiss();
    setTranscript(QString());
    setLevel(0);
    setMode(Mode::of(Mode::Case::listening));
}

void HudState::showDictationListening(bool revising)
{
    cancelDismiss();
    setTranscript(QString());
    setLevel(0);
    setDictationRevising(revising);
    setMode(Mode::of(Mode::Case::dictationListening));
}

void HudState::showProcessing(const QString &transcript, bool awaitingTranscription)
{
    cancelDismiss();
    setTranscript(transcript);
    setProcessingLabel(awaitingTranscription ? transcribingLabel : routingLabel);
    setMode(Mode::of(Mode::Case::processing));
}

void HudState::setProcessingWaking(bool waking)
{
    // Outside processing the call is dropped, so a late one cannot alter the label. With waking
    // false it also replaces "Transcribing…" by "Routing…".
    if (m_mode.is(Mode::Case::processing))
        setProcessingLabel(waking ? wakingLabel : routingLabel);
}

void HudState::showApproval(const ApprovalRequest &request)
{
    cancelDismiss();
    setApprovalProgress(0);
    // The height goes back to 0 before the mode names the new card: the panel's resize listener,
    // which runs after each write, must not fit the panel to a reset height of the new card.
    setApprovalContentHeight(0);
    setMode(Mode::approval(request));
}

void HudState::showDictationInserted(const QString &text)
{
    // The text comes before the mode so that the card is built with this result, not the last one.
    // No cancelDismiss() is needed first: scheduleDismiss() drops an older timer before it starts
    // the one of 2600 ms.
    setLastDictationText(text);
    setMode(Mode::of(Mode::Case::dictationInserted));
    scheduleDismiss(dictationResultDelay);
}

void HudState::showDictationCopied(const QString &text)
{
    setLastDictationText(text);
    setMode(Mode::of(Mode::Case::dictationCopied));
    scheduleDismiss(dictationResultDelay);
}

void HudState::showDictationAXLost(const QString &text, bool needsRelaunch)
{
    setLastDictationText(text);
    setAxLostNeedsRelaunch(needsRelaunch);
    setMode(Mode::of(Mode::Case::dictationAXLost));
    scheduleDismiss(axLostDelay);
}

void HudState::hide()
{
    cancelDismiss();
    // The mode first: the height reset below then meets a hidden panel and resizes nothing.
    setMode(Mode());
    setTranscript(QString());
    setLevel(0);
    setDictationRevising(false);
    setApprovalProgress(0);
    setApprovalContentHeight(0);
    setWarmingUp(false);
}

void HudState::cancelDismiss()
{
    if (m_dismiss)
        m_dismiss->cancel();
    m_dismiss.reset();
}

void HudState::scheduleDismiss(std::chrono::milliseconds after)
{
    cancelDismiss();
    m_dismiss.emplace();
    detach(runDismiss(QPointer<HudState>(this), &m_clock, after, m_dismiss->token(),
                      [](HudState &state) {
                          // Cleared before the callback, so that hasPendingDismiss() reads false
                          // inside it and a dismiss it schedules stays in place. With
                          // onAutoDismiss set, hide() is not called here; hiding is then up to the
                          // callback.
                          state.m_dismiss.reset();
                          if (state.onAutoDismiss)
                              state.onAutoDismiss();
                          else
                              state.hide();
                      }),
           "HudState.dismiss");
}

QString HudState::listeningTranscriptLine() const
{
    if (!m_transcript.isEmpty())
        return m_transcript;
    if (m_warmingUp)
        return warmingUpHint;
    return QStringLiteral(" ");
}

} // namespace quillstead
