#pragma once

#include "app/Services/Account/GlobalKeysState.h"
#include "app/Services/Setup/SetupTasksModel.h"

#include <QAbstractButton>
#include <QWidget>

class QLabel;
class QHBoxLayout;
class QVBoxLayout;

namespace quillstead {

class GlyphIcon;
class PlainTextButton;

// One checklist row of the card: a step tile, the name (struck through once done), the line under
// it with the optional replay link, and the open row's button.
class SetupTaskRow : public QWidget
{
    Q_OBJECT

public:
    SetupTaskRow(bool done, QString symbol, const QString &name, const QString &sub,
                 const std::optional<QString> &button, const std::optional<QString> &secondary,
                 QWidget *parent = nullptr);

    bool isDone() const { return m_done; }
    PlainTextButton *button() const { return m_button; }
    PlainTextButton *secondary() const { return m_secondary; }

Q_SIGNALS:
    void buttonClicked();
    void secondaryClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_done;
    QString m_symbol;
    PlainTextButton *m_button = nullptr;
    PlainTextButton *m_secondary = nullptr;
};

// What the card and the strip share: both are drawn from the state and the dictation key's label,
// and a change of either redraws them.
class SetupTasksView : public QWidget
{
    Q_OBJECT

public:
    void setState(const SetupTasksState &state);
    void setAssistantKeyLabel(const QString &label);
    // Whether that key reaches Ondi here; the first task's hint says so when it doesn't.
    void setAssistantKeyReaches(KeyReach reach);
    const SetupTasksState &state() const { return m_state; }

protected:
    SetupTasksView(SetupTasksState state, QString assistantKeyLabel, QWidget *parent);
    const QString &assistantKeyLabel() const { return m_assistantKeyLabel; }
    KeyReach assistantKeyReach() const { return m_assistantKeyReach; }

private:
    virtual void rebuild() = 0;

    SetupTasksState m_state;
    QString m_assistantKeyLabel;
    KeyReach m_assistantKeyReach = KeyReach::reaches;
};

// The full checklist, shown in the sidebar rail's popover.
class SetupTasksCard : public SetupTasksView
{
    Q_OBJECT

public:
    static constexpr int maxWidth = 560;

    // `offersReplay`: the tour row carries a "Replay tour" link.
    SetupTasksCard(SetupTasksState state, QString assistantKeyLabel, bool offersReplay, QWidget *parent = nullptr);

Q_SIGNALS:
    void addIntegrationsRequested();
    void startTourRequested();
    void replayMainTourRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild() override;

    bool m_offersReplay;
    QLabel *m_count = nullptr;
    QVBoxLayout *m_rows = nullptr;
};

// The one-line strip at the top of the empty assistant thread: the current step and its button.
class SetupStrip : public SetupTasksView
{
    Q_OBJECT

public:
    static constexpr int maxWidth = 720;

    SetupStrip(SetupTasksState state, QString assistantKeyLabel, QWidget *parent = nullptr);

    // A strip that follows the shared model and the helpers-tour flag, and starts the model's
    // unforced refresh when it first shows.
    static SetupStrip *createBound(const QString &assistantKeyLabel, QWidget *parent = nullptr);

Q_SIGNALS:
    void addIntegrationsRequested();
    void startTourRequested();
    void shownFirstTime();
    // Its controls were made again (they join the window's Tab chain at its end).
    void redrawn();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuild() override;

    QHBoxLayout *m_row = nullptr;
    bool m_wasShown = false;
};

// The compact "Finish setup" button of the sidebar; under the pointer its progress bar gives way to
// a dismiss button.
class FinishSetupRail : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr qreal barWidth = 44;

    explicit FinishSetupRail(SetupTasksState state, QWidget *parent = nullptr);

    void setState(const SetupTasksState &state);
    const SetupTasksState &state() const { return m_state; }
    bool isHovering() const { return m_hovering; }
    void setHovering(bool hovering);
    // The filled part of the progress bar.
    qreal barFill() const { return m_state.doneCount() * barWidth / SetupTasksState::total; }

Q_SIGNALS:
    void openRequested();
    void dismissRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();

    SetupTasksState m_state;
    bool m_hovering = false;
    QLabel *m_left = nullptr;
    QWidget *m_bar = nullptr;
    PlainTextButton *m_dismiss = nullptr;
};

// The card in a popup beside the rail: 480 wide with 12 around the card. Every card action closes
// the popup first, then is sent on.
class SetupTasksPopover : public QWidget
{
    Q_OBJECT

public:
    static constexpr int popoverWidth = 480;
    static constexpr int cardInset = 12;

    // Opens next to the anchor's trailing edge, kept on the anchor's screen; deletes itself on close.
    static SetupTasksPopover *open(QWidget *anchor, SetupTasksState state, QString assistantKeyLabel,
                                   bool offersReplay);

    SetupTasksPopover(SetupTasksState state, QString assistantKeyLabel, bool offersReplay, QWidget *parent = nullptr);
    SetupTasksCard *card() const { return m_card; }

Q_SIGNALS:
    void addIntegrationsRequested();
    void startTourRequested();
    void replayMainTourRequested();

private:
    SetupTasksCard *m_card;
};

} // namespace quillstead
