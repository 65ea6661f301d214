/*
 * Condenses the user's pointer, wheel and key input into batches and sends them one at a time.
 * Each input method hands the coalescer an empty list, and enqueue() puts whatever lands in it on
 * a queue shared with the single drain() coroutine. Text and scroll remainders that the coalescer
 * still holds are collected by two delayed flushes, which take the same way out. Acknowledgements
 * come back through drain(): a refused password field leads to blockTyping(), a terminal error
 * marks the card ended.
 */
#include "app/Main/Thread/Cards/HandoffInputForwarder.h"

#include "app/Main/Thread/Cards/CardActions.h"
#include "core/Actions/Plugins/BrowserHandoffPlan.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"

#include <algorithm>
#include <chrono>

namespace quillstead {

namespace {

// The coalescer counts in seconds and the clock sleeps in whole milliseconds, so 0.08 becomes 80.
constexpr std::chrono::milliseconds textFlushDelay{qint64(HandoffInputCoalescer::textFlushInterval * 1000)};
constexpr std::chrono::milliseconds wheelFlushDelay{qint64(HandoffInputCoalescer::wheelInterval * 1000)};

} // namespace

HandoffInputForwarder::HandoffInputForwarder(std::shared_ptr<HandoffLink> link, CardActions *actions, QString messageId,
                                             QObject *parent)
    : QObject(parent)
    , m_link(std::move(link))
    , m_actions(actions)
    , m_messageId(std::move(messageId))
    , m_viewportWidth(BrowserHandoffPlan::viewportWidth)
    , m_viewportHeight(BrowserHandoffPlan::viewportHeight)
    , m_queue(std::make_shared<SendQueue>())
{
}

HandoffInputForwarder::~HandoffInputForwarder()
{
    // The token stops a flush that resumes during this call, when its QPointer is not yet null.
    cancelTextFlush();
}

void HandoffInputForwarder::setSession(std::optional<QString> handoffId, bool accepting)
{
    m_handoffId = std::move(handoffId);
    // Accepting without an id is stored as false, so the input methods need to test only this
    // flag.
    m_accepting = accepting && m_handoffId.has_value();
}

void HandoffInputForwarder::setViewport(qint64 width, qint64 height)
{
    m_viewportWidth = width;
    m_viewportHeight = height;
}

double HandoffInputForwarder::now()
{
    return double(Clock::shared().monotonicMs()) / 1000.0;
}

void HandoffInputForwarder::pointer(Phase phase, QPointF point, QSizeF displayed, const QString &button)
{
    if (!m_accepting)
        return;
    const auto [x, y] = HandoffInputCoalescer::viewportPoint(point.x(), point.y(), displayed.width(),
                                                             displayed.height(), m_viewportWidth, m_viewportHeight);
    QList<HandoffInputEvent> events;
    switch (phase) {
    case Phase::down:
        // Only the timer stops here. Text still pending stays with the coalescer, which gets the
        // event list together with the press.
        cancelTextFlush();
        m_coalescer.pointerDown(x, y, button, now(), events);
        break;
    case Phase::drag:
        m_coalescer.pointerMove(x, y, now(), events);
        break;
    case Phase::up:
        // An up whose down was not seen goes nowhere.
        if (!m_coalescer.isPressed())
            return;
        m_coalescer.pointerUp(x, y, button, now(), events);
        break;
    }
    enqueue(std::move(events));
}

void HandoffInputForwarder::scrolled(double webDx, double webDy, QPointF point, QSizeF displayed)
{
    // Both sizes are divisors below. The negated comparison turns away NaN as well as zero.
    if (!m_accepting || !(displayed.width() > 0) || !(displayed.height() > 0))
        return;
    const auto [x, y] = HandoffInputCoalescer::viewportPoint(point.x(), point.y(), displayed.width(),
                                                             displayed.height(), m_viewportWidth, m_viewportHeight);
    // Deltas grow by the same factor as the picture shrinks: a 1280 pixel viewport shown 640
    // points wide turns a delta of 10 into 20.
    const double dx = webDx * double(m_viewportWidth) / displayed.width();
    const double dy = webDy * double(m_viewportHeight) / displayed.height();
    cancelTextFlush();
    QList<HandoffInputEvent> events;
    m_coalescer.wheel(dx, dy, x, y, now(), events);
    enqueue(std::move(events));
    // One flush at a time: scrolling during the wait joins the flush already scheduled.
    if (m_coalescer.hasPendingWheel() && !m_wheelFlushScheduled) {
        m_wheelFlushScheduled = true;
        detach(flushWheelLater(this), "HandoffInputForwarder.flushWheel");
    }
}

void HandoffInputForwarder::keyed(const HandoffKeyIntent &intent)
{
    if (!m_accepting)
        return;
    QList<HandoffInputEvent> events;
    if (intent.kind == HandoffKeyIntent::Kind::key) {
        cancelTextFlush();
        m_coalescer.key(intent.value, events);
        enqueue(std::move(events));
        return;
    }
    // The block holds back text only; intents of kind key have already gone out above.
    if (m_passwordBlocked)
        return;
    m_coalescer.typeChars(intent.value, events);
    enqueue(std::move(events));
    scheduleTextFlush();
}

void HandoffInputForwarder::clearPasswordBlock()
{
    if (!m_passwordBlocked)
        return;
    m_passwordBlocked = false;
    Q_EMIT passwordBlockedChanged(false);
}

void HandoffInputForwarder::cancelTextFlush()
{
    if (m_textFlush)
        m_textFlush->cancel();
    // An empty m_textFlush is what lets scheduleTextFlush() start the next timer.
    m_textFlush.reset();
}

void HandoffInputForwarder::scheduleTextFlush()
{
    // A running timer is not restarted, so steady typing cannot postpone it: characters typed at
    // 0, 30 and 60 ms have all left by 80 ms.
    if (m_coalescer.pendingText().isEmpty() || m_textFlush)
        return;
    m_textFlush.emplace();
    detach(flushTextLater(this, m_textFlush->token()), "HandoffInputForwarder.flushText");
}

QCoro::Task<void> HandoffInputForwarder::flushTextLater(QPointer<HandoffInputForwarder> self, CancellationToken token)
{
    co_await Clock::shared().sleep(textFlushDelay, token);
    // A cancelled flush must leave m_textFlush alone, since it may already hold the source of a
    // newer one.
    if (!self || token.isCancelled())
        co_return;
    self->m_textFlush.reset();
    QList<HandoffInputEvent> events;
    self->m_coalescer.flushText(events);
    self->enqueue(std::move(events));
}

QCoro::Task<void> HandoffInputForwarder::flushWheelLater(QPointer<HandoffInputForwarder> self)
{
    co_await Clock::shared().sleep(wheelFlushDelay);
    if (!self)
        co_return;
    // Cleared even if nothing is left to send, or no later scroll could schedule a flush.
    self->m_wheelFlushScheduled = false;
    QList<HandoffInputEvent> events;
    self->m_coalescer.flushWheel(now(), events);
    self->enqueue(std::move(events));
}

void HandoffInputForwarder::enqueue(QList<HandoffInputEvent> events)
{
    if (events.isEmpty() || !m_handoffId)
        return;
    // The id travels with the batch, so a later setSession() does not redirect input already
    // queued.
    m_queue->waiting.push_back({*m_handoffId, std::move(events)});
    if (m_queue->draining)
        return;
    // Set before the coroutine starts, because it runs at once up to its first suspension and may
    // even finish there and clear the flag.
    m_queue->draining = true;
    detach(drain(m_queue, m_link, this, m_actions, m_messageId), "HandoffInputForwarder.send");
}

void HandoffInputForwarder::blockTyping()
{
    // Text typed while the refused batch was on its way must not follow it.
    m_coalescer.flushText();
    cancelTextFlush();
    dropTextEvents(*m_queue);
    // Several batches in a row may be refused; the signal goes out for the first only.
    if (m_passwordBlocked)
        return;
    m_passwordBlocked = true;
    Q_EMIT passwordBlockedChanged(true);
}

void HandoffInputForwarder::dropTextEvents(SendQueue &queue)
{
    for (Batch &batch : queue.waiting)
        batch.events.removeIf([](const HandoffInputEvent &event) { return event.t == QLatin1String("text"); });
    // A batch of a press and text keeps the press; one of text alone is removed, so no empty batch
    // is sent.
    std::erase_if(queue.waiting, [](const Batch &batch) { return batch.events.isEmpty(); });
}

// Static, with the queue and link held by shared pointers in the coroutine's frame, so sending can
// go on after the forwarder is destroyed.
QCoro::Task<void> HandoffInputForwarder::drain(std::shared_ptr<SendQueue> queue, std::shared_ptr<HandoffLink> link,
                                               QPointer<HandoffInputForwarder> self, QPointer<CardActions> actions,
                                               QString messageId)
{
    while (!queue->waiting.empty()) {
        // Taken off the queue before the wait, during which enqueue() may append and
        // dropTextEvents() may edit what is waiting.
        Batch batch = std::move(queue->waiting.front());
        queue->waiting.pop_front();
        std::optional<HandoffInputAck> ack;
        bool ended = false;
        try {
            ack = co_await link->send(batch.handoffId, batch.events);
        } catch (const BrowserHandoffError &error) {
            ended = error.isTerminal();
        } catch (...) {
            // Any other failure loses this batch only.
        }
        // Without a forwarder there is no block to set, but the remaining batches still lose their
        // text.
        if (ack && ack->blocked == BrowserHandoffPlan::blockedPasswordField) {
            if (self)
                self->blockTyping();
            else
                dropTextEvents(*queue);
        }
        if (ended && actions)
            actions->markBrowserHandoffEnded(messageId);
    }
    // Nothing suspends between finding the queue empty and this line, so on the one thread no
    // batch can slip in unsent.
    queue->draining = false;
}

} // namespace quillstead
