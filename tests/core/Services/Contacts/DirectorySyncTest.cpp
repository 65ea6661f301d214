/*
 * Checks how people from the Google, Microsoft and Slack directories become rows in the contact
 * memory, and how the flow above them picks accounts. For each service, table tests cover the
 * mapping of one person, and runs against a local backend cover paging, rate limits and failures.
 * A manual clock stands in for real waiting and records the sleeps asked for. The flow tests
 * replace status, tokens and upload with scripted coroutines that share one script through a
 * global pointer. The services differ on purpose in what a failed run leaves behind, so a rule
 * seen for one should not be carried over to another.
 */
#include "core/Services/Contacts/DirectorySyncFlow.h"
#include "core/Services/Contacts/GoogleDirectorySync.h"
#include "core/Services/Contacts/MicrosoftDirectorySync.h"
#include "core/Services/Contacts/SlackDirectorySync.h"
#include "tests/support/DriveTask.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/ContactsRoutes.h"
#include "tools/devbackend/DevBackend.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace quillstead;
using namespace quillstead::test;
using namespace std::chrono_literals;
using devbackend::ContactsAnswer;
using devbackend::ContactsRoute;
using Contact = ContactMemory::StoredContact;
using Kind = DirectorySyncError::Kind;

namespace {

// Gives a task without a result a value, so that it can go through drive() and failureDriven()
// like the syncs that return a count.
QCoro::Task<int> asInt(QCoro::Task<void> task)
{
    co_await std::move(task);
    co_return 0;
}

// Runs a task on the manual clock and hands back its directory error, or nothing if it succeeded,
// in which case the result is dropped. Other exceptions pass through and fail the test, so an
// unexpected error is not taken for the expected one.
template <typename T>
std::optional<DirectorySyncError> failureDriven(ManualClock &clock, QCoro::Task<T> task)
{
    try {
        drive(clock, std::move(task));
    } catch (const DirectorySyncError &error) {
        return error;
    }
    return std::nullopt;
}

// Calls make with 0 up to count - 1, so the last of 450 entries has the number 449.
QList<QJsonObject> numbered(int count, const std::function<QJsonObject(int)> &make)
{
    QList<QJsonObject> list;
    for (int i = 0; i < count; ++i)
        list.append(make(i));
    return list;
}

std::string json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// One backend plays all three services, told apart by route. Rows go to a database in a temporary
// directory, which is declared before the memory so that it outlives it.
class DirectorySyncTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running against a backend that did not
    // start.
    void SetUp() override { ASSERT_TRUE(backend.start()); }
    QString base() const { return backend.baseUrl(); }
    QStringList targets(ContactsRoute route) const { return devbackend::contactsRequestTargets(backend, route); }
    int storedRows() { return int(memory.allStoredContacts().size()); }

    devbackend::DevBackend backend;
    ScopedManualClock clock;
    TempDir dir;
    ContactMemory memory{dir.filePath(QStringLiteral("contacts.sqlite"))};
};

// ---- Google ---------------------------------------------------------------------------------------

GoogleDirectorySync::Connection connectionOf(const char *jsonText)
{
    // Wraps the person in a whole page so that the fixture goes through the same parser as a real
    // answer. Anything but exactly one connection throws, which separates a broken fixture from a
    // mapping that gives no row.
    const QByteArray page = QByteArray(R"({"connections":[)") + jsonText + "]}";
    const auto parsed = GoogleDirectorySync::parsePage(page);
    if (!parsed || parsed->connections.size() != 1)
        throw std::runtime_error("fixture does not parse");
    return parsed->connections.first();
}

// Fields left out of a row's initialiser stay empty, and the test then demands that the mapped row
// has none either.
struct GoogleCase
{
    const char *name;
    const char *person;
    std::optional<QString> displayName; // nothing: no row
    std::optional<QString> category;
    std::optional<QString> role;
    std::optional<QString> mail;
    std::optional<QString> phone;
};

