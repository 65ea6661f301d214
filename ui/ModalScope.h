#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class QEvent;

namespace quillstead {

// One widget made modal over a region of its own window (an overlay or sheet drawn inside the window,
// not a dialog window of its own). While held: the focus moves into the modal, Tab and Shift+Tab
// cycle through its controls (and the passages, when given), Escape runs the given action, and what
// the modal covers (the region's widgets stacked below it) is out of reach: hidden under an opaque
// modal, taken off the Tab chain under a dimmed one, and any focus that lands there is taken back.
// At release the focus returns to the control that had it before. The modal reads as a modal dialog
// to a screen reader. Main thread.
class ModalScope final : public QObject
{
    Q_OBJECT

public:
    enum class Cover {
        dimmed, // what lies under it still shows through: it only loses the focus
        opaque, // nothing under it shows: it is hidden as well
    };

    // parent: modal, which lies inside `region` (the modal itself when it is a window of its own).
    ModalScope(QWidget *modal, QWidget *region, Cover cover, std::function<void()> onEscape = {});
    ~ModalScope() override;

    void hold();
    void release();
    bool isHeld() const { return m_held; }

    // Covered controls that stay in reach while held (the one a spotlight lights), after the modal's
    // own in the Tab cycle.
    void setPassages(const QList<QWidget *> &passages);
    // The control that takes the focus when the modal opens; else its first Tab stop.
    void setEntry(QWidget *entry) { m_entry = entry; }
    // The focus to `preferred`, else the entry or the first Tab stop; the modal itself when it has
    // none yet.
    void focusInto(QWidget *preferred = nullptr);
    // After the modal replaced its controls: the focus that went with the old ones comes back, on
    // `preferred` when given.
    void settle(QWidget *preferred = nullptr);
    // The modal's Tab stops, then the passages', in cycle order.
    QList<QWidget *> tabStops() const;
    bool covers(const QWidget *widget) const;

    // A widget drawn as a modal part of its window reads as a modal dialog. For the project's own
    // classes: Qt answers for its own (a plain QWidget) before any factory is asked.
    static void readAsDialog(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QWidget *> coveredSiblings() const;
    bool isMember(const QWidget *widget) const;
    bool inPassage(const QWidget *widget) const;
    void cover();
    void uncover();
    void step(QWidget *from, bool forward);
    void onFocusChanged(QWidget *old, QWidget *now);

    QWidget *m_modal;
    QWidget *m_region;
    Cover m_cover;
    std::function<void()> m_onEscape;
    bool m_held = false;
    QList<QPointer<QWidget>> m_passages;
    QPointer<QWidget> m_entry;
    QPointer<QWidget> m_returnFocus;
    std::vector<std::pair<QPointer<QWidget>, Qt::FocusPolicy>> m_policies;
    QList<QPointer<QWidget>> m_hidden;
    QMetaObject::Connection m_focusWatch;
    Qt::FocusReason m_lastReason = Qt::OtherFocusReason;
};

} // namespace quillstead
