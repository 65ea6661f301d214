#pragma once

#include "app/Chat/ChatProposals.h"
#include "app/Chat/ComposerState.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "tests/support/ChatViewModelHarness.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingAnalytics.h"

#include <gtest/gtest.h>

namespace quillstead::test {

// A chat view model over the stand-in (sync, vault and connections all answer on loopback) with
// two threads, "t1" and "t2", and "t2" current; cards are loaded straight into its messages.
class ProposalFlowsTest : public ::testing::Test
{
protected:
    ProposalFlowsTest()
    {
        harness.make();
        vm().setThreads({fixtureThread(QStringLiteral("t1"), 1), fixtureThread(QStringLiteral("t2"), 2),
                         fixtureThread(ChatSession::assistantId, 0, ThreadChannel::assistant)});
        vm().setCurrentThreadId(QStringLiteral("t2"));
    }

    ChatViewModel &vm() { return *harness.vm; }

    template <typename Payload>
    ChatMessage card(const QString &id, MessageKind kind, const Payload &payload,
                     const QString &threadId = QStringLiteral("t1"))
    {
        return ChatMessage(id, threadId, MessageRole::assistant, QStringLiteral("card"), MessageStatus::pending,
                           fixtureTime(0), {}, std::nullopt, std::nullopt, kind,
                           ProposalPayloadKinds::encode(ChatPayload(payload)));
    }
    void load(const QList<ChatMessage> &messages) { vm().setMessages(messages); }

    const ChatMessage *shown(const QString &id)
    {
        for (const ChatMessage &message : vm().messages()) {
            if (message.id == id)
                return &message;
        }
        return nullptr;
    }
    template <typename Payload>
    Payload shownPayload(const QString &id)
    {
        const ChatMessage *message = shown(id);
        if (!message || !message->payload) {
            ADD_FAILURE() << "no card " << id.toStdString();
            return {};
        }
        return JsonDecoder::plain().decode<Payload>(*message->payload);
    }
    std::optional<ChatMessage> stored(const QString &id, const QString &threadId = QStringLiteral("t1"))
    {
        for (const ChatMessage &message : harness.store.listMessages(threadId)) {
            if (message.id == id)
                return message;
        }
        return std::nullopt;
    }
    template <typename Payload>
    std::optional<Payload> storedPayload(const QString &id, const QString &threadId = QStringLiteral("t1"))
    {
        const std::optional<ChatMessage> message = stored(id, threadId);
        if (!message || !message->payload)
            return std::nullopt;
        return JsonDecoder::plain().decode<Payload>(*message->payload);
    }

    // The texts the agent was sent as automatic user turns, oldest first, with their threads.
    QList<std::pair<QString, QString>> resumes() const
    {
        QList<std::pair<QString, QString>> out;
        for (const ChatMessage &message : harness.vm->messages()) {
            if (message.role == MessageRole::user)
                out.append({message.sessionId, message.body});
        }
        return out;
    }

    // Lets detached uploads reach the stand-in.
    void settle() { settleDetachedTasks(); }

    ScopedRecordingAnalytics analytics;
    ChatViewModelHarness harness;
    // Custom connections live on the main API; the stand-in serves it too.
    ScopedAppConfig config{{{AppConfig::ChatApiBaseUrl, harness.backend.baseUrl()},
                            {AppConfig::ContactsApiBaseUrl, harness.backend.baseUrl()}}};
};

} // namespace quillstead::test