TEST(GoogleDirectoryMapping, PeopleBecomeRows)
{
    const QList<GoogleCase> rows = {
        {"nothingUsable", R"({"resourceName":"people/1"})", std::nullopt},
        {"organizationNameOnly", R"({"resourceName":"people/1","organizations":[{"name":"Acme"}]})", std::nullopt},
        {"organizationNameBeforeMail",
         R"({"resourceName":"people/1","names":[{"displayName":""}],"organizations":[{"name":"Acme"}],
             "emailAddresses":[{"value":"a@x.example"}]})",
         "Acme", "work", std::nullopt, "a@x.example"},
        {"mailWhenNoName", R"({"resourceName":"people/1","emailAddresses":[{"value":"a@x.example"}]})", "a@x.example",
         std::nullopt, std::nullopt, "a@x.example"},
        {"phoneWhenNothingElse", R"({"resourceName":"people/1","phoneNumbers":[{"value":"+1 555 0100"}]})",
         "+1 555 0100", std::nullopt, std::nullopt, std::nullopt, "+1 555 0100"},
        {"domainContactIsWork",
         R"({"resourceName":"people/1","names":[{"displayName":"Dee"}],"metadata":{"sources":[{"type":"DOMAIN_CONTACT"}]}})",
         "Dee", "work"},
        {"domainTypeIsCaseSensitive",
         R"({"resourceName":"people/1","names":[{"displayName":"Dee"}],"metadata":{"sources":[{"type":"domain_contact"}]}})",
         "Dee", std::nullopt},
        {"organizationWithoutTitle",
         R"({"resourceName":"people/1","names":[{"displayName":"Dee"}],"organizations":[{}]})", "Dee", "work",
         std::nullopt},
        {"firstOfEachList",
         R"({"resourceName":"people/1","names":[{"displayName":"Dee"}],"organizations":[{"title":"CTO"},{"title":"CEO"}],
             "emailAddresses":[{"value":"1@x.example"},{"value":"2@x.example"},{"value":"3@x.example"}],
             "phoneNumbers":[{"value":"(555) 010-0100"},{"value":"2"}]})",
         "Dee", "work", "CTO", "1@x.example", "(555) 010-0100"},
    };
    for (const GoogleCase &row : rows) {
        const auto mapped = GoogleDirectorySync::map(connectionOf(row.person), 7, std::nullopt);
        // Compares presence first and stops on a mismatch, so the display name below is
        // dereferenced only when both sides have one.
        ASSERT_EQ(mapped.has_value(), row.displayName.has_value()) << row.name;
        if (!mapped)
            continue;
        EXPECT_EQ(mapped->displayName, *row.displayName) << row.name;
        EXPECT_EQ(mapped->category, row.category) << row.name;
        EXPECT_EQ(mapped->role, row.role) << row.name;
        EXPECT_EQ(mapped->gmailAddress, row.mail) << row.name;
        // The phone number is stored as the iMessage address, just as the mail is stored as the
        // Gmail address.
        EXPECT_EQ(mapped->imessageAddress, row.phone) << row.name;
        EXPECT_EQ(mapped->source, QStringLiteral("google")) << row.name;
        EXPECT_EQ(mapped->createdAt, 7) << row.name;
    }
}

TEST(GoogleDirectoryMapping, IdsAreStableWithoutAResourceName)
{
    // Without a resource name the id has to come from the person's own data. The same mail at
    // times 1 and 2 gives one id, so a later sync updates the row and does not add a second;
    // another mail gives another id.
    const auto first = GoogleDirectorySync::map(connectionOf(R"({"emailAddresses":[{"value":"a@x.example"}]})"), 1,
                                                QStringLiteral("acct-2"));
    const auto again = GoogleDirectorySync::map(connectionOf(R"({"emailAddresses":[{"value":"a@x.example"}]})"), 2,
                                                QStringLiteral("acct-2"));
    const auto other = GoogleDirectorySync::map(connectionOf(R"({"emailAddresses":[{"value":"b@x.example"}]})"), 1,
                                                QStringLiteral("acct-2"));
    ASSERT_TRUE(first && again && other);
    EXPECT_EQ(first->id, again->id);
    EXPECT_NE(first->id, other->id);
    EXPECT_TRUE(first->id.startsWith(QStringLiteral("google:acct-2:people/")));

    const auto keyed = GoogleDirectorySync::map(
        connectionOf(R"({"resourceName":"people/c12","names":[{"displayName":"X"}]})"), 1, QString());
    // An empty account key adds no segment to the id, yet it is still stored on the row as given.
    EXPECT_EQ(keyed->id, QStringLiteral("google:people/c12"));
    EXPECT_EQ(keyed->accountKey, QString());
}

// One Retry-After value and the wait that each service makes of it; no value means that the header
// is not sent.
struct WaitCase
{
    const char *name;
    std::optional<std::string> retryAfter;
    std::chrono::milliseconds google;
    std::chrono::milliseconds slack;
};

TEST(DirectoryRetryAfter, WaitsAreBounded)
{
    // Google's wait is held between 100 ms and 10 s, with 1 s when the header cannot be read.
    // Slack's adds 500 ms to at most 60 s: "30" gives 30500, "600" gives 60000 + 500 = 60500, and
    // an unreadable header 1000 + 500 = 1500. They part on "-4" and "inf": Google clamps these to
    // its lower and upper bound, Slack uses its default.
    const QList<WaitCase> rows = {
        {"absent", std::nullopt, 1000ms, 1500ms}, {"httpDate", "Wed, 21 Oct 2026 07:28:00 GMT", 1000ms, 1500ms},
        {"thirty", "30", 10000ms, 30500ms},       {"zero", "0", 100ms, 500ms},
        {"fraction", " 2.5\t", 2500ms, 3000ms},   {"three", "3", 3000ms, 3500ms},
        {"negative", "-4", 100ms, 1500ms},        {"notANumber", "nan", 1000ms, 1500ms},
        {"infinite", "inf", 10000ms, 1500ms},     {"huge", "1e300", 10000ms, 60500ms},
        {"overAMinute", "600", 10000ms, 60500ms},
    };
    for (const WaitCase &row : rows) {
        HttpResponse response;
        response.status = 429;
        if (row.retryAfter)
            response.headers.append({"Retry-After", QByteArray::fromStdString(*row.retryAfter)});
        EXPECT_EQ(GoogleDirectorySync::retryWait(response), row.google) << row.name;
        EXPECT_EQ(SlackDirectorySync::retryWait(response), row.slack) << row.name;
    }
}

