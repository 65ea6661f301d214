/*
 * Runs UserSettingsStore against a loopback HTTP server and checks what it reads, writes, clears
 * and reports. A test typically scripts the server's answers, starts a store coroutine and lets
 * QCoro::waitFor spin the event loop until it ends. It then compares up to three results: the keys
 * left in the local defaults, the values or outcomes the store returns, and the requests the
 * server recorded. Answers must be scripted before the call that needs them. The later tests keep
 * requests open on purpose, so that account changes and newer values can arrive while an older
 * request is still in flight.
 */
#include "app/Services/Account/UserSettingsStore.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Config/Defaults.h"
#include "tests/support/HeldAnswers.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <mutex>

using namespace quillstead;
using namespace std::chrono_literals;
namespace K = UserSettingsKeys;

namespace {

// Reading and writing share this path: hydrate sends a GET to it and the setters send a POST, so
// the tests tell the two apart by method.
const std::string kPath = "/v1/user/settings";

// GoogleTest builds a new fixture for each test, so queued answers and request counts start
// afresh. Members are constructed in declaration order and destroyed in reverse, which makes their
// order part of the setup.
class UserSettingsStoreTest : public ::testing::Test
{
protected:
    test::ScopedTempDefaults temp;
    test::ScopedTokenProvider tokens;
    test::LoopbackServer server;
    // The initialiser asks the server for its URL, so the server has to be declared above this
    // member.
    test::ScopedAppConfig config{{{AppConfig::ContactsApiBaseUrl, server.url().toString()}}};
    // Declared last so that defaults, tokens, server and configuration are in place when the
    // constructor runs, and still exist while the store is destroyed.
    UserSettingsStore store;

    Defaults &defaults() { return temp.store(); }

    // Queues one JSON answer for the next hydrate. Call it before hydrate, because the request
    // goes out as soon as the coroutine gets that far.
    void answer(int status, const std::string &body)
    {
        server.enqueue("GET", kPath, test::ScriptedResponse::json(status, body));
    }

    // Gives each key in K::all() a value, so that a key absent afterwards must have been removed.
    // A key added to K::all() needs a line here too, or the rows that expect the full list will
    // fail.
    void fillEverySetting()
    {
        defaults().set(K::assistantKeyCode, 12);
        defaults().set(K::dictationKeyCode, 13);
        defaults().set(K::reminderSelfRecipient, QStringLiteral("+1"));
        defaults().set(K::toneConsentEnabled, true);
        defaults().setData(K::slackMirrorState, "{}");
        defaults().set(K::onboardingCompletedAt, QStringLiteral("2026-01-01T00:00:00Z"));
        defaults().set(K::chatModel, QStringLiteral("old-chat"));
        defaults().set(K::catchupModel, QStringLiteral("old-catchup"));
        defaults().set(K::dictationVocab, QStringList{QStringLiteral("Acme")});
        defaults().set(K::emailFooterEnabled, false);
        defaults().set(K::emailFormatting, QVariantMap{{QStringLiteral("color"), QStringLiteral("red")}});
    }

    // Walks K::all() in its own order, so the result can be compared directly with that list or
    // with a copy that has entries taken out. The test is presence, not content: a key that holds
    // an empty string still counts.
    QStringList presentKeys()
    {
        QStringList keys;
        for (const QString &key : K::all())
            if (defaults().contains(key))
                keys << key;
        return keys;
    }

    // Needs at least one recorded request, since back() on an empty container is undefined. A body
    // that is not a JSON object comes back as an empty object.
    QJsonObject lastBody()
    {
        const auto requests = server.requests();
        return QJsonDocument::fromJson(QByteArray::fromStdString(requests.back().body)).object();
    }
};

TEST_F(UserSettingsStoreTest, HydrateWritesEveryMemberWithAnAuthorisedGet)
{
    // Several values are untidy on purpose, to show normalising. " Acme " trims to "Acme" and is
    // dropped as a duplicate, and "\tBeta" loses its tab, which leaves two words. In the style,
    // double quotes around the font become single ones, " 14PX " becomes "14px" and the colour
    // turns to lower case.
    answer(200, R"({"hotkey_keycode":49,"dictation_keycode":54,"reminder_self_recipient":"",
        "tone_consent_enabled":true,"slack_mirror_state":"{\"t\":1}","onboarding_completed_at":"2026-03-01T09:30:00Z",
        "chat_model":"m-chat","catchup_model":"m-catch","dictation_vocab":["Acme"," Acme ","\tBeta"],
        "email_footer_enabled":false,
        "email_formatting":{"font_family":"\"Helvetica Neue\", Arial","font_size":" 14PX ","color":"#FF0000"}})");
    // The spy has to be connected before hydrate starts, or it would miss the first signal.
    QSignalSpy changed(&store, &UserSettingsStore::changed);
    QCoro::waitFor(store.hydrate());

