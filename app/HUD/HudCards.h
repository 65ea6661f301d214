#pragma once

#include "app/Coordinator/HudMode.h"
#include "app/HUD/HudSmallViews.h"
#include "app/HUD/HudTranscriptLayout.h"

#include <QScrollArea>

class QLabel;

namespace quillstead {

class Clock;
class DictationSettings;
class HotkeyBinding;
class HudState;
class LineLimitedText;

// A card of the voice panel. It reads the state when told to refresh; the panel's view tells it on
// every change of the state but the mode (a change of mode may build another card).
class HudCard : public HudCardFrame
{
    Q_OBJECT
public:
    using HudCardFrame::HudCardFrame;
    virtual void refresh() { }
    virtual void setLevel(float) { }
    // The assistant hot key's label: a hint that names it says it whole ("Hold Right Alt"), as only that
    // side is grabbed; the key picture keeps its short cap.
    virtual void setAssistantKeyLabel(const QString &) { }
};

// A fixed-height block of wrapped text that is cut at its line cap; a pinned block keeps the
// newest line in view (its text rests on the bottom), the other shows the first lines. The label is
// placed by hand: a scroll area would ask the word-wrapped label for its size hints, each a fresh
// layout of the text, on every partial transcript.
class HudTranscriptBlock : public QWidget
{
    Q_OBJECT
public:
    HudTranscriptBlock(HudTranscriptLayout::Block block, bool pinToNewest, QWidget *parent = nullptr);
    void setText(const QString &text);
    void setColour(const QColor &colour);
    // The measured line count the controller keeps.
    void setMeasuredLines(int lines);
    QString text() const;
    int visibleLines() const { return m_visibleLines; }
    QLabel *label() const { return m_label; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeLabel();
    HudTranscriptLayout::Block m_block;
    bool m_pinned;
    int m_visibleLines = 1;
    QLabel *m_label;
};

// The card of idle, listening and processing: icon well, the mode's body, the key column.
class HudGlassCard : public HudCard
{
    Q_OBJECT
public:
    HudGlassCard(HudState &state, Clock &clock, const QString &assistantKeyLabel, QWidget *parent = nullptr);
    void refresh() override;
    void setLevel(float level) override;
    void setAssistantKeyLabel(const QString &label) override;

private:
    HudState &m_state;
    HudIconTile *m_well;
    ProcessingDot *m_dot;
    QWidget *m_idleRow;
    HudKeyCap *m_idleCap;
    QWidget *m_listeningColumn;
    Waveform *m_waveform;
    MicNameTag *m_mic;
    HudTranscriptBlock *m_listeningTranscript;
    QWidget *m_processingColumn;
    QLabel *m_processingLabel;
    HudTranscriptBlock *m_processingTranscript;
    QLabel *m_escHint;
    HudKeyCap *m_keyCap;
};

// The card of a dictation being recorded or processed, with the style toggle.
class HudDictationCard : public HudCard
{
    Q_OBJECT
public:
    HudDictationCard(HudState &state, DictationSettings &dictation, Clock &clock, QWidget *parent = nullptr);
    void refresh() override;
    void setLevel(float level) override;

private:
    void refreshToggle();
    HudState &m_state;
    DictationSettings &m_dictation;
    HudIconTile *m_tile;
    ProcessingDot *m_dot;
    Waveform *m_waveform;
    QLabel *m_listeningLabel;
    MicNameTag *m_mic;
    QLabel *m_processingLabel;
    HudTranscriptBlock *m_transcript;
    QWidget *m_toggle;
    QAbstractButton *m_yourTone;
    QAbstractButton *m_verbatim;
};

// "Typed it in" with a copy button.
class HudInsertedCard : public HudCard
{
    Q_OBJECT
public:
    HudInsertedCard(HudState &state, QWidget *parent = nullptr);
    void refresh() override;

private:
    HudState &m_state;
    DictationCopyButton *m_copy;
};

// "Copied to clipboard" with the paste hint.
class HudCopiedCard : public HudCard
{
    Q_OBJECT
public:
    explicit HudCopiedCard(QWidget *parent = nullptr);
};

// The dictation was not typed: accessibility is off or needs a relaunch; one button leads to the cure.
class HudAXLostCard : public HudCard
{
    Q_OBJECT
public:
    HudAXLostCard(HudState &state, QWidget *parent = nullptr);
    void refresh() override;

private:
    HudState &m_state;
    QLabel *m_title;
    QLabel *m_body;
    QAbstractButton *m_action;
    QLabel *m_hint;
};

// "Delegated to <recipient> · <channel>" over the quoted summary, on the light card.
class HudRoutedCard : public HudCard
{
    Q_OBJECT
public:
    HudRoutedCard(const HudRoutedResult &result, QWidget *parent = nullptr);
};

// An error (at most 2 lines) or a cancellation (at most 3) on the dark card.
class HudMessageCard : public HudCard
{
    Q_OBJECT
public:
    enum class Kind { error, cancelled };
    HudMessageCard(Kind kind, const QString &message, QWidget *parent = nullptr);
    LineLimitedText *text() const { return m_text; }

private:
    LineLimitedText *m_text;
};

namespace HudCardCopy {
inline const QString escHint = QStringLiteral("Esc to cancel");
inline const QString typedItIn = QStringLiteral("Typed it in");
inline const QString copiedTitle = QStringLiteral("Copied to clipboard");
inline const QString copiedBody = QStringLiteral("No text field was focused — press Ctrl+V to paste");
QString routedHeadline(const HudRoutedResult &result);
QString routedSummary(const HudRoutedResult &result);
struct AXLostTexts
{
    QString title, body, button, symbol, hint;
};
AXLostTexts axLost(bool needsRelaunch);
} // namespace HudCardCopy

} // namespace quillstead