TEST_F(DirectorySyncTest, GoogleReadsEveryPageAndWritesOneRowPerPerson)
{
    // 2500 people at 1000 a page need three requests, of 1000, 1000 and 500.
    devbackend::setPeopleDirectory(
        backend,
        numbered(2500,
                 [](int i) {
                     return QJsonObject{
                         {"resourceName", QStringLiteral("people/c%1").arg(i)},
                         {"names", QJsonArray{QJsonObject{{"displayName", QStringLiteral("P %1").arg(i)}}}}};
                 }),
        1000);
    GoogleDirectorySync sync(memory, base());
    EXPECT_EQ(drive(clock.clock, sync.sync(QStringLiteral("tok"), QStringLiteral("k2"))), 2500);
    EXPECT_EQ(storedRows(), 2500);
    const QStringList asked = targets(ContactsRoute::people);
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0].count(QStringLiteral("sources=")), 3);
    // The first request carries no page token; the second carries the one named by the first
    // answer.
    EXPECT_FALSE(asked[0].contains(QStringLiteral("pageToken")));
    EXPECT_TRUE(asked[1].endsWith(QStringLiteral("&pageToken=1000")));
    EXPECT_EQ(memory.contactById(QStringLiteral("google:k2:people/c7"))->displayName, QStringLiteral("P 7"));

    // A second run upserts the same rows.
    GoogleDirectorySync again(memory, base());
    drive(clock.clock, again.sync(QStringLiteral("tok"), QStringLiteral("k2")));
    EXPECT_EQ(storedRows(), 2500);
}

TEST_F(DirectorySyncTest, GoogleRepeatsARateLimitedPageOnce)
{
    // The person has no resource name, so this also shows that a row is written under a derived
    // id.
    devbackend::setPeopleDirectory(backend, {QJsonObject{{"names", QJsonArray{QJsonObject{{"displayName", "Solo"}}}}}},
                                   10);
    // The scripted answer is used up first; the repeated request then gets the page from the
    // directory set above.
    devbackend::scriptContactsAnswers(backend, ContactsRoute::people, {{429, "{}", {{"Retry-After", "2.5"}}}});
    GoogleDirectorySync sync(memory, base());
    EXPECT_EQ(drive(clock.clock, sync.sync(QStringLiteral("tok"), std::nullopt)), 1);
    // "2.5" seconds lies within Google's bounds, so it is waited out as 2500 ms, once.
    EXPECT_EQ(clock.clock.requestedSleeps(), std::vector<std::chrono::milliseconds>({2500ms}));

    // Two refusals in a row use up the single repeat allowed for a page, so the second one ends
    // the run as an error.
    devbackend::scriptContactsAnswers(backend, ContactsRoute::people, {{429, "{}", {}}, {429, "{}", {}}});
    const auto failure = failureDriven(clock.clock, sync.sync(QStringLiteral("tok"), std::nullopt));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->description(), QStringLiteral("Google People API returned HTTP 429."));
}

// An answer and the error it must lead to. The status is 0 when the trouble lies in the content
// and not in the HTTP status.
struct FailureCase
{
    const char *name;
    ContactsAnswer answer;
    Kind kind;
    int status;
};

TEST_F(DirectorySyncTest, GoogleFailuresEndTheRunAndWriteNothing)
{
    devbackend::setPeopleDirectory(
        backend,
        numbered(
            5,
            [](int i) {
                return QJsonObject{{"names", QJsonArray{QJsonObject{{"displayName", QStringLiteral("P %1").arg(i)}}}}};
            }),
        2);
    // 401 and 403 have kinds of their own, since one means no valid login and the other a
    // permission not granted. 204 is a success code in HTTP but brings no page, so it counts as a
    // failure here. A 200 with an unreadable body is a decode error, and so is a field of the
    // wrong type.
    const QList<FailureCase> rows = {
        {"unauthorized", {401, "{}", {}}, Kind::notConnected, 401},
        {"forbidden", {403, "{}", {}}, Kind::scopeNotGranted, 403},
        {"noContent", {204, "", {}}, Kind::http, 204},
        {"serverError", {500, "oops", {}}, Kind::http, 500},
        {"notJson", {200, "<html>", {}}, Kind::decode, 0},
        {"wrongType", {200, R"({"connections":[{"names":"Dee"}]})", {}}, Kind::decode, 0},
    };
    for (const FailureCase &row : rows) {
        // The third page fails: the two pages before it are dropped too.
        devbackend::scriptContactsAnswers(backend, ContactsRoute::people,
                                          {{200, R"({"connections":[],"nextPageToken":"2"})", {}},
                                           {200, R"({"connections":[],"nextPageToken":"4"})", {}},
                                           row.answer});
        GoogleDirectorySync sync(memory, base());
        const auto failure = failureDriven(clock.clock, sync.sync(QStringLiteral("tok"), std::nullopt));
        ASSERT_TRUE(failure) << row.name;
        EXPECT_EQ(failure->kind(), row.kind) << row.name;
        EXPECT_EQ(failure->status(), row.status) << row.name;
        EXPECT_EQ(storedRows(), 0) << row.name;
    }
}

