/*
 * Builds the screen of drafted replies once, then brings it in line with the view model in render,
 * where the view model's signals, the filter segments, the channel chips and the background tasks
 * lead back to. Cards and buttons change drafts through the view model by message id, and the
 * widgets follow at the next render. Longer work runs in free coroutines that hold the view and
 * the view model through QPointer. The chip and segment choices live in the view;
 * m_channelPending, refilled by render, is the list Send all works from.
 */
#include "app/Main/Catchup/CatchupView.h"

#include "app/Chat/ChatCatchup.h"
#include "app/Chat/ChatCatchupRegistrations.h"
#include "app/Coordinator/AppCoordinator.h"
#include "app/Main/Catchup/CatchupCardStack.h"
#include "app/Main/Catchup/CatchupIcons.h"
#include "app/Main/Catchup/CatchupWidgetKit.h"
#include "app/Main/Design/BrandGlyphs.h"
#include "app/Main/Design/TintedPill.h"
#include "core/Actions/Plugins/ScheduleCardRules.h"
#include "core/Actions/Reminders/CronFormat.h"
#include "core/Chat/Catchup/CatchupChannelFilter.h"
#include "core/Chat/Catchup/CatchupContextRegistry.h"
#include "core/Chat/Catchup/CatchupDiscuss.h"
#include "core/Chat/Catchup/CatchupRunStatus.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Logger.h"
#include "ui/ActivitySpinner.h"
#include "ui/Announcer.h"
#include "ui/DesignTokens.h"
#include "ui/Ground.h"
#include "ui/ScreenTitle.h"
#include "ui/ScrollAreaAccess.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TabAccessible.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace quillstead {

namespace {

using Draft = ChatCatchup::Draft;

// Indexed by the group number render picks for a draft: 0 flagged, 1 quick, 2 cold. Titles, hints,
// m_groups, m_groupCounts and m_groupCards share that index, so a changed order here must be
// changed there too.
const char *const groupTitles[3] = {"Flagged for you", "Quick replies", "First-time emailers"};
const char *const groupHints[3]
    = {"Higher stakes — money, approvals, judgment calls", "Confirmations and short notes — skim and send",
       "Senders not in your contacts — likely cold outreach. Skim before replying."};
// In the order of Filter's values, since buildFilterStrip and render turn the index into a Filter
// by a cast. The third group has no segment of its own and shows under All alone.
const char *const segmentLabels[3] = {"All", "Flagged for you", "Quick replies"};

const QColor &systemOrange()
{
    static const QColor orange(255, 149, 0);
    return orange;
}

// A card that left goes hidden where it is and is deleted later (its own button may have asked
// for this render). Taken out of its parent instead, Qt would walk the window's whole focus chain,
// every button of every other card, for each card that goes.
void dropCard(QWidget *card, std::initializer_list<CatchupCardStack *> stacks)
{
    // The card maps can hold an entry whose card is already null, and render passes it on
    // unchecked.
    if (!card)
        return;
    // The caller names the stacks the card could be in, so it need not know which group held it
    // last.
    for (CatchupCardStack *stack : stacks)
        stack->removeWidget(card);
    // Out of its layout the card would still be painted at its old place until the event loop
    // deletes it, so it is hidden at once.
    card->hide();
    card->deleteLater();
}

// A new style sheet repolishes the widget and lays its window out again: only when it changed.
void restyle(QWidget *widget, const QString &css)
{
    if (widget->styleSheet() != css)
        widget->setStyleSheet(css);
}

QFrame *hairlineRule(QWidget *parent)
{
    auto *line = new QFrame(parent); // parent: the header
    line->setFixedHeight(1);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(TintedPill::css(AppColor::hairline())));
    return line;
}

// A capsule whose look follows its checked state: white with an accent outline when on.
QString capsuleCss(bool on)
{
    // The off state keeps a transparent border of the same width, so a capsule does not change
    // size or shift its neighbours when it is switched on.
    return QStringLiteral(
               "QAbstractButton { background: %1; border: 1px solid %2; border-radius: 13px; padding: 5px 8px;"
               " color: %3; }")
        .arg(on ? QStringLiteral("white") : TintedPill::css(AppColor::soft()),
             on ? TintedPill::css(AppColor::accent()) : QStringLiteral("transparent"), TintedPill::css(AppColor::fg()));
}

// A channel chip: swatch, pending count and label on a capsule that takes the click.
class ChannelChip final : public QAbstractButton
{
public:
    // A chip shows the count and choice it was made with and has no setters for them; render makes
    // a new row of chips when either changes.
    ChannelChip(const QString &channel, qsizetype count, bool active, QWidget *parent)
        : QAbstractButton(parent)
    {
        TabAccessible::readAsTab(*this);
        setObjectName(QStringLiteral("catchupChip"));
        setCursor(Qt::PointingHandCursor);
        const QString name = CatchupDiscuss::channelLabel(channel);
        setAccessibleName(name + QStringLiteral(", %1 pending").arg(count));
        setToolTip(active ? QStringLiteral("Show all channels")
                          : QStringLiteral("Show only ") + name + QStringLiteral(" drafts"));
        setCheckable(true);
        setChecked(active);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 5, 8, 5);
        row->setSpacing(6);
        auto *swatch = new ChannelSwatch(channel, 18, this);
        // The children let mouse events through, here and for both labels below; otherwise a press
        // on the swatch or the text would land on the child and not on the button.
        swatch->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(swatch);
        auto *number = styledLabel(QString::number(count), AppFont::geist(11, QFont::DemiBold), AppColor::fg(), this);
        number->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(number);
        auto *label = styledLabel(name, AppFont::geist(11, active ? QFont::DemiBold : QFont::Normal),
                                  active ? AppColor::fg() : AppColor::muted(), this);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(label);
    }

    // The button has no text or icon of its own, so its size comes from the row of swatch, number
    // and name.
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    // QAbstractButton leaves painting to its subclass. The half-pixel inset puts the middle of the
    // one-pixel outline inside the widget, so that its outer edge is not cut off.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(isChecked() ? QPen(AppColor::accent(), 1) : Qt::NoPen);
        painter.setBrush(isChecked() ? QColor(Qt::white) : AppColor::soft());
        painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }
};

// The shared frame of the two banners.
// The server's reason first, when it gave one: a failure says why before what to do.
QString runFailedDetail(const std::optional<QString> &reason)
{
    const QString wayOn = QStringLiteral(
        "Existing drafts are unaffected. It retries automatically on schedule, or hit “Run Catchup now” above.");
    // A missing reason and one made of blanks alone are treated alike: both leave just the advice.
    const QString why = reason ? reason->trimmed() : QString();
    if (why.isEmpty())
        return wayOn;
    // The text is not empty here, so back() has a character to return. A reason "Timed out"
    // becomes "Timed out. Existing drafts…", while "Timed out!" gets just a space before the
    // advice.
    const QChar last = why.back();
    const bool ended = last == u'.' || last == u'!' || last == u'?';
    return why + (ended ? QStringLiteral(" ") : QStringLiteral(". ")) + wayOn;
}

// Hands the labels out through title and detail, which must not be null. The button pointer may be
// null, and then the banner has no action. The icon starts without a symbol or colour, so a new
// banner needs a call of tintBanner before it looks complete.
QWidget *banner(const QString &name, QWidget *parent, QLabel **title, QLabel **detail, QPushButton **button)
{
    auto *frame = new QFrame(parent); // parent: the content
    frame->setObjectName(name);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(10);
    auto *icon = new GlyphIcon(std::nullopt, QString(), 14, QFont::Normal, QColor(), frame);
    icon->setObjectName(QStringLiteral("catchupBannerIcon"));
    row->addWidget(icon);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    *title = styledLabel(QString(), AppFont::system(13, QFont::DemiBold), AppColor::fg(), frame);
    (*title)->setObjectName(QStringLiteral("catchupBannerTitle"));
    *detail = styledLabel(QString(), AppFont::system(12), AppColor::muted(), frame);
    (*detail)->setObjectName(QStringLiteral("catchupBannerDetail"));
    (*detail)->setWordWrap(true);
    column->addWidget(*title);
    column->addWidget(*detail);
    row->addLayout(column, 1);
    if (button) {
        *button = new QPushButton(frame); // parent: the banner
        (*button)->setObjectName(QStringLiteral("catchupBannerButton"));
        (*button)->setFlat(true);
        (*button)->setFont(AppFont::system(12, QFont::DemiBold));
        (*button)->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(TintedPill::css(AppColor::accent())));
        row->addWidget(*button);
    }
    return frame;
}

