#pragma once

#include "app/Coordinator/HudMode.h"
#include "core/Services/Async/Cancellation.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace quillstead {

class Clock;

// The one model of the voice panel: what it shows, the live transcript and how many of its lines
// are visible, the status words, the microphone level and name, the last dictation result, the
// approval with its hold progress, and a one-shot auto-dismiss timer on the injectable clock. Main
// thread only. Every property publishes its change after it is stored; the transitions order their
// writes so that a listener that reads the mode sees the mode that matters (see showApproval, hide).
class HudState : public QObject
{
    Q_OBJECT
public:
    using Mode = HudMode;
    using ApprovalRequest = HudApprovalRequest;
    using RoutedResult = HudRoutedResult;

    // Defined in the source file: an inline QString is initialised at start by every file that includes this.
    static const QString transcribingLabel;
    static const QString routingLabel;
    static const QString wakingLabel;
    static const QString warmingUpHint;

    // Auto-dismiss delays.
    static constexpr std::chrono::milliseconds dictationResultDelay{2600};
    static constexpr std::chrono::milliseconds axLostDelay{8000};
    static constexpr std::chrono::milliseconds routedDelay{3500};
    static constexpr std::chrono::milliseconds cancelledDelay{3500};
    static constexpr std::chrono::milliseconds briefErrorDelay{4000};
    static constexpr std::chrono::milliseconds errorDelay{8000};

    explicit HudState(Clock &clock, QObject *parent = nullptr);
    ~HudState() override;

    const Mode &mode() const { return m_mode; }
    const QString &transcript() const { return m_transcript; }
    int transcriptLines() const { return m_transcriptLines; }
    const QString &processingLabel() const { return m_processingLabel; }
    const QString &lastDictationText() const { return m_lastDictationText; }
    bool dictationRevising() const { return m_dictationRevising; }
    bool warmingUp() const { return m_warmingUp; }
    bool axLostNeedsRelaunch() const { return m_axLostNeedsRelaunch; }
    float level() const { return m_level; }
    const std::optional<QString> &micName() const { return m_micName; }
    double approvalProgress() const { return m_approvalProgress; }
    double approvalContentHeight() const { return m_approvalContentHeight; }
    const QString &dictationProcessingLabel() const { return m_dictationProcessingLabel; }

    // Direct writes (the controller, the coordinator, the approval card's probe). Each publishes only
    // a change.
    void setMode(const Mode &mode);
    void setTranscript(const QString &text);
    void setTranscriptLines(int lines);
    void setDictationProcessingLabel(const QString &label);
    void setWarmingUp(bool on);
    void setLevel(float level);
    void setMicName(const std::optional<QString> &name);
    void setApprovalProgress(double progress);
    void setApprovalContentHeight(double height);

    // Transitions.
    void showListening();
    void showDictationListening(bool revising);
    void showProcessing(const QString &transcript, bool awaitingTranscription);
    // Only while processing: "Waking Ondi…" or "Routing…"; leaves the dismiss timer alone.
    void setProcessingWaking(bool waking);
    void showApproval(const ApprovalRequest &request);
    void showDictationInserted(const QString &text);
    void showDictationCopied(const QString &text);
    void showDictationAXLost(const QString &text, bool needsRelaunch);
    // Keeps the processing label, the last dictation text, the relaunch flag, the microphone name,
    // the line count and the dictation label: the next transition that uses them sets them.
    void hide();

    void cancelDismiss();
    // Replaces any pending dismiss. When it fires it runs onAutoDismiss, or hide() when none is set.
    void scheduleDismiss(std::chrono::milliseconds after);
    bool hasPendingDismiss() const { return m_dismiss.has_value(); }

    HudCancelStage cancelStage() const { return cancelStageOf(m_mode.value); }
    // The transcript, else the warming-up hint while warming up, else one blank: never empty.
    QString listeningTranscriptLine() const;

    std::function<void()> onOpenAccessibilitySettings;
    std::function<void()> onRelaunchForAccessibility;
    std::function<void()> onAutoDismiss;

Q_SIGNALS:
    void modeChanged();
    void transcriptChanged();
    void transcriptLinesChanged();
    void processingLabelChanged();
    void lastDictationTextChanged();
    void dictationRevisingChanged();
    void warmingUpChanged();
    void axLostNeedsRelaunchChanged();
    void levelChanged();
    void micNameChanged();
    void approvalProgressChanged();
    void approvalContentHeightChanged(double height);
    void dictationProcessingLabelChanged();

private:
    void setProcessingLabel(const QString &label);
    void setDictationRevising(bool on);
    void setLastDictationText(const QString &text);
    void setAxLostNeedsRelaunch(bool on);

    Clock &m_clock;
    Mode m_mode;
    QString m_transcript;
    int m_transcriptLines = 1;
    QString m_processingLabel = routingLabel;
    QString m_lastDictationText;
    bool m_dictationRevising = false;
    bool m_warmingUp = false;
    bool m_axLostNeedsRelaunch = false;
    float m_level = 0;
    std::optional<QString> m_micName;
    double m_approvalProgress = 0;
    double m_approvalContentHeight = 0;
    QString m_dictationProcessingLabel = transcribingLabel;
    std::optional<CancellationSource> m_dismiss;
};

} // namespace quillstead
