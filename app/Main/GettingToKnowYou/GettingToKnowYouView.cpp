/*
 * Shows one reading run from first progress to review, and turns its state into a title, notices,
 * buttons and content. The copy functions are pure decisions over the run and the load failure, so
 * title, progress line, footer and body agree because they ask the same questions. The view
 * rebuilds its content whenever the view model changes, while header and footer stay and are only
 * updated. Clicks either go to the view model or leave as signals, which the host turns into
 * coordinator calls. The host also holds the modal scope while shown and starts the run on its
 * first show.
 */
#include "app/Main/GettingToKnowYou/GettingToKnowYouView.h"

#include "app/Coordinator/AppCoordinator.h"
#include "app/Main/Design/AppScrollView.h"
#include "app/Main/Design/BrandGlyphs.h"
#include "app/Main/Design/CardButton.h"
#include "app/Main/Design/PlainTextButton.h"
#include "app/Main/Design/RowPlacement.h"
#include "app/Main/GettingToKnowYou/ContextGatherViewModel.h"
#include "core/Chat/Model/ChatSession.h"
#include "ui/ActivitySpinner.h"
#include "ui/DesignTokens.h"
#include "ui/ModalScope.h"
#include "ui/OpacityFade.h"
#include "ui/RoundedPanel.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace quillstead {

