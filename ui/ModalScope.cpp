/*
 * Holds the keyboard focus within one widget by three means together: what lies below it is hidden
 * or loses its focus policy, an application-wide event filter takes Tab and Escape, and a
 * focusChanged watch brings back focus that lands on something covered. hold() notes where the
 * focus was, moves it in and then covers; release() uncovers first and then hands the focus back.
 * Nearly every decision asks isMember(), which is true for the modal, its descendants and the
 * passages. m_policies and m_hidden record what cover() changed, so uncover() undoes just that.
 */
#include "ui/ModalScope.h"

#include "ui/FirstFocus.h"
#include "ui/RoleAccessible.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>

namespace quillstead {

namespace {

// A widget with a focus proxy passes its focus on, so it is no stop of its own; the proxy counts
// when the walk meets it.
bool takesTab(const QWidget *widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled()
        && !widget->focusProxy();
}

// A text editor that types its Tab keeps it.
bool typesTab(const QWidget *widget)
{
    if (auto *edit = qobject_cast<const QTextEdit *>(widget))
        return !edit->tabChangesFocus() && !edit->isReadOnly();
    if (auto *edit = qobject_cast<const QPlainTextEdit *>(widget))
        return !edit->tabChangesFocus() && !edit->isReadOnly();
    return false;
}

// Null on either side gives false, so callers pass focusWidget() unchecked. isAncestorOf() stops
// at window borders: a popup opened from `outer` is not within it.
bool within(const QWidget *outer, const QWidget *widget)
{
    return outer && widget && (outer == widget || outer->isAncestorOf(widget));
}

// The first Tab stop of `area` outside `except`.
QWidget *firstStopWithin(QWidget *area, const QWidget *except)
{
    // The focus chain is a ring through the whole window, so widgets outside `area` are passed
    // over and the walk ends on coming back to `area`.
    for (QWidget *widget = area->nextInFocusChain(); widget && widget != area; widget = widget->nextInFocusChain()) {
        if (area->isAncestorOf(widget) && !within(except, widget) && takesTab(widget))
            return widget;
    }
    return nullptr;
}

} // namespace

void ModalScope::readAsDialog(QWidget *widget)
{
    RoleAccessible::readAsModal(*widget, QAccessible::Dialog);
}

ModalScope::ModalScope(QWidget *modal, QWidget *region, Cover cover, std::function<void()> onEscape)
    : QObject(modal)
    , m_modal(modal)
    , m_region(region)
    , m_cover(cover)
    , m_onEscape(std::move(onEscape))
{
    Q_ASSERT(region && (region == modal || region->isAncestorOf(modal)));
    readAsDialog(modal);
    // Held while under something that hid it: the focus comes in once it shows.
    modal->installEventFilter(this);
}

// Lifts the cover without moving the focus. m_modal is the parent and may be in the middle of its
// own destruction, so nothing here touches it.
ModalScope::~ModalScope()
{
    if (!m_held)
        return;
    QObject::disconnect(m_focusWatch);
    qApp->removeEventFilter(this);
    uncover();
}

void ModalScope::hold()
{
    // A second pass would find the focus already inside and overwrite m_returnFocus with null.
    if (m_held)
        return;
    m_held = true;
    QWidget *focus = m_modal->window()->focusWidget();
    // Read before focusInto() moves it. Focus already inside is no place to return to, so null is
    // kept and release() picks a start itself.
    m_returnFocus = isMember(focus) ? nullptr : focus;
    focusInto();
    cover();
    qApp->installEventFilter(this);
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, &ModalScope::onFocusChanged);
}

void ModalScope::release()
{
    if (!m_held)
        return;
    m_held = false;
    QObject::disconnect(m_focusWatch);
    qApp->removeEventFilter(this);
    const QList<QWidget *> covered = coveredSiblings();
    // Must come before the return target is chosen: takesTab() refuses a hidden control or one set
    // to Qt::NoFocus, so a covered m_returnFocus would fail its test below.
    uncover();
    // The focus moved outside of what it covered meanwhile (a click beside a modal that covers only
    // part of the window): it stays there. What a covered widget asked for while hidden does not count.
    QWidget *focus = m_modal->window()->focusWidget();
    const bool wasCovered
        = std::any_of(covered.cbegin(), covered.cend(), [focus](QWidget *sibling) { return within(sibling, focus); });
    // Focus on the bare window counts as nobody's choice, so the return still goes ahead.
    if (focus && !isMember(focus) && !wasCovered && focus != m_modal->window())
        return;
    QWidget *back = m_returnFocus;
    // The noted control may have been deleted, hidden, disabled or moved to another window since.
    if (!back || !takesTab(back) || m_modal->window() != back->window()) {
        // Nothing held the focus before (a modal that opened with its window): where the region starts,
        // not its first stop, which is often the top of the window.
        QWidget *start = FirstFocus::of(*m_region);
        back = start && !within(m_modal, start) ? start : firstStopWithin(m_region, m_modal);
    }
    if (back)
        back->setFocus(Qt::OtherFocusReason);
    else if (isMember(focus))
        focus->clearFocus();
}

