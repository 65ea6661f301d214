#include "modules/accessibility/AtspiAccessibility.h"

#include "core/Services/Async/Completion.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Diagnostics/ThreadName.h"
#include "core/Services/Dictation/TextInsertionRules.h"

#include <QDBusConnection>
#include <QElapsedTimer>

#include <algorithm>
#include <deque>
#include <future>
#include <map>
#include <thread>
#include <vector>

// GLib names a struct member "signals", which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <atspi/atspi.h>
#pragma pop_macro("signals")

namespace quillstead {

namespace {

constexpr int queryTimeoutMs = 250;
constexpr int walkQueryTimeoutMs = 50;
constexpr qint64 focusSearchMs = 300;

QString takeString(gchar *text)
{
    if (!text)
        return {};
    QString out = QString::fromUtf8(text);
    g_free(text);
    return out;
}

bool hasState(AtspiAccessible *object, AtspiStateType state)
{
    AtspiStateSet *set = atspi_accessible_get_state_set(object);
    if (!set)
        return false;
    const bool contains = atspi_state_set_contains(set, state);
    g_object_unref(set);
    return contains;
}

} // namespace

struct AtspiAccessibility::Worker
{
    GMainContext *context = nullptr;
    GMainLoop *loop = nullptr;
    std::thread thread;
    bool open = false;

    // The worker's own: objects handed out by id, the focus last announced.
    std::map<quint64, AtspiAccessible *> objects;
    quint64 nextId = 1;
    AtspiAccessible *focus = nullptr;
    AtspiEventListener *listener = nullptr;

    bool start()
    {
        context = g_main_context_new();
        loop = g_main_loop_new(context, FALSE);
        std::promise<bool> ready;
        std::future<bool> answered = ready.get_future();
        thread = std::thread([this, &ready] { run(ready); });
        open = answered.get();
        // Lives as long as the process: libatspi binds itself to this context once and for all.
        thread.detach();
        return open;
    }

    void run(std::promise<bool> &ready)
    {
        nameCurrentThread("quillstead-ax", Log::app);
        g_main_context_push_thread_default(context);
        const bool started = atspi_init() != 2;
        if (started) {
            // The bus connection leaves the default context, which the GUI thread's loop may dispatch.
            atspi_set_main_context(context);
            atspi_set_timeout(queryTimeoutMs, 1000);
            listener = atspi_event_listener_new(&Worker::onFocus, this, nullptr);
            GError *error = nullptr;
            atspi_event_listener_register(listener, "object:state-changed:focused", &error);
            if (error) {
                qCWarning(Log::app, "AtspiAccessibility: focus events refused: %s", error->message);
                g_error_free(error);
            }
        }
        ready.set_value(started);
        if (started)
            g_main_loop_run(loop);
        if (listener) {
            atspi_event_listener_deregister(listener, "object:state-changed:focused", nullptr);
            g_object_unref(listener);
        }
        g_main_context_pop_thread_default(context);
    }

    static void onFocus(AtspiEvent *event, void *data)
    {
        auto *self = static_cast<Worker *>(data);
        if (event->source && event->detail1 == 1) {
            if (self->focus)
                g_object_unref(self->focus);
            self->focus = static_cast<AtspiAccessible *>(g_object_ref(event->source));
        } else if (event->source && self->focus == event->source) {
            g_object_unref(self->focus);
            self->focus = nullptr;
        }
        g_boxed_free(ATSPI_TYPE_EVENT, event); // handed over in full
    }