    EXPECT_TRUE(store.didHydrate());
    EXPECT_EQ(changed.count(), 2); // the answer, then didHydrate
    EXPECT_EQ(defaults().integer(K::assistantKeyCode), 49);
    EXPECT_EQ(defaults().integer(K::dictationKeyCode), 54);
    EXPECT_EQ(defaults().string(K::reminderSelfRecipient), QString());
    EXPECT_EQ(defaults().boolean(K::toneConsentEnabled), true);
    EXPECT_EQ(defaults().data(K::slackMirrorState), QByteArray("{\"t\":1}"));
    EXPECT_EQ(store.accountOnboardingCompletedAt(), QStringLiteral("2026-03-01T09:30:00Z"));
    EXPECT_EQ(store.chatModelId(), QStringLiteral("m-chat"));
    EXPECT_EQ(store.catchupModelId(), QStringLiteral("m-catch"));
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas inside them would otherwise split the macro's arguments.
    EXPECT_EQ(defaults().stringList(K::dictationVocab), (QStringList{QStringLiteral("Acme"), QStringLiteral("Beta")}));
    EXPECT_FALSE(store.emailFooterEnabled());
    EXPECT_EQ(defaults().value(K::emailFormatting).toMap(),
              (QVariantMap{{QStringLiteral("font_family"), QStringLiteral("'Helvetica Neue', Arial")},
                           {QStringLiteral("font_size"), QStringLiteral("14px")},
                           {QStringLiteral("color"), QStringLiteral("#ff0000")}}));

    const auto request = server.requests().at(0);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.header("Authorization"), "Bearer access-1");
    // A GET carries no body, so no content type is expected; the write tests expect
    // application/json instead.
    EXPECT_EQ(request.header("Content-Type"), "");
}

