/*
 * Builds the sidebar column from top to bottom and decides when its setup rail shows. Signals from
 * the setup model, the chat's assistant thread and one Defaults key lead to updateRail(), which
 * reads the state afresh, hands it to the rail and to an open checklist, and touches visibility
 * only when that has to change. A dismissal is written to the model and comes back as one of those
 * signals. The checklist is a popup held by QPointers; its buttons close it before they act, and
 * it closes with the rail.
 */
#include "app/Main/Sidebar/SidebarView.h"

#include "app/Chat/ChatViewModel.h"
#include "app/Coordinator/AppCoordinator.h"
#include "app/Main/Design/PlainTextButton.h"
#include "app/Main/Setup/SetupChecklistViews.h"
#include "app/Main/Sidebar/AppNavSection.h"
#include "app/Main/Sidebar/NavCounts.h"
#include "app/Main/Sidebar/ProjectsPanel.h"
#include "app/Main/Sidebar/SidebarFooter.h"
#include "app/Main/Tour/MainTourController.h"
#include "core/Chat/Model/ChatSession.h"
#include "core/Chat/Presentation/SidebarTexts.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Config/Defaults.h"
#include "ui/BrandMark.h"
#include "ui/DesignTokens.h"
#include "ui/TextLabel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quillstead {

// One open step is enough to show the rail; once the last is done it hides, even if it was never
// dismissed.
bool SidebarView::showsRail(bool assistantHasMessages, const SetupTasksState &state, bool railDismissed)
{
    return assistantHasMessages && state.doneCount() < SetupTasksState::total && !railDismissed;
}

SidebarView::SidebarView(AppCoordinator &coordinator, Dependencies dependencies, QWidget *parent)
    : QWidget(parent)
    , m_coordinator(coordinator)
    , m_setup(dependencies.setup ? *dependencies.setup : SetupTasksModel::shared())
{
    setObjectName(QStringLiteral("sidebar"));
    setFixedWidth(columnWidth);
    NavCounts *counts = dependencies.counts;
    if (!counts)
        counts = m_ownedCounts = new NavCounts(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 1, 0); // the seam is drawn over the last point
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 12);
    header->setSpacing(10);
    header->addWidget(new BrandMark(26, true, true, this));
    header->addWidget(textLabel(QStringLiteral("Ondi"), AppFont::geist(14, QFont::DemiBold), AppColor::sideFg(),
                                QStringLiteral("sidebarName"), this));
    header->addStretch();
    QColor helpFill(Qt::white);
    helpFill.setAlphaF(0.08f);
    m_help = new PlainTextButton(
        QStringLiteral("Help & feedback"),
        {AppFont::system(13, QFont::Medium), AppColor::sideFg(), helpFill, std::nullopt, QMargins(12, 0, 12, 0), 7.0},
        this);
    m_help->setObjectName(QStringLiteral("sidebarHelp"));
    m_help->setToolTip(QStringLiteral("Help & feedback"));
    m_help->setFixedHeight(28);
    m_help->setCursor(Qt::PointingHandCursor);
    connect(m_help, &QAbstractButton::clicked, this, [this] { m_coordinator.setShowHelpSheet(true); });
    header->addWidget(m_help);
    column->addLayout(header);

    m_nav = new AppNavSection(coordinator, *counts, this);
    column->addWidget(m_nav);
    m_projects = new ProjectsPanel(coordinator.chat(), dependencies.clock, this);
    column->addWidget(m_projects, 1);
    const auto followPhase
        = [this] { m_projects->setConnecting(m_coordinator.phase().is(CoordinatorPhase::Case::launching)); };
    connect(&coordinator, &AppCoordinator::phaseChanged, this, followPhase);
    // The connection hears later changes only, so the phase the coordinator is already in is
    // applied by hand.
    followPhase();

    m_rail = new FinishSetupRail(setupState(), this);
    m_rail->setObjectName(QStringLiteral("finishSetupRail"));
    // Hidden to agree with m_railShown, which starts false: updateRail() leaves the widget alone
    // while its answer equals that flag.
    m_rail->hide();
    connect(m_rail, &FinishSetupRail::openRequested, this, &SidebarView::openSetupPopover);
    connect(m_rail, &FinishSetupRail::dismissRequested, this, [this] { m_setup.setRailDismissed(true); });
    auto *railBox = new QHBoxLayout;
    railBox->setContentsMargins(8, 4, 8, 8);
    railBox->addWidget(m_rail);
    column->addLayout(railBox);

    // Gets the same setup model as the rail, so both work from one set of flags.
    m_footer = new SidebarFooter(coordinator, m_setup, BackendReachability::shared(), this);
    column->addWidget(m_footer);

    connect(&m_setup, &SetupTasksModel::integrationsConnectedChanged, this, &SidebarView::updateRail);
    connect(&m_setup, &SetupTasksModel::railDismissedChanged, this, &SidebarView::updateRail);
    // A streamed reply grows a body: the rail moves only when the assistant thread gains its first
    // message or its first message from the user.
    connect(&coordinator.chat(), &ChatViewModel::threadMessagesChanged, this, [this](const QString &threadId) {
        if (threadId != ChatSession::assistantId)
            return;
        const QList<ChatMessage> &messages = m_coordinator.chat().messages();
        const bool hasMessages = SidebarTexts::threadHasMessages(messages, ChatSession::assistantId);
        const bool hasUserMessage = SidebarTexts::threadHasUserMessage(messages, ChatSession::assistantId);
        if (hasMessages == m_assistantHasMessages && hasUserMessage == m_assistantHasUserMessage)
            return;
        updateRail();
    });
    // The model supplies the tour's seen flag, but its changes are followed here by their Defaults
    // key; other keys are ignored.
    connect(&Defaults::shared(), &Defaults::changed, this, [this](const QString &key) {
        if (key == SetupTasksModel::helpersTourSeenKey)
            updateRail();
    });
    // Run once by hand, or a thread that already has messages would show no rail until some signal
    // came.
    updateRail();
}