    void post(std::function<void()> work)
    {
        auto *heap = new std::function<void()>(std::move(work));
        g_main_context_invoke_full(
            context, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()> *>(data))();
                return G_SOURCE_REMOVE;
            },
            heap, [](gpointer data) { delete static_cast<std::function<void()> *>(data); });
    }

    AtspiAccessible *object(AccessibleRef ref)
    {
        const auto found = objects.find(ref.id);
        return found == objects.end() ? nullptr : found->second;
    }

    AccessibleRef keep(AtspiAccessible *accessible)
    {
        // Only the latest few are ever asked about again.
        while (objects.size() > 16) {
            g_object_unref(objects.begin()->second);
            objects.erase(objects.begin());
        }
        const quint64 id = nextId++;
        objects[id] = static_cast<AtspiAccessible *>(g_object_ref(accessible));
        return AccessibleRef{id};
    }

    // The focused element within the active windows of an application (the windows it shows when
    // none is active), breadth first within the walk's bounds.
    static AtspiAccessible *focusedWithin(AtspiAccessible *app, const QElapsedTimer &clock)
    {
        std::deque<AtspiAccessible *> queue;
        std::vector<AtspiAccessible *> inactive;
        const gint windows = atspi_accessible_get_child_count(app, nullptr);
        for (gint w = 0; w < windows; ++w) {
            AtspiAccessible *window = atspi_accessible_get_child_at_index(app, w, nullptr);
            if (window && hasState(window, ATSPI_STATE_ACTIVE))
                queue.push_back(window);
            else if (window)
                inactive.push_back(window);
        }
        if (queue.empty())
            queue.assign(inactive.begin(), inactive.end());
        else
            std::for_each(inactive.begin(), inactive.end(), g_object_unref);
        const WalkLimits limits;
        AtspiAccessible *found = nullptr;
        int taken = 0;
        while (!queue.empty() && !found && taken < limits.maxNodes && clock.elapsed() < focusSearchMs) {
            AtspiAccessible *node = queue.front();
            queue.pop_front();
            ++taken;
            AtspiStateSet *set = atspi_accessible_get_state_set(node);
            const bool focused = set && atspi_state_set_contains(set, ATSPI_STATE_FOCUSED);
            // What is not on screen holds no focus (a stacked page behind the shown one).
            const bool showing = set && atspi_state_set_contains(set, ATSPI_STATE_SHOWING);
            if (set)
                g_object_unref(set);
            if (focused) {
                found = node;
                break;
            }
            const gint children = showing ? atspi_accessible_get_child_count(node, nullptr) : 0;
            for (gint i = 0; i < children; ++i) {
                if (AtspiAccessible *child = atspi_accessible_get_child_at_index(node, i, nullptr))
                    queue.push_back(child);
            }
            g_object_unref(node);
        }
        std::for_each(queue.begin(), queue.end(), g_object_unref);
        return found;
    }

    // Focus events tell only of a focus that moved after the listener was registered: a field
    // focused before the first query (the practice field of onboarding, a window already in
    // front) is searched for in the front application, or in every application when it is unknown.
    AtspiAccessible *searchFocus(std::optional<qint64> frontPid)
    {
        AtspiAccessible *desktop = atspi_get_desktop(0);
        if (!desktop)
            return nullptr;
        atspi_set_timeout(walkQueryTimeoutMs, 1000);
        QElapsedTimer clock;
        clock.start();
        AtspiAccessible *found = nullptr;
        const gint apps = atspi_accessible_get_child_count(desktop, nullptr);
        for (gint i = 0; i < apps && !found && clock.elapsed() < focusSearchMs; ++i) {
            AtspiAccessible *app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
            if (!app)
                continue;
            if (!frontPid || qint64(atspi_accessible_get_process_id(app, nullptr)) == *frontPid)
                found = focusedWithin(app, clock);
            g_object_unref(app);
        }
        g_object_unref(desktop);
        atspi_set_timeout(queryTimeoutMs, 1000);
        return found;
    }

    // The focus last announced while it is the front application's, else the one searched for.
    AtspiAccessible *currentFocus(std::optional<qint64> frontPid, bool &failed)
    {
        if (focus) {
            GError *error = nullptr;
            const guint pid = atspi_accessible_get_process_id(focus, &error);
            if (!error && (!frontPid || qint64(pid) == *frontPid))
                return focus;
            if (error) {
                // Its application is gone.
                g_error_free(error);
                g_object_unref(focus);
                focus = nullptr;
                failed = true;
            }
        }
        AtspiAccessible *found = searchFocus(frontPid);
        if (found) {
            if (focus)
                g_object_unref(focus);
            focus = found; // the search's reference
        }
        return found;
    }

    FocusedElement focused(std::optional<qint64> frontPid)
    {
        FocusedElement result;
        bool failed = false;
        AtspiAccessible *current = currentFocus(frontPid, failed);
        if (!current) {
            result.probe = failed ? FocusProbe::failed : FocusProbe::pasteIfPossible;
            return result;
        }
        const AtspiRole role = atspi_accessible_get_role(current, nullptr);
        result.role = takeString(atspi_accessible_get_role_name(current, nullptr));
        result.element = keep(current);
        result.isPassword = role == ATSPI_ROLE_PASSWORD_TEXT;
        AtspiEditableText *editable = atspi_accessible_get_editable_text_iface(current);
        const bool editableText = editable && hasState(current, ATSPI_STATE_EDITABLE);
        if (editable)
            g_object_unref(editable);
        const bool typeable = editableText || role == ATSPI_ROLE_ENTRY || role == ATSPI_ROLE_TEXT
            || role == ATSPI_ROLE_COMBO_BOX || role == ATSPI_ROLE_PASSWORD_TEXT;
        result.probe = typeable ? FocusProbe::typeable : FocusProbe::pasteIfPossible;
        return result;
    }

    // The bus counts offsets in code points, but Qt's bridge sends its own UTF-16 offsets as they
    // are (seen with Qt 6.4: deleting 12 points of a text with an emoji left its last letter). The
    // element tells which by its character count, wherever the text holds a pair.
    static bool countsUtf16(AtspiAccessible *accessible, const QString &text)
    {
        const qsizetype points = TextInsertionRules::codePointsFromUtf16(text, text.size());
        if (points == text.size())
            return false;
        AtspiText *iface = atspi_accessible_get_text_iface(accessible);
        if (!iface)
            return false;
        const gint count = atspi_text_get_character_count(iface, nullptr);
        g_object_unref(iface);
        return count == text.size();
    }
    static qsizetype toUtf16(AtspiAccessible *accessible, const QString &text, gint offset)
    {
        if (countsUtf16(accessible, text))
            return std::clamp<qsizetype>(offset, 0, text.size());
        return TextInsertionRules::utf16FromCodePoints(text, offset);
    }
    static gint fromUtf16(AtspiAccessible *accessible, const QString &text, qsizetype offset)
    {
        if (countsUtf16(accessible, text))
            return gint(std::clamp<qsizetype>(offset, 0, text.size()));
        return gint(TextInsertionRules::codePointsFromUtf16(text, offset));
    }

    static std::optional<QString> textOf(AtspiAccessible *accessible)
    {
        AtspiText *text = atspi_accessible_get_text_iface(accessible);
        if (!text)
            return std::nullopt;
        GError *error = nullptr;
        const gint count = atspi_text_get_character_count(text, &error);
        std::optional<QString> value;
        if (!error) {
            gchar *utf8 = atspi_text_get_text(text, 0, count, &error);
            if (!error)
                value = takeString(utf8);
            else
                g_free(utf8);
        }
        if (error)
            g_error_free(error);
        g_object_unref(text);
        return value;
    }

    std::optional<QString> text(AccessibleRef ref)
    {
        AtspiAccessible *accessible = object(ref);
        if (!accessible || atspi_accessible_get_role(accessible, nullptr) == ATSPI_ROLE_PASSWORD_TEXT)
            return std::nullopt;
        return textOf(accessible);
    }

    std::optional<TextSelection> selection(AccessibleRef ref)
    {
        AtspiAccessible *accessible = object(ref);
        if (!accessible)
            return std::nullopt;
        const std::optional<QString> value = textOf(accessible);
        AtspiText *text = value ? atspi_accessible_get_text_iface(accessible) : nullptr;
        if (!text)
            return std::nullopt;
        GError *error = nullptr;
        std::optional<TextSelection> result;
        const gint caret = atspi_text_get_caret_offset(text, &error);
        if (!error) {
            const gint selections = atspi_text_get_n_selections(text, nullptr);
            gint start = caret, end = caret;
            if (selections > 0) {
                AtspiRange *range = atspi_text_get_selection(text, 0, nullptr);
                if (range) {
                    start = std::min(range->start_offset, range->end_offset);
                    end = std::max(range->start_offset, range->end_offset);
                    g_free(range);
                }
            }
            const qsizetype from = toUtf16(accessible, *value, start);
            const qsizetype to = toUtf16(accessible, *value, end);
            result = TextSelection{from, to - from};
        } else {
            g_error_free(error);
        }
        g_object_unref(text);
        return result;
    }

    std::optional<qsizetype> characterCount(AccessibleRef ref)
    {
        AtspiAccessible *accessible = object(ref);
        AtspiText *text = accessible ? atspi_accessible_get_text_iface(accessible) : nullptr;
        if (!text)
            return std::nullopt;
        GError *error = nullptr;
        const gint count = atspi_text_get_character_count(text, &error);
        g_object_unref(text);
        if (error) {
            g_error_free(error);
            return std::nullopt;
        }
        return count;
    }

    bool stillFocused(AccessibleRef ref)
    {
        AtspiAccessible *accessible = object(ref);
        if (!accessible)
            return false;
        if (focus && focus != accessible)
            return false;
        AtspiStateSet *set = atspi_accessible_get_state_set(accessible);
        if (!set)
            return true; // the query failed: assumed still focused
        const bool focused = atspi_state_set_contains(set, ATSPI_STATE_FOCUSED);
        g_object_unref(set);
        return focused;
    }

    bool select(AccessibleRef ref, TextSelection range)
    {
        AtspiAccessible *accessible = object(ref);
        const std::optional<QString> value = accessible ? textOf(accessible) : std::nullopt;
        AtspiText *text = value ? atspi_accessible_get_text_iface(accessible) : nullptr;
        if (!text)
            return false;
        const gint start = fromUtf16(accessible, *value, range.caret);
        const gint end = fromUtf16(accessible, *value, range.caret + range.length);
        const gboolean done = atspi_text_get_n_selections(text, nullptr) > 0
            ? atspi_text_set_selection(text, 0, start, end, nullptr)
            : atspi_text_add_selection(text, start, end, nullptr);
        g_object_unref(text);
        return done;
    }

    bool replace(AccessibleRef ref, TextSelection range, const QString &replacement)
    {
        AtspiAccessible *accessible = object(ref);
        if (!accessible || atspi_accessible_get_role(accessible, nullptr) == ATSPI_ROLE_PASSWORD_TEXT)
            return false;
        const std::optional<QString> value = textOf(accessible);
        AtspiEditableText *editable = value ? atspi_accessible_get_editable_text_iface(accessible) : nullptr;
        if (!editable)
            return false;
        const gint start = fromUtf16(accessible, *value, range.caret);
        const gint end = fromUtf16(accessible, *value, range.caret + range.length);
        const QByteArray utf8 = replacement.toUtf8();
        const bool done = atspi_editable_text_delete_text(editable, start, end, nullptr)
            && atspi_editable_text_insert_text(editable, start, utf8.constData(), gint(utf8.size()), nullptr);
        g_object_unref(editable);
        return done;
    }

    AtspiAccessible *activeWindowOf(qint64 pid)
    {
        AtspiAccessible *desktop = atspi_get_desktop(0);
        if (!desktop)
            return nullptr;
        AtspiAccessible *found = nullptr;
        const gint apps = atspi_accessible_get_child_count(desktop, nullptr);
        for (gint i = 0; i < apps && !found; ++i) {
            AtspiAccessible *app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
            if (!app)
                continue;
            if (qint64(atspi_accessible_get_process_id(app, nullptr)) == pid) {
                const gint windows = atspi_accessible_get_child_count(app, nullptr);
                AtspiAccessible *first = nullptr;
                for (gint w = 0; w < windows && !found; ++w) {
                    AtspiAccessible *window = atspi_accessible_get_child_at_index(app, w, nullptr);
                    if (!window)
                        continue;
                    if (hasState(window, ATSPI_STATE_ACTIVE)) {
                        found = window;
                    } else if (!first) {
                        first = window;
                    } else {
                        g_object_unref(window);
                    }
                }
                if (!found)
                    found = first;
                else if (first)
                    g_object_unref(first);
            }
            g_object_unref(app);
        }
        g_object_unref(desktop);
        return found;
    }

    std::optional<WindowWalk> walk(qint64 pid, AccessibleRef skipRef, WalkLimits limits)
    {
        AtspiAccessible *window = activeWindowOf(pid);
        if (!window)
            return std::nullopt;
        AtspiAccessible *skip = object(skipRef);
        WindowWalk walk;
        gchar *title = atspi_accessible_get_name(window, nullptr);
        if (title && *title)
            walk.title = QString::fromUtf8(title);
        g_free(title);

        // Each node's queries get the walk's own shorter bound; the focus queries keep theirs.
        atspi_set_timeout(walkQueryTimeoutMs, 1000);
        QElapsedTimer clock;
        clock.start();
        std::deque<AtspiAccessible *> queue{window};
        qsizetype characters = 0;
        int taken = 0;
        auto append = [&](const QString &line) {
            if (line.isEmpty())
                return;
            walk.lines.append(line);
            characters += line.size();
        };
        while (!queue.empty() && taken < limits.maxNodes && characters <= limits.maxChars
               && clock.elapsed() < limits.deadline.count()) {
            AtspiAccessible *node = queue.front();
            queue.pop_front();
            ++taken;
            // libatspi keeps one object per remote path: the focused field is the same pointer.
            const bool skipped = skip && node == skip;
            const AtspiRole role = skipped ? ATSPI_ROLE_INVALID : atspi_accessible_get_role(node, nullptr);
            if (skipped || role == ATSPI_ROLE_PASSWORD_TEXT) {
                g_object_unref(node);
                continue;
            }
            const QString name = takeString(atspi_accessible_get_name(node, nullptr));
            switch (role) {
            case ATSPI_ROLE_LABEL:
            case ATSPI_ROLE_STATIC:
            case ATSPI_ROLE_PARAGRAPH: {
                const std::optional<QString> value = textOf(node);
                append(value ? *value : name);
                break;
            }
            case ATSPI_ROLE_ENTRY:
            case ATSPI_ROLE_TEXT:
            case ATSPI_ROLE_COMBO_BOX:
            case ATSPI_ROLE_DOCUMENT_TEXT: {
                const QString description = takeString(atspi_accessible_get_description(node, nullptr));
                QString label = description.trimmed().toLower();
                if (label != QLatin1String("to") && label != QLatin1String("to:"))
                    label = name.trimmed().toLower();
                const std::optional<QString> value = textOf(node);
                if ((label == QLatin1String("to") || label == QLatin1String("to:")) && value && !value->isEmpty())
                    walk.toField = *value;
                if (value)
                    append(*value);
                break;
            }
            case ATSPI_ROLE_TABLE_ROW:
            case ATSPI_ROLE_TABLE_CELL:
            case ATSPI_ROLE_LIST_ITEM:
                append(name);
                append(takeString(atspi_accessible_get_description(node, nullptr)));
                break;
            case ATSPI_ROLE_HEADING:
            case ATSPI_ROLE_LINK:
                append(name);
                break;
            default:
                break;
            }
            const gint children = atspi_accessible_get_child_count(node, nullptr);
            for (gint i = 0; i < children; ++i) {
                if (AtspiAccessible *child = atspi_accessible_get_child_at_index(node, i, nullptr))
                    queue.push_back(child);
            }
            g_object_unref(node);
        }
        for (AtspiAccessible *left : queue)
            g_object_unref(left);
        atspi_set_timeout(queryTimeoutMs, 1000);
        return walk;
    }
};

