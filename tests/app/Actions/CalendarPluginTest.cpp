/*
 * Drives the calendar plugin through its two separate steps: proposing, which turns tag fields
 * into a pending payload or one error line, and applying, which writes a payload to this
 * computer's calendar or to a provider. The fixture wires the plugin to a scripted contact
 * resolver, an in-memory calendar and a local backend that plays the provider routes, so a test
 * can set up an answer, run one step and then read what was recorded. The proposal tests pin
 * trimming, account choice and the order of checks; the apply tests pin the resulting status,
 * error text, meeting link and requests. Most tables share one fixture across their rows, so
 * recorded state has to be cleared or set again inside the loop.
 */
#include "app/Actions/CalendarPlugin.h"

#include "app/Services/LocalSources/EventKitService.h"
#include "platform/Calendar/InMemoryCalendarStore.h"
#include "tests/core/Actions/Appliers/AppliersFixture.h"
#include "tests/support/ScriptedContactResolver.h"
#include "tools/devbackend/CalendarRoutes.h"

using namespace quillstead;
using devbackend::CalendarApi;
using devbackend::ProviderFailure;
using test::ScriptedContactResolver;
using Attendee = CalendarProposalPayload::Attendee;

namespace {

// Both times carry seconds and an offset, the form the proposal check accepts. 14:00 at -07:00 is
// 21:00 UTC, which is what the local calendar test expects to find stored.
const QString start = QStringLiteral("2026-05-20T14:00:00-07:00");
const QString end = QStringLiteral("2026-05-20T15:00:00-07:00");

// Members are initialised in declaration order, and the order here matters: the plugin is built
// from the appliers, resolver and event service above it. Destruction runs the other way, so the
// plugin goes before the things it was given.
class CalendarPluginTest : public test::AppliersFixture
{
protected:
    // Answers lookups from a table keyed by the written name and records each lookup and
    // confirmation, so tests can check who was asked about as well as the result.
    ScriptedContactResolver resolver;
    // A borrowed view into the store for setting failures and reading events. The unique_ptr in
    // the next member takes ownership, so this must be declared first and must never be deleted
    // here.
    InMemoryCalendarStore *local = new InMemoryCalendarStore;
    EventKitService eventKit{std::unique_ptr<CalendarStore>(local)};
    // The provider calendars are the stand-in's own routes.
    ProposalAppliers appliers{base(), base(), ProviderHosts{base(), base()}};
    CalendarPlugin plugin{{.appliers = appliers, .resolver = resolver, .eventKit = eventKit}};

