/*
 * Checks which messages yield text for the clipboard and what is stripped from it on the way. The
 * helper's defaults describe a sent assistant text message, so a call names just what departs from
 * that. An empty string means there is nothing to copy.
 */
#include "app/Main/Thread/MessageCopyText.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

QString copyOf(const QString &body, MessageRole role = MessageRole::assistant,
               MessageStatus status = MessageStatus::sent, MessageKind kind = MessageKind::text)
{
    return MessageCopyText::plainText(kind, role, status, body);
}

TEST(MessageCopyText, MessagesWithNothingToCopy)
{
    EXPECT_EQ(
        copyOf(QStringLiteral("Send it?"), MessageRole::assistant, MessageStatus::sent, MessageKind::emailProposal),
        QString());
    // The same body is copied once its status is sent, so it is the status that empties this
    // result.
    EXPECT_EQ(copyOf(QStringLiteral("Partial"), MessageRole::assistant, MessageStatus::sending), QString());
    EXPECT_EQ(copyOf(QStringLiteral("Partial"), MessageRole::assistant, MessageStatus::sent),
              QStringLiteral("Partial"));
    EXPECT_EQ(copyOf(QStringLiteral(" \n\n \t\n")), QString());
    // The approval wording matters here, not the role alone: the user's notes in the next test are
    // copied.
    EXPECT_EQ(copyOf(QStringLiteral("You approved the draft."), MessageRole::user), QString());
    EXPECT_EQ(copyOf(QStringLiteral("Draft **ready**"), MessageRole::assistant, MessageStatus::sent,
                     MessageKind::delegationLink),
              QStringLiteral("Draft ready"));
}

TEST(MessageCopyText, AssistantTagsAndComponentsNeverReachTheCopy)
{
    const QString body = QStringLiteral("Here is **the plan**.\n<components>[{\"type\":\"gallery\",\"imageFileIds\":"
                                        "[\"f1\"]}]</components>");
    EXPECT_EQ(copyOf(body), QStringLiteral("Here is the plan."));
    // A user's text is copied as written, apart from its markdown.
    EXPECT_EQ(copyOf(QStringLiteral("my **notes**"), MessageRole::user), QStringLiteral("my notes"));
}

} // namespace