namespace {

// Callers name the work before awaiting: GCC 12 destroys a lambda temporary of a co_await twice.
template <typename T>
QCoro::Task<T> onWorker(std::shared_ptr<AtspiAccessibility::Worker> worker, std::function<T()> work, T fallback)
{
    if (!worker || !worker->open)
        co_return fallback;
    const Completion<T> done;
    worker->post([done, work = std::move(work)] { done.complete(work()); });
    T value = co_await done.wait();
    co_return value;
}

} // namespace

namespace {

// libatspi is one per process and cannot be started twice, nor without a session bus (it aborts in
// D-Bus): one worker for the process, started on first use only where a session bus answers.
std::shared_ptr<AtspiAccessibility::Worker> processWorker()
{
    static const std::shared_ptr<AtspiAccessibility::Worker> worker = [] {
        auto *started = new AtspiAccessibility::Worker; // never freed: its thread runs to the end
        if (!QDBusConnection::sessionBus().isConnected())
            qCInfo(Log::app, "AtspiAccessibility: no session bus; no focused element is known");
        else if (!started->start())
            qCInfo(Log::app, "AtspiAccessibility: the accessibility bus did not answer; no focused element is known");
        return std::shared_ptr<AtspiAccessibility::Worker>(started, [](AtspiAccessibility::Worker *) {});
    }();
    return worker;
}

} // namespace