// The style rule names the frame by its object name, so the background and border do not spread to
// the labels and the button inside it.
void tintBanner(QWidget *frame, const QColor &tint, const QString &symbol)
{
    restyle(frame,
            QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 10px; }")
                .arg(frame->objectName(), TintedPill::css(AppColor::faded(tint, 0.08)),
                     TintedPill::css(AppColor::faded(tint, 0.25))));
    auto *old = frame->findChild<GlyphIcon *>(QStringLiteral("catchupBannerIcon"));
    // Just the symbol is compared, not the tint. A caller that wants another icon colour must
    // therefore pass another symbol with it, as renderBanner does with its two pairs.
    if (old && old->symbol() == symbol)
        return;
    auto *icon = new GlyphIcon(std::nullopt, symbol, 14, QFont::Normal, tint, frame);
    icon->setObjectName(QStringLiteral("catchupBannerIcon"));
    delete frame->layout()->replaceWidget(old, icon); // the old layout item is ours to free
    delete old;
}

// --- tasks; each holds the view and the view model weakly

QCoro::Task<void> refreshJobs()
{
    if (ScheduledJobs *jobs = SharedInstance<ScheduledJobs>::find())
        co_await jobs->refresh();
}

// Empty has three causes that the caller cannot tell apart: no job store, no job with this id, or
// a job without a last run.
std::optional<QString> lastRunOf(const QString &jobId)
{
    if (const ScheduledJobs *jobs = SharedInstance<ScheduledJobs>::find()) {
        for (const ScheduledJobSummary &job : jobs->jobs()) {
            if (job.id == jobId)
                return job.lastRunAt;
        }
    }
    return std::nullopt;
}

// Compares the stamps as text and asks for a difference, not for a later time. A first stamp after
// none counts as moved; a stamp that is absent now does not, whatever the baseline was.
bool lastRunMoved(const std::optional<QString> &now, const std::optional<QString> &baseline)
{
    return now && (!baseline || *baseline != *now);
}

// Waits for the first drafts after the screen opens. It ends without polling if one refresh
// already brings some; otherwise it polls until drafts arrive, the job's last run changes, the
// deadline passes or the sleep is cut short through the token.
QCoro::Task<void> initialSync(QPointer<CatchupView> view, QPointer<ChatViewModel> vm, CancellationToken viewLifetime)
{
    if (!vm)
        co_return;
    co_await vm->refreshCatchup();
    // The view model may have gone during the await, so the pointer is tested again after each one
    // in this loop, and before the drafts are read.
    if (!vm || !vm->catchupDrafts().isEmpty())
        co_return;
    const std::optional<ScheduledJobSummary> job = CatchupView::catchupJob();
    // If the jobs are not loaded yet the baseline is empty, and the first last run that a later
    // refresh brings counts as moved and ends the wait.
    const std::optional<QString> baseline = job ? job->lastRunAt : std::nullopt;
    Clock &clock = Clock::shared();
    const QDateTime deadline = clock.now().addSecs(CatchupView::initialSyncDeadline.count());
    while (clock.now() < deadline) {
        const bool waited = co_await clock.sleep(CatchupView::pollInterval, viewLifetime);
        // A sleep that did not run its full time means the view's lifetime is over, so there is
        // nothing left to render.
        if (!waited)
            co_return;
        co_await refreshJobs();
        if (!vm)
            co_return;
        co_await vm->refreshCatchup();
        if (!vm || !vm->catchupDrafts().isEmpty())
            break;
        const std::optional<ScheduledJobSummary> now = CatchupView::catchupJob();
        if (now && lastRunMoved(now->lastRunAt, baseline))
            break;
    }
    // The view listens to the view model but not to the job store, so a new last run or schedule
    // would not show without this call.
    if (view)
        view->render();
}

QCoro::Task<void> runNowAndWait(QPointer<CatchupView> view, QPointer<ChatViewModel> vm, QString jobId,
                                std::optional<QString> previous, std::function<void(CatchupView &)> done)
{
    // The Messages scan is this computer's part of the run; it goes beside the server's.
    std::optional<QCoro::Task<void>> scan;
    // Started before the server's job and kept in scan, because a QCoro task begins running when
    // it is made. It is awaited after the polling, so both parts overlap in time.
    if (vm)
        scan.emplace(vm->runIMessageCatchup(true));
    if (ScheduledJobs *jobs = SharedInstance<ScheduledJobs>::find()) {
        const bool accepted = co_await jobs->runNow(jobId);
        // A refused start does not end the pass: the job may still run by other means, and then
        // its last run moves as usual. If it does not, the deadline ends the wait.
        if (!accepted)
            qCWarning(Log::catchup, "runCatchupNow: the job did not start; waiting anyway");
    }
    Clock &clock = Clock::shared();
    const QDateTime deadline = clock.now().addSecs(CatchupView::runNowDeadline.count());
    while (clock.now() < deadline) {
        // Unlike initialSync, this sleep takes no token. The wait goes on when the view is closed,
        // and done is then skipped at the end.
        co_await clock.sleep(CatchupView::pollInterval);
        co_await refreshJobs();
        if (!vm)
            break;
        // The drafts are fetched before the last run is compared, so they are refreshed in the
        // same round that finds the run finished.
        co_await vm->refreshCatchup();
        if (lastRunMoved(lastRunOf(jobId), previous)) {
            qCInfo(Log::catchup, "runCatchupNow: run finished (last_run_at advanced)");
            break;
        }
    }
    if (scan)
        co_await std::move(*scan);
    // Once more, because the Messages scan may have finished after the loop's last refresh.
    if (vm)
        co_await vm->refreshCatchup();
    if (view)
        done(*view);
}

// Takes the ids by value, so the list lives in the coroutine's own frame and stays the same while
// the sends change the drafts. They go out one after another, each awaited before the next.
QCoro::Task<void> sendAllPass(QPointer<ChatViewModel> vm, QStringList ids)
{
    for (const QString &id : ids) {
        if (!vm)
            co_return;
        // A failed send neither stops nor retries the pass.
        co_await vm->sendCatchupDraft(id);
    }
}

// This and the small tasks below are functions with parameters rather than coroutine lambdas.
// Parameters are kept in the coroutine's frame, while a lambda's captures would be gone if the
// lambda were destroyed during a wait.
QCoro::Task<void> sendOne(QPointer<ChatViewModel> vm, QString id)
{
    if (vm)
        co_await vm->sendCatchupDraft(std::move(id));
}

QCoro::Task<void> lessLikeThis(QPointer<ChatViewModel> vm, QString id)
{
    if (vm)
        co_await vm->showLessCatchupDraft(std::move(id));
}

QCoro::Task<void> voiceEditSink(QPointer<ChatViewModel> vm, QString id, QString instruction)
{
    if (vm)
        co_await vm->voiceEditCatchupDraft(std::move(id), std::move(instruction));
}

// The card awaits the result: true when the view model dismissed the draft, false when it did not
// or is gone.
QCoro::Task<bool> dismissDraft(QPointer<ChatViewModel> vm, QString id)
{
    if (!vm)
        co_return false;
    co_return co_await vm->dismissCatchupDraft(std::move(id));
}