namespace {

// Widest the reading column gets, in pixels; in a wider window it stays centred between the side
// margins.
constexpr int maxColumnWidth = 720;

QLabel *noticeLabel(const QString &text, QWidget *parent)
{
    QLabel *label = textLabel(text, AppFont::geist(14), AppColor::muted(), QStringLiteral("gatherNotice"), parent);
    label->setWordWrap(true);
    // A notice stands alone under the centred title, so it is centred with it.
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

// Quotes a sample of the user's writing in a tinted panel. The caller checks that there is a
// sample, since the quotation marks are added even around empty text.
QWidget *voiceLine(const QString &sample, QWidget *parent)
{
    QColor fill = AppColor::accentSoft();
    // Scales the alpha the token already has instead of replacing it: a token at 0.5 ends up at
    // 0.3.
    fill.setAlphaF(fill.alphaF() * 0.6f);
    auto *panel = new RoundedPanel(fill, 12, std::nullopt, parent);
    panel->setObjectName(QStringLiteral("gatherVoiceLine"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(6);
    column->addWidget(textLabel(QStringLiteral("IN YOUR VOICE"), AppFont::geistMono(10), AppColor::muted2(),
                                QStringLiteral("gatherVoiceCaption"), panel));
    QFont serif = AppFont::serif(16);
    serif.setItalic(true);
    QLabel *quote = textLabel(QStringLiteral("“") + sample + QStringLiteral("”"), serif, AppColor::fgSoft(),
                              QStringLiteral("gatherVoiceSample"), panel);
    quote->setWordWrap(true);
    column->addWidget(quote);
    return panel;
}

// Builds the people block, one set of chips per organisation. Returns nullptr when grouping leaves
// nothing, so callers must test the result before adding it; otherwise a title would stand over an
// empty block.
QWidget *peopleSection(const QList<GatherPerson> &people, QWidget *parent)
{
    const QList<ContextGatherPresentation::PeopleGroup> groups = ContextGatherPresentation::peopleByOrg(people);
    if (groups.isEmpty())
        return nullptr;
    auto *section = new QWidget(parent);
    section->setObjectName(QStringLiteral("gatherPeople"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *label = new QHBoxLayout;
    label->setSpacing(6);
    label->addWidget(
        new GlyphIcon(std::nullopt, QStringLiteral("person.2"), 13, QFont::Normal, AppColor::fg(), section));
    label->addWidget(textLabel(QStringLiteral("Your people"), AppFont::geist(13, QFont::DemiBold), AppColor::fg(),
                               QStringLiteral("gatherPeopleTitle"), section));
    label->addStretch();
    column->addLayout(label);
    for (const ContextGatherPresentation::PeopleGroup &group : groups) {
        auto *block = new QVBoxLayout;
        block->setSpacing(6);
        block->addWidget(
            textLabel(group.org, AppFont::geist(11), AppColor::muted(), QStringLiteral("gatherPeopleOrg"), section));
        block->addWidget(new GatherPeopleChips(group.people, section));
        column->addLayout(block);
    }
    return section;
}

} // namespace

// Decides whether a notice replaces the whole content. The order matters: a load failure counts
// only while there is no run, so a failure after a run has arrived keeps that run on screen.
GettingToKnowYouCopy::Notice GettingToKnowYouCopy::notice(const std::optional<GatherRun> &run, bool failedToLoad)
{
    if (failedToLoad && !run)
        return Notice::couldNotStart;
    if (!run)
        return Notice::none;
    const std::optional<GatherRunStatus> status = gatherRunStatus(run->statusRaw);
    // Skipped wins over whatever facts the run carries. Callers also rely on this result, like
    // failed, implying that a run exists.
    if (status == GatherRunStatus::skipped)
        return Notice::skipped;
    // A status this code doesn't recognise is treated as failed, but only when there are no facts.
    // A failed run with two facts gets no notice, so those facts can still be shown.
    if ((!status || status == GatherRunStatus::failed) && run->facts.isEmpty())
        return Notice::failed;
    return Notice::none;
}

QString GettingToKnowYouCopy::title(const std::optional<GatherRun> &run, bool failedToLoad)
{
    // A notice in place of the content is what the screen shows: the title names it, not the act.
    switch (notice(run, failedToLoad)) {
    case Notice::couldNotStart:
        return QStringLiteral("Reading didn't start");
    case Notice::skipped:
        // The run is read without a check because notice() returns skipped only when there is one.
        // Any reason other than the opt-out gets the same general title.
        return run->skipReason == QStringLiteral("opted_out") ? QStringLiteral("Reading is turned off")
                                                              : QStringLiteral("Nothing to read yet");
    case Notice::failed:
        return QStringLiteral("I couldn't finish reading");
    case Notice::none:
        break;
    }
    switch (gatherAct(run)) {
    case GatherAct::reading:
        return QStringLiteral("Reading your recent work");
    case GatherAct::finding:
        return QStringLiteral("Here's what I'm finding");
    case GatherAct::review:
        return QStringLiteral("Here's who I think you are");
    }
    return {};
}

// Labels the close button by whether work could still be going on. With no run and no failure the
// run is still starting, so the text is "Continue in the background"; a load failure gives "Done"
// even if the last known run is live.
QString GettingToKnowYouCopy::closeText(const std::optional<GatherRun> &run, bool failedToLoad)
{
    const bool over = (run && !GatherRules::isLive(*run)) || failedToLoad;
    return over ? QStringLiteral("Done") : QStringLiteral("Continue in the background");
}

// Offers connecting an account only for the skip that this would resolve; for a user who opted out
// the notice stands without the button.
bool GettingToKnowYouCopy::offersConnect(const std::optional<GatherRun> &run, bool failedToLoad)
{
    return notice(run, failedToLoad) == Notice::skipped && run->skipReason == QStringLiteral("nothing_connected");
}

// Offers forgetting only on a finished run with something left to forget. With three facts, two
// removed and one without an id, the answer is false and the button hides.
bool GettingToKnowYouCopy::offersForgetAll(const std::optional<GatherRun> &run)
{
    if (!run || gatherRunStatus(run->statusRaw) != GatherRunStatus::done)
        return false;
    return std::any_of(run->facts.cbegin(), run->facts.cend(), [](const GatherFact &fact) {
        return fact.factId && gatherFactState(fact.stateRaw) != GatherFactState::removed;
    });
}

// Gives the header's progress line, or nothing once the run is over or a notice has taken its
// place. Before the first run arrives it still returns "Starting", so the screen isn't silent
// while waiting.
std::optional<QString> GettingToKnowYouCopy::progress(const std::optional<GatherRun> &run, bool failedToLoad,
                                                      std::optional<qint64> elapsedSeconds)
{
    if (notice(run, failedToLoad) != Notice::none || (run && !GatherRules::isLive(*run)))
        return std::nullopt;
    QString line = QStringLiteral("Starting");
    if (run && gatherRunStatus(run->statusRaw) == GatherRunStatus::running) {
        // Names the first source in list order that is being read, even if several are. A running
        // run with none in that state has its sources behind it or not yet begun, and gets the
        // general line.
        const auto reading = std::find_if(run->sources.cbegin(), run->sources.cend(), [](const GatherSource &source) {
            return gatherSourceStatus(source.statusRaw) == GatherSourceStatus::reading;
        });
        line = reading != run->sources.cend() ? QStringLiteral("Reading ") + reading->label
                                              : QStringLiteral("Putting it together");
    }
    if (elapsedSeconds) {
        // A negative elapsed time is shown as 0:00. Seconds are padded to two digits and minutes
        // don't roll into hours: 65 gives "1:05" and 3725 gives "62:05".
        const qint64 seconds = std::max<qint64>(0, *elapsedSeconds);
        line += QStringLiteral(" · %1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    }
    return line;
}

// Passes on the suggested task only when the run is both in its review act and done, so a run that
// reached review by another status offers none. The view asks this both when drawing the button
// and when it is clicked.
std::optional<QString> GettingToKnowYouCopy::taskToOffer(const std::optional<GatherRun> &run)
{
    if (!run || gatherAct(run) != GatherAct::review || gatherRunStatus(run->statusRaw) != GatherRunStatus::done)
        return std::nullopt;
    return run->suggestedTask;
}

// Builds the fixed frame once: header, scrolling body and footer. Only the widget inside
// m_contentHolder is replaced later. The first render() comes last because it writes to the
// labels, buttons and timer created here.
GettingToKnowYouView::GettingToKnowYouView(ContextGatherViewModel &vm, QWidget *parent)
    : QWidget(parent)
    , m_vm(vm)
{
    setObjectName(QStringLiteral("gettingToKnowYou"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto *header = new QVBoxLayout;
    header->setContentsMargins(0, 36, 0, 8);
    header->setSpacing(6);
    QLabel *overline = textLabel(QStringLiteral("GETTING TO KNOW YOU"), AppFont::geistMono(11), AppColor::accent(),
                                 QStringLiteral("gatherOverline"), this);
    header->addWidget(overline, 0, Qt::AlignHCenter);
    m_title = textLabel(QString(), AppFont::serif(30), AppColor::fg(), QStringLiteral("gatherTitle"), this);
    header->addWidget(m_title, 0, Qt::AlignHCenter);
    // A run takes a minute and more, and the backend may report nothing new for most of it.
    m_progressRow = new QWidget(this);
    m_progressRow->setObjectName(QStringLiteral("gatherProgressRow"));
    auto *progressLine = new QHBoxLayout(m_progressRow);
    progressLine->setContentsMargins(0, 0, 0, 0);
    progressLine->setSpacing(8);
    progressLine->addWidget(new ActivitySpinner(12, m_progressRow), 0, Qt::AlignVCenter);
    m_progress = textLabel(QString(), AppFont::geistMono(11), AppColor::muted(), QStringLiteral("gatherProgress"),
                           m_progressRow);
    progressLine->addWidget(m_progress, 0, Qt::AlignVCenter);
    header->addWidget(m_progressRow, 0, Qt::AlignHCenter);
    stack->addLayout(header);
    // Moves the elapsed time on between changes of the view model. It isn't started here;
    // renderProgress() runs it only while there is a line to show.
    m_tick = new QTimer(this);
    m_tick->setObjectName(QStringLiteral("gatherProgressTick"));
    m_tick->setInterval(1000);
    connect(m_tick, &QTimer::timeout, this, &GettingToKnowYouView::renderProgress);

    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("gatherBody"));
    auto *bodyRow = new QHBoxLayout(body);
    bodyRow->setContentsMargins(32, 28, 32, 28);
    auto *columnBox = new QWidget(body);
    columnBox->setMaximumWidth(maxColumnWidth);
    m_contentHolder = new QVBoxLayout(columnBox);
    m_contentHolder->setContentsMargins(0, 0, 0, 0);
    addPlaced(bodyRow, columnBox, Qt::AlignHCenter, Qt::AlignTop);
    auto *scroll = new AppScrollView(ScrollerChrome::automatic, body, this);
    scroll->setObjectName(QStringLiteral("gatherScroll"));
    scroll->setAccessibleName(QStringLiteral("What I learned"));
    stack->addWidget(scroll, 1);

    auto *footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("gatherFooter"));
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(32, 18, 32, 18);
    footerRow->setSpacing(12);
    m_forget = new PlainTextButton(QStringLiteral("Forget all of this"),
                                   {AppFont::geist(12), AppColor::muted(), {}, {}, {}, {}}, footer);
    m_forget->setObjectName(QStringLiteral("gatherForgetAll"));
    connect(m_forget, &QAbstractButton::clicked, this, [this] { m_vm.review(GatherReview::forgetAll()); });
    footerRow->addWidget(m_forget);
    footerRow->addStretch();
    m_task = new CardButton(CardButton::Look::primary, QString(), std::nullopt, footer);
    m_task->setObjectName(QStringLiteral("gatherTask"));
    connect(m_task, &QAbstractButton::clicked, this, [this] {
        // Asks again at the click instead of keeping the task from the last render, and holds its
        // own copy, so the text stays valid whatever finishReview() does to the run.
        const std::optional<QString> task = GettingToKnowYouCopy::taskToOffer(m_vm.run());
        if (!task)
            return;
        // The review is finished before the signal goes out, because the host answers the signal
        // by taking this screen down. The close button keeps the same order.
        m_vm.finishReview();
        Q_EMIT sendTaskRequested(*task);
    });
    footerRow->addWidget(m_task);
    m_close = new PlainTextButton(QString(), {AppFont::geist(13, QFont::Medium), AppColor::accent(), {}, {}, {}, {}},
                                  footer);
    m_close->setObjectName(QStringLiteral("gatherClose"));
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        m_vm.finishReview();
        Q_EMIT closeRequested();
    });
    footerRow->addWidget(m_close);
    stack->addWidget(footer);

    connect(&m_vm, &ContextGatherViewModel::changed, this, &GettingToKnowYouView::render);
    render();
}

// Paints the background, then the footer band and its one-pixel top line over it. With a height of
// 800 and the footer at 730, the band covers the lowest 70 pixels.
void GettingToKnowYouView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColor::bgElev());
    // The footer is found by its object name and used unchecked, so the name set in the
    // constructor and this one must change together.
    const QWidget *footer = findChild<QWidget *>(QStringLiteral("gatherFooter"));
    const QRect footerRect(0, footer->y(), width(), height() - footer->y());
    painter.fillRect(footerRect, AppColor::paper());
    painter.fillRect(QRect(0, footer->y(), width(), 1), AppColor::hairline());
}

// Redraws everything from the view model's current state. It runs on each change and whenever a
// fact's editor opens or closes; open editors survive because their state lives in m_editors, not
// in the widgets being replaced.
void GettingToKnowYouView::render()
{
    const std::optional<GatherRun> &run = m_vm.run();
    m_title->setText(GettingToKnowYouCopy::title(run, m_vm.failedToLoad()));
    renderProgress();

    // The old content goes later: a row's button may be the one whose click led here.
    if (m_content) {
        // Hiding takes the old content out of the layout at once, so it doesn't share the column
        // with the new one until it is deleted.
        m_content->hide();
        m_content->deleteLater();
    }
    auto *content = new QWidget(m_contentHolder->parentWidget());
    content->setObjectName(QStringLiteral("gatherContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(22);
    fillContent(column);
    column->addStretch();
    m_contentHolder->addWidget(content);
    m_content = content;

    m_forget->setVisible(GettingToKnowYouCopy::offersForgetAll(run));
    const std::optional<QString> task = GettingToKnowYouCopy::taskToOffer(run);
    m_task->setVisible(task.has_value());
    if (task) {
        const QString label = QStringLiteral("Ask Ondi: ") + *task;
        m_task->setButtonText(label);
        m_task->setAccessibleName(label);
        // Caps the button's width, since the task's text can be of any length and shares the
        // footer row with two other buttons.
        m_task->setMaximumWidth(420);
    }
    m_close->setText(GettingToKnowYouCopy::closeText(run, m_vm.failedToLoad()));
    // The two closing texts differ much in width, so the layout is told to ask the button for its
    // size again.
    m_close->updateGeometry();
}

// Updates only the progress row, so the one-second tick doesn't rebuild the content below it.
// Without a line it hides the row and stops the timer, which ends the ticking once the run is
// over.
void GettingToKnowYouView::renderProgress()
{
    const std::optional<QString> line
        = GettingToKnowYouCopy::progress(m_vm.run(), m_vm.failedToLoad(), m_vm.elapsedSeconds());
    m_progressRow->setVisible(line.has_value());
    m_progress->setText(line.value_or(QString()));
    m_progress->setAccessibleName(m_progress->text());
    // A running timer is left alone: starting it again begins a new interval, so frequent changes
    // of the view model could keep pushing the next tick back.
    if (line && !m_tick->isActive())
        m_tick->start();
    else if (!line)
        m_tick->stop();
}

QWidget *GettingToKnowYouView::retryButton(QWidget *parent)
{
    auto *retry = new CardButton(CardButton::Look::primary, GettingToKnowYouCopy::tryAgain, std::nullopt, parent);
    retry->setObjectName(QStringLiteral("gatherRetryButton"));
    // A new run of its own, as Settings → What Ondi knows would start.
    connect(retry, &QAbstractButton::clicked, this, [this] { m_vm.start(GatherTrigger::manual, std::nullopt); });
    return retry;
}

// Fills an empty column for the current state. A notice ends the method early and stands in place
// of everything else; otherwise the sources come first, followed by what the current act has to
// show.
void GettingToKnowYouView::fillContent(QVBoxLayout *column)
{
    QWidget *content = column->parentWidget();
    const std::optional<GatherRun> &run = m_vm.run();
    switch (GettingToKnowYouCopy::notice(run, m_vm.failedToLoad())) {
    case GettingToKnowYouCopy::Notice::couldNotStart:
        column->addWidget(noticeLabel(GettingToKnowYouCopy::couldNotStart, content));
        column->addWidget(retryButton(content), 0, Qt::AlignHCenter);
        return;
    case GettingToKnowYouCopy::Notice::skipped:
        column->addWidget(noticeLabel(ContextGatherPresentation::skippedCopy(run->skipReason), content));
        if (GettingToKnowYouCopy::offersConnect(run, m_vm.failedToLoad())) {
            auto *connectButton = new CardButton(CardButton::Look::primary, GettingToKnowYouCopy::connectAccount,
                                                 std::nullopt, content);
            connectButton->setObjectName(QStringLiteral("gatherConnectButton"));
            connect(connectButton, &QAbstractButton::clicked, this, &GettingToKnowYouView::connectRequested);
            column->addWidget(connectButton, 0, Qt::AlignHCenter);
        }
        return;
    case GettingToKnowYouCopy::Notice::failed:
        column->addWidget(noticeLabel(GettingToKnowYouCopy::somethingWentWrong, content));
        column->addWidget(retryButton(content), 0, Qt::AlignHCenter);
        return;
    case GettingToKnowYouCopy::Notice::none:
        break;
    }
    // The sources are listed even before there is a run, so the screen has content from the start;
    // everything below needs the run.
    column->addWidget(new GatherSourcesList(ContextGatherPresentation::visibleSources(run), content));
    if (!run)
        return;
    // Opening or closing an editor redraws the whole content, which replaces the very groups that
    // sent the signal. That works because render() defers the deletion.
    const auto addGroups = [&](const QList<GatherFact> &facts, bool reviewable) {
        auto *groups = new GatherFactGroups(facts, reviewable, m_vm, m_editors, content);
        connect(groups, &GatherFactGroups::editorChanged, this, &GettingToKnowYouView::render);
        column->addWidget(groups);
    };
    switch (m_vm.act()) {
    case GatherAct::reading:
        break;
    case GatherAct::finding:
        // While reading goes on, the provisional discoveries are shown without review buttons. The
        // review act switches to the run's facts, which can be confirmed, fixed or forgotten.
        addGroups(run->discovered, false);
        if (QWidget *people = peopleSection(run->people, content))
            column->addWidget(people);
        if (run->voiceSample)
            column->addWidget(voiceLine(*run->voiceSample, content));
        break;
    case GatherAct::review: {
        if (run->portrait) {
            QLabel *portrait = textLabel(*run->portrait, AppFont::serif(19), AppColor::fgSoft(),
                                         QStringLiteral("gatherPortrait"), content);
            portrait->setWordWrap(true);
            column->addWidget(portrait);
        }
        if (run->voiceSample)
            column->addWidget(voiceLine(*run->voiceSample, content));
        if (QWidget *people = peopleSection(run->people, content))
            column->addWidget(people);
        addGroups(run->facts, true);
        // A refused review whose key belongs to one of the facts is left to that fact's row. One
        // that matches no fact has no row to stand under, so it goes at the end of the content.
        const bool besideItsRow = std::any_of(run->facts.cbegin(), run->facts.cend(), [this](const GatherFact &fact) {
            return fact.key == m_vm.reviewErrorKey();
        });
        if (m_vm.reviewError() && !besideItsRow)
            column->addWidget(reviewErrorLine(*m_vm.reviewError(), content));
        break;
    }
    }
}

// Wraps the view for the coordinator. A view model passed in is adopted as a child, so the host
// owns it from then on; otherwise the host creates its own. Either way m_vm is set before the
// view, which keeps a reference to it.
GettingToKnowYouHost::GettingToKnowYouHost(AppCoordinator &coordinator, GatherTrigger trigger, QWidget *parent,
                                           ContextGatherViewModel *vm)
    : QWidget(parent)
    , m_coordinator(coordinator)
    , m_trigger(trigger)
    , m_vm(vm ? vm : new ContextGatherViewModel(this))
{
    setObjectName(QStringLiteral("gettingToKnowYouHost"));
    if (vm)
        vm->setParent(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new GettingToKnowYouView(*m_vm, this);
    layout->addWidget(m_view);
    connect(m_view, &GettingToKnowYouView::closeRequested, this, &GettingToKnowYouHost::close);
    connect(m_view, &GettingToKnowYouView::sendTaskRequested, this, &GettingToKnowYouHost::sendTask);
    connect(m_view, &GettingToKnowYouView::connectRequested, this, &GettingToKnowYouHost::openIntegrations);
    m_fade = new OpacityFade(this, 0);
    setAccessibleName(QStringLiteral("Getting to know you"));
    // Dismissing through the scope clicks the close button, so it takes the same path as the
    // user's click and the review is finished before the screen goes.
    m_scope = new ModalScope(this, parent ? parent : this, ModalScope::Cover::opaque,
                             [this] { m_view->closeButton()->click(); });
}

// Fades the host out. The scope is released and mouse input let through first, so the window
// beneath can be used during the fade; the callback is handed on to the fade.
void GettingToKnowYouHost::leave(std::function<void()> gone)
{
    m_scope->release();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_fade->fadeTo(0, std::move(gone));
}

// Gives the scope up however the host came to be hidden. After leave() this is a second release,
// so release() has to allow for that.
void GettingToKnowYouHost::hideEvent(QHideEvent *event)
{
    m_scope->release();
    QWidget::hideEvent(event);
}

// Takes the scope on every show, matching the release on hide, but starts the run only once:
// hiding and showing the host again continues with the same run.
void GettingToKnowYouHost::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_scope->hold();
    if (m_started)
        return;
    // Set before the call, so a show event arriving while start() runs can't start a second run.
    m_started = true;
    m_vm->start(m_trigger, true);
}

// Hides QWidget::close() rather than overriding it. It doesn't close the widget itself but clears
// the coordinator's state; a call through a QWidget pointer would reach Qt's version instead.
void GettingToKnowYouHost::close()
{
    m_coordinator.setGettingToKnowYou(std::nullopt);
}

void GettingToKnowYouHost::openIntegrations()
{
    // The reference is copied to a local first, so the second call doesn't read a member of this
    // host after the coordinator has been told to drop the screen.
    AppCoordinator &coordinator = m_coordinator;
    coordinator.setGettingToKnowYou(std::nullopt);
    coordinator.openIntegrations(std::nullopt, false);
}

// Sends the task into the assistant's thread. The thread is selected first, because send() isn't
// told which one to use, and the screen is dismissed last, so nothing here touches the host
// afterwards.
void GettingToKnowYouHost::sendTask(const QString &task)
{
    ChatViewModel &chat = m_coordinator.chat();
    chat.selectThread(ChatSession::assistantId);
    chat.send(task, {}, true);
    m_coordinator.setGettingToKnowYou(std::nullopt);
}

} // namespace quillstead