AtspiAccessibility::AtspiAccessibility(std::function<std::optional<qint64>()> frontPid)
    : m_frontPid(std::move(frontPid))
    , m_worker(processWorker())
{
}

AtspiAccessibility::~AtspiAccessibility() = default;

bool AtspiAccessibility::isOpen() const
{
    return m_worker->open;
}

QCoro::Task<FocusedElement> AtspiAccessibility::focusedElement()
{
    const std::optional<qint64> pid = m_frontPid ? m_frontPid() : std::nullopt;
    std::shared_ptr<Worker> worker = m_worker;
    FocusedElement failed{FocusProbe::failed, {}, {}, false};
    std::function<FocusedElement()> work = [worker, pid] { return worker->focused(pid); };
    FocusedElement focused = co_await onWorker<FocusedElement>(worker, std::move(work), failed);
    co_return focused;
}

QCoro::Task<std::optional<QString>> AtspiAccessibility::text(AccessibleRef element)
{
    std::shared_ptr<Worker> worker = m_worker;
    std::function<std::optional<QString>()> work = [worker, element] { return worker->text(element); };
    std::optional<QString> value = co_await onWorker<std::optional<QString>>(worker, std::move(work), std::nullopt);
    co_return value;
}

QCoro::Task<std::optional<TextSelection>> AtspiAccessibility::selection(AccessibleRef element)
{
    std::shared_ptr<Worker> worker = m_worker;
    std::function<std::optional<TextSelection>()> work = [worker, element] { return worker->selection(element); };
    std::optional<TextSelection> value
        = co_await onWorker<std::optional<TextSelection>>(worker, std::move(work), std::nullopt);
    co_return value;
}

