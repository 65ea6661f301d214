/*
 * Registers stills of the get-to-know-you screen, the feedback sheet and two sets of sidebar rows
 * with the gallery. Each registration pairs a view name, a state name and a width with a factory
 * that builds a fresh widget when called. For the first screen, sample JSON is decoded into a run,
 * a local start coroutine hands it to the view model, and the view is built over that model. The
 * coroutines passed in as service calls either answer or throw at once, so no state waits on a
 * server.
 */
#include "app/Main/GettingToKnowYou/ContextGatherViewModel.h"
#include "app/Main/GettingToKnowYou/GettingToKnowYouView.h"
#include "app/Main/Sidebar/AppNavSection.h"
#include "app/Main/Sidebar/FeedbackSheet.h"
#include "app/Main/Sidebar/ProjectsPanel.h"
#include "core/Services/Memory/ContextGather.h"
#include "tools/gallery/GalleryRegistry.h"
#include "tools/gallery/fixtures/SupportAddress.h"
#include "ui/DesignTokens.h"
#include "ui/Ground.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <stdexcept>

namespace quillstead::gallery {

namespace {

// A finished run with every part the screen shows.
const char *const doneRun = R"({"run_id":"run-1","trigger":"signup","status":"done","phase":"done",
  "sources":[{"source":"gmail","label":"Gmail","status":"done","counts":{"sent":1234,"received":310}},
             {"source":"gcal","label":"Calendar","status":"done","counts":{"events":1}},
             {"source":"slack","label":"Slack","status":"failed"}],
  "facts":[{"key":"role","group":"work","text":"Runs the design team at Acme","fact_id":"f1","state":"confirmed"},
           {"key":"standup","group":"rhythm","text":"Holds a stand-up every morning at 9","fact_id":"f2","state":"edited"},
           {"key":"launch","group":"projects","text":"Ships the Q3 launch","fact_id":"f3","state":"new"},
           {"key":"tone","group":"writing","text":"Writes short, friendly emails, answers within the hour on weekdays and signs off with just an initial","fact_id":"f4"}],
  "people":[{"name":"Marlo Oskar","org":"Acme","side":"internal"},{"name":"Renko","side":"internal"},
            {"name":"Tamsin Vale","org":"Globex","side":"external"},{"name":"Ida","side":"personal"}],
  "portrait":"A design lead who keeps the team moving and protects mornings for deep work.",
  "voice_sample":"Quick one — can we move this to Thursday?",
  "suggested_task":"Draft my weekly update for the design team"})";

const char *const readingRun = R"({"run_id":"run-1","status":"running","phase":"reading",
  "sources":[{"source":"gmail","label":"Gmail","status":"reading","counts":{"sent":1234}},
             {"source":"gcal","label":"Calendar","status":"pending"}]})";

// Has the same status and phase as readingRun, so the two differ only in what has been found.
// Early finds come under "discovered", without the fact_id that the facts in doneRun carry.
const char *const findingRun = R"({"run_id":"run-1","status":"running","phase":"reading",
  "sources":[{"source":"gmail","label":"Gmail","status":"done","counts":{"sent":1234,"received":310}},
             {"source":"gcal","label":"Calendar","status":"reading","counts":{"events":12}}],
  "discovered":[{"key":"role","group":"work","text":"Runs the design team at Acme"}],
  "people":[{"name":"Marlo Oskar","org":"Acme","side":"internal"}],
  "voice_sample":"Quick one — can we move this to Thursday?"})";

// Wraps a bare run in its envelope, so {"run_id":"r","status":"failed"} is decoded as
// {"enabled":true,"run":{"run_id":"r","status":"failed"}}. value() insists on a result: JSON that
// yields no run throws here instead of turning into an empty screen.
GatherRun runOf(const char *json)
{
    return GatherEnvelope::decode(QByteArray(R"({"enabled":true,"run":)") + json + "}").run.value();
}

// The run is taken by value, so the coroutine owns it and can move it into the envelope. An empty
// optional still answers "started", just without a run, which makes the "starting" entry.
QCoro::Task<GatherStartEnvelope> started(std::optional<GatherRun> run)
{
    co_return GatherStartEnvelope{QStringLiteral("started"), std::move(run)};
}

QCoro::Task<GatherStartEnvelope> refusedStart()
{
    throw std::runtime_error("refused");
    // Not reached, but this co_return is what makes the function a coroutine. Without it the
    // exception would leave the call itself; with it the exception is kept in the task and comes
    // out where the task is awaited. The other throwing coroutines here end the same way.
    co_return GatherStartEnvelope();
}

QCoro::Task<GatherEnvelope> neverAnswered(std::optional<QString>)
{
    throw std::runtime_error("no fetch in the gallery");
    co_return GatherEnvelope();
}