    // Blocks until the plugin's task has finished and returns the raw result, either a payload or
    // an error line. Tests of refusals use this one.
    PlanParseResult<CalendarProposalPayload> propose(TagFields fields)
    {
        return test::waitForTask(plugin.propose(std::move(fields)));
    }
    // For fields that should be accepted. A refusal is reported with its error line and yields a
    // default payload, so the calling test carries on and fails on its checks instead of reading
    // an empty optional.
    CalendarProposalPayload proposed(TagFields fields)
    {
        const auto result = propose(std::move(fields));
        EXPECT_TRUE(result.payload()) << (result.errorLine() ? result.errorLine()->toStdString() : std::string());
        return result.payload() ? *result.payload() : CalendarProposalPayload();
    }
    // Applies without a preceding propose, which lets a test hand in payloads that a proposal
    // would not have produced. The default context is empty.
    ProposalApplication apply(const CalendarProposalPayload &payload, PolicyContext context = {})
    {
        return test::waitForTask(plugin.apply(payload, std::move(context)));
    }
    // Takes the calendar payload out of the finished application. A missing payload fails the test
    // and gives a default one; a payload of another kind would make std::get throw.
    static CalendarProposalPayload written(const ProposalApplication &application)
    {
        EXPECT_TRUE(application.payload);
        return application.payload ? std::get<CalendarProposalPayload>(*application.payload)
                                   : CalendarProposalPayload();
    }
    // Builds a pending payload as if it had been proposed. An empty account is passed on as it is,
    // to show which provider apply picks by itself.
    static CalendarProposalPayload event(std::optional<QString> account, QList<Attendee> attendees = {})
    {
        CalendarProposalPayload payload(QStringLiteral("Sync"), start, end, QStringLiteral("Agenda"), attendees,
                                        std::nullopt, ProposalStatus::pending);
        payload.account = std::move(account);
        // An old link is planted on purpose: afterwards a test can tell whether apply replaced it,
        // cleared it or left it alone.
        payload.conferencingUrl = QStringLiteral("https://old.example/meet");
        return payload;
    }
    // A complete, valid tag plus extras. The title has blanks around it, so every accepted
    // proposal built from it also goes through trimming.
    static TagFields tag(std::initializer_list<std::pair<QString, QString>> extra)
    {
        TagFields fields{{QStringLiteral("title"), QStringLiteral(" Sync ")},
                         {QStringLiteral("start"), start},
                         {QStringLiteral("end"), end}};
        // An extra with the same key replaces the default, which is how the field checks swap in a
        // bad start or end.
        for (const auto &[key, value] : extra)
            fields.insert(key, value);
        return fields;
    }
};

// Even a complete tag is refused by the immediate path, so a calendar tag in a reply cannot create
// an event before its proposal is applied.
TEST_F(CalendarPluginTest, TheTagIsNeverExecutedAtOnce)
{
    EXPECT_EQ(plugin.tagName(), QStringLiteral("calendar"));
    EXPECT_TRUE(plugin.systemPromptFragment().contains(QStringLiteral("<calendar>")));
    EXPECT_EQ(test::waitForTask(plugin.execute(tag({}), {})),
              ActionExecution::failed(QString(), QStringLiteral("calendar plugin uses propose/apply path")));
}

// An entry that is already an address is used for both address and name without a lookup, while a
// name is replaced by the contact's address and full name.
TEST_F(CalendarPluginTest, NamesBecomeAddressesAndAddressesStayAsWritten)
{
    resolver.answers.insert(
        QStringLiteral("Marlo"),
        ContactResolution::resolved(ScriptedContactResolver::contact(
            QStringLiteral("c1"), QStringLiteral("Marlo Vance"), QStringLiteral("marlo@example.com"))));
    // The list splits at commas into four parts: empty, the address, blank and Marlo. The empty
    // and blank parts are dropped, leaving two attendees in their written order.
    const CalendarProposalPayload payload
        = proposed(tag({{QStringLiteral("attendees"), QStringLiteral(",ann@example.com,  ,Marlo")},
                        {QStringLiteral("description"), QStringLiteral("  ")},
                        {QStringLiteral("context"), QStringLiteral("Work")}}));
    EXPECT_EQ(payload.attendees,
              (QList<Attendee>{{QStringLiteral("ann@example.com"), QStringLiteral("ann@example.com")},
                               {QStringLiteral("marlo@example.com"), QStringLiteral("Marlo Vance")}}));
    EXPECT_EQ(payload.title, QStringLiteral("Sync"));
    // A description of blanks only becomes no description, not an empty one.
    EXPECT_EQ(payload.description, std::nullopt);
    // No account was written, so the proposal falls back to Google.
    EXPECT_EQ(payload.account, QStringLiteral("google"));
    EXPECT_EQ(payload.status, ProposalStatus::pending);
    // One lookup for two attendees: the address never reaches the resolver. This is an ASSERT
    // because the lines below index the first call.
    ASSERT_EQ(resolver.resolveCalls.size(), 1);
    EXPECT_EQ(resolver.resolveCalls[0].query, QStringLiteral("Marlo"));
    EXPECT_EQ(resolver.resolveCalls[0].channel, QStringLiteral("gmail"));
    EXPECT_EQ(resolver.resolveCalls[0].contextHint, QStringLiteral("Sync ")); // title, blank, no description
    EXPECT_EQ(resolver.resolveCalls[0].category, MessageCategory::work);
}

// The context serves two purposes: the payload keeps the raw text, blanks and case included, and
// the resolver gets a category only if that raw text matches a known word.
TEST_F(CalendarPluginTest, TheContextIsKeptAsWrittenAndOnlyAnExactWordIsACategory)
{
    struct Row
    {
        const char *name;
        std::optional<QString> context;
        std::optional<MessageCategory> category;
    };
    // Case is ignored but blanks are not: FAMILY gives the family category, whereas Work with
    // blanks around it gives none, although the payload still keeps it.
    const std::vector<Row> rows{
        {"upper case", QStringLiteral("FAMILY"), MessageCategory::family},
        {"blanks around", QStringLiteral(" Work "), std::nullopt},
        {"other word", QStringLiteral("school"), std::nullopt},
        {"missing", std::nullopt, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The resolver lives as long as the test, so without this the second row would count two
        // calls.
        resolver.resolveCalls.clear();
        TagFields fields = tag({{QStringLiteral("attendees"), QStringLiteral("Marlo")},
                                {QStringLiteral("description"), QStringLiteral(" Q3 plan ")}});
        // The key is left out altogether for the missing row, because an absent context has to
        // come back as nullopt and not as an empty string.
        if (row.context)
            fields.insert(QStringLiteral("context"), *row.context);
        resolver.answers.insert(QStringLiteral("Marlo"),
                                ContactResolution::resolved(ScriptedContactResolver::contact(
                                    QStringLiteral("c1"), QStringLiteral("Marlo"), QStringLiteral("m@example.com"))));
        EXPECT_EQ(proposed(fields).context, row.context);
        ASSERT_EQ(resolver.resolveCalls.size(), 1);
        EXPECT_EQ(resolver.resolveCalls[0].category, row.category);
        // Title and description are trimmed before they are joined with one blank, so the padded
        // description adds no extra spaces to the hint.
        EXPECT_EQ(resolver.resolveCalls[0].contextHint, QStringLiteral("Sync Q3 plan"));
    }
}

// Attendees are taken from left to right, and the first one without a usable address turns the
// whole proposal into an error line. No partial attendee list is proposed.
TEST_F(CalendarPluginTest, TheFirstNameThatCannotBeResolvedEndsTheProposal)
{
    // Five candidates, more than the message lists, so the cut to the first three shows. The
    // two-candidate answer below shows that a shorter list is printed whole.
    QList<ResolvedContact> five;
    for (const char *name : {"Sam A", "Sam B", "Sam C", "Sam D", "Sam E"})
        five.append(ScriptedContactResolver::contact(QString::fromUtf8(name), QString::fromUtf8(name),
                                                     QStringLiteral("s@x.example")));
    resolver.answers.insert(QStringLiteral("Sam"), ContactResolution::needsDisambiguation(five));
    resolver.answers.insert(QStringLiteral("Two"), ContactResolution::needsDisambiguation(five.mid(0, 2)));
    resolver.answers.insert(QStringLiteral("Lee"),
                            ContactResolution::resolved(
                                ScriptedContactResolver::contact(QStringLiteral("c2"), QStringLiteral("Lee Chen"))));
    // An address that is present but empty has to be treated like none at all; otherwise the event
    // would get an attendee who cannot be invited.
    resolver.answers.insert(QStringLiteral("Blank"),
                            ContactResolution::resolved(ScriptedContactResolver::contact(
                                QStringLiteral("c3"), QStringLiteral("Bo Blank"), QString())));
    struct Row
    {
        const char *name;
        QString attendees;
        QString line;
        // How many names were looked up before the proposal ended. It shows that later names are
        // not asked about once one has failed.
        qsizetype lookups;
    };
    // In the third row the address costs no lookup, Lee is found but has no address, and Sam is
    // never tried, so the count is 1. Zed has no entry in the answers and so stands for an unknown
    // name.
    const std::vector<Row> rows{
        {"several matches name the first three", QStringLiteral("Sam, Lee"),
         QStringLiteral("_⚠ Multiple matches for Sam: Sam A, Sam B, Sam C. Be more specific._"), 1},
        {"two matches", QStringLiteral("Two"),
         QStringLiteral("_⚠ Multiple matches for Two: Sam A, Sam B. Be more specific._"), 1},
        {"no address on file", QStringLiteral("a@example.com, Lee, Sam"),
         QStringLiteral("_✗ Lee Chen has no email address on file_"), 1},
        {"an empty address is none", QStringLiteral("Blank"),
         QStringLiteral("_✗ Bo Blank has no email address on file_"), 1},
        {"not found", QStringLiteral("Zed, Sam"), QStringLiteral("_✗ Couldn't find Zed in your contacts_"), 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        resolver.resolveCalls.clear();
        const auto result = propose(tag({{QStringLiteral("attendees"), row.attendees}}));
        ASSERT_TRUE(result.errorLine());
        EXPECT_EQ(*result.errorLine(), row.line);
        EXPECT_EQ(resolver.resolveCalls.size(), row.lookups);
    }
}

// An empty registry acts like a resolver that knows nobody: the user sees the ordinary not-found
// line, and the proposal neither crashes nor waits for a resolver.
TEST_F(CalendarPluginTest, WithoutAnInstalledResolverEveryNameIsUnknown)
{
    ContactResolverRegistry nothingInstalled;
    CalendarPlugin unresolved{{.appliers = appliers, .resolver = nothingInstalled, .eventKit = eventKit}};
    const auto result
        = test::waitForTask(unresolved.propose(tag({{QStringLiteral("attendees"), QStringLiteral("Marlo")}})));
    ASSERT_TRUE(result.errorLine());
    EXPECT_EQ(*result.errorLine(), QStringLiteral("_✗ Couldn't find Marlo in your contacts_"));
}

// A tag with unusable fields is refused before contacts are consulted. Zed is unknown to the
// resolver, so a lookup made too early would show up as a different error line.
TEST_F(CalendarPluginTest, FieldChecksComeBeforeAnyLookup)
{
    struct Row
    {
        const char *name;
        TagFields fields;
        QString line;
    };
    const QString missing = QStringLiteral("_✗ Calendar event failed: missing title, start, or end_");
    const QString naive
        = QStringLiteral("_✗ Calendar event failed: start/end must be ISO 8601 with a timezone offset_");
    // The last row has an offset but no seconds, 14:00-07:00, and is still refused with the same
    // line as a time without an offset.
    const std::vector<Row> rows{
        {"no end",
         {{QStringLiteral("title"), QStringLiteral("x")},
          {QStringLiteral("start"), start},
          {QStringLiteral("attendees"), QStringLiteral("Zed")}},
         missing},
        {"naive start",
         tag({{QStringLiteral("start"), QStringLiteral("2026-05-20T14:00:00")},
              {QStringLiteral("attendees"), QStringLiteral("Zed")}}),
         naive},
        {"end without seconds", tag({{QStringLiteral("end"), QStringLiteral("2026-05-20T14:00-07:00")}}), naive},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto result = propose(row.fields);
        ASSERT_TRUE(result.errorLine());
        EXPECT_EQ(*result.errorLine(), row.line);
    }
    // Checked once after the loop and never cleared in it, so a lookup in any row would fail here.
    EXPECT_TRUE(resolver.resolveCalls.isEmpty());
}

// Covers how the written account becomes one of apple, google or microsoft, and when the sending
// account is kept.
TEST_F(CalendarPluginTest, AccountsAndTheirSendingAccount)
{
    struct Row
    {
        const char *name;
        std::optional<QString> account;
        QString attendees;
        QString fromAccount;
        QString chosen;
        std::optional<QString> from;
    };
    // Account words are trimmed and matched without regard to case, and Outlook means microsoft.
    // Apple holds only without attendees: one attendee moves the event to Google. An unknown word
    // or a missing account also ends at Google. The sending account is trimmed, dropped for apple,
    // and blank text counts as none.
    const std::vector<Row> rows{
        {"Apple without attendees", QStringLiteral("Apple"), QString(), QStringLiteral("me@icloud.example"),
         QStringLiteral("apple"), std::nullopt},
        {"apple with an attendee goes to Google", QStringLiteral("apple"), QStringLiteral("a@example.com"), QString(),
         QStringLiteral("google"), std::nullopt},
        {"Outlook", QStringLiteral(" Outlook "), QString(), QStringLiteral(" me@corp.example "),
         QStringLiteral("microsoft"), QStringLiteral("me@corp.example")},
        {"icloud is not a provider", QStringLiteral("icloud"), QString(), QString(), QStringLiteral("google"),
         std::nullopt},
        {"missing", std::nullopt, QString(), QStringLiteral("   "), QStringLiteral("google"), std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The attendees and from_account keys are present in every row, often with empty text, so
        // these rows also show that an empty field acts like an absent one.
        TagFields fields
            = tag({{QStringLiteral("attendees"), row.attendees}, {QStringLiteral("from_account"), row.fromAccount}});
        if (row.account)
            fields.insert(QStringLiteral("account"), *row.account);
        const CalendarProposalPayload payload = proposed(fields);
        EXPECT_EQ(payload.account, row.chosen);
        EXPECT_EQ(payload.fromAccount, row.from);
    }
}

// The local calendar is written directly: success is reported without a meeting link being made
// and without a provider being contacted.
TEST_F(CalendarPluginTest, ThisComputersCalendarTakesTheEventWithoutAttendeesOrLink)
{
    // A proposal would have moved an apple event with an attendee to Google. Built by hand, it
    // shows that apply follows the account in the payload and does not choose again.
    const ProposalApplication done
        = apply(event(QStringLiteral("apple"), {{QStringLiteral("a@example.com"), QStringLiteral("a@example.com")}}));
    EXPECT_EQ(done.status, ProposalStatus::applied);
    EXPECT_EQ(done.error, std::nullopt);
    const CalendarProposalPayload payload = written(done);
    // No link is created on this path, so the one already in the payload stays untouched.
    EXPECT_EQ(payload.conferencingUrl, QStringLiteral("https://old.example/meet"));
    EXPECT_EQ(payload.status, ProposalStatus::applied);
    ASSERT_EQ(local->events.size(), 1);
    EXPECT_EQ(local->events[0].title, QStringLiteral("Sync"));
    EXPECT_EQ(local->events[0].notes, QStringLiteral("Agenda"));
    EXPECT_EQ(local->events[0].location, std::nullopt);
    // The offset is converted, not dropped: 14:00 plus seven hours is 21:00 UTC on the same day.
    EXPECT_EQ(local->events[0].start, QDateTime(QDate(2026, 5, 20), QTime(21, 0), Qt::UTC));
    // Neither an event request nor a token request was made, so a local event needs no connected
    // account.
    EXPECT_TRUE(devbackend::calendarRequests(backend).empty());
    EXPECT_TRUE(seen("/integrations/google/token").empty());
}

TEST_F(CalendarPluginTest, ThisComputersCalendarFailures)
{
    struct Row
    {
        const char *name;
        const char *policy;
        CalendarAuthorization access;
        std::optional<CalendarStoreError> failure;
        QString startIso;
        QString text;
    };
    using StoreKind = CalendarStoreError::Kind;
    // Each row stops the write at a different point: organisation policy, calendar permission,
    // reading the time, finding a calendar, and the write itself. Only the write failure passes
    // the store's own detail on to the user; the path given with the missing calendar does not
    // appear in its text.
    const std::vector<Row> rows{
        {"organisation gate", R"({"managed":true,"policy":{"capabilities":{"calendar_write":"blocked"}}})",
         CalendarAuthorization::fullAccess, std::nullopt, start,
         QStringLiteral("Your organization has turned this off.")},
        {"no access", "{}", CalendarAuthorization::denied, std::nullopt, start,
         QStringLiteral("Calendar access not granted.")},
        {"unreadable time", "{}", CalendarAuthorization::fullAccess, std::nullopt, QStringLiteral("2026-05-20 14:00"),
         QStringLiteral("Couldn't parse the event time.")},
        {"no calendar", "{}", CalendarAuthorization::fullAccess,
         CalendarStoreError(StoreKind::noWritableCollection, QStringLiteral("/x")), start,
         QStringLiteral("No writable calendar found on this computer.")},
        {"write fails", "{}", CalendarAuthorization::fullAccess,
         CalendarStoreError(StoreKind::writeFailed, QStringLiteral("cannot write /x: disk full")), start,
         QStringLiteral("Couldn't add to this computer's calendar: cannot write /x: disk full")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        setPolicy(row.policy);
        store.reset();
        // Access and failure are set in every row since all rows share one store. If the denial of
        // the second row stayed, the third could not be relied on to report its time error.
        local->eventsAccess = row.access;
        local->nextFailure = row.failure;
        CalendarProposalPayload payload = event(QStringLiteral("apple"));
        payload.startIso = row.startIso;
        const ProposalApplication done = apply(payload);
        EXPECT_EQ(done.status, ProposalStatus::failed);
        // The same text must be in the application's error and in the payload's errorMessage, so
        // the outcome and the card agree.
        EXPECT_EQ(done.error, row.text);
        EXPECT_EQ(written(done).errorMessage, row.text);
        EXPECT_EQ(written(done).conferencingUrl, QStringLiteral("https://old.example/meet"));
    }
    // After five failed attempts nothing may have been stored, whichever point stopped them.
    EXPECT_TRUE(local->events.isEmpty());
}

// With no account in the payload, apply goes to Google, asks for a meeting and replaces the old
// link with the new one.
TEST_F(CalendarPluginTest, GoogleInvitesResolvedPeopleWithAMeetingAndConfirmsThemOnce)
{
    const ProposalApplication done
        = apply(event(std::nullopt,
                      {{QStringLiteral("ann@example.com"), QStringLiteral("ann@example.com")},
                       {QStringLiteral("marlo@example.com"), QStringLiteral("Marlo Vance")}}));
    EXPECT_EQ(done.status, ProposalStatus::applied);
    const CalendarProposalPayload payload = written(done);
    EXPECT_TRUE(payload.conferencingUrl.value_or(QString()).startsWith(QStringLiteral("https://meet.")));
    // Ann's name is the same as her address, so there is no name to confirm. Marlo was resolved
    // from a name, and that pairing of name, channel and address is confirmed once after success.
    EXPECT_EQ(resolver.confirmations,
              (QList<ScriptedContactResolver::Recorded>{
                  {QStringLiteral("Marlo Vance"), QStringLiteral("gmail"), QStringLiteral("marlo@example.com")}}));
    const auto requests = devbackend::calendarRequests(backend);
    ASSERT_EQ(requests.size(), 1u);
    // Google mails the invitations because of sendUpdates=all and handles the conference part of
    // the request only with conferenceDataVersion=1. Losing either would still create an event,
    // but without invitations or without a link.
    EXPECT_EQ(requests[0].target, "/calendar/v3/calendars/primary/events?sendUpdates=all&conferenceDataVersion=1");
}

// The account type in the token answer decides whether an online meeting is requested: work or
// school accounts get a Teams link, personal ones get an event without a link.
TEST_F(CalendarPluginTest, AMicrosoftWorkAccountGetsItsTeamsLink)
{
    // The token answers are used up in order, so the work event has to be applied before the
    // personal one.
    script("POST", "/integrations/microsoft/token",
           {{200, R"({"access_token":"ms-work","expires_in":3600,"account_type":"work_school"})"},
            {200, R"({"access_token":"ms-home","expires_in":3600,"account_type":"personal"})"}});
    const QList<Attendee> ann{{QStringLiteral("ann@example.com"), QStringLiteral("Ann")}};
    CalendarProposalPayload work = event(QStringLiteral("microsoft"), ann);
    work.fromAccount = QStringLiteral("me@corp.example");
    const ProposalApplication teams = apply(work);
    EXPECT_EQ(teams.status, ProposalStatus::applied);
    EXPECT_TRUE(written(teams).conferencingUrl.value_or(QString()).startsWith(QStringLiteral("https://teams.")));
    // Counted before the second apply, which invites the same person again.
    EXPECT_EQ(resolver.confirmations.size(), 1);

    CalendarProposalPayload home = event(QStringLiteral("microsoft"), ann);
    home.fromAccount = QStringLiteral("me@home.example");
    const ProposalApplication personal = apply(home);
    EXPECT_EQ(personal.status, ProposalStatus::applied);
    // The planted link is cleared here, since the event that was created has no meeting. This
    // differs from a failed apply, which keeps the old link.
    EXPECT_EQ(written(personal).conferencingUrl, std::nullopt);

    const auto requests = devbackend::calendarRequests(backend);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].body.value(QStringLiteral("isOnlineMeeting")), QJsonValue(true));
    // For a personal account the key is left out entirely, not sent as false.
    EXPECT_FALSE(requests[1].body.contains(QStringLiteral("isOnlineMeeting")));
    EXPECT_EQ(requests[1].prefer, "outlook.timezone=\"UTC\"");
}

// Runs the same provider failures against Google and Microsoft and pins the start of the message
// the user gets for each.
TEST_F(CalendarPluginTest, ProviderAnswers)
{
    const QByteArray page = QByteArray::fromStdString(devbackend::calendarErrorPage()).left(256);
    struct Row
    {
        const char *name;
        ProviderFailure failure;
        std::optional<QString> googleText; // none: applied
        std::optional<QString> graphText;
    };
    // A 401 and a 403 give the same advice, to reconnect, and name the sending account. The others
    // start with what could not be done and name the service, which is Google Calendar here but
    // just Google in the reconnect text.
    const std::vector<Row> rows{
        {"401", ProviderFailure::unauthorized,
         QStringLiteral("Google access for me@example.com expired \u2014 reconnect that account in Settings."),
         QStringLiteral("Microsoft access for me@example.com expired \u2014 reconnect that account in Settings.")},
        {"403", ProviderFailure::forbidden,
         QStringLiteral("Google access for me@example.com expired \u2014 reconnect that account in Settings."),
         QStringLiteral("Microsoft access for me@example.com expired \u2014 reconnect that account in Settings.")},
        {"404", ProviderFailure::notFound,
         QStringLiteral("Couldn't create event. Google Calendar couldn't find it — it may have been deleted."),
         QStringLiteral("Couldn't create event. Microsoft couldn't find it — it may have been deleted.")},
        {"429", ProviderFailure::rateLimited,
         QStringLiteral("Couldn't create event. Google Calendar is busy — wait a moment and try again."),
         QStringLiteral("Couldn't create event. Microsoft is busy — wait a moment and try again.")},
        {"500 page", ProviderFailure::serverError,
         QStringLiteral("Couldn't create event. Google Calendar had a problem — try again in a moment."),
         QStringLiteral("Couldn't create event. Microsoft had a problem — try again in a moment.")},
        // A success that is no event is something else answering: nothing was made.
        {"non-JSON success", ProviderFailure::nonJsonSuccess,
         QStringLiteral("Couldn't create event. Something on the network answered instead of Google Calendar"),
         QStringLiteral("Couldn't create event. Something on the network answered instead of Microsoft")},
    };
    const QList<Attendee> marlo{{QStringLiteral("marlo@example.com"), QStringLiteral("Marlo Vance")}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        resolver.confirmations.clear();
        // One failure is scripted for each provider, and the inner loop applies one event to each,
        // so a row uses what it set up.
        devbackend::scriptCalendarFailures(backend, CalendarApi::google, {row.failure});
        devbackend::scriptCalendarFailures(backend, CalendarApi::graph, {row.failure});
        for (const auto &[account, text] :
             {std::pair{std::optional<QString>(), row.googleText},
              std::pair{std::optional<QString>(QStringLiteral("microsoft")), row.graphText}}) {
            CalendarProposalPayload payload = event(account, marlo);
            // The reconnect messages quote this address, so it has to be set for the 401 and 403
            // texts to match.
            payload.fromAccount = QStringLiteral("me@example.com");
            const ProposalApplication done = apply(payload);
            if (!text) {
                EXPECT_EQ(done.status, ProposalStatus::applied);
                EXPECT_EQ(written(done).conferencingUrl, std::nullopt);
                continue;
            }
            EXPECT_EQ(done.status, ProposalStatus::failed);
            // The providers' own error bodies follow the status; only the start is fixed.
            EXPECT_TRUE(done.error.value_or(QString()).startsWith(*text))
                << done.error.value_or(QString()).toStdString();
            // A failed apply leaves the payload's earlier link in place, because no new event has
            // replaced it.
            EXPECT_EQ(written(done).conferencingUrl, QStringLiteral("https://old.example/meet"));
        }
        // Marlo would be confirmed after a success, so a count of zero shows that a failed
        // invitation does not confirm the address.
        EXPECT_EQ(resolver.confirmations.size(), row.googleText ? 0 : 2);
    }
}

} // namespace