// A blocked assistant counts as done: the gate shows itself, the card shows no failure.
QCoro::Task<bool> regenerateLive(QPointer<ChatViewModel> vm, QString id)
{
    if (!vm)
        co_return false;
    // The gate is an optional function, so it is tested for being set before it is called.
    if (vm->assistantGate && vm->assistantGate())
        co_return true;
    // A live regenerate is a voice edit with a fixed instruction in place of a spoken one, so both
    // go down the same path in the view model.
    co_return co_await vm->voiceEditCatchupDraft(std::move(id), ChatCatchup::regenerateInstruction);
}

// "1 reply", "0 replies", "2 replies".
QString replyCount(qsizetype count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" reply") : QStringLiteral(" replies"));
}

} // namespace

// ---------------------------------------------------------------- small views

CatchupProgressBar::CatchupProgressBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("catchupProgressBar"));
    setFixedSize(140, 6);
}

void CatchupProgressBar::setValue(double value)
{
    m_value = value;
    update();
}

double CatchupProgressBar::fillWidth(double width, double value)
{
    return std::max(0.0, std::min(width, width * value));
}

void CatchupProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColor::softer());
    painter.drawRoundedRect(QRectF(rect()), 3, 3);
    painter.setBrush(AppColor::accent());
    painter.drawRoundedRect(QRectF(0, 0, fillWidth(width(), m_value), height()), 3, 3);
}

// The accessory may be null, and then the stretch takes the rest of the row. It is placed in this
// widget's layout, which makes the head its parent.
CatchupSectionHead::CatchupSectionHead(const QString &title, const QString &subtitle, QWidget *accessory,
                                       QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("catchupSectionHead"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(24, 14, 24, 14);
    row->setSpacing(12);
    auto *tile = new QFrame(this); // parent: this
    tile->setObjectName(QStringLiteral("catchupHeadTile"));
    tile->setFixedSize(32, 32);
    tile->setStyleSheet(QStringLiteral("QFrame#catchupHeadTile { background: %1; border-radius: 8px; }")
                            .arg(TintedPill::css(AppColor::faded(AppColor::accent(), 0.16))));
    auto *tileRow = new QHBoxLayout(tile);
    tileRow->setContentsMargins(0, 0, 0, 0);
    tileRow->addWidget(CatchupIcons::inbox(16, AppColor::accentInk(), tile), 0, Qt::AlignCenter);
    row->addWidget(tile);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto *titleLabel = styledLabel(title, AppFont::geist(15, QFont::DemiBold), AppColor::fg(), this);
    titleLabel->setObjectName(QStringLiteral("catchupTitle"));
    ScreenTitle::mark(*titleLabel);
    texts->addWidget(titleLabel);
    auto *subtitleLabel = styledLabel(subtitle, AppFont::geist(11), AppColor::muted(), this);
    subtitleLabel->setObjectName(QStringLiteral("catchupSubtitle"));
    texts->addWidget(subtitleLabel);
    row->addLayout(texts);
    row->addStretch(1);
    if (accessory)
        row->addWidget(accessory, 0, Qt::AlignVCenter);
}

void CatchupSectionHead::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), AppColor::hairline());
}

// ---------------------------------------------------------------- the screen

std::optional<CatchupView::Filter> CatchupView::filterFromRawValue(const QString &raw)
{
    // Looks the text up through rawValue, so the names are written in one place and the two
    // directions cannot drift apart. A text that matches none gives an empty result, and the
    // fallback is left to the caller.
    for (Filter f : {Filter::all, Filter::flagged, Filter::quick}) {
        if (raw == rawValue(f))
            return f;
    }
    return std::nullopt;
}

QString CatchupView::rawValue(Filter filter)
{
    // There is no default branch, so a compiler can warn when Filter gains a value that has no
    // name here.
    switch (filter) {
    case Filter::all:
        return QStringLiteral("all");
    case Filter::flagged:
        return QStringLiteral("flagged");
    case Filter::quick:
        return QStringLiteral("quick");
    }
    return {};
}

// Finds the job by its kind, not by an id, and takes the first match. The result is a copy, so it
// stays valid when a later refresh replaces the job list. It is empty while the jobs are not
// loaded.
std::optional<ScheduledJobSummary> CatchupView::catchupJob()
{
    if (const ScheduledJobs *jobs = SharedInstance<ScheduledJobs>::find()) {
        for (const ScheduledJobSummary &job : jobs->jobs()) {
            if (job.runKind == QLatin1String("catchup"))
                return job;
        }
    }
    return std::nullopt;
}

QString CatchupView::allClearDetail(bool anyDrafts, qsizetype sentCount, const std::optional<QString> &lastRunAt,
                                    const std::optional<QString> &scheduleWords)
{
    // Drafts come first: once there were any, the text is about what was sent and not about when
    // the job ran. One sent reply without a schedule gives "1 reply sent today."
    if (anyDrafts) {
        const QString sent = replyCount(sentCount) + QStringLiteral(" sent today.");
        return scheduleWords ? sent + QStringLiteral(" The next batch comes with the run ") + *scheduleWords + u'.'
                             : sent;
    }
    // A last run for which no time can be read falls through to the texts for a job that has not
    // run yet.
    if (const std::optional<QDateTime> at = CatchupRunStatus::lastRunAt(lastRunAt)) {
        const QString ran = QStringLiteral("Nothing needs a reply right now — the Daily Catchup last ran at ")
            + CatchupRunStatus::clockTime(*at, QLocale(), QTimeZone::systemTimeZone());
        return scheduleWords
            ? ran + QStringLiteral(". It runs ") + *scheduleWords + QStringLiteral(", or hit “Run Catchup now” above.")
            : ran + QStringLiteral(". Hit “Run Catchup now” above to check again.");
    }
    if (scheduleWords)
        return QStringLiteral("The Daily Catchup hasn't run yet. It runs ") + *scheduleWords
            + QStringLiteral(" — or hit “Run Catchup now” above — and drafts will appear here when they're ready.");
    return QStringLiteral("The Daily Catchup hasn't run yet. Hit “Run Catchup now” above, and drafts will appear "
                          "here when they're ready.");
}

QString CatchupView::description(bool ran, qsizetype drafted, qsizetype waiting)
{
    // Drafts count as proof of a run even when the job's last run is unknown, so the introduction
    // shows just when both are missing.
    if (!ran && drafted == 0)
        return QStringLiteral("When the Daily Catchup runs, I go through your connected sources and draft a reply "
                              "to everything that needs one. You read, tweak a word or two, and send.");
    // Asked to read and send only while something waits: under "Nothing waiting" that would be untrue.
    if (waiting > 0)
        return QStringLiteral("I went through your connected sources and wrote a response to everything that "
                              "needed one. Read, tweak a word or two, and send — or clear the whole stack at once.");
    // By now nothing waits. Three drafted and none waiting gives the text about having cleared
    // them; a run that drafted none gives the last one.
    if (drafted > 0)
        return QStringLiteral("I went through your connected sources and wrote a response to everything that "
                              "needed one. You've cleared them all.");
    return QStringLiteral("I went through your connected sources, and nothing needed a reply.");
}

// Empty when there is no job, no schedule, or a schedule for which friendlyCron has no phrase. The
// callers then leave the schedule out of their sentence instead of showing the raw expression.
std::optional<QString> CatchupView::scheduleWords(const std::optional<ScheduledJobSummary> &job)
{
    if (!job || job->schedule.isEmpty())
        return std::nullopt;
    const std::optional<QString> phrase = CronCardRules::friendlyCron(job->schedule);
    if (!phrase)
        return std::nullopt;
    return *phrase + CronCardRules::zoneNote(job->timezone, QTimeZone::systemTimeZone());
}

// Comes in three pieces because the middle one is set in another font. With 1 waiting they read "1
// reply," "drafted" "and waiting."; with 0 they read "Nothing" "waiting" "right now."
CatchupView::Headline CatchupView::headline(qsizetype waiting)
{
    if (waiting == 0)
        return {QStringLiteral("Nothing"), QStringLiteral("waiting"), QStringLiteral("right now.")};
    return {replyCount(waiting) + u',', QStringLiteral("drafted"), QStringLiteral("and waiting.")};
}

