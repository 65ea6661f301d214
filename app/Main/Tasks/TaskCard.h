#pragma once

// One task on the tasks screen: a status dot coloured by its due bucket, the title over a meta line,
// a due chip and the actions. A chat task has "Open" and a one-click check (or reopen once done); a
// task from a connected tool has its provider mark, issue link, context link, priority, a more menu,
// an optional "Ask Ondi" and a two-step check: the first click arms it, the second marks the task
// done; an armed check disarms after 4 s or when the pointer leaves the card. When the connection
// refused the last try, a control to mend it stands in place of the check. The card knows no store:
// every change goes through its callbacks. Main thread.

#include "core/Actions/Tasks/TaskItems.h"
#include "core/Services/Async/Cancellation.h"

#include <QFrame>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;
class QMenu;

namespace quillstead {

class HoverMotion;

class TaskCard final : public QFrame
{
    Q_OBJECT

public:
    // The way on from a completion the connection refused: "Reconnect" and what pressing it does.
    struct ConnectionFix
    {
        QString label;
        std::function<void()> onOpen;
    };

    struct Inputs
    {
        TaskItem item;
        bool completing = false;
        std::optional<QString> providerName;
        std::optional<QString> providerBrandHex;
        bool justDone = false;
        std::optional<QString> errorMessage;
        // Present: marking done cannot succeed until the connection is mended, so this replaces the check.
        std::optional<ConnectionFix> connectionFix;
        std::function<void()> onMarkComplete;
        std::function<void()> onReopen;
        std::function<void()> onOpenThread;
        // Empty: no "Ask Ondi" pill.
        std::function<void()> onAskOndi;
        // The moments the bucket is judged against (the screen's, one per redraw).
        TaskTimeContext time;
    };

    static constexpr std::chrono::milliseconds armWindow{4000};
    // The check's faces come in over these, when animated.
    static constexpr int armMs = 120;
    static constexpr int doneMs = 280;
    // The more button's hover fades over this; its circle while its menu is open.
    static constexpr int moreHoverMs = 120;
    static const QColor &urgentOrange();
    static const QColor &moreOpenFill();

    explicit TaskCard(Inputs inputs, QWidget *parent = nullptr);
    ~TaskCard() override;

    // A new value for the same task: the arming survives.
    void setInputs(Inputs inputs);
    // The check's new face fades in (the screen's motion setting); else it changes at once.
    void setAnimated(bool animated);
    const Inputs &inputs() const { return m_inputs; }

    bool confirmArmed() const { return m_armed; }
    // Does nothing while a connection fix stands in place of the check.
    void arm();
    void disarm();

    // Only "https://" addresses of the task become links.
    std::optional<QUrl> taskLink() const;
    TaskBucket bucket() const;
    QColor dotColour() const;
    QColor borderColour() const;
    QColor fillColour() const;
    // "Due in 2 hr.", "Late · 1 min. ago".
    QString dueRelativePhrase(const QDateTime &date) const;
    // The menu of the more button: "Open in <tool> ↗" and "Copy link", enabled only with a link.
    QMenu *makeMoreMenu(QWidget *parent) const;

    QLabel *titleLabel() const { return m_title; }
    QLabel *errorLabel() const { return m_error; }
    QLabel *duePhrase() const { return m_duePhrase; }
    QLabel *dueDetail() const { return m_dueDetail; }
    QAbstractButton *checkButton() const { return m_check; }
    QAbstractButton *openButton() const { return m_open; }
    QAbstractButton *reopenButton() const { return m_reopen; }
    QAbstractButton *askButton() const { return m_ask; }
    QAbstractButton *moreButton() const { return m_more; }
    QAbstractButton *connectionButton() const { return m_connection; }
    // The more button's hover, with a task from a connected tool.
    HoverMotion *moreHover() const;
    QWidget *metaRow() const { return m_meta; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void build();
    QWidget *makeMeta();
    QWidget *makeDueChip();
    QWidget *makeActions();

    enum class Face { idle, armed, fix, busy, done };
    Face face() const;

    Inputs m_inputs;
    bool m_armed = false;
    bool m_animate = false;
    Face m_shownFace = Face::idle;
    std::unique_ptr<CancellationSource> m_disarmTask;

    QWidget *m_content = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_duePhrase = nullptr;
    QLabel *m_dueDetail = nullptr;
    QWidget *m_meta = nullptr;
    QAbstractButton *m_check = nullptr;
    QAbstractButton *m_open = nullptr;
    QAbstractButton *m_reopen = nullptr;
    QAbstractButton *m_ask = nullptr;
    QAbstractButton *m_more = nullptr;
    QAbstractButton *m_connection = nullptr;
};

} // namespace quillstead
