/*
 * Draws a reminder proposal from its message: a header, the reminder's text, its time, any error
 * and then the actions for its state. Everything is derived from the payload inside one method,
 * with no state kept in this class. A message whose payload can't be read still gets the header,
 * text and time rows, but no actions.
 */
#include "app/Main/Thread/Cards/ReminderCard.h"

#include "app/Main/Design/CardFrame.h"
#include "app/Main/Thread/Cards/CardStatusRows.h"
#include "app/Main/Thread/MessageBodyDispatch.h"
#include "core/Actions/Plugins/ScheduleCardRules.h"
#include "ui/DesignTokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimeZone>
#include <QVBoxLayout>

namespace quillstead {

ReminderCard::ReminderCard(const ChatMessage &message, QWidget *parent)
    : ScheduleProposalCard(MessageKind::reminderProposal, message, CardHue::reminder(), parent)
{
    setObjectName(QStringLiteral("reminderCard"));
    // Called here and not left to the base constructor, where a virtual call would not yet reach
    // this class's fill().
    rebuild();
}

void ReminderCard::fill()
{
    const std::optional<ReminderProposalPayload> payload = cardPayload<ReminderProposalPayload>(message());
    const std::optional<ProposalStatus> status = payload ? std::optional(payload->status) : std::nullopt;
    // An empty status equals no value, so a card without a payload counts as neither rejected nor
    // applied.
    const bool rejected = status == ProposalStatus::rejected;
    QVBoxLayout *body = skin()->body();
    QWidget *host = skin();

    body->addWidget(new CardEyebrow(
        {QString::fromLatin1(MessageBodyDispatch::lookOf(MessageKind::reminderProposal).icon),
         QStringLiteral("Reminder \u00B7 ") + ReminderCardRules::channelLabel(payload),
         ReminderCardRules::statusWord(status), CardHue::reminder(), status == ProposalStatus::applied || rejected},
        host));
    auto *text = new BarredText(payload ? payload->message : QString(), AppFont::geist(14.5, QFont::Medium),
                                rejected ? AppColor::muted() : AppColor::fg(), CardHue::reminder(), 0, host);
    text->setObjectName(QStringLiteral("reminderMessage"));
    text->setStruckThrough(rejected);
    body->addWidget(text);
    // The locale and time zone are read on each fill, so a redraw follows a changed system zone.
    body->addWidget(symbolRow(QStringLiteral("clock"),
                              ReminderCardRules::whenLabel(payload, QLocale(), QTimeZone::systemTimeZone()),
                              AppFont::geist(12.5), AppColor::fgSoft(), QStringLiteral("reminderWhen"), host));
    addErrorRow(payload ? payload->errorMessage : std::nullopt, rejected);
    // The actions need a status, which only a payload has.
    if (!payload)
        return;

    ActionTexts texts;
    texts.accept = QStringLiteral("Approve");
    texts.executing = QStringLiteral("Scheduling\u2026");
    // Captures nothing, so it can be called after fill() has returned; the row's parent is the
    // area handed in.
    texts.applied = [](QWidget *area) { return CardStatusRow::applied(QStringLiteral("Reminder set"), area); };
    addActions(payload->status, texts, QStringLiteral("reminderActions"));
}

} // namespace quillstead