TEST_F(DirectorySyncTest, GoogleStopsAtFiftyPages)
{
    // Every page names another.
    std::vector<ContactsAnswer> pages;
    // More pages are scripted than the sync may read, so the stop at 50 comes from its own limit
    // and not from a lack of answers.
    for (int i = 0; i < 55; ++i)
        pages.push_back(
            {200,
             QStringLiteral(
                 R"({"connections":[{"resourceName":"people/%1","names":[{"displayName":"P"}]}],"nextPageToken":""})")
                 .arg(i)
                 .toStdString(),
             {}});
    devbackend::scriptContactsAnswers(backend, ContactsRoute::people, pages);
    GoogleDirectorySync sync(memory, base());
    // One person per page, hence 50 rows. Reaching the limit is no error: the rows read so far are
    // kept and counted.
    EXPECT_EQ(drive(clock.clock, sync.sync(QStringLiteral("tok"), std::nullopt)), 50);
    const QStringList asked = targets(ContactsRoute::people);
    ASSERT_EQ(asked.size(), 50);
    EXPECT_TRUE(asked[1].endsWith(QStringLiteral("&pageToken="))); // an empty token still asks again
}

// ---- Microsoft ------------------------------------------------------------------------------------

QCoro::Task<MicrosoftDirectorySync::Credential> workCredential(std::optional<QString>)
{
    // The second value is the kind of account. With "work" the sync goes ahead, while "personal",
    // used by the next function, makes it return 0 without a request.
    co_return MicrosoftDirectorySync::Credential{QStringLiteral("graph-token"), QStringLiteral("work")};
}

QCoro::Task<MicrosoftDirectorySync::Credential> personalCredential(std::optional<QString>)
{
    co_return MicrosoftDirectorySync::Credential{QStringLiteral("graph-token"), QStringLiteral("personal")};
}

// One Graph user and the name, address and role expected. Category and id are the same for all
// rows and are checked in the loop.
struct GraphCase
{
    const char *name;
    MicrosoftDirectorySync::User user;
    std::optional<QString> displayName; // nothing: no row
    std::optional<QString> mail;
    std::optional<QString> role;
};

TEST(MicrosoftDirectoryMapping, UsersBecomeRows)
{
    using User = MicrosoftDirectorySync::User;
    const QList<GraphCase> rows = {
        {"disabled", User{.id = "1", .displayName = "D", .accountEnabled = false}, std::nullopt},
        {"enabledByDefault", User{.id = "1", .displayName = "D"}, "D"},
        {"guestAnyCase", User{.id = "1", .displayName = "D", .userType = "GUEST"}, std::nullopt},
        {"member", User{.id = "1", .displayName = "D", .userType = "Member"}, "D"},
        {"blankNameTakesPrincipal", User{.id = "1", .displayName = "  ", .userPrincipalName = "d@x.example"},
         "d@x.example", "d@x.example"},
        {"mailUntrimmedAsName", User{.id = "1", .mail = " m@x.example "}, " m@x.example ", "m@x.example"},
        {"nameKeepsLineBreak", User{.id = "1", .displayName = " D\n"}, "D\n"},
        {"noAddress", User{.id = "1", .displayName = "D"}, "D", std::nullopt},
        {"titleAndDepartment", User{.id = "1", .displayName = "D", .jobTitle = "Engineer", .department = "Research"},
         "D", std::nullopt, "Engineer, Research"},
        {"departmentOnly", User{.id = "1", .displayName = "D", .department = " Research\n"}, "D", std::nullopt,
         "Research"},
        {"blankTitle", User{.id = "1", .displayName = "D", .jobTitle = "  "}, "D", std::nullopt, std::nullopt},
        {"nothingToCall", User{.id = "1"}, std::nullopt},
    };
    for (const GraphCase &row : rows) {
        const auto mapped = MicrosoftDirectorySync::map(row.user, 3, std::nullopt);
        ASSERT_EQ(mapped.has_value(), row.displayName.has_value()) << row.name;
        if (!mapped)
            continue;
        EXPECT_EQ(mapped->displayName, *row.displayName) << row.name;
        EXPECT_EQ(mapped->gmailAddress, row.mail) << row.name;
        EXPECT_EQ(mapped->role, row.role) << row.name;
        EXPECT_EQ(mapped->category, QStringLiteral("work")) << row.name;
        EXPECT_EQ(mapped->id, QStringLiteral("microsoft:1")) << row.name;
    }
}