void ModalScope::setPassages(const QList<QWidget *> &passages)
{
    // What is covered depends on the passages, so the cover is lifted and laid again: a new
    // passage gets its policy back and a former one loses it.
    if (m_held)
        uncover();
    m_passages.clear();
    for (QWidget *passage : passages) {
        if (passage)
            m_passages.append(passage);
    }
    if (m_held)
        cover();
}

QList<QWidget *> ModalScope::tabStops() const
{
    QList<QWidget *> stops;
    for (QWidget *widget = m_modal->nextInFocusChain(); widget && widget != m_modal;
         widget = widget->nextInFocusChain()) {
        if (m_modal->isAncestorOf(widget) && takesTab(widget))
            stops.append(widget);
    }
    // A passage counts only as itself: a container given as one adds none of its children's stops.
    for (const QPointer<QWidget> &passage : m_passages) {
        if (passage && takesTab(passage))
            stops.append(passage);
    }
    return stops;
}

void ModalScope::focusInto(QWidget *preferred)
{
    if (!m_modal->isVisible())
        return;
    const auto usable = [this](QWidget *widget) { return widget && isMember(widget) && takesTab(widget); };
    // A `preferred` outside the modal and passages, or one that cannot take Tab, is passed over
    // without notice, and so is such an entry.
    QWidget *target = usable(preferred) ? preferred : usable(m_entry) ? m_entry.data() : nullptr;
    if (!target) {
        const QList<QWidget *> stops = tabStops();
        target = stops.isEmpty() ? m_modal : stops.first();
    }
    target->setFocus(Qt::OtherFocusReason);
}

void ModalScope::settle(QWidget *preferred)
{
    if (!m_held)
        return;
    QWidget *focus = m_modal->window()->focusWidget();
    // Focus on the modal itself counts as unsettled: focusInto() leaves it there when there are no
    // stops, and new controls may have come since.
    if (!focus || focus == m_modal || !isMember(focus) || !focus->isVisible())
        focusInto(preferred);
}

QList<QWidget *> ModalScope::coveredSiblings() const
{
    // Along the way from the modal up to the region, what each step's parent stacks below it.
    QList<QWidget *> covered;
    for (QWidget *node = m_modal; node && node != m_region; node = node->parentWidget()) {
        QWidget *parent = node->parentWidget();
        if (!parent)
            break;
        // Qt keeps child widgets in stacking order, lowest first. With children page, modal,
        // toast, the modal is at 1, so only page is covered. raise() and lower() change the order,
        // so the list is worked out anew on each call.
        const QObjectList &children = parent->children();
        const qsizetype at = children.indexOf(node);
        for (qsizetype i = 0; i < at; ++i) {
            auto *sibling = qobject_cast<QWidget *>(children.at(i));
            if (sibling && !sibling->isWindow())
                covered.append(sibling);
        }
    }
    return covered;
}

bool ModalScope::covers(const QWidget *widget) const
{
    if (!widget || isMember(widget))
        return false;
    // The region holds the covered widgets but is not in their list, so focus on its own surface
    // is tested here.
    if (widget == m_region)
        return true;
    const QList<QWidget *> covered = coveredSiblings();
    return std::any_of(covered.cbegin(), covered.cend(), [widget](QWidget *sibling) {
        return within(sibling, widget) && sibling->window() == widget->window();
    });
}

bool ModalScope::inPassage(const QWidget *widget) const
{
    return std::any_of(m_passages.cbegin(), m_passages.cend(),
                       [widget](const QPointer<QWidget> &passage) { return within(passage, widget); });
}

bool ModalScope::isMember(const QWidget *widget) const
{
    return within(m_modal, widget) || inPassage(widget);
}