CatchupView::CatchupView(ChatViewModel &vm, QWidget *parent)
    : CatchupView(vm, Options(), parent)
{
}

// Builds the widgets first and connects afterwards, with render last: render uses the labels,
// stacks and buttons without null checks, so the build functions must have run by then. The
// coordinator may be null, which leaves voice editing and reconnecting out of the cards.
CatchupView::CatchupView(ChatViewModel &vm, Options options, QWidget *parent)
    : QWidget(parent)
    , m_vm(vm)
    , m_coordinator(options.coordinator)
{
    m_announcer = new Announcer(this); // parent: this
    setObjectName(QStringLiteral("catchupView"));
    setGround(this, AppColor::bgElev());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Stays null when no factory was given, which the section head accepts. The factory gets the
    // action to run on a click and the parent for its button.
    QWidget *invite = nullptr;
    if (options.inviteButton)
        invite = options.inviteButton(
            [self = QPointer<CatchupView>(this)] {
                if (self)
                    Q_EMIT self->inviteRequested();
            },
            this);
    outer->addWidget(new CatchupSectionHead(QStringLiteral("Catchup"), subtitle, invite, this));

    auto *scroll = new QScrollArea(this); // parent: this
    scroll->setObjectName(QStringLiteral("catchupScroll"));
    scroll->setAccessibleName(QStringLiteral("Drafted replies"));
    ScrollAreaAccess::holdControls(*scroll);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A bar that came and went with the cards could change the width left for the content and make
    // its wrapped texts break anew.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(scroll, 1);
    auto *holder = new QWidget; // parent: the scroll area, which takes it
    holder->setObjectName(QStringLiteral("catchupHolder"));
    auto *centre = new QHBoxLayout(holder);
    centre->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget(holder);
    content->setObjectName(QStringLiteral("catchupContent"));
    content->setMaximumWidth(920);
    // At most 920 wide, centred: the stretches take what the content cannot.
    centre->addStretch(1);
    // The large factor gives the content nearly the whole width until it reaches its maximum. In a
    // holder 1100 wide about 90 is then left on each side.
    centre->addWidget(content, 1000);
    centre->addStretch(1);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(32, 24, 32, 24);
    column->setSpacing(18);
    scroll->setWidget(holder);

    column->addWidget(buildHero(content));
    QLabel *runFailedTitle = nullptr;
    // The null pointer leaves out the button. Title, tint and icon are set once here because they
    // do not depend on the failure; render changes just the detail and the visibility.
    m_runFailed
        = banner(QStringLiteral("catchupRunFailedBanner"), content, &runFailedTitle, &m_runFailedDetail, nullptr);
    runFailedTitle->setText(QStringLiteral("Last catchup run failed"));
    tintBanner(m_runFailed, systemOrange(), QStringLiteral("exclamationmark.triangle.fill"));
    column->addWidget(m_runFailed);
    m_banner
        = banner(QStringLiteral("catchupMessagesBanner"), content, &m_bannerTitle, &m_bannerDetail, &m_bannerButton);
    connect(m_bannerButton, &QPushButton::clicked, this, &CatchupView::openIMessageConnect);
    column->addWidget(m_banner);
    column->addWidget(buildFilterStrip(content));
    column->addWidget(buildAllClear(content));
    for (int g = 0; g < 3; ++g)
        column->addWidget(buildGroup(g, content));
    column->addWidget(buildDone(content));
    column->addStretch(1);

    // The signal comes with the id of the thread that changed; a change in another thread has no
    // effect on this screen.
    connect(&m_vm, &ChatViewModel::threadMessagesChanged, this, [this](const QString &threadId) {
        if (threadId == ChatSession::catchupId)
            render();
    });
    connect(&m_vm, &ChatViewModel::imessageCatchupStatusChanged, this, &CatchupView::render);
    // Coming back to the application may follow a change of the Messages database's permissions.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            m_vm.refreshIMessageCatchupStatus();
    });
    // Both signals are needed: the active id says which card is being edited by voice, the phase
    // whether it is listening or rewriting.
    if (m_coordinator) {
        connect(m_coordinator, &AppCoordinator::activeVoiceEditIdChanged, this, &CatchupView::refreshVoiceStates);
        connect(m_coordinator, &AppCoordinator::phaseChanged, this, &CatchupView::refreshVoiceStates);
    }
    render();
}

// Lays out the hero and leaves its changing texts empty or at a first value; render fills them in
// from the drafts and the job.
QWidget *CatchupView::buildHero(QWidget *parent)
{
    auto *hero = new QFrame(parent); // parent: the content
    hero->setObjectName(QStringLiteral("catchupHero"));
    hero->setStyleSheet(
        QStringLiteral("QFrame#catchupHero { background: white; border: 1px solid %1; border-radius: 16px; }")
            .arg(TintedPill::css(AppColor::hairline())));
    auto *column = new QVBoxLayout(hero);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    auto *status = new QHBoxLayout;
    status->setSpacing(8);
    auto *dot = new QFrame(hero);
    dot->setFixedSize(6, 6);
    dot->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 3px; border: none;").arg(TintedPill::css(AppColor::accent())));
    status->addWidget(dot);
    m_status = styledLabel(QString(), AppFont::geistMono(11), AppColor::muted(), hero);
    m_status->setObjectName(QStringLiteral("catchupStatusLine"));
    status->addWidget(m_status);
    status->addStretch(1);
    auto *runNow = new QPushButton(hero);
    runNow->setObjectName(QStringLiteral("catchupRunNow"));
    runNow->setFont(AppFont::geist(11, QFont::DemiBold));
    runNow->setCursor(Qt::PointingHandCursor);
    m_runNow = runNow;
    connect(runNow, &QPushButton::clicked, this, &CatchupView::runCatchupNow);
    status->addWidget(runNow);
    column->addLayout(status);

    auto *headline = new QHBoxLayout;
    headline->setSpacing(8);
    m_headline = styledLabel(QString(), AppFont::geist(30, QFont::DemiBold), AppColor::fg(), hero);
    m_headline->setObjectName(QStringLiteral("catchupHeadline"));
    // The three parts sit on a common baseline, as the serif italic in the middle has other
    // metrics than the font beside it and would look shifted if centred.
    headline->addWidget(m_headline, 0, Qt::AlignBaseline);
    QFont serif = AppFont::serif(30);
    serif.setItalic(true);
    m_headlineAccent = styledLabel(QString(), serif, AppColor::accentInk(), hero);
    m_headlineAccent->setObjectName(QStringLiteral("catchupHeadlineAccent"));
    headline->addWidget(m_headlineAccent, 0, Qt::AlignBaseline);
    m_headlineRest = styledLabel(QString(), AppFont::geist(30, QFont::DemiBold), AppColor::fg(), hero);
    m_headlineRest->setObjectName(QStringLiteral("catchupHeadlineRest"));
    headline->addWidget(m_headlineRest, 0, Qt::AlignBaseline);
    headline->addStretch(1);
    column->addLayout(headline);

    auto *description = styledLabel(CatchupView::description(false, 0, 0), AppFont::geist(13), AppColor::muted(), hero);
    m_description = description;
    description->setObjectName(QStringLiteral("catchupDescription"));
    description->setWordWrap(true);
    description->setMaximumWidth(560);
    // In a row of its own, so its height is asked for at the width it really gets.
    auto *descriptionRow = new QHBoxLayout;
    descriptionRow->addWidget(description, 1);
    descriptionRow->addStretch(0);
    column->addLayout(descriptionRow);

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 4, 0, 0);
    bottom->setSpacing(16);
    m_chips = new QWidget(hero);
    m_chips->setObjectName(QStringLiteral("catchupChips"));
    auto *chips = new QHBoxLayout(m_chips);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    bottom->addWidget(m_chips);
    bottom->addStretch(1);
    auto *progress = new QVBoxLayout;
    progress->setSpacing(4);
    auto *counts = new QHBoxLayout;
    counts->setSpacing(6);
    counts->addStretch(1);
    counts->addWidget(styledLabel(QStringLiteral("Cleared"), AppFont::geist(11), AppColor::muted(), hero));
    m_clearedCount = styledLabel(QString(), AppFont::geist(11, QFont::DemiBold), AppColor::fg(), hero);
    m_clearedCount->setObjectName(QStringLiteral("catchupClearedCount"));
    counts->addWidget(m_clearedCount);
    m_clearedTotal = styledLabel(QString(), AppFont::geist(11), AppColor::muted(), hero);
    m_clearedTotal->setObjectName(QStringLiteral("catchupClearedTotal"));
    counts->addWidget(m_clearedTotal);
    progress->addLayout(counts);
    m_progress = new CatchupProgressBar(hero);
    progress->addWidget(m_progress, 0, Qt::AlignRight);
    // Holds the counts, the bar and the button together, so render can hide them with one call.
    // The widgets are made with the hero as parent, and Qt moves them into this one when they are
    // laid out in it.
    m_progressAndSendAll = new QWidget(hero);
    m_progressAndSendAll->setObjectName(QStringLiteral("catchupProgressAndSendAll"));
    auto *right = new QHBoxLayout(m_progressAndSendAll);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(12);
    right->addLayout(progress);
    m_sendAll = new QPushButton(hero);
    m_sendAll->setObjectName(QStringLiteral("catchupSendAll"));
    m_sendAll->setFont(AppFont::geist(12, QFont::DemiBold));
    m_sendAll->setIcon(SymbolGlyphs::icon(u"bolt.fill", 12, Qt::white));
    m_sendAll->setCursor(Qt::PointingHandCursor);
    connect(m_sendAll, &QPushButton::clicked, this, &CatchupView::sendAll);
    right->addWidget(m_sendAll);
    bottom->addWidget(m_progressAndSendAll);
    column->addLayout(bottom);
    // Gives the run button its text, icon and style. It has to come after m_runNow is set, since
    // setRunning uses that pointer unchecked.
    setRunning(false);
    return hero;
}