// Worked out anew at each call. The first task has no flag of its own: it counts as done as soon
// as the assistant's thread holds a message from the user.
SetupTasksState SidebarView::setupState() const
{
    SetupTasksState state;
    state.integrationsDone = m_setup.integrationsConnected();
    state.tourDone = m_setup.helpersTourSeen();
    state.firstTaskDone = SidebarTexts::threadHasUserMessage(m_coordinator.chat().messages(), ChatSession::assistantId);
    return state;
}

void SidebarView::updateRail()
{
    const SetupTasksState state = setupState();
    const bool show
        = showsRail(SidebarTexts::threadHasMessages(m_coordinator.chat().messages(), ChatSession::assistantId), state,
                    m_setup.railDismissed());
    // Passed on before the early return: a step can be finished while the rail stays shown, and
    // the rail and the open checklist still have to follow.
    m_rail->setState(state);
    if (m_popoverCard)
        m_popoverCard->setState(state);
    if (show == m_railShown)
        return;
    m_railShown = show;
    m_rail->setVisible(show);
    // Reached only when the visibility flips, so the integrations are refreshed once per
    // appearance and not at each update.
    if (show)
        detach(m_setup.refreshIntegrations(false), "SetupTasksModel.refreshIntegrations");
    else
        closeSetupPopover();
}

void SidebarView::openSetupPopover()
{
    // One checklist at a time. WA_DeleteOnClose deletes the frame however it was closed, a click
    // outside included, and the pointer then clears itself.
    if (m_popover)
        return;
    auto *popover = new QFrame(this, Qt::Popup); // parent: this
    popover->setObjectName(QStringLiteral("setupPopover"));
    popover->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(popover);
    layout->setContentsMargins(12, 12, 12, 12);
    auto *card = new SetupTasksCard(setupState(), m_coordinator.assistantKeyLabel(), true, popover);
    card->setAssistantKeyReaches(m_coordinator.keysReach().assistant);
    // The frame's two side margins of 12 bring the whole popover to 480.
    card->setFixedWidth(480 - 24);
    layout->addWidget(card);
    connect(card, &SetupTasksCard::addIntegrationsRequested, this, [this] {
        // Closing from inside the card's own signal works because WA_DeleteOnClose deletes later,
        // from the event loop, and not during this call.
        closeSetupPopover();
        m_coordinator.openIntegrations(std::nullopt, false);
    });
    connect(card, &SetupTasksCard::startTourRequested, this, [this] {
        closeSetupPopover();
        m_coordinator.chat().selectHelpers();
    });
    connect(card, &SetupTasksCard::replayMainTourRequested, this, [this] {
        closeSetupPopover();
        MainTourController &tour = MainTourController::shared();
        // A tour in progress is left as it is; a new one begins only when there is no run or the
        // last one is finished.
        if (!tour.run() || tour.run()->isFinished)
            tour.begin(AccountScope::currentId());
    });
    m_popover = popover;
    m_popoverCard = card;
    // Sized first because the anchor needs the popover's height: for a rail 60 high and a popover
    // 300 high, the top goes 240 above the rail's top, which lines up their bottom edges.
    popover->adjustSize();
    // Opens to the right of the rail, over the main pane.
    const QPoint anchor = m_rail->mapToGlobal(QPoint(m_rail->width() + 8, m_rail->height() - popover->height()));
    popover->move(anchor);
    popover->show();
}

void SidebarView::closeSetupPopover()
{
    if (m_popover)
        m_popover->close();
}

void SidebarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColor::sideBg());
    // This is the last of the 296 columns, the one the layout's right margin of 1 keeps free of
    // children.
    painter.fillRect(QRect(width() - 1, 0, 1, height()), AppColor::sideSeam());
}

} // namespace quillstead
