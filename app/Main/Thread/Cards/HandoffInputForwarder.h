#pragma once

// The browser hand-off card's input on its way to the remote page: positions mapped from the shown
// frame to viewport pixels, input condensed by the coalescer (typing flushed 0.08 s after it starts,
// the rest of a scroll 0.1 s after it stops, both on the shared clock) and batches posted one after
// another in the order the user made them. Queued batches still go out when the card is gone; what
// they learn reaches only a card that still exists.
//
// Once the page refuses typed text for a password field, no typed text goes out any more: the text
// waiting here is dropped, its flush cancelled, and batches not yet sent lose their text events.

#include "app/Main/Thread/Cards/HandoffLink.h"
#include "core/Actions/BrowserHandoff/HandoffInputCoalescer.h"
#include "core/Services/Async/Cancellation.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>

#include <deque>
#include <memory>
#include <optional>

namespace quillstead {

class CardActions;

class HandoffInputForwarder final : public QObject
{
    Q_OBJECT

public:
    enum class Phase { down, drag, up };

    // `actions` and `messageId` name the card a terminal send error marks ended.
    HandoffInputForwarder(std::shared_ptr<HandoffLink> link, CardActions *actions, QString messageId,
                          QObject *parent = nullptr);
    ~HandoffInputForwarder() override;

    // The session batches go to (none: the payload does not decode) and whether it takes input now
    // (the hand-off is pending).
    void setSession(std::optional<QString> handoffId, bool accepting);
    void setViewport(qint64 width, qint64 height);

    void pointer(Phase phase, QPointF point, QSizeF displayed, const QString &button);
    // Deltas already in the web's wheel convention (HandoffKeyEvents::webWheelDeltas), in points.
    void scrolled(double webDx, double webDy, QPointF point, QSizeF displayed);
    void keyed(const HandoffKeyIntent &intent);

    bool isPasswordBlocked() const { return m_passwordBlocked; }
    // "Not a password" lets typed text through again.
    void clearPasswordBlock();
    // Typed text not yet flushed is dropped (the hand back starts).
    void cancelTextFlush();
    bool isTextFlushScheduled() const { return m_textFlush.has_value(); }
    const HandoffInputCoalescer &coalescer() const { return m_coalescer; }

Q_SIGNALS:
    void passwordBlockedChanged(bool blocked);

private:
    struct Batch
    {
        QString handoffId;
        QList<HandoffInputEvent> events;
    };
    // Shared with the sending coroutine, which may outlive the forwarder.
    struct SendQueue
    {
        std::deque<Batch> waiting;
        bool draining = false;
    };

    // The events go out as they are: the coalescer appends to the list the batch is sent in.
    void enqueue(QList<HandoffInputEvent> events);
    void scheduleTextFlush();
    void blockTyping();
    static double now();
    static void dropTextEvents(SendQueue &queue);
    static QCoro::Task<void> drain(std::shared_ptr<SendQueue> queue, std::shared_ptr<HandoffLink> link,
                                   QPointer<HandoffInputForwarder> self, QPointer<CardActions> actions,
                                   QString messageId);
    static QCoro::Task<void> flushTextLater(QPointer<HandoffInputForwarder> self, CancellationToken token);
    static QCoro::Task<void> flushWheelLater(QPointer<HandoffInputForwarder> self);

    std::shared_ptr<HandoffLink> m_link;
    QPointer<CardActions> m_actions;
    QString m_messageId;
    std::optional<QString> m_handoffId;
    bool m_accepting = false;
    qint64 m_viewportWidth;
    qint64 m_viewportHeight;
    HandoffInputCoalescer m_coalescer;
    std::optional<CancellationSource> m_textFlush;
    bool m_wheelFlushScheduled = false;
    bool m_passwordBlocked = false;
    std::shared_ptr<SendQueue> m_queue;
};

} // namespace quillstead
