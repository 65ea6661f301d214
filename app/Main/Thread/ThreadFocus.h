#pragma once

// The keyboard's way through the conversation pane. The Tab order follows the screen: the pane's
// blocks top to bottom (header, the conversation's entries oldest to newest, the composer), placed
// where the pane stands among the window's controls, each block keeping its own order inside. Rows
// and cards make their controls as they are built and redrawn, which Qt would otherwise append to
// the window's end, so the order is set again after every such change.
//
// A control that goes away under the keyboard (a pressed button disabled, hidden or deleted as its
// card redraws) does not leave the focus nowhere: it waits on the card or row that held it, then
// lands on the card's outcome (a row marked by CardStatusRow::markOutcome), else a control of that
// entry that can act, else the next one of the thread. Only a focus the keyboard brought (or this
// put there) is kept so: one a click or the window's activation gave is left to Qt.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace quillstead {

class ThreadFocus : public QObject
{
    Q_OBJECT
public:
    // `blocks` lists the pane's parts as they stand, top to bottom; hidden ones may be included.
    ThreadFocus(QWidget &pane, std::function<QList<QWidget *>()> blocks, QObject *parent = nullptr);
    ~ThreadFocus() override;

    // Something in the pane was built or redrawn: the order is set again on the next turn of the loop.
    void invalidate();
    void applyOrder();

    // From the pane's focusNextPrevChild: true when the move comes from the focused control going
    // away (not from the person), which this then handles.
    bool keepPlace();
    // True while the focus waits on a card or row for its redraw.
    bool isWaiting() const { return !m_holder.isNull(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Runs the step on the next turn of the loop, once however often asked meanwhile.
    void once(bool &queued, void (ThreadFocus::*step)());
    void orderAndSettle();
    void lost(QWidget *from, bool moveNow);
    void settle();
    void scheduleSettle();
    qsizetype blockIndexOf(const QWidget *widget, const QList<QWidget *> &blocks) const;
    void focusChanged(QWidget *old, QWidget *now);

    QWidget &m_pane;
    std::function<QList<QWidget *>()> m_blocks;
    bool m_orderQueued = false;
    bool m_settleQueued = false;
    // The card or row the focus waits on, the entry it belongs to and where that entry stood.
    QPointer<QWidget> m_holder;
    QPointer<QWidget> m_block;
    qsizetype m_blockIndex = -1;
    int m_settleTries = 0;
    // The entry the focus was last in, and its place among the blocks.
    QPointer<QWidget> m_lastBlock;
    qsizetype m_lastIndex = -1;
    // The widget the last focus change reached and whether the keyboard (or this) took it there.
    QPointer<QWidget> m_reached;
    bool m_reachedByKeyboard = false;
    bool m_lastByKeyboard = false;
    QPointer<QWidget> m_landed;
    QMetaObject::Connection m_focusConnection;
};

} // namespace quillstead
