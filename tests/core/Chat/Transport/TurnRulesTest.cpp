/*
 * Checks three separate rules for sending and showing chat messages: a gate that lets one send per
 * message id run at a time, the text rules for resume messages and their one-line chip, and the
 * test for the placeholder of a reply on its way. The gate has state to follow from call to call,
 * as an id is held from a successful admit() or begin() until end().
 */
#include "core/Chat/Model/ChatModels.h"
#include "core/Chat/Transport/SendInFlightGate.h"
#include "core/Chat/Transport/SteeringMessage.h"
#include "core/Chat/Transport/TypingPlaceholderPolicy.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

TEST(SendInFlightGate, AdmitsOneSendPerIdAtATime)
{
    SendInFlightGate gate;
    // A proceed answer takes the id in the same step, so the caller must call end() before that id
    // can be sent again.
    EXPECT_EQ(gate.admit(QStringLiteral("m1"), false), SendAdmission::proceed);
    EXPECT_EQ(gate.admit(QStringLiteral("m1"), false), SendAdmission::inFlight);
    EXPECT_EQ(gate.admit(QStringLiteral("m1"), true), SendAdmission::alreadySent); // even while held
    // Fails because the first admit() still holds the id; both calls look at the same record.
    EXPECT_FALSE(gate.begin(QStringLiteral("m1")));
    gate.end(QStringLiteral("m1"));
    EXPECT_EQ(gate.admit(QStringLiteral("m1"), false), SendAdmission::proceed);

    EXPECT_EQ(gate.admit(QStringLiteral("m2"), true), SendAdmission::alreadySent);
    EXPECT_FALSE(gate.isSending(QStringLiteral("m2"))); // not held when it was free
    // Ending an id that is not held leaves the others alone, so "m1" is still being sent.
    gate.end(QStringLiteral("unknown"));
    EXPECT_TRUE(gate.isSending(QStringLiteral("m1")));
    EXPECT_TRUE(gate.begin(QStringLiteral("M1"))); // exact strings
}

// The phrase has to open the text, in exact case, so it does not count after "Thanks! " or on a
// second line.
TEST(SteeringMessage, RecognisesResumeMessagesExactly)
{
    const std::vector<std::pair<QString, bool>> cases = {
        {QStringLiteral("Your approved action was accepted (Linear, HTTP 200): \u2026"), true},
        {QStringLiteral("You approved 2 of 3 items"), true},
        {QStringLiteral("you approved it"), false},
        {QStringLiteral("Thanks! You approved 2 items"), false},
        {QStringLiteral("Slack is connected now. Continue."), true},
        {QStringLiteral("Hi\nSlack is connected now."), false},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(SteeringMessage::isResume(text), expected) << text.toStdString();
}

TEST(SteeringMessage, ChipIsTheFirstLineCutTo140Characters)
{
    const QString exact(140, u'a');
    EXPECT_EQ(SteeringMessage::chipLine(exact), exact);
    // The ellipsis comes on top of the limit: 141 characters in give 140 and the ellipsis out.
    EXPECT_EQ(SteeringMessage::chipLine(exact + u'b'), exact + QChar(0x2026));
    EXPECT_EQ(SteeringMessage::chipLine(QStringLiteral("Short line\n") + QString(300, u'x')),
              QStringLiteral("Short line"));
    // Characters are what the user sees: a flag counts once.
    const QString flags = QString(139, u'a') + QStringLiteral("\U0001F1EB\U0001F1F7");
    // 139 letters and one flag make 140 characters, although the string holds 143 UTF-16 units, so
    // nothing is cut.
    EXPECT_EQ(SteeringMessage::chipLine(flags), flags);
}

// Role, status and blank body are all needed; each false case below breaks just one of them.
TEST(TypingPlaceholderPolicy, OnlyAnEmptySendingAssistantMessage)
{
    auto message = [](MessageRole role, MessageStatus status, const QString &body) {
        return ChatMessage(QStringLiteral("id"), QStringLiteral("s"), role, body, status,
                           QDateTime::currentDateTimeUtc());
    };
    EXPECT_TRUE(TypingPlaceholderPolicy::isTypingPlaceholder(
        message(MessageRole::assistant, MessageStatus::sending, QStringLiteral(" \n "))));
    EXPECT_FALSE(TypingPlaceholderPolicy::isTypingPlaceholder(
        message(MessageRole::assistant, MessageStatus::sending, QStringLiteral("\u2026"))));
    EXPECT_FALSE(
        TypingPlaceholderPolicy::isTypingPlaceholder(message(MessageRole::user, MessageStatus::sending, QString())));
    EXPECT_FALSE(
        TypingPlaceholderPolicy::isTypingPlaceholder(message(MessageRole::assistant, MessageStatus::sent, QString())));
}

} // namespace
