/*
 * Builds a calendar card from a tag and, once it is approved, creates the event. `propose` turns
 * attendee names into addresses before the card exists, so `apply` works with finished addresses.
 * `apply` then takes one of two paths by account: "apple" goes through the policy gate here and
 * into the local calendar, while other accounts go to the core applier. Names that led to a
 * successful remote event are reported back to the resolver as confirmed.
 */
#include "app/Actions/CalendarPlugin.h"

#include "app/Services/LocalSources/EventKitService.h"
#include "core/Actions/ActionTags/ActionTagPrompt.h"
#include "core/Actions/ActionTags/ProposalBuilders.h"
#include "core/Actions/Appliers/ProposalAppliers.h"
#include "core/Actions/Policy/ClientActionGate.h"
#include "core/Services/Contacts/ContactResolving.h"

namespace quillstead {

namespace {

// Calendar invitations resolve names among mail contacts.
const QString resolverChannel = QStringLiteral("gmail");

using Attendee = CalendarProposalPayload::Attendee;
using Proposed = PlanParseResult<CalendarProposalPayload>;

// Status and error are read from the payload itself, so the result and the card inside it cannot
// disagree.
ProposalApplication finished(const CalendarProposalPayload &payload)
{
    return {payload.status, payload.errorMessage, ChatPayload(payload)};
}

ProposalApplication failed(CalendarProposalPayload &payload, const QString &text)
{
    markFailed(payload, text);
    return finished(payload);
}

// The line of a name the resolver could not turn into one address; nothing when it could.
std::optional<QString> unresolvedLine(const QString &name, const ContactResolution &resolution)
{
    switch (resolution.kind()) {
    case ContactResolution::Kind::resolved:
        return std::nullopt;
    case ContactResolution::Kind::needsDisambiguation: {
        QStringList names;
        // At most the first three candidates are named: with five matches the line shows three.
        for (const ResolvedContact &candidate : resolution.candidates().mid(0, 3))
            names.append(candidate.displayName);
        return QStringLiteral("_⚠ Multiple matches for ") + name + QStringLiteral(": ")
            + names.join(QStringLiteral(", ")) + QStringLiteral(". Be more specific._");
    }
    case ContactResolution::Kind::notFound:
        break;
    }
    return QStringLiteral("_✗ Couldn't find ") + name + QStringLiteral(" in your contacts_");
}

} // namespace

CalendarPlugin::CalendarPlugin(PluginServices services)
    : m_services(std::move(services))
{
}

QString CalendarPlugin::systemPromptFragment() const
{
    return ActionTagPrompt::fragment(tagName());
}

QCoro::Task<ActionExecution> CalendarPlugin::execute(TagFields, PolicyContext)
{
    // This tag has no direct execution; a call here gets a failure instead of an event.
    co_return ActionExecution::failed(QString(), QStringLiteral("calendar plugin uses propose/apply path"));
}

QCoro::Task<Proposed> CalendarPlugin::propose(TagFields fields)
{
    // The core builder checks the fields, picks the account and keeps the attendee pieces in order;
    // here the names among them become addresses.
    const TagProposalParser::Outcome built = TagProposalParser::proposeCalendar(fields);
    // Both parts are tested because the payload is dereferenced just below. The builder's own
    // error text goes to the card unchanged.
    if (!built.isProposal() || !built.payload)
        co_return Proposed::error(built.error);
    CalendarProposalPayload payload = std::get<CalendarProposalPayload>(*built.payload);

    // The title and description give the resolver some context for choosing between contacts.
    // Missing fields read as empty strings, so with neither present the hint is a single space.
    const QString hint = fields.value(QStringLiteral("title")).trimmed() + QLatin1Char(' ')
        + fields.value(QStringLiteral("description")).trimmed();
    const auto context = fields.constFind(QStringLiteral("context"));
    // An absent context is passed on as no value, which keeps it apart from one that is present
    // but empty.
    const std::optional<MessageCategory> category
        = MessageCategories::fromRawIfKnown(context == fields.cend() ? std::nullopt : std::optional<QString>(*context));

    // The resolved list is built separately and replaces the original only at the end. Order is
    // kept, and the first name that fails abandons the whole proposal, so no card is made with
    // some attendees unresolved.
    QList<Attendee> attendees;
    for (const Attendee &piece : std::as_const(payload.attendees)) {
        const QString written = piece.email;
        // Anything containing an @ is taken as an address and used as both email and display name.
        // `apply` relies on the two being equal to recognise attendees that were never looked up.
        if (written.contains(QLatin1Char('@'))) {
            attendees.append({written, written});
            continue;
        }
        const ContactResolution resolution
            = co_await m_services.resolver.resolve(written, resolverChannel, hint, category);
        if (std::optional<QString> line = unresolvedLine(written, resolution))
            co_return Proposed::error(std::move(*line));
        // The dereference depends on the check above: `unresolvedLine` returns nothing only for
        // the resolved kind.
        const ResolvedContact &contact = *resolution.contact();
        // A contact can be found and still have no address, so this needs its own refusal.
        if (!contact.gmailAddress || contact.gmailAddress->isEmpty())
            co_return Proposed::error(QStringLiteral("_✗ ") + contact.displayName
                                      + QStringLiteral(" has no email address on file_"));
        attendees.append({*contact.gmailAddress, contact.displayName});
    }
    payload.attendees = attendees;
    co_return Proposed::proposal(std::move(payload));
}

QCoro::Task<ProposalApplication> CalendarPlugin::apply(CalendarProposalPayload payload, PolicyContext context)
{
    payload.status = ProposalStatus::executing;
    if (payload.account == QLatin1String("apple")) {
        // The local path never reaches the core applier, which does its own gating, so the policy
        // must be enforced here before anything is written.
        const std::optional<QString> refused
            = co_await ClientActionGate::enforce(ClientWriteAction::calendarWrite(QStringLiteral("apple")), context);
        if (refused)
            co_return failed(payload, *refused);
        co_return applyOnThisComputer(std::move(payload));
    }

    const ApplyOutcome outcome = co_await m_services.appliers.applyCalendar(payload, std::move(context));
    // Names are confirmed only after the event went through, so a failed attempt teaches the
    // resolver nothing.
    if (outcome.isApplied()) {
        // Attendees written as addresses were never looked up; there is nothing to confirm.
        for (const Attendee &attendee : std::as_const(payload.attendees)) {
            if (attendee.email != attendee.displayName)
                m_services.resolver.recordConfirmation(attendee.displayName, resolverChannel, attendee.email);
        }
    }
    co_return finished(payload);
}

ProposalApplication CalendarPlugin::applyOnThisComputer(CalendarProposalPayload payload)
{
    // Access is asked for its side effect only: without it the create says why.
    (void)m_services.eventKit.ensureEventsAccess();
    // An `EventKitError` message is shown as it stands; the other two kinds get the prefix that
    // says which calendar failed. Each failure returns at once, so the applied mark below is
    // reached only when the create did not throw.
    try {
        (void)m_services.eventKit.createEvent(payload.title, payload.startIso, payload.endIso, payload.description,
                                              std::nullopt);
    } catch (const EventKitService::EventKitError &error) {
        return failed(payload, error.message());
    } catch (const CalendarStoreError &error) {
        return failed(payload, localFailurePrefix + error.text());
    } catch (const std::exception &error) {
        return failed(payload, localFailurePrefix + QString::fromUtf8(error.what()));
    }
    markApplied(payload);
    return finished(payload);
}

} // namespace quillstead