QCoro::Task<std::optional<qsizetype>> AtspiAccessibility::characterCount(AccessibleRef element)
{
    std::shared_ptr<Worker> worker = m_worker;
    std::function<std::optional<qsizetype>()> work = [worker, element] { return worker->characterCount(element); };
    std::optional<qsizetype> value = co_await onWorker<std::optional<qsizetype>>(worker, std::move(work), std::nullopt);
    co_return value;
}

QCoro::Task<bool> AtspiAccessibility::isStillFocused(AccessibleRef element)
{
    std::shared_ptr<Worker> worker = m_worker;
    std::function<bool()> work = [worker, element] { return worker->stillFocused(element); };
    const bool focused = co_await onWorker<bool>(worker, std::move(work), true);
    co_return focused;
}

QCoro::Task<bool> AtspiAccessibility::select(AccessibleRef element, TextSelection range)
{
    std::shared_ptr<Worker> worker = m_worker;
    std::function<bool()> work = [worker, element, range] { return worker->select(element, range); };
    const bool done = co_await onWorker<bool>(worker, std::move(work), false);
    co_return done;
}

QCoro::Task<bool> AtspiAccessibility::replace(AccessibleRef element, TextSelection range, QString text)
{
    std::shared_ptr<Worker> worker = m_worker;
    std::function<bool()> work = [worker, element, range, text] { return worker->replace(element, range, text); };
    const bool done = co_await onWorker<bool>(worker, std::move(work), false);
    co_return done;
}

QCoro::Task<std::optional<WindowWalk>> AtspiAccessibility::walkActiveWindow(qint64 pid, AccessibleRef skip,
                                                                            WalkLimits limits)
{
    std::shared_ptr<Worker> worker = m_worker;
    std::function<std::optional<WindowWalk>()> work
        = [worker, pid, skip, limits] { return worker->walk(pid, skip, limits); };
    std::optional<WindowWalk> walk
        = co_await onWorker<std::optional<WindowWalk>>(worker, std::move(work), std::nullopt);
    co_return walk;
}

} // namespace quillstead

// The module's entry (Accessibility::create): null where the bus did not answer.
extern "C" Q_DECL_EXPORT quillstead::Accessibility *quillstead_accessibility_atspi(
    std::function<std::optional<qint64>()> frontPid)
{
    auto accessibility = std::make_unique<quillstead::AtspiAccessibility>(std::move(frontPid));
    return accessibility->isOpen() ? accessibility.release() : nullptr;
}