// The segments are made without text; render writes label, count, font and checked state.
QWidget *CatchupView::buildFilterStrip(QWidget *parent)
{
    m_filters = new QWidget(parent);
    m_filters->setObjectName(QStringLiteral("catchupFilters"));
    auto *row = new QHBoxLayout(m_filters);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (int i = 0; i < 3; ++i) {
        auto *segment = new TabButton(QString(), m_filters);
        segment->setObjectName(QStringLiteral("catchupFilter"));
        segment->setCursor(Qt::PointingHandCursor);
        // A copy for each turn of the loop, so that a segment's click keeps its own filter and not
        // the loop's last value.
        const Filter value = Filter(i);
        connect(segment, &QPushButton::clicked, this, [this, value] { setFilter(value); });
        m_segments[i] = segment;
        row->addWidget(segment);
    }
    row->addStretch(1);
    row->addWidget(
        new GlyphIcon(std::nullopt, QStringLiteral("clock"), 11, QFont::Normal, AppColor::muted(), m_filters));
    row->addWidget(
        styledLabel(QStringLiteral("Sorted by priority"), AppFont::geistMono(10), AppColor::muted(), m_filters));
    return m_filters;
}

// Built with everything but the detail line, which depends on the drafts and the schedule. Render
// shows the card when no draft is pending.
QWidget *CatchupView::buildAllClear(QWidget *parent)
{
    auto *card = new QFrame(parent); // parent: the content
    card->setObjectName(QStringLiteral("catchupAllClear"));
    card->setStyleSheet(
        QStringLiteral("QFrame#catchupAllClear { background: white; border: 1px solid %1; border-radius: 14px; }")
            .arg(TintedPill::css(AppColor::hairline())));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    auto *badge = new QFrame(card);
    badge->setObjectName(QStringLiteral("catchupAllClearBadge"));
    badge->setFixedSize(44, 44);
    badge->setStyleSheet(
        QStringLiteral("QFrame#catchupAllClearBadge { background: %1; border-radius: 22px; border: none; }")
            .arg(TintedPill::css(AppColor::faded(AppColor::accent(), 0.15))));
    auto *badgeRow = new QHBoxLayout(badge);
    badgeRow->setContentsMargins(0, 0, 0, 0);
    badgeRow->addWidget(CatchupIcons::check(18, AppColor::accentInk(), badge), 0, Qt::AlignCenter);
    column->addWidget(badge);
    auto *line = new QHBoxLayout;
    line->setSpacing(6);
    line->addWidget(
        styledLabel(QStringLiteral("You're all"), AppFont::geist(24, QFont::DemiBold), AppColor::fg(), card), 0,
        Qt::AlignBaseline);
    QFont serif = AppFont::serif(24);
    serif.setItalic(true);
    line->addWidget(styledLabel(QStringLiteral("caught up."), serif, AppColor::accentInk(), card), 0,
                    Qt::AlignBaseline);
    line->addStretch(1);
    column->addLayout(line);
    m_allClearDetail = styledLabel(QString(), AppFont::geist(12), AppColor::muted(), card);
    m_allClearDetail->setObjectName(QStringLiteral("catchupAllClearDetail"));
    m_allClearDetail->setWordWrap(true);
    column->addWidget(m_allClearDetail);
    m_allClear = card;
    return card;
}

QWidget *CatchupView::buildGroup(int g, QWidget *parent)
{
    m_groups[g] = new QWidget(parent);
    m_groups[g]->setObjectName(QStringLiteral("catchupGroup%1").arg(g));
    auto *column = new QVBoxLayout(m_groups[g]);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *title = styledLabel(QString::fromUtf8(groupTitles[g]), AppFont::geist(13, QFont::DemiBold), AppColor::fg(),
                              m_groups[g]);
    title->setObjectName(QStringLiteral("catchupGroupTitle"));
    header->addWidget(title);
    m_groupCounts[g] = styledLabel(QString(), AppFont::geistMono(11), AppColor::muted(), m_groups[g]);
    m_groupCounts[g]->setObjectName(QStringLiteral("catchupGroupCount"));
    header->addWidget(m_groupCounts[g]);
    header->addWidget(hairlineRule(m_groups[g]), 1);
    header->addWidget(
        styledLabel(QString::fromUtf8(groupHints[g]), AppFont::geist(11), AppColor::muted(), m_groups[g]));
    column->addLayout(header);
    // Made without a parent; adding it to the column on the next line hands the ownership to that
    // layout. The raw pointer stays valid for render as long as the group exists.
    m_groupCards[g] = new CatchupCardStack(12);
    column->addLayout(m_groupCards[g]);
    return m_groups[g];
}

// Built like a group, but with one stack for the cleared drafts and no hint. The filter segments
// and chips do not affect it.
QWidget *CatchupView::buildDone(QWidget *parent)
{
    m_done = new QWidget(parent);
    m_done->setObjectName(QStringLiteral("catchupDone"));
    auto *column = new QVBoxLayout(m_done);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(styledLabel(QStringLiteral("Done"), AppFont::geist(13, QFont::DemiBold), AppColor::fg(), m_done));
    m_doneCount = styledLabel(QString(), AppFont::geistMono(11), AppColor::muted(), m_done);
    m_doneCount->setObjectName(QStringLiteral("catchupDoneCount"));
    header->addWidget(m_doneCount);
    header->addWidget(hairlineRule(m_done), 1);
    column->addLayout(header);
    m_doneCards_ = new CatchupCardStack(12);
    column->addLayout(m_doneCards_);
    return m_done;
}

