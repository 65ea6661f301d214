#pragma once

// A proposal plugin for chat tests: it proposes as the application's own plugin of its tag does,
// and its apply records the payload, can wait for the test, can write to a loopback peer (whose
// answer the organisation-policy observer reads, as every backend client's) and answers what the
// test scripted. The script is shared, so a test changes it between applies. Header-only.

#include "core/Actions/Plugins/ActionPluginFactory.h"
#include "core/Services/Async/Completion.h"
#include "core/Services/Http/HttpClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QUrl>
#include <memory>
#include <optional>

namespace quillstead::test {

template <typename P>
struct ProposalScript
{
    ProposalApplication answer{ProposalStatus::applied, std::nullopt, std::nullopt};
    // Posted to before answering; a non-2xx answer fails the apply with "HTTP <status>".
    std::optional<QUrl> writeTo;
    // Held here until the test completes it.
    std::optional<Completion<bool>> gate;
    // Throws instead of answering.
    bool throws = false;
    QList<P> applied; // every payload apply received, in order
};

template <typename P>
class ScriptedProposalPlugin final : public ProposalPlugin<P>
{
public:
    ScriptedProposalPlugin(QString tag, std::shared_ptr<ProposalScript<P>> script)
        : m_tag(std::move(tag))
        , m_own(ActionPluginFactory::make(m_tag))
        , m_script(std::move(script))
    {
    }

    QString tagName() const override { return m_tag; }
    QString systemPromptFragment() const override { return m_own->systemPromptFragment(); }
    QCoro::Task<ActionExecution> execute(TagFields fields, PolicyContext context) override
    {
        return m_own->execute(std::move(fields), std::move(context));
    }
    QCoro::Task<PlanParseResult<P>> propose(TagFields fields) override
    {
        return dynamic_cast<ProposalPlugin<P> &>(*m_own).propose(std::move(fields));
    }
    QCoro::Task<ProposalApplication> apply(P payload, PolicyContext context) override
    {
        const std::shared_ptr<ProposalScript<P>> script = m_script;
        script->applied.append(payload);
        if (script->gate)
            co_await script->gate->wait();
        if (script->writeTo) {
            HttpRequest request;
            request.method = "POST";
            request.url = *script->writeTo;
            request.setHeader("Authorization", "Bearer test-token");
            request.setJsonBody(QJsonDocument(QJsonObject{{QStringLiteral("tag"), m_tag}}));
            const HttpResponse response = co_await HttpClient::send(request);
            PolicyResponseObserver::observe(response.status, response.body, context);
            if (!response.isSuccess())
                co_return ProposalApplication{ProposalStatus::failed, QStringLiteral("HTTP %1").arg(response.status),
                                              std::nullopt};
        }
        if (script->throws)
            throw std::runtime_error("scripted failure");
        co_return ProposalApplication(script->answer);
    }

private:
    QString m_tag;
    std::unique_ptr<ActionPlugin> m_own;
    std::shared_ptr<ProposalScript<P>> m_script;
};

// The application's plugins, with `tag` answered by a scripted proposal plugin.
template <typename P>
ActionPluginFactory::Make withScriptedProposal(const QString &tag, std::shared_ptr<ProposalScript<P>> script,
                                               ActionPluginFactory::Make others = ActionPluginFactory::make)
{
    return [tag, script, others](const QString &asked) -> std::unique_ptr<ActionPlugin> {
        if (asked == tag)
            return std::make_unique<ScriptedProposalPlugin<P>>(tag, script);
        return others(asked);
    };
}

} // namespace quillstead::test
