#include "app/Main/Thread/ThreadFocus.h"

#include "app/Main/Thread/Cards/CardAccessibleContext.h"
#include "app/Main/Thread/Cards/CardStatusRows.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QTimer>

namespace quillstead {

namespace {

bool isTabStop(const QWidget *widget)
{
    // A widget with a proxy hands its focus on; the proxy is listed on its own.
    return (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
}

// Shown, or made by a redraw and shown by its layout on the next turn of the loop.
bool willShow(const QWidget *widget)
{
    for (const QWidget *up = widget; up; up = up->parentWidget()) {
        if (up->isHidden() && (up->testAttribute(Qt::WA_WState_ExplicitShowHide) || up->isWindow()))
            return false;
        if (up->isWindow())
            break;
    }
    return true;
}

bool canAct(const QWidget *widget)
{
    return isTabStop(widget) && widget->isEnabled() && willShow(widget);
}

QWidget *firstThatCanAct(QWidget *block)
{
    if (canAct(block))
        return block;
    for (QWidget *child : block->findChildren<QWidget *>()) {
        if (canAct(child))
            return child;
    }
    return nullptr;
}

// A control still shown but switched off: the card works and redraws when it is done.
bool isBusy(QWidget *block)
{
    const QList<QWidget *> children = block->findChildren<QWidget *>();
    return std::any_of(children.cbegin(), children.cend(),
                       [](const QWidget *child) { return isTabStop(child) && !child->isEnabled() && willShow(child); });
}

QWidget *outcomeIn(QWidget *block)
{
    QWidget *outcome = nullptr;
    for (QWidget *child : block->findChildren<QWidget *>()) {
        if (CardStatusRow::isOutcome(child) && willShow(child))
            outcome = child; // the newest line stands last
    }
    return outcome;
}

} // namespace

ThreadFocus::ThreadFocus(QWidget &pane, std::function<QList<QWidget *>()> blocks, QObject *parent)
    : QObject(parent)
    , m_pane(pane)
    , m_blocks(std::move(blocks))
{
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, &ThreadFocus::focusChanged);
    qApp->installEventFilter(this);
}

bool ThreadFocus::eventFilter(QObject *watched, QEvent *event)
{
    // Focus-in comes before the application's focusChanged, and only it tells how the focus came.
    if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
        m_reached = static_cast<QWidget *>(watched);
        switch (static_cast<QFocusEvent *>(event)->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            m_reachedByKeyboard = true;
            break;
        default:
            m_reachedByKeyboard = m_reached == m_landed || m_reached == m_holder;
        }
    }
    return QObject::eventFilter(watched, event);
}

ThreadFocus::~ThreadFocus()
{
    disconnect(m_focusConnection);
}

void ThreadFocus::once(bool &queued, void (ThreadFocus::*step)())
{
    if (queued)
        return;
    queued = true;
    QTimer::singleShot(0, this, [this, &queued, step] {
        queued = false;
        (this->*step)();
    });
}

void ThreadFocus::invalidate()
{
    once(m_orderQueued, &ThreadFocus::orderAndSettle);
}

void ThreadFocus::orderAndSettle()
{
    applyOrder();
    if (isWaiting())
        settle();
}

void ThreadFocus::applyOrder()
{
    const QList<QWidget *> blocks = m_blocks();
    QHash<const QWidget *, qsizetype> indexes;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        if (blocks.at(i))
            indexes.insert(blocks.at(i), i);
    }
    // Each block's stops in the order the window's chain has them now.
    QList<QList<QWidget *>> stops(blocks.size());
    QWidget *window = m_pane.window();
    for (QWidget *widget = window->nextInFocusChain(); widget && widget != window;
         widget = widget->nextInFocusChain()) {
        if (!isTabStop(widget) || !m_pane.isAncestorOf(widget))
            continue;
        for (const QWidget *up = widget; up && up != &m_pane; up = up->parentWidget()) {
            if (const auto found = indexes.constFind(up); found != indexes.cend()) {
                stops[*found].append(widget);
                break;
            }
        }
    }
    // The pane's stops go where the pane stands in the chain, after the control before it.
    QWidget *previous = nullptr;
    for (QWidget *widget = m_pane.previousInFocusChain(); widget && widget != &m_pane;
         widget = widget->previousInFocusChain()) {
        if (isTabStop(widget) && !m_pane.isAncestorOf(widget) && widget != window) {
            previous = widget;
            break;
        }
    }
    for (const QList<QWidget *> &block : std::as_const(stops)) {
        for (QWidget *stop : block) {
            if (previous)
                QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
    }
}