// A next link as the server might send it, and whether the sync may follow it.
struct LinkCase
{
    const char *name;
    std::optional<QString> link;
    bool followed;
};

TEST(MicrosoftDirectoryPaging, NextLinksStayOnTheConfiguredHost)
{
    const QUrl base(QStringLiteral("https://graph.microsoft.com"));
    // Scheme, host and port must all match the base. Host case does not matter, and port 443
    // equals no port because it is the default for https. In the link with an @, the part before
    // it is user information and the host is what follows. The host with a longer ending shows
    // that comparing the beginning of the text would not do. A relative link is refused too.
    const QList<LinkCase> rows = {
        {"sameHost", "https://graph.microsoft.com/v1.0/users?$skiptoken=x", true},
        {"explicitDefaultPort", "https://graph.microsoft.com:443/v1.0/users", true},
        {"hostCase", "https://GRAPH.microsoft.com/v1.0/users", true},
        {"otherHost", "https://evil.example/v1.0/users", false},
        {"otherScheme", "http://graph.microsoft.com/v1.0/users", false},
        {"otherPort", "https://graph.microsoft.com:8443/v1.0/users", false},
        {"lookalikeHost", "https://graph.microsoft.com.evil.example/v1.0/users", false},
        {"userInfoTrick", "https://graph.microsoft.com@evil.example/v1.0/users", false},
        {"relative", "/v1.0/users?$skiptoken=x", false},
        {"empty", "", false},
        {"absent", std::nullopt, false},
    };
    for (const LinkCase &row : rows)
        EXPECT_EQ(MicrosoftDirectorySync::followableNextLink(row.link, base).has_value(), row.followed) << row.name;
}

TEST_F(DirectorySyncTest, MicrosoftFollowsPagesButNeverAnotherHost)
{
    // A second backend that must stay untouched; its empty request list shows that the foreign
    // link was dropped.
    devbackend::DevBackend elsewhere;
    ASSERT_TRUE(elsewhere.start());
    // 450 users at 200 a page fill three pages, and the last one links to the other backend. That
    // link ends the paging without an error, so all 450 rows count.
    devbackend::setGraphDirectory(backend,
                                  numbered(450,
                                           [](int i) {
                                               return QJsonObject{{"id", QStringLiteral("u%1").arg(i)},
                                                                  {"displayName", QStringLiteral("U %1").arg(i)}};
                                           }),
                                  200, elsewhere.baseUrl() + QStringLiteral("/v1.0/users?$skiptoken=600"));
    MicrosoftDirectorySync sync(memory, base(), &workCredential);
    EXPECT_EQ(drive(clock.clock, sync.sync(QStringLiteral("k2"))), 450);
    EXPECT_EQ(targets(ContactsRoute::graphUsers).size(), 3);
    EXPECT_TRUE(elsewhere.requests().empty());
    EXPECT_TRUE(memory.contactById(QStringLiteral("microsoft:k2:u3")).has_value());
    const QString first = targets(ContactsRoute::graphUsers).first();
    // Pins the page size and the start of the field list, since fields not selected would be
    // absent from the answers.
    EXPECT_TRUE(first.startsWith(QStringLiteral("/v1.0/users?$top=200&$select=id,displayName,"))) << qPrintable(first);
}

TEST_F(DirectorySyncTest, MicrosoftSkipsPersonalAccountsAndFailsAtOnceOnRateLimits)
{
    MicrosoftDirectorySync personal(memory, base(), &personalCredential);
    EXPECT_EQ(drive(clock.clock, personal.sync(std::nullopt)), 0);
    // The account kind is checked before the first request, so a personal account costs no call to
    // the service.
    EXPECT_TRUE(targets(ContactsRoute::graphUsers).isEmpty());

    devbackend::scriptContactsAnswers(backend, ContactsRoute::graphUsers, {{429, "{}", {{"Retry-After", "1"}}}});
    MicrosoftDirectorySync work(memory, base(), &workCredential);
    const auto failure = failureDriven(clock.clock, work.sync(std::nullopt));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->description(), QStringLiteral("Microsoft Graph returned HTTP 429."));
    // Unlike the other two services there is no wait and no repeat here, even though the answer
    // names a delay of one second.
    EXPECT_TRUE(clock.clock.requestedSleeps().empty());

    devbackend::scriptContactsAnswers(backend, ContactsRoute::graphUsers,
                                      {{200, R"({"value":[{"displayName":"no id"}]})", {}}});
    // The id is required: one user without it makes the whole page unreadable and is not skipped
    // as a person without a name would be.
    EXPECT_EQ(failureDriven(clock.clock, work.sync(std::nullopt))->kind(), Kind::decode);
}

