#include "core/Actions/Plugins/ActionPluginFactory.h"

#include "core/Actions/ActionTags/ActionTagPrompt.h"
#include "core/Actions/Plugins/CardPlans.h"
#include "core/Chat/Payloads/CardKinds.h"

#include <type_traits>

namespace quillstead::ActionPluginFactory {

namespace {

const QString notAvailable = QStringLiteral("not available on this computer yet");

// Why a proposal tag's immediate execution refuses: its cards come from the proposal passes.
QString proposalRefusal(const QString &tag)
{
    // Three kinds have their own wording; every other tag gets the last sentence. The text is used
    // as the execution's error, while its result line stays empty.
    if (tag == CardKind<ConnectIntegrationPayload>::tag())
        return tag + QStringLiteral(" uses propose path");
    if (tag == CardKind<IntegrationWritePayload>::tag())
        return tag + QStringLiteral(" uses propose/apply path");
    if (tag == CardKind<ApprovalRequestPayload>::tag())
        return tag + QStringLiteral(" uses the propose/apply path");
    return tag + QStringLiteral(" plugin uses propose/apply path");
}

// Reads a tag's fields into a payload or an error line, without suspending.
template <typename P>
using Builder = std::function<PlanParseResult<P>(const TagFields &)>;

// A core builder's outcome as the plan result of its payload type.
template <typename P>
Builder<P> fromCore(TagProposalParser::Outcome (*build)(const TagFields &))
{
    // Only the function pointer is captured, so the builder can be copied and kept for as long as
    // a plugin lives.
    return [build](const TagFields &fields) {
        const TagProposalParser::Outcome outcome = build(fields);
        // An outcome that calls itself a proposal but has no payload counts as an error, so the
        // dereference below always has a value.
        if (!outcome.isProposal() || !outcome.payload)
            return PlanParseResult<P>::error(outcome.error);
        // The core builder must make the payload type P; std::get throws if the variant holds
        // another.
        return PlanParseResult<P>::proposal(std::get<P>(*outcome.payload));
    };
}

// A proposal plugin that does half the work: propose() runs the given builder, and the inherited
// proposePayload() makes its result a card or a failure line. execute() and apply() only report
// failure.
template <typename P>
class StandInProposalPlugin final : public ProposalPlugin<P>
{
public:
    // m_fragment is read from m_tag and not from the parameter, which has been moved from by then.
    // This needs m_tag declared before m_fragment, as members are set in the order of their
    // declaration.
    StandInProposalPlugin(QString tag, Builder<P> build)
        : m_tag(std::move(tag))
        , m_fragment(ActionTagPrompt::fragment(m_tag))
        , m_build(std::move(build))
    {
    }

    QString tagName() const override { return m_tag; }
    QString systemPromptFragment() const override { return m_fragment; }
    QCoro::Task<ActionExecution> execute(TagFields, PolicyContext) override
    {
        co_return ActionExecution::failed(QString(), proposalRefusal(m_tag));
    }
    QCoro::Task<PlanParseResult<P>> propose(TagFields fields) override { co_return m_build(fields); }
    // Gives back no payload, which means that only the status and the error changed.
    QCoro::Task<ProposalApplication> apply(P, PolicyContext) override
    {
        co_return ProposalApplication{ProposalStatus::failed, notAvailable};
    }

private:
    QString m_tag;
    QString m_fragment;
    Builder<P> m_build;
};

// An immediate tag with nothing behind it yet: every execution
// refuses with the given line and error.
class RefusingPlugin final : public ActionPlugin
{
public:
    RefusingPlugin(QString tag, QString line, QString error)
        : m_tag(std::move(tag))
        , m_fragment(ActionTagPrompt::fragment(m_tag))
        , m_line(std::move(line))
        , m_error(std::move(error))
    {
    }