// Sets the flag and the look together. The click handler runCatchupNow tests m_running, which is
// what keeps a second run from starting while the button stays clickable.
void CatchupView::setRunning(bool running)
{
    m_running = running;
    // The member has a more general type, so the object behind it must stay the QPushButton that
    // buildHero makes.
    auto *button = static_cast<QPushButton *>(m_runNow);
    button->setText(running ? QStringLiteral("Running Catchup…") : QStringLiteral("Run Catchup now"));
    button->setAccessibleName(button->text());
    button->setIcon(running ? QIcon() : SymbolGlyphs::icon(u"clock", 11, AppColor::accentInk()));
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px;"
                                         " padding: 6px 10px; }")
                              .arg(TintedPill::css(AppColor::soft()),
                                   TintedPill::css(running ? AppColor::muted() : AppColor::accentInk())));
    // Stays enabled while it runs: a disabled button would throw the keyboard's focus elsewhere.
    button->setEnabled(catchupJob().has_value());
}

void CatchupView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    appear();
}

// Runs at each show of the screen, not just the first. The status refresh and the Messages scan
// are repeated then, the wait for first drafts is not.
void CatchupView::appear()
{
    QStringList threads;
    for (const ChatSession &thread : m_vm.threads())
        threads.append(thread.id);
    qCInfo(Log::catchup, "CatchupView onAppear: messages_for_catchup_session=%lld, all_threads=%s",
           qlonglong(m_vm.messages(ChatSession::catchupId).size()), qPrintable(threads.join(QLatin1Char(','))));
    const ScheduledJobs *jobs = SharedInstance<ScheduledJobs>::find();
    // The jobs are loaded from here just when the store exists and is still empty.
    if (jobs && jobs->jobs().isEmpty())
        detach(refreshJobs(), "CatchupView.refreshJobs");
    if (!m_didInitialCatchupSync) {
        // Set before the task starts, so that a second show during its wait does not start another
        // poll.
        m_didInitialCatchupSync = true;
        initialCatchupSync();
    }
    m_vm.refreshIMessageCatchupStatus();
    detach(m_vm.runIMessageCatchup(false), "CatchupView.scan");
}

void CatchupView::initialCatchupSync()
{
    // The token comes from the view's own lifetime, so the poll can end in the middle of a sleep
    // instead of waiting for the next round.
    detach(initialSync(QPointer<CatchupView>(this), QPointer<ChatViewModel>(&m_vm), m_lifetime.token()),
           "CatchupView.initialSync");
}

void CatchupView::runCatchupNow()
{
    if (m_running)
        return;
    const std::optional<ScheduledJobSummary> job = catchupJob();
    if (!job) {
        qCCritical(Log::catchup, "runCatchupNow: no catchup job loaded");
        return;
    }
    setRunning(true);
    // The last run is read before the start is asked for, as the baseline of the wait. Read
    // afterwards, a quick run could already have moved it, and the wait would go on to the
    // deadline.
    detach(runNowAndWait(QPointer<CatchupView>(this), QPointer<ChatViewModel>(&m_vm), job->id, job->lastRunAt,
                         [](CatchupView &view) {
                             // The flag is cleared before render. The announcements come last
                             // because they read the labels that render has just written.
                             view.setRunning(false);
                             view.render();
                             // What the run changed shows above the button that stays focused.
                             view.m_announcer->announce(view.m_status->text());
                             view.m_announcer->announce(view.m_description->text());
                         }),
           "CatchupView.runNow");
}

// Works from m_channelPending, so it follows the channel chip but not the segment: with Flagged
// chosen, the quick replies of the channel go out too. Cold drafts and those that cannot be sent
// are left out. The ids are collected first because sending changes the list being read.
void CatchupView::sendAll()
{
    QStringList ids;
    for (const Draft &d : m_vm.catchupDrafts()) {
        if (m_channelPending.contains(d.first.id) && d.second.isSendable() && !d.second.cold)
            ids.append(d.first.id);
    }
    // The pass keeps the shown order.
    std::stable_sort(ids.begin(), ids.end(), [this](const QString &a, const QString &b) {
        // Each id was found in m_channelPending above, so indexOf has a position for both sides.
        return m_channelPending.indexOf(a) < m_channelPending.indexOf(b);
    });
    detach(sendAllPass(QPointer<ChatViewModel>(&m_vm), ids), "CatchupView.sendAll");
}

void CatchupView::setFilter(Filter filter)
{
    m_filter = filter;
    render();
}

void CatchupView::tapChannel(const QString &channel)
{
    // Stores the wish and no more. Render passes it through effective together with the channels
    // that still have pending drafts, and uses that result rather than this member.
    m_selectedChannel = CatchupChannelFilter::toggled(m_selectedChannel, channel);
    render();
}

void CatchupView::openIMessageConnect()
{
    // Marks the sheet as open until the first call of closed, which clears it. Further calls then
    // do nothing, so the status is refreshed once for a closing however often it is reported.
    m_showingIMessageConnect = true;
    const QPointer<CatchupView> self(this);
    const QPointer<ChatViewModel> vm(&m_vm);
    auto closed = [self, vm] {
        if (self && self->m_showingIMessageConnect) {
            self->m_showingIMessageConnect = false;
            if (vm)
                vm->refreshIMessageCatchupStatus();
        }
    };
    CatchupConnectSheet *sheet = SharedInstance<CatchupConnectSheet>::find();
    if (!sheet) {
        qCInfo(Log::catchup, "CatchupView: no Messages connection sheet on this computer; handled as closed");
        // Called by hand, because without a sheet nobody else would clear the flag.
        closed();
        return;
    }
    sheet->present(
        this,
        [vm] {
            if (vm)
                vm->refreshIMessageCatchupStatus();
        },
        closed);
}

// Switches to the assistant's thread before sending, so that the seed message goes out with that
// thread selected. An id that is no longer among the drafts does nothing.
void CatchupView::discuss(const QString &id)
{
    for (const Draft &d : m_vm.catchupDrafts()) {
        if (d.first.id != id)
            continue;
        m_vm.selectThread(ChatSession::assistantId);
        m_vm.send(CatchupDiscuss::seed(d.second), {}, false);
        // Leaves the loop at once: the send may change the list that is being walked.
        return;
    }
}

// The callbacks capture the message id and a weak view model, not the payload. They act on the
// draft as it is at the click, and a card that outlives its draft or the view model does no harm
// by calling them.
CatchupReplyCard *CatchupView::makeCard(const QString &id, const CatchupDraftPayload &payload, QWidget *parent)
{
    const QPointer<ChatViewModel> vm(&m_vm);
    CatchupReplyCard::Callbacks callbacks;
    // Without a coordinator the two callbacks stay empty, and the card hides its voice edit
    // control.
    if (m_coordinator) {
        const QPointer<AppCoordinator> coordinator = m_coordinator;
        callbacks.onVoiceEditTap = [coordinator, vm, id] {
            // One turn of the event loop first, as the coordinator expects.
            QTimer::singleShot(0, coordinator, [coordinator, vm, id] {
                if (coordinator)
                    coordinator->toggleVoiceEdit(
                        id, [vm, id](QString instruction) { return voiceEditSink(vm, id, std::move(instruction)); });
            });
        };
        callbacks.onReconnectMail = [coordinator](MailThreadProvider provider) {
            if (coordinator)
                coordinator->openIntegrations(integrationId(provider), false);
        };
    }
    callbacks.onSend = [vm, id] { detach(sendOne(vm, id), "CatchupView.send"); };
    // Any state other than pending counts as cleared in render, so a skipped draft moves to the
    // Done list at the next render, where its card can set it back to pending.
    callbacks.onSkip = [vm, id] {
        if (vm)
            vm->updateCatchupDraft(id, [](CatchupDraftPayload &p) { p.userState = QStringLiteral("skipped"); });
    };
    callbacks.onDismiss = [vm, id] { return dismissDraft(vm, id); };
    callbacks.onShowLess = [vm, id] { detach(lessLikeThis(vm, id), "CatchupView.showLess"); };
    callbacks.onDiscuss = [self = QPointer<CatchupView>(this), id] {
        if (self)
            self->discuss(id);
    };
    callbacks.onEditDraft = [vm, id](QString text) {
        // The text is captured by reference, here and for the parts below, so the change has to be
        // applied before updateCatchupDraft returns. It must not be stored and run later.
        if (vm)
            vm->updateCatchupDraft(id, [&text](CatchupDraftPayload &p) { p.setDraft(text); });
    };
    callbacks.onEditDraftParts = [vm, id](QStringList parts) {
        if (vm)
            vm->updateCatchupDraft(id,
                                   [&parts](CatchupDraftPayload &p) { ChatViewModel::setCatchupDraftParts(p, parts); });
    };
    // Swaps in the draft's alternative text and needs no request; onRegenerateLive is the one that
    // asks for a new text and reports back.
    callbacks.onRegenerate = [vm, id] {
        if (vm)
            vm->updateCatchupDraft(id, [](CatchupDraftPayload &p) { p.swapInAlt(); });
    };
    callbacks.onRegenerateLive = [vm, id] { return regenerateLive(vm, id); };
    callbacks.onSelectOption = [vm, id](int index) {
        if (vm)
            vm->updateCatchupDraft(id, [index](CatchupDraftPayload &p) { p.selectOption(index); });
    };
    auto *card = new CatchupReplyCard(id, payload, payload.isSendable(), std::move(callbacks),
                                      CatchupContextRegistry::loader(payload), parent);
    return card;
}

