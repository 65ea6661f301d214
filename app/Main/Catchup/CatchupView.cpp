#include "app/Main/Catchup/CatchupView.h"

#include "app/Chat/ChatCatchup.h"
#include "app/Chat/ChatCatchupRegistrations.h"
#include "app/Chat/ComposerState.h"
#include "app/Main/Catchup/CatchupReplyCard.h"
#include "core/Chat/Catchup/CatchupChannelFilter.h"
#include "core/Chat/Catchup/CatchupContextRegistry.h"
#include "core/Chat/Catchup/CatchupDiscuss.h"
#include "core/Chat/Catchup/CatchupRunStatus.h"
#include "core/Chat/Catchup/CatchupSendPlan.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Logger.h"
#include "ui/DesignTokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quillstead {

namespace {

using Draft = ChatCatchup::Draft;

const char *const groupTitles[3] = {"Flagged for you", "Quick replies", "First-time emailers"};
const char *const groupHints[3] = {"Higher stakes — money, approvals, judgment calls",
                                   "Confirmations and short notes — skim and send",
                                   "Senders not in your contacts — likely cold outreach. Skim before replying."};

std::optional<ScheduledJobSummary> catchupJob()
{
    if (const ScheduledJobs *jobs = SharedInstance<ScheduledJobs>::find()) {
        for (const ScheduledJobSummary &job : jobs->jobs()) {
            if (job.runKind == QLatin1String("catchup"))
                return job;
        }
    }
    return std::nullopt;
}

QPushButton *pill(const QString &text, const QString &name, const QString &tip, QWidget *parent)
{
    auto *button = new QPushButton(text, parent); // parent: the row
    button->setObjectName(name);
    button->setAccessibleName(text);
    button->setToolTip(tip);
    button->setCheckable(true);
    return button;
}

void clearRow(QWidget *row)
{
    // Later: the button that asked for this render may be the one going.
    while (QLayoutItem *item = row->layout()->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

QCoro::Task<void> runNowThenRefresh(QPointer<CatchupView> view, QPointer<ChatViewModel> vm, QString jobId)
{
    if (ScheduledJobs *jobs = SharedInstance<ScheduledJobs>::find()) {
        const bool accepted = co_await jobs->runNow(jobId);
        if (!accepted)
            qCWarning(Log::catchup, "CatchupView runNow: the job did not start");
    }
    if (vm)
        co_await vm->refreshCatchup();
    if (view)
        view->render();
}

QCoro::Task<void> initialSync(QPointer<CatchupView> view, QPointer<ChatViewModel> vm)
{
    if (!vm)
        co_return;
    vm->refreshIMessageCatchupStatus();
    co_await vm->runIMessageCatchup(false);
    if (!vm)
        co_return;
    co_await vm->refreshCatchup();
    if (view)
        view->render();
}

QCoro::Task<void> lessLikeThis(QPointer<ChatViewModel> vm, QString id)
{
    if (vm)
        co_await vm->showLessCatchupDraft(std::move(id));
}

} // namespace

CatchupView::CatchupView(ChatViewModel &vm, QWidget *parent)
    : QWidget(parent)
    , m_vm(vm)
{
    setObjectName(QStringLiteral("catchupView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(QStringLiteral("Catchup"), this); // parent: this
    title->setObjectName(QStringLiteral("catchupTitle"));
    title->setFont(AppFont::geist(22, QFont::DemiBold));
    title->setContentsMargins(32, 20, 32, 0);
    outer->addWidget(title);
    auto *subtitle = new QLabel(QStringLiteral("Email · Slack · iMessage · Linear · Calendar connected"), this);
    subtitle->setContentsMargins(32, 0, 32, 8);
    outer->addWidget(subtitle);

    auto *scroll = new QScrollArea(this); // parent: this
    scroll->setObjectName(QStringLiteral("catchupScroll"));
    scroll->setAccessibleName(QStringLiteral("Drafted replies"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);
    auto *content = new QWidget; // parent: the scroll area, which takes it
    content->setMaximumWidth(920);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(32, 24, 32, 24);
    column->setSpacing(18);
    scroll->setWidget(content);

    auto *hero = new QHBoxLayout;
    m_status = new QLabel(content);
    m_status->setObjectName(QStringLiteral("catchupStatusLine"));
    m_runNow = new QPushButton(QStringLiteral("Run now"), content);
    m_runNow->setObjectName(QStringLiteral("catchupRunNow"));
    m_runNow->setAccessibleName(QStringLiteral("Run now"));
    m_runNow->setToolTip(QStringLiteral("Drafts replies to what came in since the last run"));
    connect(m_runNow, &QPushButton::clicked, this, &CatchupView::runCatchupNow);
    auto *sendAll = new QPushButton(QStringLiteral("Send all"), content);
    sendAll->setObjectName(QStringLiteral("catchupSendAll"));
    sendAll->setAccessibleName(QStringLiteral("Send all"));
    sendAll->setToolTip(QStringLiteral("Sends every shown reply that can go out; sent replies can't be unsent"));
    connect(sendAll, &QPushButton::clicked, this, [this] {
        for (const Draft &draft : m_vm.catchupDrafts()) {
            if (draft.second.userState == QLatin1String("pending") && draft.second.isSendable()
                && CatchupChannelFilter::matches(draft.second, m_selectedChannel))
                detach(m_vm.sendCatchupDraft(draft.first.id), "CatchupView.sendAll");
        }
    });
    hero->addWidget(m_status, 1);
    hero->addWidget(sendAll);
    hero->addWidget(m_runNow);
    column->addLayout(hero);

    m_chips = new QWidget(content);
    m_chips->setObjectName(QStringLiteral("catchupChips"));
    new QHBoxLayout(m_chips);
    column->addWidget(m_chips);

    m_runFailed = new QLabel(QStringLiteral("The last catch-up run failed. Run it again to get fresh drafts."), content);
    m_runFailed->setObjectName(QStringLiteral("catchupRunFailedBanner"));
    m_runFailed->setWordWrap(true);
    column->addWidget(m_runFailed);
    m_banner = new QLabel(content);
    m_banner->setObjectName(QStringLiteral("catchupMessagesBanner"));
    m_banner->setWordWrap(true);
    column->addWidget(m_banner);

    m_filters = new QWidget(content);
    m_filters->setObjectName(QStringLiteral("catchupFilters"));
    new QHBoxLayout(m_filters);
    column->addWidget(m_filters);

    m_allClear = new QLabel(content);
    m_allClear->setObjectName(QStringLiteral("catchupAllClear"));
    m_allClear->setWordWrap(true);
    column->addWidget(m_allClear);

    for (int g = 0; g < 3; ++g) {
        m_groups[g] = new QWidget(content);
        m_groups[g]->setObjectName(QStringLiteral("catchupGroup%1").arg(g));
        auto *groupColumn = new QVBoxLayout(m_groups[g]);
        groupColumn->setContentsMargins(0, 0, 0, 0);
        m_groupTitles[g] = new QLabel(m_groups[g]);
        m_groupTitles[g]->setObjectName(QStringLiteral("catchupGroupTitle"));
        m_groupTitles[g]->setFont(AppFont::geist(15, QFont::DemiBold));
        groupColumn->addWidget(m_groupTitles[g]);
        auto *hint = new QLabel(QString::fromUtf8(groupHints[g]), m_groups[g]);
        hint->setWordWrap(true);
        groupColumn->addWidget(hint);
        column->addWidget(m_groups[g]);
    }
    m_done = new QWidget(content);
    m_done->setObjectName(QStringLiteral("catchupDone"));
    new QVBoxLayout(m_done);
    m_done->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_done);
    column->addStretch(1);

    connect(&m_vm, &ChatViewModel::messagesChanged, this, &CatchupView::render);
    connect(&m_vm, &ChatViewModel::imessageCatchupStatusChanged, this, &CatchupView::render);
    render();
}

void CatchupView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_didInitialCatchupSync) {
        m_didInitialCatchupSync = true;
        initialCatchupSync();
    }
}

void CatchupView::initialCatchupSync()
{
    detach(initialSync(QPointer<CatchupView>(this), QPointer<ChatViewModel>(&m_vm)), "CatchupView.initialSync");
}

void CatchupView::runCatchupNow()
{
    if (m_running)
        return;
    m_running = true;
    m_runNow->setEnabled(false);
    m_runNow->setText(QStringLiteral("Running…"));
    m_runNow->setAccessibleName(m_runNow->text());
    // A forced scan beside the job: the Messages threads are this computer's part of the run.
    detach(m_vm.runIMessageCatchup(true), "CatchupView.forcedScan");
    const std::optional<ScheduledJobSummary> job = catchupJob();
    const QPointer<CatchupView> self(this);
    detach(runNowThenRefresh(self, QPointer<ChatViewModel>(&m_vm), job ? job->id : QString()),
           "CatchupView.runNow");
    // The refresh re-renders; the button comes back once it is done.
    connect(&m_vm, &ChatViewModel::messagesChanged, this, [this] {
        m_running = false;
        m_runNow->setEnabled(true);
        m_runNow->setText(QStringLiteral("Run now"));
        m_runNow->setAccessibleName(m_runNow->text());
    }, Qt::SingleShotConnection);
}

void CatchupView::setFilter(Filter filter)
{
    m_filter = filter;
    render();
}

void CatchupView::tapChannel(const QString &channel)
{
    m_selectedChannel = CatchupChannelFilter::toggled(m_selectedChannel, channel);
    render();
}

void CatchupView::discuss(const CatchupDraftPayload &payload)
{
    m_vm.selectThread(ChatSession::assistantId);
    // What the user had typed comes back once the opener went out.
    const QString typed = m_vm.composer().text();
    m_vm.composer().setText(CatchupDiscuss::seed(payload));
    m_vm.send(false);
    m_vm.composer().setText(typed);
}

CatchupReplyCard *CatchupView::makeCard(const QString &id, const CatchupDraftPayload &payload)
{
    ChatViewModel *vm = &m_vm;
    CatchupReplyCard::Callbacks callbacks;
    callbacks.onSend = [vm, id] { return vm->sendCatchupDraft(id); };
    callbacks.onSkip = [vm, id] {
        vm->updateCatchupDraft(id, [](CatchupDraftPayload &p) { p.userState = QStringLiteral("skipped"); });
    };
    callbacks.onDismiss = [vm, id] { return vm->dismissCatchupDraft(id); };
    callbacks.onShowLess = [vm, id] { detach(lessLikeThis(QPointer<ChatViewModel>(vm), id), "CatchupView.showLess"); };
    callbacks.onDiscuss = [this, id] {
        for (const Draft &d : m_vm.catchupDrafts()) {
            if (d.first.id == id)
                return discuss(d.second);
        }
    };
    callbacks.onEditDraft = [vm, id](QString text) {
        vm->updateCatchupDraft(id, [&text](CatchupDraftPayload &p) { p.setDraft(text); });
    };
    callbacks.onRegenerate = [vm, id] { vm->updateCatchupDraft(id, [](CatchupDraftPayload &p) { p.swapInAlt(); }); };
    callbacks.onRegenerateLive = [vm, id]() -> QCoro::Task<bool> {
        if (vm->assistantGate && vm->assistantGate())
            return []() -> QCoro::Task<bool> { co_return true; }();
        return vm->voiceEditCatchupDraft(id, ChatCatchup::regenerateInstruction);
    };
    callbacks.onSelectOption = [vm, id](int index) {
        vm->updateCatchupDraft(id, [index](CatchupDraftPayload &p) { p.selectOption(index); });
    };
    return new CatchupReplyCard(id, payload, std::move(callbacks), CatchupContextRegistry::loader(payload), this);
}

void CatchupView::render()
{
    const QList<Draft> &drafts = m_vm.catchupDrafts();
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
    const QList<std::pair<QString, qsizetype>> counts = CatchupChannelFilter::counts(pendingPayloads);
    QList<QString> available;
    for (const auto &[channel, count] : counts)
        available.append(channel);
    const std::optional<QString> active = CatchupChannelFilter::effective(m_selectedChannel, available);

    QList<const Draft *> lists[3];
    for (const Draft *d : pending) {
        if (!CatchupChannelFilter::matches(d->second, active))
            continue;
        const int g = d->second.cold ? 2 : (d->second.group == QLatin1String("flagged") ? 0 : 1);
        lists[g].append(d);
    }
    const bool visible[3] = {m_filter != Filter::quick, m_filter != Filter::flagged, m_filter == Filter::all};
    qCInfo(Log::catchup, "CatchupView body render: allDrafts=%lld pending=%lld cleared=%lld flagged=%lld quick=%lld",
           qlonglong(drafts.size()), qlonglong(pending.size()), qlonglong(cleared.size()),
           qlonglong(visible[0] ? lists[0].size() : 0), qlonglong(visible[1] ? lists[1].size() : 0));

    const std::optional<ScheduledJobSummary> job = catchupJob();
    m_status->setText(CatchupRunStatus::statusLine(job ? job->lastRunAt : std::nullopt));
    m_runFailed->setVisible(job && job->lastRunResult == QStringLiteral("error"));
    const IMessageCatchupStatus status = m_vm.imessageCatchupStatus();
    m_banner->setVisible(status != IMessageCatchupStatus::ran);
    m_banner->setText(IMessageCatchupStatusCopy::headline(status).value_or(QString()) + QLatin1Char('\n')
                      + IMessageCatchupStatusCopy::detail(status).value_or(QString()));

    clearRow(m_chips);
    for (const auto &[channel, count] : counts) {
        const QString text = CatchupDiscuss::channelLabel(channel) + QStringLiteral(" %1").arg(count);
        QPushButton *chip = pill(text, QStringLiteral("catchupChip"), QStringLiteral("Shows only this channel"), m_chips);
        chip->setChecked(active == channel);
        connect(chip, &QPushButton::clicked, this, [this, c = channel] { tapChannel(c); });
        m_chips->layout()->addWidget(chip);
    }
    clearRow(m_filters);
    m_filters->setVisible(!pending.isEmpty() || !cleared.isEmpty());
    const std::pair<Filter, QString> filters[3] = {
        {Filter::all, QStringLiteral("All %1").arg(lists[0].size() + lists[1].size() + lists[2].size())},
        {Filter::flagged, QStringLiteral("Flagged %1").arg(lists[0].size())},
        {Filter::quick, QStringLiteral("Quick %1").arg(lists[1].size())}};
    for (const auto &[value, text] : filters) {
        QPushButton *button = pill(text, QStringLiteral("catchupFilter"), QStringLiteral("Shows these drafts"), m_filters);
        button->setChecked(m_filter == value);
        connect(button, &QPushButton::clicked, this, [this, v = value] { setFilter(v); });
        m_filters->layout()->addWidget(button);
    }
    m_allClear->setVisible(pending.isEmpty());
    qsizetype sent = 0;
    for (const Draft *d : cleared)
        sent += d->second.userState == QLatin1String("sent") ? 1 : 0;
    m_allClear->setText(sent > 0 ? QStringLiteral("All caught up — %1 sent.").arg(sent)
                                 : QStringLiteral("All caught up."));

    // Cards: kept by message id, given a changed draft, moved between groups; only new drafts
    // build a card and only drafts that left the list lose theirs.
    QSet<QString> wanted;
    for (int g = 0; g < 3; ++g) {
        m_groups[g]->setVisible(visible[g] && !lists[g].isEmpty());
        m_groupTitles[g]->setText(QString::fromUtf8(groupTitles[g]) + QStringLiteral(" · %1").arg(lists[g].size()));
        auto *column = static_cast<QVBoxLayout *>(m_groups[g]->layout());
        for (qsizetype i = 0; i < lists[g].size(); ++i) {
            const Draft *d = lists[g][i];
            wanted.insert(d->first.id);
            CatchupReplyCard *card = m_cards.value(d->first.id);
            if (!card) {
                card = makeCard(d->first.id, d->second);
                m_cards.insert(d->first.id, card);
            } else {
                card->setPayload(d->second);
            }
            // Title and hint come first.
            const int at = int(i) + 2;
            if (column->indexOf(card) != at) {
                if (card->parentWidget() != m_groups[g])
                    card->setParent(m_groups[g]);
                column->removeWidget(card);
                column->insertWidget(at, card);
            }
            card->setVisible(visible[g]);
        }
    }
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (!wanted.contains(it.key()) || !it.value()) {
            if (it.value())
                it.value()->deleteLater();
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
    QSet<QString> done;
    auto *doneColumn = static_cast<QVBoxLayout *>(m_done->layout());
    m_done->setVisible(!cleared.isEmpty());
    for (const Draft *d : cleared) {
        done.insert(d->first.id);
        if (!m_doneCards.value(d->first.id)) {
            const QString id = d->first.id;
            ChatViewModel *vm = &m_vm;
            auto *card = new CatchupDoneCard(id, d->second, [vm, id] {
                vm->updateCatchupDraft(id, [](CatchupDraftPayload &p) { p.userState = QStringLiteral("pending"); });
            }, m_done);
            doneColumn->addWidget(card);
            m_doneCards.insert(id, card);
        }
    }
    for (auto it = m_doneCards.begin(); it != m_doneCards.end();) {
        if (!done.contains(it.key()) || !it.value()) {
            if (it.value())
                it.value()->deleteLater();
            it = m_doneCards.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace quillstead