// Shows the three meanings of an answer. A member that is missing leaves its key alone, a member
// that is null or normalises to nothing removes its key, and an answer that cannot be used as a
// whole changes nothing. A 404 is the exception among the error statuses: it clears all the keys.
TEST_F(UserSettingsStoreTest, AnswersDecideWhichKeysStayOrGo)
{
    const QStringList all = K::all();
    // Takes a fresh copy of the full list on each call, so one row's removals do not leak into the
    // next.
    const auto without = [&all](QStringList gone) {
        QStringList keys = all;
        for (const QString &key : gone)
            keys.removeAll(key);
        return keys;
    };
    // An answer is applied whole or not at all: in wrongTypeAppliesNothing the string "49" is no
    // valid key code, so the valid null for chat_model is ignored as well. The style row uses the
    // raw string delimiter J because its text contains a closing parenthesis followed by a quote,
    // which would end a plain raw string early.
    const struct
    {
        const char *name;
        int status;
        std::string body;
        QStringList keysAfter;
    } rows[] = {
        {"emptyObjectChangesNothing", 200, "{}", all},
        {"chatModelNullRemoves", 200, R"({"chat_model":null})", without({K::chatModel})},
        {"chatModelEmptyRemoves", 200, R"({"chat_model":""})", without({K::chatModel})},
        {"keycodeNullRemoves", 200, R"({"hotkey_keycode":null,"tone_consent_enabled":null})",
         without({K::assistantKeyCode, K::toneConsentEnabled})},
        {"everyNullRemovesEverything",
         200,
         R"({"hotkey_keycode":null,"dictation_keycode":null,"reminder_self_recipient":null,
             "tone_consent_enabled":null,"slack_mirror_state":null,"onboarding_completed_at":null,"chat_model":null,
             "catchup_model":null,"dictation_vocab":null,"email_footer_enabled":null,"email_formatting":null})",
         {}},
        {"vocabNormalisingToNothingRemoves", 200, R"({"dictation_vocab":[" ","\n"]})", without({K::dictationVocab})},
        {"styleFailingEveryPatternRemoves", 200,
         R"J({"email_formatting":{"font_family":"a;b","font_size":"huge","color":"url(x)"}})J",
         without({K::emailFormatting})},
        {"wrongTypeAppliesNothing", 200, R"({"hotkey_keycode":"49","chat_model":null})", all},
        {"notJsonAppliesNothing", 200, "<html>", all},
        {"notFoundClearsAll", 404, "{}", {}},
        {"serverErrorChangesNothing", 500, R"({"chat_model":null})", all},
    };
    // The handler runs on a server thread while the test thread changes the next answer, so both
    // sides take this lock.
    std::mutex mutex;
    int status = 200;
    std::string body;
    // A standing handler replaces the queue here because the answer changes with each row. It
    // refers to local variables, so requests must be over before the test body returns; awaiting
    // each hydrate ensures that.
    server.handle("GET", kPath, [&](const httplib::Request &, httplib::Response &response) {
        std::lock_guard lock(mutex);
        response.status = status;
        response.set_content(body, "application/json");
    });
    // Status and body change under one lock, so the handler cannot pair a new status with an old
    // body.
    const auto answerWith = [&](int newStatus, const std::string &newBody) {
        std::lock_guard lock(mutex);
        status = newStatus;
        body = newBody;
    };
    for (const auto &row : rows) {
        // Refilling for each row makes the result depend on that row's answer alone, whatever the
        // previous row removed.
        fillEverySetting();
        answerWith(row.status, row.body);
        QCoro::waitFor(store.hydrate());
        EXPECT_EQ(presentKeys(), row.keysAfter) << row.name;
    }
    // Looks at the getters once the keys are gone. The footer was stored as false and now reads
    // true, so true is its value when nothing is stored; the model and the onboarding date read as
    // having no value.
    fillEverySetting();
    answerWith(404, "{}");
    QCoro::waitFor(store.hydrate());
    EXPECT_TRUE(store.emailFooterEnabled());
    EXPECT_FALSE(store.chatModelId());
    EXPECT_FALSE(store.accountOnboardingCompletedAt());
}