void CatchupView::refreshVoiceStates()
{
    const std::optional<QString> active = m_coordinator ? m_coordinator->activeVoiceEditId() : std::nullopt;
    const CoordinatorPhase::Case phase = m_coordinator ? m_coordinator->phase().value : CoordinatorPhase::Case::idle;
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it) {
        if (!it.value())
            continue;
        // An empty active id equals no key, so with nothing being edited each card gets false for
        // both states, which also clears a card whose edit has ended.
        const bool mine = active == it.key();
        it.value()->setVoiceState(mine && phase == CoordinatorPhase::Case::recording,
                                  mine && phase == CoordinatorPhase::Case::sending);
    }
}

// Status decides look and action. Not connected: accent colour with a connect button. No disk
// access: orange with a setup button. Setup incomplete: accent without a button. What else is not
// ran: orange without a button.
void CatchupView::renderBanner()
{
    const IMessageCatchupStatus status = m_vm.imessageCatchupStatus();
    m_banner->setVisible(status != IMessageCatchupStatus::ran);
    // Texts and tint stay as they were while the banner is hidden; the next status that shows it
    // writes them anew.
    if (status == IMessageCatchupStatus::ran)
        return;
    auto *title = m_banner->findChild<QLabel *>(QStringLiteral("catchupBannerTitle"));
    auto *detail = m_banner->findChild<QLabel *>(QStringLiteral("catchupBannerDetail"));
    title->setText(IMessageCatchupStatusCopy::headline(status).value_or(QString()));
    detail->setText(IMessageCatchupStatusCopy::detail(status).value_or(QString()));
    // On this computer the Messages sheet is the one step the user can take from here: to connect,
    // or to see why a database that was read before can no longer be opened.
    const bool connect = status == IMessageCatchupStatus::notConnected;
    const bool unreadable = status == IMessageCatchupStatus::noFullDiskAccess;
    const bool accent = connect || status == IMessageCatchupStatus::setupIncomplete;
    tintBanner(m_banner, accent ? AppColor::accent() : systemOrange(),
               accent ? QStringLiteral("message.fill") : QStringLiteral("message.badge.filled.fill"));
    m_bannerButton->setVisible(connect || unreadable);
    m_bannerButton->setText(connect ? QStringLiteral("Connect iMessage") : QStringLiteral("Open Messages setup"));
    m_bannerButton->setAccessibleName(m_bannerButton->text());
}