QCoro::Task<void> refused(QString)
{
    throw std::runtime_error("refused");
    co_return;
}

// The screen over a view model whose start answers the run at once (or fails without one).
std::unique_ptr<QWidget> screen(std::optional<GatherRun> run, bool failStart = false, bool reviewError = false)
{
    // The window's size, taller where what it read runs on.
    auto host = std::make_unique<QWidget>();
    // The width is fixed at the 900 the entries are registered with, while the height is only a
    // minimum, so a long run can grow past 720.
    host->setFixedWidth(900);
    host->setMinimumHeight(720);
    ContextGatherViewModel::Dependencies deps;
    // The lambda keeps its own copy of the run and passes on a copy with each call, so a repeated
    // start gets the same answer. failStart is tested first, so a run given with it is ignored.
    deps.calls.start
        = [run, failStart](GatherTrigger, std::optional<bool>) { return failStart ? refusedStart() : started(run); };
    deps.calls.fetch = &neverAnswered;
    deps.calls.confirm = &refused;
    deps.capture = [](const QString &, const AnalyticsProperties &) {};
    // Both the model and the view get the host as parent. The view takes a reference to the model,
    // so the model has to be made first.
    auto *vm = new ContextGatherViewModel(std::move(deps), host.get());
    auto *view = new GettingToKnowYouView(*vm, host.get());
    auto *layout = new QVBoxLayout(host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    vm->start(GatherTrigger::signup, true);
    // Comes after the start because the review needs a fact to act on. "launch" is the key of a
    // fact in doneRun whose state is still "new"; the confirm call then throws in refused, which
    // gives the error to show.
    if (reviewError)
        vm->review(GatherReview::confirm(QStringLiteral("launch")));
    return host;
}

// Throws the feedback client's own error type, with status 500, where the gather calls above throw
// a plain runtime_error.
QCoro::Task<void> refusedNote(FeedbackKind, QString, QString)
{
    throw FeedbackClient::SubmitError::http(500, QString());
    co_return;
}

QCoro::Task<void> acceptedNote(FeedbackKind, QString, QString)
{
    co_return;
}

// support defaults to the gallery's sample address, and std::nullopt gives the sheet none. submit
// may be empty when nothing is sent, as in the signed-out entries.
std::unique_ptr<QWidget> feedback(bool signedIn, FeedbackSheet::Submit submit, bool send,
                                  const std::optional<QString> &support = supportAddress)
{
    auto sheet = std::make_unique<FeedbackSheet>(signedIn, support, nullptr, std::move(submit));
    // The send flag is read only in this branch, so it has no effect on a signed-out sheet. Both
    // fields are filled before sending, so there is a note to submit.
    if (signedIn) {
        sheet->summaryField()->setText(QStringLiteral("The digest row never goes away"));
        sheet->messageField()->setPlainText(QStringLiteral("It stays after I open What Ondi knows."));
        if (send)
            sheet->send();
    }
    return sheet;
}

std::unique_ptr<QWidget> navRows()
{
    auto column = std::make_unique<QWidget>();
    setGround(column.get(), AppColor::sideBg());
    // With margins of 8 on both sides, the rows get 296 - 16 = 280 of width.
    column->setFixedWidth(296);
    auto *layout = new QVBoxLayout(column.get());
    layout->setContentsMargins(8, 8, 8, 8);
    // The rows cover a selected entry with a keycap, counts from zero to three digits, both count
    // styles, and titles with and without a second line.
    const struct
    {
        NavRow::Look look;
        bool selected;
        int count;
        NavCountStyle style;
        const char *keycap;
    } rows[] = {
        {{QStringLiteral("Ondi"), QStringLiteral("Your assistant"), QStringLiteral("bubble.left.fill")},
         true,
         0,
         NavCountStyle::quiet,
         "Alt"},
        {{QStringLiteral("Catchup"), QStringLiteral("Messages, drafted for you"), QStringLiteral("tray")},
         false,
         12,
         NavCountStyle::attention,
         ""},
        {{QStringLiteral("Tasks"), {}, QStringLiteral("checklist")}, false, 3, NavCountStyle::quiet, ""},
        {{QStringLiteral("Reminders"), {}, QStringLiteral("bell.fill")}, false, 128, NavCountStyle::attention, ""},
        {{QStringLiteral("Helpers"), {}, QStringLiteral("square.grid.2x2.fill"), 14},
         false,
         0,
         NavCountStyle::quiet,
         ""},
    };
    for (const auto &entry : rows) {
        auto *row = new NavRow(entry.look, column.get());
        row->setState(entry.selected, entry.count, entry.style, QString::fromUtf8(entry.keycap));
        layout->addWidget(row);
    }
    return column;
}

std::unique_ptr<QWidget> projectRows()
{
    auto column = std::make_unique<QWidget>();
    setGround(column.get(), AppColor::sideBg());
    column->setFixedWidth(296);
    auto *layout = new QVBoxLayout(column.get());
    layout->setContentsMargins(8, 8, 8, 8);
    ChatSession open
        = ChatSession::project(QStringLiteral("Website redesign with a title long enough to need two lines and more"));
    ChatSession closed = ChatSession::project(QStringLiteral("House hunt"));
    // project() is given just a title, so the status is changed afterwards, and before the session
    // is copied into the table below.
    closed.status = ThreadStatus::closed;
    const struct
    {
        ChatSession thread;
        const char *preview, *stamp;
        bool current;
    } rows[] = {{open, "Draft of the brief is ready for you to look at, with the three options", "9:05a", true},
                {ChatSession::project(QStringLiteral("Q3 launch")), "No messages yet", "Yest", false},
                {closed, "Offer accepted", "Mar 4", false}};
    for (const auto &entry : rows) {
        auto *row = new ProjectRow(entry.thread, column.get());
        row->setPreview(QString::fromUtf8(entry.preview));
        row->setTimeStamp(QLatin1String(entry.stamp));
        row->setChecked(entry.current);
        layout->addWidget(row);
    }
    return column;
}

} // namespace