    QString tagName() const override { return m_tag; }
    QString systemPromptFragment() const override { return m_fragment; }
    QCoro::Task<ActionExecution> execute(TagFields, PolicyContext) override
    {
        co_return ActionExecution::failed(m_line, m_error);
    }

private:
    QString m_tag;
    QString m_fragment;
    QString m_line;
    QString m_error;
};

// Hides the payload type, so plugins of different kinds fit in one registry.
template <typename P>
std::unique_ptr<ActionPlugin> proposing(const QString &tag, Builder<P> build)
{
    return std::make_unique<StandInProposalPlugin<P>>(tag, std::move(build));
}

// The kind's plan as the plan result of its payload type.
template <typename P>
Builder<P> plan()
{
    // The type_identity argument only selects the overload for P. Some plans return a core outcome
    // and others the plan result itself; if constexpr compiles just the branch that fits the kind.
    const auto read = CardPlans::plan(std::type_identity<P>());
    if constexpr (CardPlans::readsIntoOutcome<P>)
        return fromCore<P>(read);
    else
        return read;
}

// The stand-in plugin of a tag of the proposal pass; none for the reply picker, which the interceptor
// builds in core.
template <std::size_t I = 0>
std::unique_ptr<ActionPlugin> proposingPluginOf(const QString &tag)
{
    // Ends the recursion over the kinds. It must be if constexpr, because naming the alternative
    // at the index one past the last would not compile.
    if constexpr (I == std::variant_size_v<CardKinds>) {
        return nullptr;
    } else {
        using P = std::variant_alternative_t<I, CardKinds>;
        // Decided at compile time, so kinds of other passes and the reply picker need no plan at
        // all. The tag itself is compared at run time, and the first kind that matches wins.
        if constexpr (CardKind<P>::pass == CardTagPass::proposal && !std::is_same_v<P, ReplyTargetPickerPayload>) {
            if (tag == CardKind<P>::tag())
                return proposing<P>(tag, plan<P>());
        }
        return proposingPluginOf<I + 1>(tag);
    }
}

} // namespace

const QStringList &registryTags()
{
    // The order their blocks run and their prompt fragments stand in; every tag of the proposal pass the
    // list does not name follows, so a new kind's plugin is asked for without an edit here.
    static const QStringList tags = [] {
        // Name a tag only once here: the loop below checks just the tags it adds, and registry()
        // would make two plugins for a tag listed twice.
        QStringList out = {
            QStringLiteral("message"),
            QStringLiteral("imessage"),
            CardKind<SlackProposalPayload>::tag(),
            CardKind<EmailProposalPayload>::tag(),
            CardKind<GmailModifyProposalPayload>::tag(),
            CardKind<LinearIssueProposalPayload>::tag(),
            CardKind<BrowserHandoffProposalPayload>::tag(),
            CardKind<BrowserApprovalProposalPayload>::tag(),
            CardKind<VaultRequestProposalPayload>::tag(),
            QStringLiteral("outlook"),
            QStringLiteral("teams"),
            CardKind<CalendarProposalPayload>::tag(),
            CardKind<DriveProposalPayload>::tag(),
            QStringLiteral("remember"),
            CardKind<ReminderProposalPayload>::tag(),
            CardKind<CronProposalPayload>::tag(),
            CardKind<ConnectIntegrationPayload>::tag(),
            CardKind<IntegrationWritePayload>::tag(),
            CardKind<ApprovalRequestPayload>::tag(),
        };
        // The reply picker has no plugin: the interceptor builds its card in core.
        for (const QString &tag : CardKindTable::proposalTags())
            if (!out.contains(tag) && tag != CardKind<ReplyTargetPickerPayload>::tag())
                out.append(tag);
        return out;
    }();
    return tags;
}

// Used twice: make() gives these tags the refusal about sending, and promptFragments() leaves them
// out. Being listed here does not register a tag; registryTags() must name it too.
const QStringList &directSendTags()
{
    static const QStringList tags
        = {QStringLiteral("message"), QStringLiteral("imessage"), QStringLiteral("outlook"), QStringLiteral("teams")};
    return tags;
}

// Card kinds are tried first, so a tag that has one gets its proposing plugin even if a later
// branch would match as well. A tag nobody knows gives nullptr.
std::unique_ptr<ActionPlugin> make(const QString &tag)
{
    if (std::unique_ptr<ActionPlugin> proposal = proposingPluginOf(tag))
        return proposal;
    if (tag == QLatin1String("remember")) {
        const QString line = QStringLiteral("_✗ Couldn't remember that — contact memory isn't available_");
        // The same line serves as the text in the reply and as the logged error.
        return std::make_unique<RefusingPlugin>(tag, line, line);
    }
    if (directSendTags().contains(tag)) {
        const QString line = QStringLiteral("_✗ Message not sent — sending isn't available on this computer yet_");
        return std::make_unique<RefusingPlugin>(tag, line, line);
    }
    return nullptr;
}

// A tag for which the maker returns nullptr is skipped, so the registry can be shorter than
// registryTags() and positions in the two need not match. The order stays the same.
Registry registry(const Make &make)
{
    Registry plugins;
    for (const QString &tag : registryTags()) {
        if (std::unique_ptr<ActionPlugin> plugin = make(tag))
            plugins.push_back(std::move(plugin));
    }
    return plugins;
}

QStringList promptFragments(const Registry &registry)
{
    QStringList fragments;
    for (const std::unique_ptr<ActionPlugin> &plugin : registry) {
        // The direct-send plugins stay registered and still answer their tags with a refusal; only
        // their prompt text is held back. The test uses the plugin's own tagName(), which a
        // maker's plugin may choose freely.
        if (!directSendTags().contains(plugin->tagName()))
            fragments.append(plugin->systemPromptFragment());
    }
    return fragments;
}

} // namespace quillstead::ActionPluginFactory