bool ThreadFocus::keepPlace()
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !m_lastByKeyboard || !m_pane.isAncestorOf(focus) || (focus->isEnabled() && focus->isVisible()))
        return false;
    lost(focus, true);
    return true;
}

qsizetype ThreadFocus::blockIndexOf(const QWidget *widget, const QList<QWidget *> &blocks) const
{
    // Blocks may hold others (the conversation's area holds its entries): the innermost counts.
    qsizetype found = -1;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        if (blocks.at(i) && (blocks.at(i) == widget || blocks.at(i)->isAncestorOf(widget)))
            found = i;
    }
    return found;
}

void ThreadFocus::lost(QWidget *from, bool moveNow)
{
    const QList<QWidget *> blocks = m_blocks();
    // Where the focus was last seen: its entry may be gone already (a row freed with its message).
    const qsizetype index = blockIndexOf(from, blocks);
    const bool entryKept = index >= 0 && blocks.at(index) == m_lastBlock;
    m_block = entryKept ? m_lastBlock : QPointer<QWidget>();
    m_blockIndex = m_lastIndex;
    // The entry holds the focus meanwhile: Tab goes on from there, and a screen reader stays in it,
    // on its card, which is named for what it acts on, where the entry has one.
    QWidget *holder = m_block && m_block != from && m_block->isVisible() ? m_block.data() : nullptr;
    // Only before a redraw: while one deletes the entry's widgets, they are not to be walked.
    if (QWidget *card = moveNow ? CardAccessibleContext::cardIn(holder) : nullptr;
        card && card != from && card->isVisible())
        holder = card;
    m_holder = holder;
    m_settleTries = 0;
    if (moveNow && holder)
        holder->setFocus(Qt::OtherFocusReason);
    scheduleSettle();
}

void ThreadFocus::scheduleSettle()
{
    // After the redraw that took the control away, and after its layout.
    once(m_settleQueued, &ThreadFocus::settle);
}

void ThreadFocus::settle()
{
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus != m_holder && canAct(focus) && focus->window() == m_pane.window()) {
        m_holder.clear();
        return;
    }
    const auto land = [this](QWidget *target) {
        // A control the redraw just made shows on the next turn; focus given before would wait.
        if (!target->isVisible() && ++m_settleTries < 3)
            return scheduleSettle();
        m_holder.clear();
        m_landed = target;
        target->setFocus(Qt::OtherFocusReason);
    };
    if (QWidget *block = m_block) {
        if (QWidget *outcome = outcomeIn(block))
            return land(outcome);
        if (QWidget *control = firstThatCanAct(block))
            return land(control);
        if (m_holder && focus == m_holder && isBusy(block))
            return; // settled again when the entry redraws
    }
    // The next entry that can act: the one now where the lost one stood, or after the one kept.
    const QList<QWidget *> blocks = m_blocks();
    const qsizetype from = m_block ? blocks.indexOf(m_block) + 1 : std::max<qsizetype>(0, m_blockIndex);
    for (qsizetype step = 0; step < blocks.size(); ++step) {
        QWidget *block = blocks.at((from + step) % blocks.size());
        const bool holdsOthers = block && std::any_of(blocks.cbegin(), blocks.cend(), [block](const QWidget *other) {
                                     return other && other != block && block->isAncestorOf(other);
                                 });
        if (!block || holdsOthers)
            continue;
        if (QWidget *control = firstThatCanAct(block))
            return land(control);
    }
    m_holder.clear();
}

void ThreadFocus::focusChanged(QWidget *old, QWidget *now)
{
    if (now) {
        m_lastByKeyboard = now == m_reached && m_reachedByKeyboard;
        if (now != m_holder)
            m_holder.clear();
        if (m_pane.isAncestorOf(now)) {
            const QList<QWidget *> blocks = m_blocks();
            m_lastIndex = blockIndexOf(now, blocks);
            m_lastBlock = m_lastIndex >= 0 ? blocks.at(m_lastIndex) : nullptr;
        }
        return;
    }
    // The window losing its activation takes the focus too; that is no control going away.
    if (old && m_lastByKeyboard && m_pane.isAncestorOf(old) && m_pane.window()->isActiveWindow())
        lost(old, false);
}

} // namespace quillstead
