#pragma once

// Messages of the mail and message card kinds with their payloads, over a recording card-actions
// fake, and lookups of what a card shows.

#include "app/Main/Design/CardFrame.h"
#include "app/Main/Thread/MessageRow.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "tests/support/RecordingCardActions.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WidgetTexts.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace quillstead::test {

template <typename Payload>
ChatMessage cardMessage(const QString &id, MessageKind kind, const Payload &payload,
                        MessageStatus status = MessageStatus::pending)
{
    return ChatMessage(id, QStringLiteral("t1"), MessageRole::assistant, QStringLiteral("card body"), status,
                       QDateTime(QDate(2026, 1, 10), QTime(15, 7), Qt::UTC), {}, std::nullopt, std::nullopt, kind,
                       ProposalPayloadKinds::encode(ChatPayload(payload)));
}

inline ChatMessage withRawPayload(ChatMessage message, std::optional<QByteArray> bytes)
{
    message.payload = std::move(bytes);
    return message;
}

// The eyebrow's label and status as shown (upper-cased).
inline QString eyebrowLabel(const QWidget &card)
{
    const auto *eyebrow = card.findChild<CardEyebrow *>();
    return eyebrow ? eyebrow->labelView()->text() : QString();
}
inline QString eyebrowStatus(const QWidget &card)
{
    const auto *eyebrow = card.findChild<CardEyebrow *>();
    return eyebrow && eyebrow->statusView() ? eyebrow->statusView()->text() : QString();
}

inline bool shows(const QWidget &card, const QString &objectName)
{
    const QWidget *found = card.findChild<QWidget *>(objectName);
    return found && !found->isHidden();
}

// A thread row showing the message's card over `actions`, which holds the message.
inline std::unique_ptr<MessageRow> shownCardRow(RecordingCardActions &actions, const ChatMessage &message)
{
    actions.put(message);
    MessageRowState state;
    state.message = message;
    state.thread.id = QStringLiteral("t1");
    MessageRowServices services;
    services.cards = &actions;
    auto row = std::make_unique<MessageRow>(state, services, 700);
    row->show();
    return row;
}

inline void click(QAbstractButton *button)
{
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
    button->click();
}

} // namespace quillstead::test
