#pragma once

#include "app/Chat/ChatStore.h"
#include "app/Chat/ChatViewModel.h"
#include "app/Chat/ComposerState.h"
#include "tests/support/ChatKeyFixtures.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedActionInterception.h"
#include "tests/support/ScriptedTurnSource.h"
#include "tests/support/TempFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace quillstead::test {

inline QStringList idsOf(const QList<ChatMessage> &messages)
{
    QStringList out;
    for (const ChatMessage &m : messages)
        out.append(m.id);
    return out;
}

inline QStringList idsOf(const QList<ChatSession> &threads)
{
    QStringList out;
    for (const ChatSession &t : threads)
        out.append(t.id);
    return out;
}

// A chat view model over a temporary store, a manual clock, a scripted turn source and a scripted
// interception seam. The view model is made on demand so a test can fill the store first.
class ChatViewModelFixture : public ::testing::Test
{
protected:
    ChatStore &store() { return ChatStore::shared(); }

    ChatViewModel &vm()
    {
        if (!m_vm) {
            ChatViewModel::Collaborators collaborators;
            collaborators.streaming = source;
            collaborators.interception = interception;
            collaborators.plugins = plugins;
            m_vm = std::make_unique<ChatViewModel>(std::move(collaborators));
        }
        return *m_vm;
    }
    void dropViewModel() { m_vm.reset(); }

    void TearDown() override
    {
        m_vm.reset();
        // Turns still waiting for their first step end now, so their frames are freed.
        settleDetachedTasks();
    }

    QDateTime at(int seconds) const { return QDateTime(QDate(2026, 1, 15), QTime(8, 0), Qt::UTC).addSecs(seconds); }

    ChatSession thread(const QString &id, int updated, std::optional<bool> pinned = std::nullopt)
    {
        ChatSession s;
        s.id = id;
        s.title = QStringLiteral("Thread ") + id;
        s.createdAt = at(0);
        s.updatedAt = at(updated);
        s.channel = ThreadChannel::slack;
        s.pinned = pinned;
        return s;
    }

    ChatMessage stored(const QString &id, const QString &threadId, int created, MessageRole role = MessageRole::user,
                       MessageStatus status = MessageStatus::sent, const QString &body = QStringLiteral("text"))
    {
        return ChatMessage(id, threadId, role, body, status, at(created));
    }

    // Sends `text` from the composer of the current thread.
    std::optional<QString> type(const QString &text, bool userInitiated = true)
    {
        vm().composer().setText(text);
        return vm().send(userInitiated);
    }

    // Runs the event loop until no turn runs (or the limit passes).
    bool settle(int limitMs = 3000)
    {
        return processEventsUntil([&] { return vm().inFlightTurnCount() == 0; }, limitMs);
    }

    const ChatMessage *find(const QString &id)
    {
        for (const ChatMessage &m : vm().messages()) {
            if (m.id == id)
                return &m;
        }
        return nullptr;
    }

    QList<ChatMessage> ofRole(const QString &threadId, MessageRole role)
    {
        QList<ChatMessage> out;
        for (const ChatMessage &m : vm().messages(threadId)) {
            if (m.role == role)
                out.append(m);
        }
        return out;
    }

    ScopedChatEnvironment env;
    ScopedManualClock clock;
    std::shared_ptr<ScriptedTurnSource> source = std::make_shared<ScriptedTurnSource>();
    std::shared_ptr<ScriptedActionInterception> interception = std::make_shared<ScriptedActionInterception>();
    ActionPluginFactory::Make plugins; // the application's own when empty

private:
    std::unique_ptr<ChatViewModel> m_vm;
};

} // namespace quillstead::test