TEST_F(UserSettingsStoreTest, UnconfiguredOrSignedOutSendsNothingButSettersStillWriteLocally)
{
    // Three bases that count as not configured: a placeholder, nothing but blanks, and a URL with
    // the placeholder's prefix in its path.
    for (const QString &base : {QStringLiteral("REPLACE_CONTACTS_API_BASE_URL"), QStringLiteral("  "),
                                QStringLiteral("http://x/REPLACE_me")}) {
        test::ScopedAppConfig unconfigured({{AppConfig::ContactsApiBaseUrl, base}});
        UserSettingsStore fresh;
        QCoro::waitFor(fresh.hydrate());
        // didHydrate says that the attempt has ended, not that an answer arrived; here it becomes
        // true without a request.
        EXPECT_TRUE(fresh.didHydrate());
        QCoro::waitFor(fresh.setChatModel(QStringLiteral("local")));
        EXPECT_EQ(fresh.chatModelId(), QStringLiteral("local"));
        // The empty optional means that no HTTP status was obtained, which differs from a status
        // that reports an error.
        EXPECT_EQ(QCoro::waitFor(fresh.putStatus({{QStringLiteral("x"), 1}})), std::nullopt);
    }
    // The override ended with the loop, so the fixture's store has a usable base again and the
    // missing access token alone keeps it from sending.
    tokens.provider.accessToken.reset();
    QCoro::waitFor(store.hydrate());
    EXPECT_TRUE(store.didHydrate());
    EXPECT_FALSE(QCoro::waitFor(store.setContextGatherEnabled(true)));
    // Goes one step further than a missing token: no provider is registered at all.
    SharedInstance<AuthTokenProviding>::set(nullptr);
    EXPECT_EQ(QCoro::waitFor(store.putStatus({{QStringLiteral("x"), 1}})), std::nullopt);
    // Covers the whole test, the loop included, since the server has been recording from the
    // start.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(UserSettingsStoreTest, TheBaseIsTrimmedAndThePathAppendedAsIs)
{
    // The fixture's store was built before this override and still uses it, so the base is read
    // when a request is made. Trimming removes the outer blanks and the newline but keeps the
    // trailing slash; "/api/" plus "/v1/user/settings" therefore gives a double slash.
    test::ScopedAppConfig padded(
        {{AppConfig::ContactsApiBaseUrl, QStringLiteral("  ") + server.url().toString() + QStringLiteral("/api/ \n")}});
    server.enqueue("GET", "/api/" + kPath, test::ScriptedResponse::json(200, "{}"));
    QCoro::waitFor(store.hydrate());
    // ASSERT rather than EXPECT, because the next line indexes the first request.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/api//v1/user/settings");
}

TEST_F(UserSettingsStoreTest, SettersWriteLocallyThenSendOneMember)
{
    // One queued answer serves all the rows, because the server repeats its last one.
    server.enqueue("POST", kPath, test::ScriptedResponse::json(204, ""));
    // Each call sits in a lambda so that the setter runs inside the loop, after the refill, and
    // not while the table is being built. QVariant(QString()) is valid though its string is empty,
    // so recipientEmptyKept expects the key to stay, while a default QVariant expects it to go.
    const struct
    {
        const char *name;
        std::function<QCoro::Task<SettingsWriteOutcome>()> call;
        QJsonObject body;
        QString key;
        QVariant local; // invalid: the key is removed
    } rows[] = {
        {"hotkey", [&] { return store.setAssistantKeyCode(61); }, {{"hotkey_keycode", 61}}, K::assistantKeyCode, 61},
        {"dictationKey",
         [&] { return store.setDictationKeycode(54); },
         {{"dictation_keycode", 54}},
         K::dictationKeyCode,
         54},
        {"toneConsent",
         [&] { return store.setToneConsentEnabled(false); },
         {{"tone_consent_enabled", false}},
         K::toneConsentEnabled,
         false},
        {"mirrorState",
         [&] { return store.setSlackMirrorState(QStringLiteral("{\"a\":1}")); },
         {{"slack_mirror_state", "{\"a\":1}"}},
         K::slackMirrorState,
         QByteArray("{\"a\":1}")},
        {"mirrorStateNone",
         [&] { return store.setSlackMirrorState(std::nullopt); },
         {{"slack_mirror_state", QJsonValue::Null}},
         K::slackMirrorState,
         QVariant()},
        {"recipientEmptyKept",
         [&] { return store.setReminderSelfRecipient(QString()); },
         {{"reminder_self_recipient", ""}},
         K::reminderSelfRecipient,
         QString()},
        {"recipientNone",
         [&] { return store.setReminderSelfRecipient(std::nullopt); },
         {{"reminder_self_recipient", QJsonValue::Null}},
         K::reminderSelfRecipient,
         QVariant()},
        {"footer",
         [&] { return store.setEmailFooterEnabled(false); },
         {{"email_footer_enabled", false}},
         K::emailFooterEnabled,
         false},
        {"chatModelEmpty",
         [&] { return store.setChatModel(QString()); },
         {{"chat_model", QJsonValue::Null}},
         K::chatModel,
         QVariant()},
        {"catchupModel",
         [&] { return store.setCatchupModel(QStringLiteral("m2")); },
         {{"catchup_model", "m2"}},
         K::catchupModel,
         QStringLiteral("m2")},
        {"vocab",
         [&] {
             // The list is normalised before it is stored or sent: " A " trims to "A", the second
             // entry is then a duplicate, and both places get the single word.
             return store.setDictationVocab({QStringLiteral(" A "), QStringLiteral("A")});
         },
         {{"dictation_vocab", QJsonArray{"A"}}},
         K::dictationVocab,
         QStringList{QStringLiteral("A")}},
        {"vocabEmpty",
         [&] { return store.setDictationVocab({QStringLiteral("\t")}); },
         {{"dictation_vocab", QJsonValue::Null}},
         K::dictationVocab,
         QVariant()},
    };
    for (const auto &row : rows) {
        fillEverySetting();
        QCoro::waitFor(row.call());
        EXPECT_EQ(lastBody(), row.body) << row.name;
        EXPECT_EQ(server.requests().back().header("Content-Type"), "application/json") << row.name;
        // Values are compared as text, which evens out their types. A string list converts to text
        // only when it holds exactly one entry, so a vocabulary row should keep to one word.
        if (row.local.isValid())
            EXPECT_EQ(defaults().value(row.key).toString(), row.local.toString()) << row.name;
        else
            EXPECT_FALSE(defaults().contains(row.key)) << row.name;
    }
}

TEST_F(UserSettingsStoreTest, ContextGatherIsAcceptedOnlyFor2xx)
{
    // The two answers are used in order: the first call meets the 500 and returns false, the
    // second meets the 204 and returns true.
    server.enqueue("POST", kPath, test::ScriptedResponse::json(500, "{}"));
    server.enqueue("POST", kPath, test::ScriptedResponse::json(204, ""));
    EXPECT_FALSE(QCoro::waitFor(store.setContextGatherEnabled(true)));
    EXPECT_TRUE(QCoro::waitFor(store.setContextGatherEnabled(true)));
    EXPECT_EQ(lastBody(), (QJsonObject{{"context_gather_enabled", true}}));

    // Nothing is expected to listen on port 1 of the loopback address, so the connection fails and
    // no status comes back. The setter turns that into false, while putStatus returns an empty
    // optional.
    test::ScopedAppConfig unreachable({{AppConfig::ContactsApiBaseUrl, QStringLiteral("http://127.0.0.1:1")}});
    EXPECT_FALSE(QCoro::waitFor(store.setContextGatherEnabled(true)));
    EXPECT_EQ(QCoro::waitFor(store.putStatus({{QStringLiteral("x"), 1}})), std::nullopt);
}

TEST_F(UserSettingsStoreTest, OnboardingStampIsUtcWithWholeSeconds)
{
    test::ScopedManualClock clock;
    // The 250 milliseconds are there to be dropped: 09:30:00.250 must become 09:30:00Z, the same
    // text in the local defaults and in the request.
    clock.clock.setNow(QDateTime(QDate(2026, 3, 1), QTime(9, 30, 0, 250), Qt::UTC));
    server.enqueue("POST", kPath, test::ScriptedResponse::json(200, "{}"));
    QCoro::waitFor(store.markAccountOnboardingComplete());
    EXPECT_EQ(store.accountOnboardingCompletedAt(), QStringLiteral("2026-03-01T09:30:00Z"));
    EXPECT_EQ(lastBody(), (QJsonObject{{"onboarding_completed_at", "2026-03-01T09:30:00Z"}}));
}

TEST_F(UserSettingsStoreTest, AnAccountChangeClearsEverySyncedKeyAndDropsTheOldAnswer)
{
    AccountScope::bind(QStringLiteral("user-a"));
    fillEverySetting();
    // Clearing happens within bind itself, since the check below runs without the event loop
    // turning in between.
    AccountScope::bind(QStringLiteral("user-b"));
    EXPECT_TRUE(presentKeys().isEmpty());

    // An answer for user-b arrives after user-c was bound: it is not applied.
    test::ScriptedResponse slow = test::ScriptedResponse::json(200, R"({"chat_model":"b-model","hotkey_keycode":7})");
    // The delay keeps the answer back long enough for user-c to be bound while the request is
    // under way.
    slow.delay = 150ms;
    server.enqueue("GET", kPath, slow);
    bool done = false;
    // Started without waiting, because the test has to act while the coroutine is suspended. It
    // moves on only while events are processed.
    auto running = test::markDone(store.hydrate(), done);
    // Waits until the server has seen the GET, which proves that the request left while user-b was
    // bound.
    ASSERT_TRUE(test::processEventsUntil([&] { return server.count("GET", kPath) == 1; }));
    AccountScope::bind(QStringLiteral("user-c"));
    ASSERT_TRUE(test::processEventsUntil([&] { return done; }));
    EXPECT_FALSE(store.chatModelId());
    EXPECT_FALSE(defaults().contains(K::assistantKeyCode));
    // The attempt still counts as finished although its answer was thrown away.
    EXPECT_TRUE(store.didHydrate());
    AccountScope::clear();
}

TEST_F(UserSettingsStoreTest, SettingsLeftByAnotherAccountInAnEarlierRunAreCleared)
{
    AccountScope::bind(QStringLiteral("user-a"));
    fillEverySetting();
    // Another account signed in while no store was listening (written behind the notifier's back).
    defaults().set(AccountScope::DefaultsKey, QStringLiteral("user-b"));
    // The constructor does the check: the values were stored for user-a but the defaults now name
    // user-b, so the synced keys are removed and user-b is recorded as their owner. The owner key
    // is not part of K::all(), which is why the list can be empty while the owner is set.
    UserSettingsStore next;
    EXPECT_TRUE(presentKeys().isEmpty());
    EXPECT_EQ(defaults().string(K::ownerAccount), QStringLiteral("user-b"));

    fillEverySetting();
    UserSettingsStore again; // same account: nothing is cleared
    EXPECT_EQ(presentKeys(), K::all());
    AccountScope::clear();
}

} // namespace