// Works from top to bottom without keeping a record of what changed: it sorts the drafts, writes
// the hero, and then matches the cards. It can run at any time, so each step must give the same
// result when repeated.
void CatchupView::render()
{
    const QList<Draft> &drafts = m_vm.catchupDrafts();
    // These lists hold pointers into the view model's own list. They are valid as long as it does
    // not change, so nothing in this function may add, remove or replace drafts.
    QList<const Draft *> pending, cleared;
    QList<CatchupDraftPayload> pendingPayloads;
    for (const Draft &d : drafts) {
        if (d.second.userState == QLatin1String("pending")) {
            pending.append(&d);
            pendingPayloads.append(d.second);
        } else {
            cleared.append(&d);
        }
    }
    // Counted over the pending drafts of each channel, before the chip's choice is applied.
    // Counted after it, the chips of the other channels would vanish and there would be no way to
    // switch over.
    const QList<std::pair<QString, qsizetype>> counts = CatchupChannelFilter::counts(pendingPayloads);
    QList<QString> available;
    for (const auto &[channel, count] : counts)
        available.append(channel);
    const std::optional<QString> active = CatchupChannelFilter::effective(m_selectedChannel, available);

    QList<const Draft *> lists[3];
    m_channelPending.clear();
    for (const Draft *d : pending) {
        if (!CatchupChannelFilter::matches(d->second, active))
            continue;
        m_channelPending.append(d->first.id);
        // Cold comes before the group: a draft that is both cold and flagged goes to the
        // first-time emailers, not to Flagged. A group text other than "flagged" ends up among the
        // quick replies.
        const int g = d->second.cold ? 2 : (d->second.group == QLatin1String("flagged") ? 0 : 1);
        lists[g].append(d);
    }
    // All shows the three groups, Flagged just the first, Quick just the second. The cold group
    // therefore shows under All alone.
    const bool visible[3] = {m_filter != Filter::quick, m_filter != Filter::flagged, m_filter == Filter::all};
    qCInfo(Log::catchup, "CatchupView body render: allDrafts=%lld pending=%lld cleared=%lld flagged=%lld quick=%lld",
           qlonglong(drafts.size()), qlonglong(pending.size()), qlonglong(cleared.size()),
           qlonglong(visible[0] ? lists[0].size() : 0), qlonglong(visible[1] ? lists[1].size() : 0));

    // Hero.
    const std::optional<ScheduledJobSummary> job = catchupJob();
    const std::optional<QDateTime> nextRun
        = job && job->nextFireAt ? CronFormat::utcMinute(*job->nextFireAt) : std::optional<QDateTime>();
    const std::optional<QString> schedule = scheduleWords(job);
    m_status->setText(CatchupRunStatus::statusLine(job ? job->lastRunAt : std::nullopt, QLocale(),
                                                   QTimeZone::systemTimeZone(), nextRun, schedule));
    m_description->setText(
        description(job && CatchupRunStatus::lastRunAt(job->lastRunAt).has_value(), drafts.size(), pending.size()));
    m_runNow->setEnabled(job.has_value());
    // What waits under the chips' choice, the same drafts Send all sends.
    const Headline said = headline(m_channelPending.size());
    m_headline->setText(said.count);
    m_headlineAccent->setText(said.accent);
    m_headlineRest->setText(said.rest);
    m_clearedCount->setText(QString::number(cleared.size()));
    m_clearedTotal->setText(QStringLiteral("/ ") + QString::number(drafts.size()));
    // Without drafts the share is set to 0 instead of dividing by zero. With 3 of 12 cleared it is
    // 0.25, a quarter of the bar.
    m_progress->setValue(drafts.isEmpty() ? 0.0 : double(cleared.size()) / double(drafts.size()));
    // "Cleared 0 / 0" beside a Send all says nothing before the first draft.
    m_progressAndSendAll->setVisible(!drafts.isEmpty());
    const qsizetype channelPending = m_channelPending.size();
    m_sendAll->setText(channelPending > 0 ? QStringLiteral("Send all %1").arg(channelPending)
                                          : QStringLiteral("Send all"));
    m_sendAll->setAccessibleName(m_sendAll->text());
    m_sendAll->setEnabled(channelPending > 0);
    // The colour is part of the style sheet, so the grey of the disabled state has to be set here
    // along with setEnabled.
    restyle(m_sendAll,
            QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 15px;"
                           " padding: 8px 12px; }")
                .arg(TintedPill::css(channelPending > 0 ? AppColor::accent() : AppColor::muted2())));
    // Chips are few; they are made again when what they show changed.
    QString chipsKey = active.value_or(QString());
    // The key joins the choice with each channel and its count. With channel a chosen, two drafts
    // in a and one in b, it reads "a|a:2|b:1", so a new choice, count or channel gives another
    // key.
    for (const auto &[channel, count] : counts)
        chipsKey += QLatin1Char('|') + channel + QLatin1Char(':') + QString::number(count);
    if (chipsKey != m_chipsKey || m_chips->layout()->count() != counts.size()) {
        m_chipsKey = chipsKey;
        QLayout *chipRow = m_chips->layout();
        // takeAt hands the layout item over to the caller, and deleting the item does not delete
        // its widget. Both have to be disposed of, each in its own way.
        while (QLayoutItem *item = chipRow->takeAt(0)) {
            // Later: the chip that asked for this render may be the one going.
            retireWidget(item->widget());
            delete item;
        }
        for (const auto &[channel, count] : counts) {
            auto *chip = new ChannelChip(channel, count, active == channel, m_chips);
            // The channel is copied into the lambda, since the list it comes from ends with this
            // function and the click comes later.
            connect(chip, &QAbstractButton::clicked, this, [this, c = channel] { tapChannel(c); });
            chipRow->addWidget(chip);
        }
    }

    // Banners, filters, all-clear.
    const bool runFailed = job && job->lastRunResult == QStringLiteral("error");
    m_runFailed->setVisible(runFailed);
    if (runFailed)
        m_runFailedDetail->setText(runFailedDetail(job->lastRunError));
    renderBanner();
    m_filters->setVisible(!pending.isEmpty() || !cleared.isEmpty());
    // Counted under the chip's choice, whichever segment is on. All includes the cold drafts, so
    // it can exceed the sum of the other two: 2 flagged, 3 quick and 1 cold give 6, 2 and 3.
    const qsizetype segmentCounts[3] = {channelPending, lists[0].size(), lists[1].size()};
    for (int i = 0; i < 3; ++i) {
        const bool on = m_filter == Filter(i);
        m_segments[i]->setText(QString::fromUtf8(segmentLabels[i]) + QStringLiteral("  ")
                               + QString::number(segmentCounts[i]));
        m_segments[i]->setAccessibleName(QString::fromUtf8(segmentLabels[i])
                                         + QStringLiteral(", %1").arg(segmentCounts[i]));
        m_segments[i]->setChecked(on);
        const QFont font = AppFont::geist(12, on ? QFont::DemiBold : QFont::Normal);
        // The font is compared first for the same reason as in restyle: setting it can lay the
        // strip out again, and render runs often.
        if (m_segments[i]->font() != font)
            m_segments[i]->setFont(font);
        restyle(m_segments[i], capsuleCss(on));
    }
    // Looks at the pending drafts of every channel, not at those the chip leaves.
    m_allClear->setVisible(pending.isEmpty());
    qsizetype sent = 0;
    // Counts just what was sent, while the cleared number in the hero also takes in skipped
    // drafts. Four cleared with one skipped gives "3 replies sent today."
    for (const Draft *d : cleared)
        sent += d->second.userState == QLatin1String("sent") ? 1 : 0;
    m_allClearDetail->setText(allClearDetail(!drafts.isEmpty(), sent, job ? job->lastRunAt : std::nullopt, schedule));

    // Cards: kept by message id, given a changed draft, moved between groups; only new drafts
    // build a card and only drafts that left the list lose theirs.
    // Cards that left go first, so the ones that stay are already in place and move only when
    // their position really changed (moving every card below a skipped one costs a relayout each).
    QSet<QString> wanted;
    // Holds the drafts that the segment and the chip let through. A card outside that choice is
    // dropped as well, and is made anew from its draft when the choice shows it again.
    for (int g = 0; g < 3; ++g) {
        if (visible[g]) {
            for (const Draft *d : lists[g])
                wanted.insert(d->first.id);
        }
    }
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (!wanted.contains(it.key()) || !it.value()) {
            dropCard(it.value(), {m_groupCards[0], m_groupCards[1], m_groupCards[2]});
            // erase returns the next entry, so the loop advances in one branch or the other.
            // Advancing from an erased iterator would be undefined.
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
    for (int g = 0; g < 3; ++g) {
        const bool shown = visible[g] && !lists[g].isEmpty();
        m_groups[g]->setVisible(shown);
        // Written before the test for visibility, so the count is right even while the group is
        // hidden.
        m_groupCounts[g]->setText(QString::number(lists[g].size()));
        if (!visible[g])
            continue;
        for (qsizetype i = 0; i < lists[g].size(); ++i) {
            const Draft *d = lists[g][i];
            CatchupReplyCard *card = m_cards.value(d->first.id);
            if (!card) {
                // Made in its group: a card moved into another parent costs a walk of the window's focus chain.
                card = makeCard(d->first.id, d->second, m_groups[g]);
                m_cards.insert(d->first.id, card);
            } else {
                card->setPayload(d->second, d->second.isSendable());
            }
            // Positions before i are already right, so i is a valid place to insert. If A, B, C
            // becomes C, A, B, moving C to the front leaves A and B where they belong and costs
            // one move. If B left, C already stands at 1.
            const QLayoutItem *at = m_groupCards[g]->itemAt(int(i));
            if (!at || at->widget() != card) {
                // A draft that changed group, for example by turning flagged, brings its card
                // along, which needs the new group as parent to show there.
                if (card->parentWidget() != m_groups[g])
                    card->setParent(m_groups[g]);
                m_groupCards[g]->removeWidget(card);
                m_groupCards[g]->insertWidget(int(i), card);
            }
            // Asked relative to the group, as isVisible would be false for each card while the
            // window or the screen itself is hidden.
            if (!card->isVisibleTo(m_groups[g]))
                card->setVisible(true);
        }
    }
    // Cards made in this pass start with no voice state, so the current one is handed out again
    // after the cards are in place.
    refreshVoiceStates();

    // As with the reply cards: the ones that left go before the rest are put in place.
    QSet<QString> done;
    for (const Draft *d : cleared)
        done.insert(d->first.id);
    for (auto it = m_doneCards.begin(); it != m_doneCards.end();) {
        if (!done.contains(it.key()) || !it.value()) {
            dropCard(it.value(), {m_doneCards_});
            it = m_doneCards.erase(it);
        } else {
            ++it;
        }
    }
    // Done follows the cleared drafts alone and stays visible whatever the segment and the chip
    // are set to.
    m_done->setVisible(!cleared.isEmpty());
    m_doneCount->setText(QString::number(cleared.size()));
    for (qsizetype i = 0; i < cleared.size(); ++i) {
        const Draft *d = cleared[i];
        CatchupDoneCard *card = m_doneCards.value(d->first.id);
        // A done card shows the state it was made with; a changed state makes it anew.
        if (card && card->isSent() != (d->second.userState == QLatin1String("sent"))) {
            dropCard(card, {m_doneCards_});
            // The map still holds the old card at this point; the insert below replaces the entry
            // under the same id.
            card = nullptr;
        }
        if (!card) {
            const QString id = d->first.id;
            const QPointer<ChatViewModel> vm(&m_vm);
            // The action given here sets the draft back to pending. The next render then drops
            // this card and builds a reply card in the draft's group.
            card = new CatchupDoneCard(
                id, d->second,
                [vm, id] {
                    if (vm)
                        vm->updateCatchupDraft(id,
                                               [](CatchupDraftPayload &p) { p.userState = QStringLiteral("pending"); });
                },
                m_done);
            m_doneCards.insert(id, card);
        }
        // indexOf gives -1 for a card that is not in the stack yet, so a new card takes the same
        // way as one that has to move.
        if (m_doneCards_->indexOf(card) != int(i)) {
            m_doneCards_->removeWidget(card);
            m_doneCards_->insertWidget(int(i), card);
        }
        card->setVisible(true);
    }
}

} // namespace quillstead
