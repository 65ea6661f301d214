/*
 * Builds a result card whose frame and eyebrow are made once, in the constructor, while the title
 * line is thrown away and made anew for each message. Both the constructor and setMessage go
 * through fill, which finds the frame again among the card's children, so the frame has to exist
 * before fill first runs.
 */
#include "app/Main/Thread/Cards/TaskResultCard.h"

#include "app/Main/Design/CardFrame.h"
#include "app/Main/Thread/Cards/ScheduleCardParts.h"
#include "app/Main/Thread/MessageBodyDispatch.h"
#include "ui/DesignTokens.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillstead {

TaskResultCard::TaskResultCard(const ChatMessage &message, QWidget *parent)
    : MessageCard(MessageKind::taskResult, parent)
{
    setObjectName(QStringLiteral("taskResultCard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *skin = new CardSkin(CardSkin::Kind::a, CardHue::task(), this);
    layout->addWidget(skin);
    skin->body()->setSpacing(11);
    skin->body()->addWidget(
        new CardEyebrow({QString::fromLatin1(MessageBodyDispatch::lookOf(MessageKind::taskResult).icon),
                         QStringLiteral("Result"), std::nullopt, CardHue::task(), false},
                        skin));
    fill(message);
}

void TaskResultCard::setMessage(const ChatMessage &message, const ChatSession &)
{
    fill(message);
}

void TaskResultCard::fill(const ChatMessage &message)
{
    auto *skin = findChild<CardSkin *>();
    // Null on the first call. Later the old line is hidden at once, since deleteLater keeps it
    // alive until control returns to the event loop and it would show beside the new one until
    // then.
    if (m_line) {
        m_line->hide();
        m_line->deleteLater();
    }
    const std::optional<TaskResultPayload> payload = cardPayload<TaskResultPayload>(message);
    m_line = new QWidget(skin);
    auto *row = new QHBoxLayout(m_line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *title = textLabel(payload ? payload->title : message.body, AppFont::geist(12.5, QFont::DemiBold),
                            AppColor::fg(), QStringLiteral("resultTitle"), m_line);
    title->setWordWrap(true);
    // A payload without a subtitle is laid out like a message with no readable payload: one title,
    // with no dot after it.
    if (payload && payload->subtitle) {
        row->addWidget(title);
        row->addWidget(textLabel(QStringLiteral("\u00B7 ") + *payload->subtitle, AppFont::geist(12), AppColor::muted(),
                                 QStringLiteral("resultSubtitle"), m_line));
        row->addStretch();
    } else {
        // Alone on its line the title takes the line: beside a stretch a wrapped label is squeezed to
        // its hint and breaks a short title in two.
        row->addWidget(title, 1);
    }
    skin->body()->addWidget(m_line);
}

} // namespace quillstead