// This stands below the unnamed namespace but can still use the fixture and kPath, whose names are
// visible throughout the translation unit.
TEST_F(UserSettingsStoreTest, EachWriteReportsAndPublishesHowItEnded)
{
    using Kind = SettingsWriteOutcome::Kind;
    QSignalSpy published(&store, &UserSettingsStore::fieldOutcome);
    const struct
    {
        int status; // 0: the server cannot be reached
        // A kind together with the HTTP status; when the server was not reached there is no status
        // to give.
        SettingsWriteOutcome expected;
    } rows[] = {
        {204, {Kind::stored, 204}},         {409, {Kind::refused, 409}}, {500, {Kind::refused, 500}},
        {0, {Kind::notSent, std::nullopt}}, {200, {Kind::stored, 200}},
    };
    // The peer plays its answers in order, the last one again and again.
    for (const auto &row : rows)
        if (row.status != 0)
            server.enqueue("POST", kPath, test::ScriptedResponse::json(row.status, "{}"));
    for (const auto &row : rows) {
        // The optional limits the override to one pass of the loop, so the row after the
        // unreachable one gets through to the server again. That row has no answer queued, which
        // keeps the others in step: 204, 409, 500, 200.
        std::optional<test::ScopedAppConfig> unreachable;
        if (row.status == 0)
            unreachable.emplace(
                QHash<QString, QString>{{AppConfig::ContactsApiBaseUrl, QStringLiteral("http://127.0.0.1:1")}});
        // Emptied for each row so that the size check below counts this write's signal alone.
        published.clear();
        // The 409 row writes false and the others true, so the value flips at the refusal. Reading
        // false afterwards shows that a refused write is not rolled back.
        const SettingsWriteOutcome outcome = QCoro::waitFor(store.setEmailFooterEnabled(row.status != 409));
        EXPECT_EQ(outcome, row.expected) << row.status;
        EXPECT_EQ(store.lastOutcome(UserSettingsFields::emailFooterEnabled), row.expected) << row.status;
        ASSERT_EQ(published.size(), 1) << row.status;
        EXPECT_EQ(published[0][0].toString(), UserSettingsFields::emailFooterEnabled);
        EXPECT_EQ(defaults().boolean(K::emailFooterEnabled), row.status != 409) << "the local value stands";
    }
    EXPECT_EQ(store.lastOutcome(UserSettingsFields::chatModel), std::nullopt) << "outcomes are per setting";
}