// ---- Slack ----------------------------------------------------------------------------------------

struct SlackCase
{
    const char *name;
    SlackDirectorySync::Member member;
    std::optional<QString> displayName;
    // Most rows expect work, so just the bot rows state another category.
    QString category = QStringLiteral("work");
};

TEST(SlackDirectoryMapping, MembersBecomeRows)
{
    using Member = SlackDirectorySync::Member;
    // The name is taken from the profile's real name, then the member's real name, then the
    // handle, and blank ones are passed over. Slackbot has neither flag set and still counts as a
    // bot; app users do as well. Bots are kept as rows, whereas deleted members and those without
    // any name are dropped.
    const QList<SlackCase> rows = {
        {"deleted", Member{.id = "U1", .name = "m", .deleted = true}, std::nullopt},
        {"noNames", Member{.id = "U1"}, std::nullopt},
        {"blankProfileName", Member{.id = "U1", .realName = "Marlo Brandt", .profileRealName = "  "}, "Marlo Brandt"},
        {"handleLast", Member{.id = "U1", .name = "marlo"}, "marlo"},
        {"slackbot", Member{.id = "USLACKBOT", .name = "slackbot"}, "slackbot", "bot"},
        {"bot", Member{.id = "B1", .name = "b", .isBot = true}, "b", "bot"},
        {"app", Member{.id = "A1", .name = "a", .isAppUser = true}, "a", "bot"},
    };
    for (const SlackCase &row : rows) {
        const auto mapped = SlackDirectorySync::makeStored(row.member, 5, QStringLiteral("acct-1"));
        ASSERT_EQ(mapped.has_value(), row.displayName.has_value()) << row.name;
        if (!mapped)
            continue;
        EXPECT_EQ(mapped->displayName, *row.displayName) << row.name;
        EXPECT_EQ(mapped->category, row.category) << row.name;
        EXPECT_EQ(mapped->id, QStringLiteral("slack:acct-1:") + row.member.id) << row.name;
        EXPECT_EQ(mapped->slackUserId, row.member.id) << row.name;
    }
    // The team id " T1 " is stored trimmed. Without an account key the row id has two parts, and
    // fields that the profile would fill stay absent.
    const auto withoutProfile
        = SlackDirectorySync::makeStored(Member{.id = "U0123ABCD", .teamId = " T1 ", .name = "m"}, 5, std::nullopt);
    EXPECT_EQ(withoutProfile->id, QStringLiteral("slack:U0123ABCD"));
    EXPECT_EQ(withoutProfile->slackTeamId, QStringLiteral("T1"));
    EXPECT_EQ(withoutProfile->gmailAddress, std::nullopt);
    EXPECT_EQ(withoutProfile->givenName, std::nullopt);
}

// All members share one mail address, so they differ by id, handle and real name alone.
QJsonObject member(int i)
{
    return QJsonObject{
        {"id", QStringLiteral("U%1").arg(i)},
        {"team_id", "T1"},
        {"name", QStringLiteral("m%1").arg(i)},
        {"profile", QJsonObject{{"real_name", QStringLiteral("Member %1").arg(i)}, {"email", "m@x.example"}}}};
}

TEST_F(DirectorySyncTest, SlackWritesEachPageAndStopsAtARepeatedCursor)
{
    devbackend::setSlackDirectory(backend, numbered(450, &member), 200);
    SlackDirectorySync sync(memory, base());
    // Spaces and a line break around the token do not stop the run.
    EXPECT_EQ(drive(clock.clock, sync.sync(QStringLiteral(" xoxp \n"), std::nullopt)), 450);
    const QStringList asked = targets(ContactsRoute::slackUsers);
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0], QStringLiteral("/api/users.list?limit=200&include_locale=false"));
    // The cursor from the first answer is added to an otherwise unchanged query.
    EXPECT_EQ(asked[1], QStringLiteral("/api/users.list?limit=200&include_locale=false&cursor=c200"));
    // The stored name is "Member 7", so the lookup by name ignores case; it is made within the
    // given team.
    EXPECT_EQ(memory.slackUserId(QStringLiteral("member 7"), QStringLiteral("T1")), QStringLiteral("U7"));

    devbackend::setSlackDirectory(backend, numbered(1000, &member), 100, true);
    SlackDirectorySync repeating(memory, base());
    // The backend now repeats a cursor. The run ends after two pages of 100, so 200 of the 1000
    // members are read; without this stop it would ask for the same page again and again.
    EXPECT_EQ(drive(clock.clock, repeating.sync(QStringLiteral("xoxp"), std::nullopt)), 200);
}

