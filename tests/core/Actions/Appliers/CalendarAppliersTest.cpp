#include "tests/core/Actions/Appliers/AppliersFixture.h"
#include "tests/support/RecordingReminderSender.h"

using namespace quillstead;
using Attendee = CalendarProposalPayload::Attendee;

namespace {

class CalendarAppliersTest : public test::AppliersFixture
{
protected:
    ProposalAppliers appliers{base(), base(), loopbackHosts()};
    InMemoryLocalNotificationCenter notifications;
    test::RecordingReminderSender sender;
    ProposalAppliers withCenter{base(), base(), loopbackHosts(), &notifications};

    static CalendarProposalPayload event(QList<Attendee> attendees = {}, std::optional<QString> account = std::nullopt)
    {
        return CalendarProposalPayload(QStringLiteral("Sync"), QStringLiteral("2026-03-01T10:15:00+01:00"),
                                       QStringLiteral("2026-03-01T10:45:00.250+01:00"), QStringLiteral("Agenda"),
                                       attendees, std::nullopt, ProposalStatus::pending, std::nullopt,
                                       QStringLiteral("https://old.example/meet"), account);
    }
    ApplyOutcome apply(CalendarProposalPayload &payload, PolicyContext context = {})
    {
        return test::waitForTask(appliers.applyCalendar(payload, std::move(context)));
    }
};

TEST(GraphUtcTest, ConvertsInternetDateTimesOnly)
{
    struct Row
    {
        const char *name;
        QString iso;
        std::optional<QString> utc;
    };
    const std::vector<Row> rows{
        {"offset", QStringLiteral("2025-03-01T10:15:00+01:00"), QStringLiteral("2025-03-01T09:15:00")},
        {"zulu", QStringLiteral("2025-12-31T23:59:59Z"), QStringLiteral("2025-12-31T23:59:59")},
        {"fraction dropped", QStringLiteral("2025-03-01T10:15:00.987-02:30"), QStringLiteral("2025-03-01T12:45:00")},
        {"across midnight", QStringLiteral("2025-01-01T00:30:00+01:00"), QStringLiteral("2024-12-31T23:30:00")},
        {"the first year", QStringLiteral("0000-01-01T00:30:00+00:00"), QStringLiteral("0000-01-01T00:30:00")},
        {"no zone", QStringLiteral("2025-03-01T10:15:00"), std::nullopt},
        {"no seconds", QStringLiteral("2025-03-01T10:15+01:00"), std::nullopt},
        {"date only", QStringLiteral("2025-03-01"), std::nullopt},
        {"not a date", QStringLiteral("tomorrow"), std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ProposalAppliers::graphUtcDateTime(row.iso), row.utc);
    }
}

TEST(MeetingLinkTest, GoogleAndGraphAnswers)
{
    struct Row
    {
        const char *name;
        QByteArray body;
        std::optional<QString> link;
    };
    const std::vector<Row> rows{
        {"hangout link wins",
         R"({"hangoutLink":"https://meet/h","conferenceData":{"entryPoints":[{"entryPointType":"video","uri":"https://meet/v"}]}})",
         QStringLiteral("https://meet/h")},
        {"phone before video",
         R"({"conferenceData":{"entryPoints":[{"entryPointType":"more","uri":"x"},{"entryPointType":"phone","uri":"tel:1"},{"entryPointType":"video","uri":"https://meet/v"}]}})",
         QStringLiteral("tel:1")},
        {"empty uri skipped",
         R"({"hangoutLink":"","conferenceData":{"entryPoints":[{"entryPointType":"video","uri":""},{"entryPointType":"video","uri":"https://meet/2"}]}})",
         QStringLiteral("https://meet/2")},
        {"no link", R"({"id":"e1"})", std::nullopt},
        {"not JSON", "<html>", std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ProposalAppliers::parseGoogleConferencingUrl(row.body), row.link);
    }
    EXPECT_EQ(ProposalAppliers::parseGraphJoinUrl(R"({"onlineMeeting":{"joinUrl":"https://teams/j"}})"),
              QStringLiteral("https://teams/j"));
    EXPECT_EQ(ProposalAppliers::parseGraphJoinUrl(R"({"onlineMeeting":null})"), std::nullopt);
    EXPECT_EQ(ProposalAppliers::parseGraphJoinUrl(R"({"onlineMeeting":{"joinUrl":""}})"), std::nullopt);
}

TEST_F(CalendarAppliersTest, GoogleEventWithAttendeesAsksForAMeeting)
{
    provider.enqueue("POST", "/calendar/v3/calendars/primary/events",
                     test::ScriptedResponse::json(200, R"({"id":"e1","hangoutLink":"https://meet/abc"})"));
    auto payload = event({{QStringLiteral("ann@example.com"), QStringLiteral("Ann")}}, QStringLiteral("Microsoft"));
    payload.fromAccount = QStringLiteral("me@example.com");
    EXPECT_EQ(apply(payload), ApplyOutcome::applied());
    EXPECT_EQ(payload.status, ProposalStatus::applied);
    EXPECT_EQ(payload.conferencingUrl, QStringLiteral("https://meet/abc"));

    const auto request = provider.requests().back();
    EXPECT_EQ(request.target, "/calendar/v3/calendars/primary/events?sendUpdates=all&conferenceDataVersion=1");
    EXPECT_EQ(request.header("Authorization"), "Bearer google-access-1");
    QJsonObject sent = jsonOf(request.body);
    const QString requestId
        = sent.value("conferenceData").toObject().value("createRequest").toObject().value("requestId").toString();
    EXPECT_EQ(requestId.size(), 36);
    EXPECT_EQ(
        sent,
        (QJsonObject{{"summary", "Sync"},
                     {"start", QJsonObject{{"dateTime", "2026-03-01T10:15:00+01:00"}}},
                     {"end", QJsonObject{{"dateTime", "2026-03-01T10:45:00.250+01:00"}}},
                     {"description", "Agenda"},
                     {"attendees", QJsonArray{QJsonObject{{"email", "ann@example.com"}}}},
                     {"conferenceData",
                      QJsonObject{{"createRequest",
                                   QJsonObject{{"requestId", requestId},
                                               {"conferenceSolutionKey", QJsonObject{{"type", "hangoutsMeet"}}}}}}}}));
    EXPECT_EQ(jsonOf(seen("/integrations/google/token").back().body), (QJsonObject{{"account", "me@example.com"}}));
}

TEST_F(CalendarAppliersTest, GoogleEventWithoutAttendeesAndWithoutLinkClearsTheOldLink)
{
    provider.enqueue("POST", "/calendar/v3/calendars/primary/events",
                     test::ScriptedResponse::json(200, R"({"id":"e"})"));
    auto payload = event();
    payload.startIso = QStringLiteral("2026-03-01T10:15:00"); // no zone: Google takes it as it is
    EXPECT_EQ(apply(payload), ApplyOutcome::applied());
    EXPECT_FALSE(payload.conferencingUrl);
    const auto request = provider.requests().back();
    EXPECT_EQ(request.target, "/calendar/v3/calendars/primary/events?sendUpdates=none");
    const QJsonObject sent = jsonOf(request.body);
    EXPECT_FALSE(sent.contains("attendees") || sent.contains("conferenceData"));
    EXPECT_EQ(sent.value("start").toObject().value("dateTime").toString(), payload.startIso);
}

TEST_F(CalendarAppliersTest, MicrosoftEventInUtcWithTeamsForWorkAccounts)
{
    provider.enqueue(
        "POST", "/v1.0/me/events",
        test::ScriptedResponse::json(201, R"({"id":"AAMk1","onlineMeeting":{"joinUrl":"https://teams/j"}})"));
    script("POST", "/integrations/microsoft/token",
           {{200, R"({"access_token":"ms-work","expires_in":3600})"},
            {200, R"({"access_token":"ms-home","expires_in":3600,"account_type":"personal"})"}});
    auto work = event({{QStringLiteral("ann@example.com"), QStringLiteral("Ann")}}, QStringLiteral("microsoft"));
    EXPECT_EQ(apply(work), ApplyOutcome::applied());
    EXPECT_EQ(work.conferencingUrl, QStringLiteral("https://teams/j"));
    auto request = provider.requests().back();
    EXPECT_EQ(request.header("Prefer"), "outlook.timezone=\"UTC\"");
    EXPECT_EQ(request.header("Authorization"), "Bearer ms-work");
    EXPECT_EQ(jsonOf(request.body),
              (QJsonObject{{"subject", "Sync"},
                           {"start", QJsonObject{{"dateTime", "2026-03-01T09:15:00"}, {"timeZone", "UTC"}}},
                           {"end", QJsonObject{{"dateTime", "2026-03-01T09:45:00"}, {"timeZone", "UTC"}}},
                           {"body", QJsonObject{{"contentType", "text"}, {"content", "Agenda"}}},
                           {"attendees",
                            QJsonArray{QJsonObject{{"emailAddress", QJsonObject{{"address", "ann@example.com"}}},
                                                   {"type", "required"}}}},
                           {"isOnlineMeeting", true},
                           {"onlineMeetingProvider", "teamsForBusiness"}}));

    auto home = event({{QStringLiteral("bo@example.com"), QStringLiteral("Bo")}}, QStringLiteral("microsoft"));
    home.fromAccount = QStringLiteral("me@home.example");
    EXPECT_EQ(apply(home), ApplyOutcome::applied());
    const QJsonObject sent = jsonOf(provider.requests().back().body);
    EXPECT_TRUE(sent.contains("attendees"));
    EXPECT_FALSE(sent.contains("isOnlineMeeting") || sent.contains("onlineMeetingProvider"));
}

TEST_F(CalendarAppliersTest, FailureTexts)
{
    struct Row
    {
        const char *name;
        std::optional<QString> account;
        std::optional<QString> fromAccount;
        const char *policy;
        std::vector<devbackend::ScriptedAnswer> mint;
        std::optional<test::ScriptedResponse> provider;
        QString startIso;
        QString text;
    };
    const char *open = "{}";
    const char *calendarBlocked = R"({"managed":true,"policy":{"capabilities":{"calendar_write":"blocked"}}})";
    const QString start = QStringLiteral("2026-03-01T10:15:00+01:00");
    const std::vector<Row> rows{
        {"apple",
         QStringLiteral("apple"),
         std::nullopt,
         open,
         {},
         std::nullopt,
         start,
         QStringLiteral("Apple Calendar isn't available on this device \u2014 use Google or Microsoft.")},
        {"gate wins over apple",
         QStringLiteral("apple"),
         std::nullopt,
         calendarBlocked,
         {},
         std::nullopt,
         start,
         QStringLiteral("Your organization has turned this off.")},
        {"google not connected",
         std::nullopt,
         QStringLiteral("a@example.com"),
         open,
         {{404, "{}"}},
         std::nullopt,
         start,
         QStringLiteral("Google access for a@example.com expired \u2014 reconnect that account in Settings.")},
        {"google refuses the token",
         std::nullopt,
         std::nullopt,
         open,
         {},
         test::ScriptedResponse::json(403, "{}"),
         start,
         QStringLiteral("Google sign-in expired \u2014 reconnect Google in Settings.")},
        {"google 500",
         std::nullopt,
         std::nullopt,
         open,
         {},
         test::ScriptedResponse::json(500, "quota"),
         start,
         QStringLiteral("Couldn't create event. Google Calendar had a problem — try again in a moment.")},
        {"microsoft not connected",
         QStringLiteral("microsoft"),
         std::nullopt,
         open,
         {{404, "{}"}},
         std::nullopt,
         start,
         QStringLiteral("Microsoft sign-in expired \u2014 reconnect in the dashboard.")},
        // A mint that failed is no expired sign-in.
        {"microsoft mint fails",
         QStringLiteral("microsoft"),
         std::nullopt,
         open,
         {{500, "{}"}},
         std::nullopt,
         start,
         QStringLiteral("Microsoft token endpoint returned HTTP 500.")},
        {"google mint fails",
         std::nullopt,
         std::nullopt,
         open,
         {{503, "{}"}},
         std::nullopt,
         start,
         QStringLiteral("Google token endpoint returned HTTP 503.")},
        {"google mint too busy",
         std::nullopt,
         std::nullopt,
         open,
         {{429, "{}"}},
         std::nullopt,
         start,
         QStringLiteral("Too many Google calls in a short window \u2014 try again in a moment.")},
        {"microsoft time without zone",
         QStringLiteral("microsoft"),
         std::nullopt,
         open,
         {},
         std::nullopt,
         QStringLiteral("2026-03-01T10:15:00"),
         QStringLiteral("Couldn't parse the event times.")},
        {"graph 401 with an empty account",
         QStringLiteral("microsoft"),
         QString(),
         open,
         {},
         test::ScriptedResponse::json(401, "{}"),
         start,
         QStringLiteral("Microsoft access for  expired \u2014 reconnect that account in Settings.")},
        {"graph 403 without account",
         QStringLiteral("microsoft"),
         std::nullopt,
         open,
         {},
         test::ScriptedResponse::json(403, "{}"),
         start,
         QStringLiteral("Microsoft rejected our token. Reconnect Microsoft in the dashboard.")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        setPolicy(row.policy);
        store.reset();
        const bool microsoft = row.account == QStringLiteral("microsoft");
        script("POST", microsoft ? "/integrations/microsoft/token" : "/integrations/google/token", row.mint);
        const std::string path = microsoft ? "/v1.0/me/events" : "/calendar/v3/calendars/primary/events";
        test::LoopbackServer peer;
        ProposalAppliers rowAppliers(base(), base(), hostsOf(peer));
        if (row.provider)
            peer.enqueue("POST", path, *row.provider);
        auto payload = event({}, row.account);
        payload.fromAccount = row.fromAccount;
        payload.startIso = row.startIso;
        EXPECT_EQ(test::waitForTask(rowAppliers.applyCalendar(payload)), ApplyOutcome::failed(row.text));
        EXPECT_EQ(payload.status, ProposalStatus::failed);
        EXPECT_EQ(payload.errorMessage, row.text);
        EXPECT_EQ(peer.count("POST", path), row.provider ? 1 : 0);
    }
}

TEST_F(CalendarAppliersTest, ARefusedTokenIsDiscardedForItsAccountOrAll)
{
    // Graph takes only b's token.
    script("POST", "/integrations/microsoft/token",
           {{200, R"({"access_token":"tok-b","expires_in":3600})"},
            {200, R"({"access_token":"tok-a","expires_in":3600})"}});
    provider.handle("POST", "/v1.0/me/events", [](const httplib::Request &request, httplib::Response &response) {
        response.status = request.get_header_value("Authorization") == "Bearer tok-b" ? 200 : 401;
        response.set_content(R"({"id":"AAMk1"})", "application/json");
    });
    auto named = event({}, QStringLiteral("microsoft"));
    named.fromAccount = QStringLiteral("a@corp.example");
    auto other = named;
    other.fromAccount = QStringLiteral("b@corp.example");
    EXPECT_EQ(apply(other), ApplyOutcome::applied());
    EXPECT_FALSE(apply(named).isApplied());
    EXPECT_FALSE(appliers.microsoftTokens().cache().contains(QStringLiteral("a@corp.example")));
    EXPECT_TRUE(appliers.microsoftTokens().cache().contains(QStringLiteral("b@corp.example")));

    auto unnamed = event({}, QStringLiteral("microsoft"));
    EXPECT_FALSE(apply(unnamed).isApplied());
    EXPECT_TRUE(appliers.microsoftTokens().cache().isEmpty());
}

TEST_F(CalendarAppliersTest, RemindersByChannelAndTime)
{
    const QDateTime now = clock.now();
    const QString future = ChatDateCoding::wholeSecond().string(now.addSecs(3600));
    const QString futureFraction = now.addSecs(3600).toString(Qt::ISODateWithMs);
    struct Row
    {
        const char *name;
        QString whenIso;
        QString channel;
        std::optional<QString> error;
        std::optional<QString> notifiedKind; // a local notification of this kind
    };
    const std::vector<Row> rows{
        {"push", future, QStringLiteral("push"), std::nullopt, QStringLiteral("push")},
        {"imessage", future, QStringLiteral("imessage"), std::nullopt, QStringLiteral("imessage")},
        {"capital Calendar is a push", futureFraction, QStringLiteral("Calendar"), std::nullopt,
         QStringLiteral("push")},
        {"apple reminders in the future", future, QStringLiteral("apple_reminders"), std::nullopt,
         QStringLiteral("push")},
        {"apple reminders unparseable", QStringLiteral("soon"), QStringLiteral("apple_reminders"),
         QStringLiteral("Apple Reminders isn't available on this device."), std::nullopt},
        {"apple reminders in the past", ChatDateCoding::wholeSecond().string(now.addSecs(-1)),
         QStringLiteral("apple_reminders"), QStringLiteral("Apple Reminders isn't available on this device."),
         std::nullopt},
        {"no zone", QStringLiteral("2026-05-01T09:00:00"), QStringLiteral("push"),
         QStringLiteral("Couldn't parse the time."), std::nullopt},
        {"exactly now", ChatDateCoding::wholeSecond().string(now), QStringLiteral("push"),
         QStringLiteral("That time is already in the past."), std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        notifications.requests.clear();
        ReminderProposalPayload payload(row.whenIso, QStringLiteral("Call Mo"), row.channel, ProposalStatus::pending);
        const ApplyOutcome outcome = test::waitForTask(withCenter.applyReminder(payload));
        EXPECT_EQ(outcome, row.error ? ApplyOutcome::failed(*row.error) : ApplyOutcome::applied());
        EXPECT_EQ(payload.errorMessage, row.error);
        ASSERT_EQ(notifications.requests.size(), row.notifiedKind ? 1 : 0);
        if (row.notifiedKind) {
            const LocalNotificationRequest &request = notifications.requests.front();
            EXPECT_TRUE(request.identifier.startsWith(QStringLiteral("reminder-")));
            EXPECT_EQ(request.title, QStringLiteral("Reminder"));
            EXPECT_EQ(request.body, QStringLiteral("Call Mo"));
            EXPECT_EQ(
                request.userInfo,
                (QMap<QString, QString>{{QStringLiteral("quillstead.kind"), QStringLiteral("reminder")},
                                        {QStringLiteral("quillstead.reminder.channel"), *row.notifiedKind},
                                        {QStringLiteral("quillstead.reminder.body"), QStringLiteral("Call Mo")}}));
            EXPECT_EQ(std::get<QDateTime>(request.trigger).toSecsSinceEpoch(), now.addSecs(3600).toSecsSinceEpoch());
        }
    }
}

TEST_F(CalendarAppliersTest, ReminderNotificationsNeedPermission)
{
    notifications.answer = LocalNotificationCenter::AuthorizationStatus::denied;
    ReminderProposalPayload denied(ChatDateCoding::wholeSecond().string(clock.now().addSecs(60)), QStringLiteral("x"),
                                   QStringLiteral("push"), ProposalStatus::pending);
    // The one text, naming the desktop's settings as the reminders do.
    const QString disabled
        = QStringLiteral("Notifications are disabled for Ondi. Enable them in your desktop's Notifications settings.");
    EXPECT_EQ(test::waitForTask(withCenter.applyReminder(denied)), ApplyOutcome::failed(disabled));
    notifications.answer = LocalNotificationCenter::AuthorizationStatus::notDetermined;
    notifications.status = LocalNotificationCenter::AuthorizationStatus::notDetermined;
    EXPECT_EQ(test::waitForTask(withCenter.applyReminder(denied)), ApplyOutcome::failed(disabled));
    EXPECT_TRUE(notifications.requests.isEmpty());

    notifications.status = LocalNotificationCenter::AuthorizationStatus::provisional;
    notifications.addFailure = QStringLiteral("queue full");
    EXPECT_EQ(test::waitForTask(withCenter.applyReminder(denied)),
              ApplyOutcome::failed("Couldn't schedule: queue full"));
    // Without a centre nothing can be shown.
    EXPECT_EQ(test::waitForTask(appliers.applyReminder(denied)), ApplyOutcome::failed(disabled));
}

TEST_F(CalendarAppliersTest, IMessageRemindersNeedASenderThatCanSend)
{
    ReminderProposalPayload payload(ChatDateCoding::wholeSecond().string(clock.now().addSecs(60)), QStringLiteral("x"),
                                    QStringLiteral("imessage"), ProposalStatus::pending);
    sender.unavailable = QStringLiteral("Messages isn't available on this computer.");
    EXPECT_EQ(test::waitForTask(withCenter.applyReminder(payload)),
              ApplyOutcome::failed(QStringLiteral("Messages isn't available on this computer.")));
    {
        SharedInstance<ReminderMessageSender>::ScopedOverride none(nullptr);
        EXPECT_EQ(test::waitForTask(withCenter.applyReminder(payload)),
                  ApplyOutcome::failed(ReminderMessageSender::noSender));
    }
    EXPECT_TRUE(notifications.requests.isEmpty());
    // Nothing is sent when the card is applied: only the fire time sends.
    sender.unavailable.reset();
    EXPECT_EQ(test::waitForTask(withCenter.applyReminder(payload)), ApplyOutcome::applied());
    EXPECT_TRUE(sender.sent.isEmpty());
}

TEST_F(CalendarAppliersTest, CalendarRemindersBecomeAFifteenMinuteEvent)
{
    provider.enqueue("POST", "/calendar/v3/calendars/primary/events",
                     test::ScriptedResponse::json(200, R"({"id":"e"})"));
    const QString when = QStringLiteral("2026-01-15T11:30:00+02:00"); // 09:30 UTC, after the clock's 09:00
    ReminderProposalPayload payload(when, QStringLiteral("Stand up"), QStringLiteral("calendar"),
                                    ProposalStatus::pending);
    EXPECT_EQ(test::waitForTask(appliers.applyReminder(payload)), ApplyOutcome::applied());
    const QJsonObject sent = jsonOf(provider.requests().back().body);
    EXPECT_EQ(sent,
              (QJsonObject{{"summary", "Reminder: Stand up"},
                           {"start", QJsonObject{{"dateTime", when}}},
                           {"end", QJsonObject{{"dateTime", "2026-01-15T09:45:00Z"}}},
                           {"description", "Reminder scheduled by Ondi."}}));

    setPolicy(R"({"managed":true,"policy":{"capabilities":{"calendar_write":"blocked"}}})");
    store.reset();
    ReminderProposalPayload refused(when, QStringLiteral("Stand up"), QStringLiteral("calendar"),
                                    ProposalStatus::pending);
    EXPECT_EQ(test::waitForTask(appliers.applyReminder(refused)),
              ApplyOutcome::failed("Your organization has turned this off."));
}

} // namespace