TEST_F(UserSettingsStoreTest, OneWritePerSettingInFlightAndTheNewestValueWins)
{
    using Kind = SettingsWriteOutcome::Kind;
    // Holds each POST open until release is called, so the test decides when a write ends.
    test::HeldAnswers held(server, "POST", kPath);
    test::BackgroundCalls calls;
    QSignalSpy published(&store, &UserSettingsStore::fieldOutcome);
    const auto first = calls.start(store.setReminderSelfRecipient(QStringLiteral("a")));
    // The first write must have reached the server before the next two start; otherwise it would
    // not yet be in flight and the newer values would have nothing to wait for.
    ASSERT_TRUE(test::processEventsUntil([&] { return server.count("POST", kPath) == 1; }));
    const auto second = calls.start(store.setReminderSelfRecipient(QStringLiteral("ab")));
    const auto third = calls.start(store.setReminderSelfRecipient(QStringLiteral("abc")));
    const auto other = calls.start(store.setChatModel(QStringLiteral("m")));
    // The second request is the chat model's. The values "ab" and "abc" wait behind "a", because
    // writes queue per setting.
    ASSERT_TRUE(test::processEventsUntil([&] { return server.count("POST", kPath) == 2; }))
        << "another setting does not wait";
    EXPECT_EQ(defaults().string(K::reminderSelfRecipient), QStringLiteral("abc")) << "written locally at once";
    EXPECT_TRUE(store.isWriting(UserSettingsFields::reminderSelfRecipient));

    held.release(test::ScriptedResponse::json(500, "{}")); // the first recipient's answer
    held.release(test::ScriptedResponse::json(204, ""));   // the model's
    ASSERT_TRUE(test::BackgroundCalls::finish(*first));
    EXPECT_EQ(first->value, (SettingsWriteOutcome{Kind::refused, 500}));
    ASSERT_TRUE(test::BackgroundCalls::finish(*second));
    EXPECT_EQ(second->value->kind, Kind::replaced) << "never sent: a newer value took its place";
    // The third request appears only after the first was answered, and it carries "abc"; "ab" was
    // dropped while waiting.
    ASSERT_TRUE(test::processEventsUntil([&] { return server.count("POST", kPath) == 3; }));
    held.release(test::ScriptedResponse::json(204, ""));
    ASSERT_TRUE(test::BackgroundCalls::finish(*third));
    ASSERT_TRUE(test::BackgroundCalls::finish(*other));
    EXPECT_EQ(third->value, (SettingsWriteOutcome{Kind::stored, 204}));
    EXPECT_EQ(lastBody(), (QJsonObject{{"reminder_self_recipient", "abc"}})) << "the value typed last is sent last";

    // The spy also caught the chat model's outcome, so the signals are filtered by field name. Of
    // the three recipient writes only "abc" may show up: the refusal of "a" and the replacement of
    // "ab" go to their callers alone.
    QList<SettingsWriteOutcome> recipientOutcomes;
    for (const QList<QVariant> &signal : published)
        if (signal[0].toString() == UserSettingsFields::reminderSelfRecipient)
            recipientOutcomes << signal[1].value<SettingsWriteOutcome>();
    EXPECT_EQ(recipientOutcomes, (QList<SettingsWriteOutcome>{{Kind::stored, 204}}))
        << "the older value's refusal is never published over the newer one";
    EXPECT_FALSE(store.isWriting(UserSettingsFields::reminderSelfRecipient));
}

