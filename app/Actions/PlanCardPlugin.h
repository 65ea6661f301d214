#pragma once

// A tag whose cards come from a plan's parser: it teaches the action-tag prompt's paragraph of the
// tag, refuses immediate execution and proposes what the parser makes of the fields. Subclasses
// carry out an approved card.

#include "core/Actions/ActionTags/ActionTagPrompt.h"
#include "core/Actions/Plugins/ActionPlugin.h"

namespace quillstead {

template <typename P>
class PlanCardPlugin : public ProposalPlugin<P>
{
public:
    using Parse = PlanParseResult<P> (*)(const TagFields &);

    explicit PlanCardPlugin(Parse parse)
        : m_parse(parse)
    {
    }

    QString systemPromptFragment() const override { return ActionTagPrompt::fragment(this->tagName()); }
    // The tag's cards come from the proposal pass: an immediate execution always fails.
    QCoro::Task<ActionExecution> execute(TagFields, PolicyContext) override
    {
        co_return ActionExecution::failed(QString(),
                                          this->tagName() + QStringLiteral(" plugin uses propose/apply path"));
    }
    QCoro::Task<PlanParseResult<P>> propose(TagFields fields) override { co_return m_parse(fields); }

private:
    Parse m_parse;
};

} // namespace quillstead
