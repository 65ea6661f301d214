/*
 * Builds a proposed event's card from the payload read out of its message. The payload is read
 * afresh on each fill, and the rows go into the skin's body from top to bottom, so the order of
 * the calls is the order on screen. The status decides the title's look, the eyebrow's words and
 * the actions at the end. A message without a payload still gets the eyebrow, a placeholder title
 * and an empty time row, but no actions.
 */
#include "app/Main/Thread/Cards/CalendarCard.h"

#include "app/Main/Design/CardFrame.h"
#include "app/Main/Thread/Cards/CardStatusRows.h"
#include "app/Main/Thread/Cards/RecipientList.h"
#include "app/Main/Thread/MessageBodyDispatch.h"
#include "core/Actions/Plugins/CalendarFormat.h"
#include "core/Actions/Plugins/ScheduleCardRules.h"
#include "core/Chat/Payloads/CardKinds.h"
#include "ui/DesignTokens.h"
#include "ui/LineLimitedText.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimeZone>
#include <QUrl>
#include <QVBoxLayout>

namespace quillstead {

CalendarCard::CalendarCard(const ChatMessage &message, QWidget *parent)
    : ScheduleProposalCard(MessageKind::calendarProposal, message, CardHue::calendar(), parent)
{
    setObjectName(QStringLiteral("calendarCard"));
    // A virtual call made while a base constructor runs would not reach this class's fill(), so
    // the first build starts here.
    rebuild();
}

void CalendarCard::fill()
{
    const std::optional<CalendarProposalPayload> payload = cardPayload<CalendarProposalPayload>(message());
    // Stays empty without a payload. An empty optional equals no status, so the card then counts
    // as neither rejected nor applied.
    const std::optional<ProposalStatus> status = payload ? std::optional(payload->status) : std::nullopt;
    const bool rejected = status == ProposalStatus::rejected;
    QVBoxLayout *body = skin()->body();
    QWidget *host = skin();

    body->addWidget(new CardEyebrow(
        {QString::fromLatin1(MessageBodyDispatch::lookOf(MessageKind::calendarProposal).icon),
         QStringLiteral("Calendar event"),
         CardKindTable::unconfirmedOr(payload ? &*payload : nullptr, CalendarCardRules::statusWord(status)),
         CardHue::calendar(), status == ProposalStatus::applied || rejected},
        host));

    QFont titleFont = AppFont::geist(14, QFont::DemiBold);
    titleFont.setStrikeOut(rejected);
    auto *title = textLabel(payload ? payload->title : QStringLiteral("Untitled event"), titleFont,
                            rejected ? AppColor::muted() : AppColor::fg(), QStringLiteral("calendarTitle"), host);
    title->setWordWrap(true);
    title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The title and the description start where the rows' texts do, right of their symbols.
    const int textIndent = rowSymbolWidth + 8;
    title->setContentsMargins(textIndent, 0, 0, 0);
    body->addWidget(title);

    const QString range = payload
        ? CalendarFormat::timeRange(payload->startIso, payload->endIso, QLocale(), QTimeZone::systemTimeZone())
        : QString();
    body->addWidget(symbolRow(QStringLiteral("clock"), range, AppFont::geist(12.5), AppColor::fgSoft(),
                              QStringLiteral("calendarTime"), host));
    // An empty account is treated like a missing one, otherwise the row would read "on " with
    // nothing after it.
    if (payload && payload->fromAccount && !payload->fromAccount->isEmpty())
        body->addWidget(symbolRow(QStringLiteral("person.crop.circle"), QStringLiteral("on ") + *payload->fromAccount,
                                  AppFont::geist(12.5), AppColor::fgSoft(), QStringLiteral("calendarAccount"), host, 8,
                                  1));
    if (payload && !payload->attendees.isEmpty()) {
        // Every address an invitation goes to, under its attendee's name, before the person approves.
        QList<RecipientList::Person> people;
        people.reserve(payload->attendees.size());
        for (const auto &attendee : payload->attendees)
            people.append({attendee.displayName, attendee.email});
        body->addWidget(symbolRow(QStringLiteral("person.2"), new RecipientList(std::move(people), CardHue::calendar()),
                                  QStringLiteral("calendarAttendees"), host));
    }
    if (payload && payload->description && !payload->description->isEmpty()) {
        auto *description = new LineLimitedText(host);
        description->setObjectName(QStringLiteral("calendarDescription"));
        description->setText(*payload->description);
        description->setTextFont(AppFont::geist(12.5));
        description->setColour(AppColor::muted());
        description->setMaximumLines(3);
        // The text view paints from its own left edge: the holder gives the indent.
        auto *indented = new QWidget(host);
        auto *indent = new QHBoxLayout(indented);
        indent->setContentsMargins(textIndent, 2, 0, 0);
        // The view was made under the skin; it has to be a child of the holder whose layout places
        // it.
        description->setParent(indented);
        indent->addWidget(description);
        body->addWidget(indented);
    }
    addErrorRow(payload ? payload->errorMessage : std::nullopt, rejected);
    // The actions are chosen by the payload's status, so without one the card ends here. Code
    // below may use the payload without a check.
    if (!payload)
        return;

    ActionTexts texts;
    texts.accept = QStringLiteral("Add to calendar");
    texts.executing = QStringLiteral("Creating event\u2026");
    texts.answerLost = payload->answerLost.value_or(false);
    // The lambda below takes its own copy of the link, so it does not depend on this call's local
    // payload still being there when it runs.
    const std::optional<QString> meeting = payload->conferencingUrl;
    texts.applied = [meeting](QWidget *area) {
        QWidget *link = nullptr;
        if (meeting) {
            const QUrl url(*meeting, QUrl::StrictMode);
            // Strict parsing rejects malformed text, but a host and path without a scheme still
            // count as a valid relative URL, hence the second test. If either fails, the link
            // stays null and the applied row is made without a meeting button.
            if (url.isValid() && !url.scheme().isEmpty())
                link = new CardExternalLink(QStringLiteral("Join meeting"), url, QStringLiteral("video"), area);
        }
        return new CardAppliedRow(QStringLiteral("Added to your calendar"), link, area);
    };
    addActions(payload->status, texts, QStringLiteral("calendarActions"));
}

} // namespace quillstead