TEST_F(DirectorySyncTest, SlackFailures)
{
    // Slack reports errors inside a 200 answer, so ok decides and not the status: false means not
    // connected, with status 0. An answer without ok is a decode error, even if it has a member
    // list.
    const QList<FailureCase> rows = {
        {"okFalse", {200, R"({"ok":false,"error":"invalid_auth"})", {}}, Kind::notConnected, 0},
        {"notJson", {200, "<html>", {}}, Kind::decode, 0},
        {"okMissing", {200, R"({"members":[]})", {}}, Kind::decode, 0},
        {"serverError", {500, "{}", {}}, Kind::http, 500},
    };
    for (const FailureCase &row : rows) {
        devbackend::scriptContactsAnswers(backend, ContactsRoute::slackUsers, {row.answer});
        SlackDirectorySync sync(memory, base());
        const auto failure = failureDriven(clock.clock, sync.sync(QStringLiteral("xoxp"), std::nullopt));
        ASSERT_TRUE(failure) << row.name;
        EXPECT_EQ(failure->kind(), row.kind) << row.name;
        EXPECT_EQ(failure->status(), row.status) << row.name;
    }
    const qsizetype before = targets(ContactsRoute::slackUsers).size();
    SlackDirectorySync blank(memory, base());
    // A token of spaces counts as none and fails before anything is sent, which the unchanged
    // request count confirms.
    EXPECT_EQ(failureDriven(clock.clock, blank.sync(QStringLiteral("  "), std::nullopt))->kind(), Kind::notConnected);
    EXPECT_EQ(targets(ContactsRoute::slackUsers).size(), before);
}

TEST_F(DirectorySyncTest, SlackGivesUpAfterSixRateLimitedRequestsKeepingEarlierPages)
{
    devbackend::setSlackDirectory(backend, numbered(3, &member), 2);
    // The first page succeeds with two members and names a further cursor, so the refusals that
    // follow hit the second page.
    std::vector<ContactsAnswer> answers{{200,
                                         json({{"ok", true},
                                               {"members", QJsonArray{member(0), member(1)}},
                                               {"response_metadata", QJsonObject{{"next_cursor", "c2"}}}}),
                                         {}}};
    for (int i = 0; i < 6; ++i)
        answers.push_back({429, "{}", {{"Retry-After", "3"}}});
    devbackend::scriptContactsAnswers(backend, ContactsRoute::slackUsers, answers);
    SlackDirectorySync sync(memory, base());
    const auto failure = failureDriven(clock.clock, sync.sync(QStringLiteral("xoxp"), std::nullopt));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), Kind::rateLimited);
    // One request for the first page and six refused ones for the second make seven.
    EXPECT_EQ(targets(ContactsRoute::slackUsers).size(), 7);
    // First the 100 ms pause between pages, then 3000 + 500 = 3500 ms for each of the six
    // refusals. The last wait is there too, although no request follows it.
    EXPECT_EQ(clock.clock.requestedSleeps(),
              std::vector<std::chrono::milliseconds>({100ms, 3500ms, 3500ms, 3500ms, 3500ms, 3500ms, 3500ms}));
    // Pages are written as they arrive, so the first two members stay although the run failed.
    // Google's run, by contrast, writes nothing when a later page fails.
    EXPECT_EQ(storedRows(), 2);
}

// ---- The flow ------------------------------------------------------------------------------------

struct FlowScript
{
    std::optional<DirectoryStatus> status; // nothing: the status call fails
    QStringList failingSelectors;          // tokens for these selectors cannot be had
    // Holds the selectors in the order asked for, failed ones included.
    QList<std::optional<QString>> tokenRequests;
    int uploads = 0;
};

// The scripted functions below are plain functions without captures, so they find their script
// here. A test must set it before it drives the flow and clear it before its local script goes out
// of scope.
FlowScript *g_script = nullptr;

QCoro::Task<DirectoryStatus> scriptedStatus(DirectorySyncProvider)
{
    // Thrown inside a coroutine, so the error reaches the flow when it awaits the status and not
    // at the call itself.
    if (!g_script->status)
        throw std::runtime_error("status unavailable");
    DirectoryStatus status = *g_script->status;
    co_return status;
}

QCoro::Task<QString> scriptedToken(std::optional<QString> selector)
{
    // Recorded before the check for failure, so a test can see that a failing account was asked
    // for as well.
    g_script->tokenRequests.append(selector);
    if (selector && g_script->failingSelectors.contains(*selector))
        throw std::runtime_error("no token");
    co_return QStringLiteral("token");
}

QCoro::Task<void> countUpload()
{
    ++g_script->uploads;
    co_return;
}

// A status answer and the accounts to sync that follow from it, in order.
struct TargetCase
{
    const char *name;
    std::optional<DirectoryStatus> status;
    QList<DirectoryAccountTarget> targets;
};

