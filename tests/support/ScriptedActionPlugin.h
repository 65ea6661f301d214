#pragma once

// Action plugins for interception tests: each answers with a scripted execution, records every call
// in a log shared with the test, and can hold its execution until the test releases it. A factory
// gives these for the tags a test scripts and the stand-ins for the rest. Header-only.

#include "core/Actions/Plugins/ActionPluginFactory.h"
#include "core/Services/Async/Completion.h"

#include <QHash>
#include <QList>
#include <memory>
#include <optional>

namespace quillstead::test {

struct PluginCall
{
    QString tag;
    TagFields fields;
};
using PluginCallLog = std::shared_ptr<QList<PluginCall>>;

class ScriptedActionPlugin final : public ActionPlugin
{
public:
    ScriptedActionPlugin(QString tag, ActionExecution answer, PluginCallLog log,
                         std::optional<Completion<bool>> gate = std::nullopt)
        : m_tag(std::move(tag))
        , m_answer(std::move(answer))
        , m_log(std::move(log))
        , m_gate(std::move(gate))
    {
    }

    QString tagName() const override { return m_tag; }
    QString systemPromptFragment() const override { return QStringLiteral("Teaches ") + m_tag + u'.'; }
    QCoro::Task<ActionExecution> execute(TagFields fields, PolicyContext) override
    {
        m_log->append({m_tag, fields});
        if (m_gate)
            co_await m_gate->wait();
        // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return.
        co_return ActionExecution(m_answer);
    }

private:
    QString m_tag;
    ActionExecution m_answer;
    PluginCallLog m_log;
    std::optional<Completion<bool>> m_gate;
};

// Scripted plugins for the tags in `answers` (held on `gate` when given), stand-ins for the others.
inline ActionPluginFactory::Make scriptedPlugins(QHash<QString, ActionExecution> answers, PluginCallLog log,
                                                 std::optional<Completion<bool>> gate = std::nullopt)
{
    return [answers = std::move(answers), log = std::move(log),
            gate](const QString &tag) -> std::unique_ptr<ActionPlugin> {
        if (const auto answer = answers.constFind(tag); answer != answers.cend())
            return std::make_unique<ScriptedActionPlugin>(tag, *answer, log, gate);
        return ActionPluginFactory::make(tag);
    };
}

} // namespace quillstead::test
