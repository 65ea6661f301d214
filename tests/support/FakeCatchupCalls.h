/*
 * Takes the place of the shared CatchupSkillsCalls instance for as long as the fake lives. Each of
 * the three requests records its arguments, copies its answer, waits on the gate if one is set,
 * and then throws or returns. Because the answer is fixed before the wait, changing it while a
 * call is held affects later calls only.
 */
#pragma once

// In-memory catch-up calls of the chat API for view-model tests: scripted answers, every call
// recorded, and a gate that holds a call until the test releases it. Installed for the scope.

#include "core/Actions/Skills/CatchupSkillsCalls.h"
#include "core/Services/Async/Completion.h"
#include "core/Services/Config/SharedInstance.h"

#include <QList>

#include <optional>
#include <variant>

namespace quillstead::test {

class FakeCatchupCalls final : public CatchupSkillsCalls
{
public:
    struct DraftCall
    {
        QList<IMessageCandidate> candidates;
        int contextLimit = 0;
    };
    struct RewriteCall
    {
        QString draft;
        QString instruction;
        std::optional<QStringList> drafts;
    };

    FakeCatchupCalls() = default;

    bool configured = true;
    // One answer per draft request in order (the last repeats); a CatchupCallFailure fails it.
    QList<std::variant<QList<IMessageCatchup::DraftResult>, CatchupCallFailure>> draftAnswers;
    // One answer for every rewrite until the test changes it, unlike the list for drafts.
    std::variant<CatchupRewrite, CatchupCallFailure> rewriteAnswer = CatchupRewrite{QStringLiteral("rewritten"), {}};
    std::variant<CatchupSuppression, CatchupCallFailure> suppressionAnswer
        = CatchupSuppression{QStringLiteral("r1"), {}, {}, QStringLiteral("Less from them"), {}, {}};
    // One gate for all three requests; with none set, they answer without waiting.
    std::optional<Completion<bool>> gate;

    QList<DraftCall> draftCalls;
    QList<RewriteCall> rewriteCalls;
    QList<QString> suppressionCalls;

    bool isConfigured() const override { return configured; }

    QCoro::Task<QList<IMessageCatchup::DraftResult>> draftIMessageCatchup(QList<IMessageCandidate> candidates,
                                                                          int contextLimit) override
    {
        draftCalls.append({candidates, contextLimit});
        // This call is already recorded, so the size counts it. With two answers, the first call
        // reads index min(1, 2) - 1 = 0 and the third min(3, 2) - 1 = 1, the last one again. With
        // no answers, the variant's default is an empty result list, which is a success.
        const auto answer = draftAnswers.isEmpty()
            ? decltype(draftAnswers)::value_type{}
            : draftAnswers.at(std::min<qsizetype>(draftCalls.size(), draftAnswers.size()) - 1);
        if (gate)
            co_await gate->wait();
        if (const auto *failure = std::get_if<CatchupCallFailure>(&answer))
            throw *failure;
        co_return std::get<QList<IMessageCatchup::DraftResult>>(answer);
    }

    QCoro::Task<CatchupRewrite> rewriteCatchupDraft(QString draft, QString instruction, QString, QString, QString,
                                                    QString, QString, std::optional<QStringList> drafts,
                                                    std::optional<QStringList>) override
    {
        // The unnamed parameters are not kept, so a test can check only these three.
        rewriteCalls.append({draft, instruction, drafts});
        const auto answer = rewriteAnswer;
        if (gate)
            co_await gate->wait();
        if (const auto *failure = std::get_if<CatchupCallFailure>(&answer))
            throw *failure;
        co_return std::get<CatchupRewrite>(answer);
    }

    QCoro::Task<CatchupSuppression> createCatchupSuppression(QString senderEmail, std::optional<QString>,
                                                             std::optional<QString>, std::optional<QString>) override
    {
        suppressionCalls.append(senderEmail);
        const auto answer = suppressionAnswer;
        if (gate)
            co_await gate->wait();
        if (const auto *failure = std::get_if<CatchupCallFailure>(&answer))
            throw *failure;
        co_return std::get<CatchupSuppression>(answer);
    }

private:
    // Declared last, so it is set up after the answers and records above and taken down before
    // them; the override is never in place without them.
    SharedInstance<CatchupSkillsCalls>::ScopedOverride m_installed{this};
};

} // namespace quillstead::test
