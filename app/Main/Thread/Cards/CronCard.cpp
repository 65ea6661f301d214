/*
 * Draws a proposed scheduled helper: an eyebrow with the headline, a box with tile, name and
 * schedule, the prompt, an error row and the actions. fill() decodes the payload afresh each time
 * and holds no state between drawings. The wording depends on whether the proposal is new or
 * changes an existing helper, and the base class receives it as a set of texts along with the
 * status. An unreadable payload still gives a card with fallback texts, but without actions.
 */
#include "app/Main/Thread/Cards/CronCard.h"

#include "app/Main/Design/CardFrame.h"
#include "app/Main/Thread/Cards/CardStatusRows.h"
#include "app/Main/Thread/ExpandableText.h"
#include "app/Main/Thread/MessageBodyDispatch.h"
#include "core/Actions/Plugins/ScheduleCardRules.h"
#include "ui/AgentTileBadge.h"
#include "ui/AgentVisual.h"
#include "ui/DesignTokens.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quillstead {

namespace {

// The job box: white, a hairline outline, radius 10.
class JobBox : public QWidget
{
public:
    explicit JobBox(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("cronJobBox"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppColor::hairline(), 1));
        painter.setBrush(Qt::white);
        // A pen one pixel wide is centred on its path, so the half-pixel inset keeps the outline
        // inside the widget and on whole pixels. In a box 200 wide the path runs from 0.5 to 199.5
        // and the stroke covers 0 to 200; without the inset half of it would be cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

} // namespace

CronCard::CronCard(const ChatMessage &message, QWidget *parent)
    : ScheduleProposalCard(MessageKind::cronProposal, message, CardHue::cron(), parent)
{
    setObjectName(QStringLiteral("cronCard"));
    // Has to be called from this constructor: during the base class constructor a virtual call
    // would not yet reach the fill() below.
    rebuild();
}

void CronCard::fill()
{
    const std::optional<CronProposalPayload> payload = cardPayload<CronProposalPayload>(message());
    // Empty for an unreadable payload and then equal to no status, so the card counts as neither
    // applied nor rejected.
    const std::optional<ProposalStatus> status = payload ? std::optional(payload->status) : std::nullopt;
    const bool rejected = status == ProposalStatus::rejected;
    const bool change = payload && CronCardRules::isChange(*payload);
    QVBoxLayout *body = skin()->body();
    QWidget *host = skin();

    body->addWidget(new CardEyebrow({QString::fromLatin1(MessageBodyDispatch::lookOf(MessageKind::cronProposal).icon),
                                     CronCardRules::headline(payload), std::nullopt, CardHue::cron(),
                                     status == ProposalStatus::applied || rejected},
                                    host));

    auto *box = new JobBox(host);
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(12, 12, 12, 12);
    boxRow->setSpacing(12);
    const QString name = payload ? payload->name : QString();
    boxRow->addWidget(new AgentTileBadge(AgentVisual::tile({}, name),
                                         AgentVisual::icon({}, name, QStringLiteral("clock.arrow.circlepath")), 36, 17,
                                         box));
    // Created without a parent: boxRow takes it over in addLayout() below. The labels inside name
    // the box as their parent themselves.
    auto *lines = new QVBoxLayout;
    lines->setSpacing(3);
    auto *title = textLabel(payload ? payload->name : QStringLiteral("Untitled helper"),
                            AppFont::geist(13.5, QFont::DemiBold), AppColor::fg(), QStringLiteral("cronName"), box);
    title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    title->setWordWrap(true);
    lines->addWidget(title);
    auto *scheduleRow = new QHBoxLayout;
    scheduleRow->setSpacing(7);
    auto *phrase = textLabel(CronCardRules::scheduleLabel(payload), AppFont::geist(12), AppColor::muted(),
                             QStringLiteral("cronSchedule"), box);
    phrase->setTextInteractionFlags(Qt::TextSelectableByMouse);
    scheduleRow->addWidget(phrase);
    // Takes up the spare width, so the phrase stays at the left edge.
    scheduleRow->addStretch();
    lines->addLayout(scheduleRow);
    boxRow->addLayout(lines, 1);
    boxRow->addSpacing(4);
    body->addWidget(box);

    auto *prompt
        = new ExpandableText(payload ? payload->prompt : QString(), 3, AppFont::geist(12.5), AppColor::muted(), host);
    prompt->setObjectName(QStringLiteral("cronPrompt"));
    prompt->setContentsMargins(0, 2, 0, 0);
    body->addWidget(prompt);
    addErrorRow(payload ? payload->errorMessage : std::nullopt, rejected);
    // Everything above copes with a missing payload. The actions do not: they need a status, and
    // the rejected text dereferences the payload.
    if (!payload)
        return;

    ActionTexts texts;
    // One flag selects the wording of accept, decline, executing and applied, so the texts of a
    // new helper and of a change cannot mix on a card.
    texts.accept = CronCardRules::acceptLabel(change);
    texts.acceptLook = CardButton::Look::accent;
    texts.decline = CronCardRules::declineLabel(change);
    texts.executing = CronCardRules::executingText(change);
    // The flag is captured by value because the callable is stored in the texts and may run after
    // fill() has returned; a reference to the local would then dangle.
    texts.applied
        = [change](QWidget *area) { return CardStatusRow::applied(CronCardRules::appliedText(change), area); };
    texts.pendingNote = QString::fromUtf16(CronCardRules::reassurance);
    texts.rejected = CronCardRules::rejectedText(*payload);
    addActions(payload->status, texts, QStringLiteral("cronActions"));
}

} // namespace quillstead
