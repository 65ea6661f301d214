// The tasks screen derives its list on every redraw. With the derivation cached, one redraw's
// grouping (lanes, each item's bucket, groups, folding, chips, hero and subtitle) must cost at most
// twice one stable sort of the same items by bucket and due date; the uncached derivation after one
// payload changes is reported beside them. The screen's first frame with 5,000 tasks must cost at
// most three times a 5,000-row QListView's.

#include "app/Chat/ChatViewModel.h"
#include "app/Main/Tasks/TasksView.h"
#include "app/Services/Tasks/ExternalTasksStore.h"
#include "app/Services/Tasks/TaskList.h"
#include "core/Actions/Tasks/TasksScreenRules.h"
#include "core/Chat/Payloads/DelegationPayloads.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "core/Services/Config/SharedInstance.h"
#include "tools/gallery/fixtures/ChatFolderEnvironment.h"

#include <QApplication>
#include <QListView>
#include <QStringListModel>
#include <QTimeZone>
#include <benchmark/benchmark.h>

#include <algorithm>

using namespace quillstead;

namespace {

// A fixed "now" in UTC: the chat tasks' due and creation times are offsets from it, and the
// grouping and sorting benchmarks pass it in as the current time, so their bucket mix does not
// shift with the day the bench runs.
const QDateTime benchNow(QDate(2026, 3, 4), QTime(9, 0), Qt::UTC);

ChatMessage chatTask(int i)
{
    // Multiples of 5 have no due date. The rest step through 6-hour offsets that repeat after 40
    // items: i = 1 gives (1 - 10) * 6 = -54 hours, 2 March 03:00, and i = 39 gives +174 hours, 11
    // March 15:00, so overdue and upcoming tasks are both present.
    const std::optional<QDateTime> due
        = i % 5 == 0 ? std::nullopt : std::optional<QDateTime>(benchNow.addSecs((i % 40 - 10) * 3600 * 6));
    const QDateTime created = benchNow.addSecs(-i * 60);
    if (i % 2 == 0) {
        PersonalTaskPayload task{{QStringLiteral("Follow up on item %1").arg(i), due, std::nullopt}};
        return ChatMessage(QStringLiteral("m%1").arg(i), ChatSession::assistantId, MessageRole::assistant,
                           QStringLiteral("task"), MessageStatus::sent, created, {}, std::nullopt, std::nullopt,
                           MessageKind::personalTask, ProposalPayloadKinds::encode(ChatPayload(task)));
    }
    DraftPayload draft;
    // Drafts come from odd i, so a third of them (3, 9, 15, ...) go to Slack and the rest to
    // email.
    draft.channel = i % 3 == 0 ? ThreadChannel::slack : ThreadChannel::email;
    draft.recipient = QStringLiteral("Person %1").arg(i % 50);
    draft.body = QStringLiteral("Could you send the numbers by Friday?");
    draft.taskMeta = TaskMeta{QStringLiteral("Send the numbers %1").arg(i), due, std::nullopt};
    return ChatMessage(QStringLiteral("m%1").arg(i), QStringLiteral("t%1").arg(i % 30), MessageRole::assistant,
                       QStringLiteral("draft"), MessageStatus::sent, created, {}, std::nullopt, std::nullopt,
                       MessageKind::draft, ProposalPayloadKinds::encode(ChatPayload(draft)));
}

ExternalTask externalTask(int i)
{
    ExternalTask task;
    task.provider = i % 2 ? QStringLiteral("linear") : QStringLiteral("asana");
    task.taskId = QString::number(i);
    task.title = QStringLiteral("Issue %1").arg(i);
    task.url = QStringLiteral("https://example.com/%1").arg(i);
    task.key = QStringLiteral("ENG-%1").arg(i);
    task.priority = i % 5;
    // Two thirds of the items keep dueDate unset. The day is zero-padded to two digits and stays
    // within 1 to 20: i = 3 gives 2026-03-04, the same date as benchNow.
    if (i % 3 == 0)
        task.dueDate = QStringLiteral("2026-03-%1").arg(i % 20 + 1, 2, 10, QLatin1Char('0'));
    task.createdAt = QStringLiteral("2026-02-01T09:30:00.123Z");
    // i % 27 + 1 stays within 1 to 27, so the day is valid in February.
    task.updatedAt = QStringLiteral("2026-02-%1T00:00:00Z").arg(i % 27 + 1, 2, 10, QLatin1Char('0'));
    return task;
}

struct Sample
{
    QList<ChatMessage> messages;
    QList<ExternalTask> external;
};

// Built once, on the first call, and shared read-only by the benchmarks. 4,000 chat messages and
// 1,000 external tasks make up the 5,000 items that the plain list view's row count has to match.
const Sample &sample()
{
    static const Sample s = [] {
        Sample out;
        for (int i = 0; i < 4000; ++i)
            out.messages.append(chatTask(i));
        for (int i = 0; i < 1000; ++i)
            out.external.append(externalTask(i));
        return out;
    }();
    return s;
}

// Returns the provider id unchanged, so no name lookup adds to the measured derivation.
QString providerName(const QString &provider)
{
    return provider;
}

// What one redraw of the screen computes from the list.
void oneRedraw(TaskListCache &cache, const Sample &s, const QTimeZone &zone)
{
    const QList<TaskItem> &all = cache.tasks(s.messages, s.external, benchNow, zone);
    const TaskTimeContext &time = cache.timeContext(benchNow, zone);
    benchmark::DoNotOptimize(TasksScreenRules::subtitle(all, time));
    benchmark::DoNotOptimize(TasksScreenRules::hero(all, time));
    for (TasksFilter filter : TasksScreenRules::filters())
        benchmark::DoNotOptimize(TasksScreenRules::count(filter, all, TasksLaneFilter::all, time));
    // Grouping runs once per lane with the open filter, while the counts above run once per filter
    // across all lanes. DoNotOptimize keeps the compiler from dropping results that nothing reads.
    for (TaskLane lane : TaskLanes::allCases())
        benchmark::DoNotOptimize(TasksScreenRules::groups(all, lane, TasksFilter::open, false, time));
}

void BM_TasksRedrawGroupingCached(benchmark::State &state)
{
    const QTimeZone zone("Europe/Berlin");
    TaskListCache cache(providerName);
    // An untimed redraw fills the cache first. The loop then passes the same lists, time and zone,
    // so the derivation stays out of the measurement.
    oneRedraw(cache, sample(), zone);
    for (auto _ : state)
        oneRedraw(cache, sample(), zone);
}
BENCHMARK(BM_TasksRedrawGroupingCached)->Unit(benchmark::kMicrosecond);

// The floor: one stable sort of the same items by bucket and due date.
void BM_TasksStableSortBaseline(benchmark::State &state)
{
    const QTimeZone zone("Europe/Berlin");
    TaskListCache cache(providerName);
    const QList<TaskItem> items = cache.tasks(sample().messages, sample().external, benchNow, zone);
    const TaskTimeContext time = TaskCalendar::context(benchNow, zone);
    for (auto _ : state) {
        // The copy shares its data with items until the non-const begin() detaches it, so the
        // timing includes copying the elements. Sorting a single list in place would hand later
        // iterations already sorted input.
        QList<TaskItem> copy = items;
        std::stable_sort(copy.begin(), copy.end(), [&time](const TaskItem &a, const TaskItem &b) {
            const TaskBucket ba = TaskRules::bucket(a, time);
            const TaskBucket bb = TaskRules::bucket(b, time);
            if (ba != bb)
                return ba < bb;
            // A missing due date becomes an invalid QDateTime, which Qt orders before valid ones,
            // so undated tasks lead their bucket. Equal keys keep their input order because the
            // sort is stable.
            return a.dueAt.value_or(QDateTime()) < b.dueAt.value_or(QDateTime());
        });
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_TasksStableSortBaseline)->Unit(benchmark::kMicrosecond);

// Reported, not bounded: a change in one payload rebuilds the whole list.
void BM_TasksDerivationAfterOnePayloadChanges(benchmark::State &state)
{
    const QTimeZone zone("Europe/Berlin");
    TaskListCache cache(providerName);
    Sample s = sample();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Alternates between two tasks so that the payload differs from the previous iteration's:
        // round 0 puts in chatTask(2), due 48 hours before benchNow, and round 1 chatTask(0),
        // which has no due date. Repeating one task would let the cache answer.
        s.messages[0] = chatTask(round++ % 2 ? 0 : 2);
        // chatTask(2) arrives with the id m2, which the message at index 2 already has; resetting
        // it keeps ids unique and the first message's identity stable.
        s.messages[0].id = QStringLiteral("m0");
        state.ResumeTiming();
        benchmark::DoNotOptimize(cache.tasks(s.messages, s.external, benchNow, zone).size());
    }
}
BENCHMARK(BM_TasksDerivationAfterOnePayloadChanges)->Unit(benchmark::kMillisecond);

// Completes without suspending and returns a copy of the load. The coroutine holds a bare pointer,
// so the pointee must outlive it; the caller passes a static.
QCoro::Task<std::optional<ExternalTasksLoad>> loadOf(const ExternalTasksLoad *load)
{
    co_return *load;
}

void BM_TasksScreenFirstFrame(benchmark::State &state)
{
    ChatFolderEnvironment::get();
    ChatViewModel vm;
    vm.setMessages(sample().messages);
    static const ExternalTasksLoad load{{{QStringLiteral("linear"), ProviderTasksLoad::live(sample().external)}}};
    ExternalTasksStore::Environment environment;
    environment.fetch = [](QStringList) { return loadOf(&load); };
    ExternalTasksStore store(std::move(environment));
    // Makes this store the shared instance for the rest of the function. Being declared after the
    // store, the override is destroyed before it.
    SharedInstance<ExternalTasksStore>::ScopedOverride registered(&store);
    // Blocks until the fetch has finished, so the external tasks are loaded before the first view
    // is built.
    QCoro::waitFor(store.refresh());
    benchmark::DoNotOptimize(TaskList::tasks(vm.messages()).size()); // the derivation is cached, as after any redraw
    for (auto _ : state) {
        // The view is constructed and destroyed inside the loop, so both count towards the time,
        // as they do in the list view baseline. grab() forces a full paint even if processEvents()
        // has not delivered one.
        TasksView view({&vm, &store, nullptr, nullptr});
        view.resize(1000, 800);
        view.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(view.grab().size());
    }
}
BENCHMARK(BM_TasksScreenFirstFrame)->Unit(benchmark::kMillisecond);

void BM_TasksListViewFirstFrameBaseline(benchmark::State &state)
{
    QStringList rows;
    for (int i = 0; i < 5000; ++i)
        rows.append(QStringLiteral("Task %1").arg(i));
    // The model is built once outside the timing, and setModel() does not take ownership, so it
    // outlives the views. Window size and the show, process, grab sequence match the tasks
    // screen's benchmark to keep the two comparable.
    QStringListModel model(rows);
    for (auto _ : state) {
        QListView view;
        view.setModel(&model);
        view.resize(1000, 800);
        view.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(view.grab().size());
    }
}
BENCHMARK(BM_TasksListViewFirstFrameBaseline)->Unit(benchmark::kMillisecond);

} // namespace