// The factories capture nothing and decode their JSON when an entry is built, not when it is
// registered, so a bad sample shows up only with its own entry.
void registerGettingToKnowYouViews(GalleryRegistry &registry)
{
    registry.add(QStringLiteral("getting-to-know-you"), QStringLiteral("starting"), 900,
                 [] { return screen(std::nullopt); });
    registry.add(QStringLiteral("getting-to-know-you"), QStringLiteral("load-failure"), 900,
                 [] { return screen(std::nullopt, true); });
    registry.add(QStringLiteral("getting-to-know-you"), QStringLiteral("reading"), 900,
                 [] { return screen(runOf(readingRun)); });
    registry.add(QStringLiteral("getting-to-know-you"), QStringLiteral("finding"), 900,
                 [] { return screen(runOf(findingRun)); });
    registry.add(QStringLiteral("getting-to-know-you"), QStringLiteral("review"), 900,
                 [] { return screen(runOf(doneRun)); });
    registry.add(QStringLiteral("getting-to-know-you"), QStringLiteral("review-error"), 900,
                 [] { return screen(runOf(doneRun), false, true); });
    registry.add(QStringLiteral("getting-to-know-you"), QStringLiteral("skipped"), 900, [] {
        return screen(runOf(R"({"run_id":"r","status":"skipped","skip_reason":"nothing_connected"})"));
    });
    registry.add(QStringLiteral("getting-to-know-you"), QStringLiteral("failed"), 900,
                 [] { return screen(runOf(R"({"run_id":"r","status":"failed"})")); });

    registry.add(QStringLiteral("feedback-sheet"), QStringLiteral("signed-out"), FeedbackSheet::sheetWidth,
                 [] { return feedback(false, {}, false); });
    registry.add(QStringLiteral("feedback-sheet"), QStringLiteral("form"), FeedbackSheet::sheetWidth,
                 [] { return feedback(true, &acceptedNote, false); });
    registry.add(QStringLiteral("feedback-sheet"), QStringLiteral("failed"), FeedbackSheet::sheetWidth,
                 [] { return feedback(true, &refusedNote, true); });
    registry.add(QStringLiteral("feedback-sheet"), QStringLiteral("sent"), FeedbackSheet::sheetWidth,
                 [] { return feedback(true, &acceptedNote, true); });
    // std::nullopt overrides the default address here and in the entry below, to show both states
    // with no address to offer.
    registry.add(QStringLiteral("feedback-sheet"), QStringLiteral("signed-out-no-support-address"),
                 FeedbackSheet::sheetWidth, [] { return feedback(false, {}, false, std::nullopt); });
    registry.add(QStringLiteral("feedback-sheet"), QStringLiteral("failed-no-support-address"),
                 FeedbackSheet::sheetWidth, [] { return feedback(true, &refusedNote, true, std::nullopt); });

    // 296 repeats the fixed width set in navRows and projectRows, so the numbers have to change
    // together.
    registry.add(QStringLiteral("sidebar-nav-rows"), QStringLiteral("counts"), 296, [] { return navRows(); });
    registry.add(QStringLiteral("sidebar-project-rows"), QStringLiteral("open-current-closed"), 296,
                 [] { return projectRows(); });
}

} // namespace quillstead::gallery
