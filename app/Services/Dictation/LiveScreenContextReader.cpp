/*
 * start() decides whether the front window may be read, then launches a detached coroutine and
 * gives the caller a handle to its result. The coroutine asks the accessibility layer for the
 * focused element, its text and the window's lines, adds recognized text when those give too
 * little, and completes the handle with the payload. It works on a copied Target and on the
 * collaborators directly, so the walk and the recognition stay with the process chosen at the
 * start, and the reader object itself is not used.
 */
#include "app/Services/Dictation/LiveScreenContextReader.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Dictation/DictationScreenContext.h"
#include "platform/Accessibility/Accessibility.h"
#include "platform/Desktop/FrontApplication.h"
#include "platform/ScreenText/WindowTextRecognizer.h"

#include <utility>

namespace quillstead {

namespace {

struct Target
{
    qint64 pid = 0;
    QString appId;                 // the window's class
    std::optional<QString> xTitle; // the display's title of the front window
};

QCoro::Task<std::optional<DictationScreenPayload>> readTarget(Accessibility &accessibility,
                                                              WindowTextRecognizer &recognizer, Target target)
{
    using namespace DictationScreenContext;
    const FocusedElement focused = co_await accessibility.focusedElement();
    // Tested before any text is fetched, so neither the field's value nor the window around it is
    // read.
    if (focused.isPassword) {
        qCInfo(Log::screenContext, "screen-context read: a password field has the focus; nothing read");
        co_return std::nullopt;
    }
    std::optional<QString> focusedValue;
    if (focused.element)
        focusedValue = co_await accessibility.text(focused.element);
    const WalkLimits limits;
    std::optional<WindowWalk> walk = co_await accessibility.walkActiveWindow(target.pid, focused.element, limits);
    // An application off the accessibility bus still has a window the display knows: its title
    // stands, and recognition reads its text.
    const bool walked = walk.has_value();
    if (!walk)
        walk.emplace();
    // The display's title wins; the walk's title serves only when there is none. The same title
    // then goes to recognition, the hint and the payload.
    const std::optional<QString> title = target.xTitle ? target.xTitle : walk->title;

    QString context = assemble(walk->lines, focusedValue, maxChars);
    bool recognized = false;
    if (usefulCharCount(context) < ocrThresholdChars && recognizer.isAvailable()) {
        const std::optional<QStringList> ocr = co_await recognizer.recognizeWindow(target.pid, title);
        if (ocr && !ocr->isEmpty()) {
            // Assembled anew from both line lists rather than appended, so one maxChars limit is
            // passed for the combined text.
            context = assemble(walk->lines + *ocr, focusedValue, maxChars);
            recognized = true;
        }
    }
    std::optional<QString> hint = recipientHintFromWindowTitle(title, target.appId);
    if (!hint)
        hint = recipientHintFromToField(walk->toField, target.appId);

    DictationScreenPayload payload;
    payload.windowTitle = clampLine(title, maxWindowTitleChars);
    // An empty text leaves the field unset; the payload is still returned, perhaps with a title
    // alone.
    if (!context.isEmpty())
        payload.screenContext = context;
    payload.recipientHint = hint;
    qCInfo(Log::screenContext, "screen-context read: walk=%s lines=%lld ocr=%s context=%lld chars hint=%s",
           walked ? "yes" : "no", qlonglong(walk->lines.size()), recognized ? "yes" : "no", qlonglong(context.size()),
           hint ? "yes" : "no");
    co_return payload;
}

QCoro::Task<void> readInto(std::shared_ptr<ScreenContextHandle> handle, Accessibility &accessibility,
                           WindowTextRecognizer &recognizer, Target target)
{
    std::optional<DictationScreenPayload> payload = co_await readTarget(accessibility, recognizer, std::move(target));
    // Called for an empty result as well, so that callers waiting on the handle resume at once
    // instead of running into their limit.
    handle->complete(std::move(payload));
}

} // namespace

LiveScreenContextReader::LiveScreenContextReader(Accessibility &accessibility, WindowTextRecognizer &recognizer,
                                                 const FrontApplicationWatcher &front, Clock &clock)
    : m_accessibility(accessibility)
    , m_recognizer(recognizer)
    , m_front(front)
    , m_clock(clock)
{
}

std::shared_ptr<ScreenContextHandle> LiveScreenContextReader::start(bool enabled)
{
    if (!enabled)
        return nullptr;
    const std::optional<FrontApplication> front = m_front.current();
    // Past this test the pid holds a value, which the Target below relies on.
    if (!front || front->window == 0 || !front->pid) {
        qCInfo(Log::screenContext, "screen-context start: no front application with a process; nothing read");
        return nullptr;
    }
    const std::optional<QString> appId
        = front->appClass.isEmpty() ? std::nullopt : std::optional<QString>(front->appClass);
    if (front->isOwnProcess || DictationScreenContext::isDenylisted(appId, std::nullopt)) {
        qCInfo(Log::screenContext, "screen-context start: %s is never read",
               front->isOwnProcess ? "our own window" : "a password store or an unnamed window");
        return nullptr;
    }
    // Shared between the caller and the coroutine: a caller that drops it does not stop the read.
    std::shared_ptr<ScreenContextHandle> handle = ScreenContextHandle::create(m_clock);
    detach(readInto(handle, m_accessibility, m_recognizer, Target{*front->pid, front->appClass, front->title}),
           "ScreenContextReader.read");
    return handle;
}

} // namespace quillstead
