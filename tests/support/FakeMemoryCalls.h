#pragma once

// The memory settings tab's calls answered in process: a held memory listing, scripted failures per
// call (a status, or a network failure), calls that wait until the test releases them, and a record
// of what was sent. Header-only.

#include "app/Settings/Panels/MemorySettingsModel.h"
#include "core/Services/Memory/LearnedMemoryClient.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QObject>
#include <QStringList>

#include <deque>
#include <map>
#include <stdexcept>

namespace quillstead::test {

inline LearnedFact learnedFact(const QString &id, const QString &cat, const QString &text, bool isNew = false)
{
    LearnedFact fact;
    fact.id = id;
    fact.cat = cat;
    fact.text = text;
    fact.isNew = isNew;
    return fact;
}

class FakeMemoryCalls final : public QObject
{
    Q_OBJECT
public:
    // What one call answers: success, a status, or a failure without a status.
    struct Answer
    {
        std::optional<int> status;
        bool network = false;
        static Answer ok() { return {}; }
        static Answer http(int status) { return {status, false}; }
        static Answer dropped() { return {std::nullopt, true}; }
    };

    LearnedMemoryResponse memory;
    std::optional<bool> gatherEnabled = true; // none: the consent read fails
    // The text the server answers an edit with; the sent text when none.
    std::optional<QString> editedText;
    // Calls named here wait for release() ("fetch", "edit", "delete", "removeTerm", "gather",
    // "setGather", "seen").
    QStringList held;

    QStringList sent; // "edit f1 new text", "delete f1", "removeTerm Ana", "setGather true", "seen"
    int seenMarks = 0;
    int readNows = 0;
    QList<std::pair<QString, AnalyticsProperties>> events;

    void script(const QString &call, std::vector<Answer> answers)
    {
        auto &queue = m_answers[call];
        queue.insert(queue.end(), answers.begin(), answers.end());
    }
    // Lets every call waiting now go on, and runs what they queued.
    void release()
    {
        Q_EMIT released();
        QCoreApplication::processEvents();
    }

    MemorySettingsModel::Calls calls()
    {
        MemorySettingsModel::Calls calls;
        calls.fetch = [this] { return fetch(); };
        calls.postSeen = [this] { return step(QStringLiteral("seen"), QStringLiteral("seen")); };
        calls.editFact = [this](QString id, QString text) { return edit(id, text); };
        calls.deleteFact
            = [this](QString id) { return step(QStringLiteral("delete"), QStringLiteral("delete ") + id); };
        calls.removeTerm
            = [this](QString term) { return step(QStringLiteral("removeTerm"), QStringLiteral("removeTerm ") + term); };
        calls.fetchGather = [this] { return gather(); };
        calls.setGatherEnabled = [this](bool on) { return setGather(on); };
        calls.markSeen = [this] { ++seenMarks; };
        calls.readNow = [this] { ++readNows; };
        calls.capture = [this](const QString &event, const AnalyticsProperties &properties) {
            events.append({event, properties});
        };
        return calls;
    }

Q_SIGNALS:
    void released();

private:
    QCoro::Task<void> wait(QString call)
    {
        if (held.contains(call))
            co_await qCoro(this, &FakeMemoryCalls::released);
    }

    void answer(const QString &call)
    {
        auto it = m_answers.find(call);
        if (it == m_answers.end() || it->second.empty())
            return;
        const Answer next = it->second.front();
        it->second.pop_front();
        if (next.status)
            throw LearnedMemoryClient::Failure::http(*next.status);
        if (next.network)
            throw std::runtime_error("network");
    }

    QCoro::Task<void> step(QString call, QString record)
    {
        sent.append(record);
        co_await wait(call);
        answer(call);
    }

    QCoro::Task<LearnedMemoryResponse> fetch()
    {
        co_await step(QStringLiteral("fetch"), QStringLiteral("fetch"));
        LearnedMemoryResponse copy = memory; // co_return would move the member away
        co_return copy;
    }

    QCoro::Task<LearnedFact> edit(QString id, QString text)
    {
        co_await step(QStringLiteral("edit"), QStringLiteral("edit %1 %2").arg(id, text));
        LearnedFact fact;
        fact.id = id;
        fact.text = editedText.value_or(text);
        fact.upd = QStringLiteral("2026-05-05T10:00:00Z");
        co_return fact;
    }

    QCoro::Task<GatherEnvelope> gather()
    {
        co_await wait(QStringLiteral("gather"));
        if (!gatherEnabled)
            throw std::runtime_error("gather");
        co_return GatherEnvelope{*gatherEnabled, std::nullopt};
    }

    QCoro::Task<bool> setGather(bool on)
    {
        sent.append(QStringLiteral("setGather %1").arg(on ? u"true" : u"false"));
        co_await wait(QStringLiteral("setGather"));
        try {
            answer(QStringLiteral("setGather"));
        } catch (...) {
            co_return false;
        }
        co_return true;
    }

    std::map<QString, std::deque<Answer>> m_answers;
};

} // namespace quillstead::test
