#pragma once

#include "app/Services/Onboarding/CapacitySnapshot.h"

#include <QString>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QLabel;

namespace quillstead {

class OnbWindow;

// What the waitlist screen shows.
struct WaitlistViewState
{
    std::optional<CapacitySnapshot> capacity;
    std::optional<QString> email;
    QString railLabel;                      // before upper-casing
    std::optional<QString> claimWindowText; // admitted only
    int stepCount = 5;

    bool operator==(const WaitlistViewState &) const = default;
};

// The waitlist screen's face: waiting (headline by position, the position card or the brand mark,
// the paragraph, the live rail, the dictation note and "Use dictation while you wait") or admitted
// (headline, the claim-window pill, the paragraph and "Claim my spot"). Values in, intents out.
class WaitlistView final : public QWidget
{
    Q_OBJECT
public:
    explicit WaitlistView(bool reduceMotion, QWidget *parent = nullptr);

    void setState(const WaitlistViewState &state);
    const WaitlistViewState &state() const { return m_state; }

Q_SIGNALS:
    void useDictationRequested();
    void claimRequested();

private:
    void render();

    WaitlistViewState m_state;
    OnbWindow *m_window = nullptr; // parent: this
    QLabel *m_headline = nullptr;  // parent: the column
    QWidget *m_waiting = nullptr;  // parent: the column; the waiting state's parts
    QWidget *m_positionCard = nullptr;
    QLabel *m_position = nullptr;
    QLabel *m_total = nullptr;
    QWidget *m_brandMark = nullptr;
    QLabel *m_paragraph = nullptr;
    QLabel *m_rail = nullptr;
    QWidget *m_admitted = nullptr; // parent: the column; the admitted state's parts
    QLabel *m_claimPill = nullptr;
};

} // namespace quillstead