TEST_F(DirectorySyncTest, FlowChoosesActiveAccountsAndTheirKeys)
{
    using Account = DirectoryAccountStatus;
    using Target = DirectoryAccountTarget;
    // A target holds the selector for the token, then the storage key that goes into row ids.
    // Primary and legacy accounts get no storage key; other active ones use their own key for
    // both. Accounts that need a new login or are not active are skipped. An empty target stands
    // in when the service is connected but no account is usable, or when the status call fails; a
    // service that is not connected gives no targets.
    const QList<TargetCase> rows = {
        {"primaryAndOther",
         DirectoryStatus{true, {Account{"k1", true, "active"}, Account{"k2", false, "active"}}},
         {Target{"k1", std::nullopt}, Target{"k2", "k2"}}},
        {"legacy", DirectoryStatus{true, {Account{"k3", false, "active", false, true}}}, {Target{"k3", std::nullopt}}},
        {"reauthAndInactiveSkipped",
         DirectoryStatus{true, {Account{"k4", false, "active", true}, Account{"k5", false, "revoked"}}},
         {Target{}}},
        {"connectedWithoutAccounts", DirectoryStatus{true, {}}, {Target{}}},
        {"notConnected", DirectoryStatus{false, {}}, {}},
        {"statusFails", std::nullopt, {Target{}}},
    };
    FlowScript script;
    g_script = &script;
    // Choosing accounts needs just the memory and the status call here, so tokens, upload and
    // addresses are left unset.
    DirectorySyncFlow flow({.memory = &memory, .status = &scriptedStatus});
    for (const TargetCase &row : rows) {
        script.status = row.status;
        EXPECT_EQ(drive(clock.clock, flow.accountsForDirectorySync(DirectorySyncProvider::google)), row.targets)
            << row.name;
    }
    g_script = nullptr;
}

TEST_F(DirectorySyncTest, FlowUploadsWhenOneAccountSyncedAndReportsTheLastError)
{
    devbackend::setPeopleDirectory(
        backend,
        {QJsonObject{{"resourceName", "people/1"}, {"names", QJsonArray{QJsonObject{{"displayName", "Marlo"}}}}}}, 10);
    FlowScript script;
    g_script = &script;
    DirectorySyncFlow flow({.memory = &memory,
                            .status = &scriptedStatus,
                            .slackToken = &scriptedToken,
                            .googleToken = &scriptedToken,
                            .microsoftCredential = &workCredential,
                            .uploadRoster = &countUpload,
                            .slackBase = base(),
                            .googlePeopleBase = base(),
                            .graphBase = base()});
    using Account = DirectoryAccountStatus;
    script.status = DirectoryStatus{true, {Account{"k1", true, "active"}, Account{"k2", false, "active"}}};

    // The first account has no token, but the flow goes on to the second. One success is enough
    // for the upload, which runs once per kick and not once per account.
    script.failingSelectors = {"k1"};
    drive(clock.clock, asInt(flow.kick(DirectorySyncProvider::google)));
    EXPECT_EQ(script.tokenRequests, (QList<std::optional<QString>>{"k1", "k2"}));
    EXPECT_EQ(script.uploads, 1);
    // The id contains k2 because this account has a storage key; a row from the primary account
    // would have no such segment.
    EXPECT_TRUE(memory.contactById(QStringLiteral("google:k2:people/1")).has_value());

    script.failingSelectors = {"k1", "k2"};
    // syncAll passes the error on to its caller when no account succeeded. The kick on the next
    // line meets the same failures but ends normally and skips the upload, so the count stays at
    // 1.
    EXPECT_THROW(drive(clock.clock, asInt(flow.syncAll(DirectorySyncProvider::google))), std::runtime_error);
    drive(clock.clock, asInt(flow.kick(DirectorySyncProvider::google)));
    EXPECT_EQ(script.uploads, 1);

    script.status = DirectoryStatus{false, {}};
    const auto none = failureDriven(clock.clock, asInt(flow.syncAll(DirectorySyncProvider::slack)));
    ASSERT_TRUE(none);
    // No targets at all is an error of its own kind, so a caller can tell it from a sync that
    // found nobody.
    EXPECT_EQ(none->kind(), Kind::noAccount);

    // One account's kick: the Microsoft sync gets the storage key and no selector.
    devbackend::setGraphDirectory(backend, {QJsonObject{{"id", "u1"}, {"displayName", "Tamsin"}}}, 10);
    // The scripted status still says not connected, yet the run goes ahead because the target is
    // given. It succeeds, so the upload count rises from 1 to 2.
    drive(clock.clock, asInt(flow.kick(DirectorySyncProvider::microsoft, DirectoryAccountTarget{"k2", "k2"})));
    EXPECT_EQ(script.uploads, 2);
    EXPECT_TRUE(memory.contactById(QStringLiteral("microsoft:k2:u1")).has_value());
    // The script is a local variable, so the global pointer must not outlive this test.
    g_script = nullptr;
}

} // namespace