TEST_F(UserSettingsStoreTest, RetrySendsTheNewestValueOnceMoreAndNeverToAnotherAccount)
{
    using Kind = SettingsWriteOutcome::Kind;
    AccountScope::bind(QStringLiteral("user-a"));
    // With no earlier write to repeat, resend returns a default outcome and sends nothing.
    EXPECT_EQ(QCoro::waitFor(store.resend(UserSettingsFields::chatModel)), (SettingsWriteOutcome{}))
        << "nothing of the setting was ever written";
    EXPECT_EQ(server.count("POST", kPath), 0);

    server.enqueue("POST", kPath, test::ScriptedResponse::json(503, "{}"));
    server.enqueue("POST", kPath, test::ScriptedResponse::json(204, "{}"));
    EXPECT_EQ(QCoro::waitFor(store.setChatModel(QStringLiteral("m-1"))), (SettingsWriteOutcome{Kind::refused, 503}));
    // resend takes no value: the store remembers the last one written, here "m-1", and posts it
    // again. The 204 then takes the place of the 503 as the last outcome.
    EXPECT_EQ(QCoro::waitFor(store.resend(UserSettingsFields::chatModel)), (SettingsWriteOutcome{Kind::stored, 204}));
    EXPECT_EQ(server.count("POST", kPath), 2) << "one try again is one request";
    EXPECT_EQ(lastBody(), (QJsonObject{{"chat_model", "m-1"}}));
    EXPECT_EQ(store.lastOutcome(UserSettingsFields::chatModel), (SettingsWriteOutcome{Kind::stored, 204}));

    // Changing the account makes the store forget what it could resend, so the call returns the
    // default outcome and the request count stays at 2.
    AccountScope::bind(QStringLiteral("user-b"));
    EXPECT_EQ(QCoro::waitFor(store.resend(UserSettingsFields::chatModel)), (SettingsWriteOutcome{}));
    EXPECT_EQ(server.count("POST", kPath), 2) << "user-a's choice is not sent to user-b's account";
    AccountScope::clear();
}