void ModalScope::cover()
{
    const QList<QWidget *> covered = coveredSiblings();
    if (m_cover == Cover::opaque) {
        for (QWidget *sibling : covered) {
            // A sibling that is already hidden is not recorded, or uncover() would show what its
            // owner had put away.
            if (!sibling->isHidden() && !inPassage(sibling)) {
                m_hidden.append(sibling);
                sibling->hide();
            }
        }
        return;
    }
    QWidget *window = m_modal->window();
    for (QWidget *sibling : covered) {
        // A focus policy is not inherited, so each descendant is changed singly. Controls added
        // below the modal later keep theirs; onFocusChanged() takes the focus back from them.
        QList<QWidget *> widgets = sibling->findChildren<QWidget *>();
        widgets.prepend(sibling);
        for (QWidget *widget : widgets) {
            // findChildren() also returns windows parented here, such as a dialog; these are not
            // under the modal and keep their policy.
            if (widget->focusPolicy() == Qt::NoFocus || widget->window() != window || inPassage(widget))
                continue;
            m_policies.emplace_back(widget, widget->focusPolicy());
            widget->setFocusPolicy(Qt::NoFocus);
        }
    }
}

// Entries deleted meanwhile read as null and are skipped. Both lists end empty, so another call
// does nothing.
void ModalScope::uncover()
{
    for (const auto &[widget, policy] : m_policies) {
        // One its owner set again meanwhile keeps the owner's.
        if (widget && widget->focusPolicy() == Qt::NoFocus)
            widget->setFocusPolicy(policy);
    }
    m_policies.clear();
    for (const QPointer<QWidget> &widget : std::as_const(m_hidden)) {
        if (widget)
            widget->show();
    }
    m_hidden.clear();
}

void ModalScope::step(QWidget *from, bool forward)
{
    const QList<QWidget *> stops = tabStops();
    if (stops.isEmpty())
        return;
    QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : from;
    qsizetype at = -1;
    for (qsizetype i = 0; i < stops.size(); ++i) {
        // The focus may sit on a child inside a stop, which counts as that stop.
        if (within(stops.at(i), focus)) {
            at = i;
            break;
        }
    }
    const qsizetype count = stops.size();
    // Adding count - 1 steps back without a negative remainder: of 3 stops, back from 0 gives (0 +
    // 2) % 3 = 2, and forward from 2 gives 0. With the focus on no stop, forward starts at the
    // first and back at the last.
    const qsizetype next = at < 0 ? (forward ? 0 : count - 1) : (at + (forward ? 1 : count - 1)) % count;
    stops.at(next)->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void ModalScope::onFocusChanged(QWidget *old, QWidget *now)
{
    if (!m_held || !m_modal->isVisible() || (now && isMember(now)))
        return;
    if (covers(now)) {
        focusInto();
        return;
    }
    // The focus left with a control the modal hid or replaced, not by the person's choice.
    const bool carriedOff = now ? (m_lastReason == Qt::TabFocusReason || m_lastReason == Qt::BacktabFocusReason)
                                : m_modal->window()->isActiveWindow();
    // Qt moves the focus of a hidden control along the chain with a Tab reason, while a person's
    // Tab is handled by step(), so that reason means carried off. FocusIn arrives before
    // focusChanged, so m_lastReason belongs to this move. With no new focus, an inactive window
    // means the person went to another one.
    if (old && isMember(old) && carriedOff)
        focusInto();
}

bool ModalScope::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_modal) {
        if (event->type() == QEvent::Show && m_held)
            focusInto();
        return false;
    }
    if (!m_held)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        m_lastReason = static_cast<QFocusEvent *>(event)->reason();
        return false;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto *widget = qobject_cast<QWidget *>(watched);
        // For the focus, or on its way up from it (to the window, as synthetic keys may be sent); with
        // no focus (a window not active), sent to a control of its own.
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : widget;
        if (!widget || !isMember(focus) || !within(widget, focus))
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Shift is ignored because Shift+Tab arrives as Backtab or as Tab with Shift. Ctrl, Alt or
        // Meta leaves the key to others.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        const bool tab = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && mods == Qt::NoModifier
            && !typesTab(focus);
        const bool escape = key->key() == Qt::Key_Escape && mods == Qt::NoModifier && m_onEscape;
        if (!tab && !escape)
            return false;
        // Taken here, so no shortcut of the window's claims it first.
        event->accept();
        // Accepting the override makes Qt send the key on as a KeyPress, and the action waits for
        // that, or it would run twice.
        if (event->type() == QEvent::ShortcutOverride)
            return true;
        if (tab) {
            step(focus, key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
        } else {
            // Run from a copy: the action may delete the modal, and this scope and m_onEscape with
            // it. No member is touched afterwards.
            const auto onEscape = m_onEscape;
            onEscape();
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace quillstead
