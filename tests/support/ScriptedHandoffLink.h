#pragma once

// A hand-off card's session and vault, scripted: every status and frame request waits until the test
// answers it (oldest first) or the card's token is cancelled; input batches are recorded and answered
// at once with the next scripted acknowledgement or error (else an empty acknowledgement), or held
// while `holdSends` is set; the probe and the login save answer what the test set, held while their
// switch is set. Every call is recorded in order. Header-only.

#include "app/Main/Thread/Cards/HandoffLink.h"
#include "core/Actions/Integrations/VaultClient.h"
#include "core/Services/Async/Completion.h"

#include <QCoreApplication>
#include <QStringList>

#include <deque>
#include <stdexcept>
#include <variant>

namespace quillstead::test {

class ScriptedHandoffLink final : public HandoffLink
{
public:
    // A value, an error to throw, or the caller's cancellation.
    template <typename T>
    using Outcome = std::variant<T, BrowserHandoffError, OperationCancelled>;

    QStringList calls; // "status", "frame:<since>", "send", "check", "saveLogin"
    QList<QList<HandoffInputEvent>> batches;
    std::deque<Outcome<HandoffInputAck>> sendAnswers;
    bool holdSends = false;
    std::optional<BrowserHandoffCheck> checkAnswer;
    bool holdCheck = false;
    struct Login
    {
        QString site;
        QString username;
        QString password;
    };
    QList<Login> logins;
    // The error a login save throws; none: it succeeds.
    std::optional<QString> saveError;
    bool holdSave = false;

    int waitingStatuses() const { return int(m_statuses.size()); }
    int waitingFrames() const { return int(m_frames.size()); }
    void answerStatus(Outcome<BrowserHandoffStatus> outcome) { takeFirst(m_statuses).complete(std::move(outcome)); }
    void answerFrame(Outcome<BrowserHandoffFrame> outcome) { takeFirst(m_frames).complete(std::move(outcome)); }
    // Releases what is held: sends (in order), the probe, the save.
    void release()
    {
        for (Completion<bool> &held : m_held)
            held.complete(true);
        m_held.clear();
    }

    QCoro::Task<BrowserHandoffStatus> status(QString, CancellationToken token) override
    {
        calls.append(QStringLiteral("status"));
        co_return unwrap(co_await waitFor(m_statuses, token));
    }
    QCoro::Task<BrowserHandoffFrame> frame(QString, qint64 since, qint64, CancellationToken token) override
    {
        calls.append(QStringLiteral("frame:") + QString::number(since));
        co_return unwrap(co_await waitFor(m_frames, token));
    }
    QCoro::Task<HandoffInputAck> send(QString, QList<HandoffInputEvent> events) override
    {
        calls.append(QStringLiteral("send"));
        batches.append(events);
        Outcome<HandoffInputAck> answer = HandoffInputAck{};
        if (!sendAnswers.empty()) {
            answer = sendAnswers.front();
            sendAnswers.pop_front();
        }
        if (holdSends)
            co_await held();
        co_return unwrap(std::move(answer));
    }
    QCoro::Task<std::optional<BrowserHandoffCheck>> check(QString) override
    {
        calls.append(QStringLiteral("check"));
        if (holdCheck)
            co_await held();
        co_return std::optional<BrowserHandoffCheck>(checkAnswer); // a copy: co_return moves from lvalues
    }
    QCoro::Task<void> saveLogin(QString site, QString username, QString password) override
    {
        calls.append(QStringLiteral("saveLogin"));
        logins.append({std::move(site), std::move(username), std::move(password)});
        if (holdSave)
            co_await held();
        if (saveError)
            throw std::runtime_error(saveError->toStdString());
    }

    // Every text event's text, in the order sent.
    QStringList sentTexts() const
    {
        QStringList texts;
        for (const auto &batch : batches)
            for (const HandoffInputEvent &event : batch)
                if (event.b64)
                    texts.append(QString::fromUtf8(QByteArray::fromBase64(event.b64->toLatin1())));
        return texts;
    }
    // "t" or "t:detail" of every event sent, batches joined by "|".
    QString sentShape() const
    {
        QStringList shapes;
        for (const auto &batch : batches) {
            QStringList items;
            for (const HandoffInputEvent &event : batch) {
                QString item = event.t;
                if (event.key)
                    item += QLatin1Char(':') + *event.key;
                else if (event.b64)
                    item += QLatin1Char(':') + QString::fromUtf8(QByteArray::fromBase64(event.b64->toLatin1()));
                else if (event.dx)
                    item += QStringLiteral(":%1,%2").arg(*event.dx).arg(*event.dy);
                else if (event.x)
                    item += QStringLiteral(":%1,%2").arg(*event.x).arg(*event.y);
                items.append(item);
            }
            shapes.append(items.join(QLatin1Char(' ')));
        }
        return shapes.join(QStringLiteral(" | "));
    }

private:
    template <typename T>
    using Waiting = std::deque<Completion<Outcome<T>>>;

    template <typename T>
    static Completion<Outcome<T>> takeFirst(Waiting<T> &waiting)
    {
        if (waiting.empty())
            throw std::logic_error("no request waits for an answer");
        Completion<Outcome<T>> first = waiting.front();
        waiting.pop_front();
        return first;
    }
    template <typename T>
    static QCoro::Task<Outcome<T>> waitFor(Waiting<T> &waiting, CancellationToken token)
    {
        Completion<Outcome<T>> answer;
        waiting.push_back(answer);
        const CancellationRegistration registration
            = token.onCancelled([answer] { answer.complete(OperationCancelled()); });
        Outcome<T> outcome = co_await answer.wait();
        std::erase_if(waiting, [&](const Completion<Outcome<T>> &entry) { return entry.isCompleted(); });
        co_return outcome;
    }
    template <typename T>
    static T unwrap(Outcome<T> outcome)
    {
        if (auto *error = std::get_if<BrowserHandoffError>(&outcome))
            throw *error;
        if (std::holds_alternative<OperationCancelled>(outcome))
            throw OperationCancelled();
        return std::get<T>(std::move(outcome));
    }
    QCoro::Task<void> held()
    {
        Completion<bool> gate;
        m_held.append(gate);
        co_await gate.wait();
    }

    Waiting<BrowserHandoffStatus> m_statuses;
    Waiting<BrowserHandoffFrame> m_frames;
    QList<Completion<bool>> m_held;
};

} // namespace quillstead::test
