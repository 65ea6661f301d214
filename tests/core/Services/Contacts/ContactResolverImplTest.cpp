/*
 * Runs the resolver against a real contact store in a temporary directory, a scripted backend and
 * a manual clock. A query goes through resolve(), which looks up stored contacts, ranks them or
 * falls back to edit distance, and posts to the shared DisambiguationCenter when the person has to
 * choose. Confirmations write back to the same store and are mirrored to the backend by detached
 * tasks, so tests settle those tasks before reading the requests. The last two tests exercise the
 * distance functions and the center on their own.
 */
#include "core/Services/Contacts/ContactResolverImpl.h"

#include "core/Services/Contacts/DisambiguationCenter.h"
#include "core/Services/Contacts/IMessageRecency.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualClock.h"
#include "tests/support/MessagesDatabaseFixture.h"
#include "tests/support/ScopedContactsBackend.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/ContactsToolRoutes.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;
using Contact = ContactMemory::StoredContact;

namespace {

// Leaving out the e-mail or phone keeps that field empty, which decides whether a contact can be
// reached on a channel.
Contact person(const QString &id, const QString &displayName, std::optional<QString> email = {},
               std::optional<QString> phone = {})
{
    Contact row;
    row.id = id;
    row.displayName = displayName;
    // The part before the first space: "Marlo Brandt" yields "Marlo", so a query for the first
    // name alone counts as an equal name (0.75) rather than a contained one (0.5).
    row.givenName = displayName.section(QLatin1Char(' '), 0, 0);
    row.gmailAddress = email;
    row.imessageAddress = phone;
    row.source = QStringLiteral("apple");
    return row;
}

// A resolved answer becomes a list of one, so both outcomes can be compared as ordered ids.
QStringList idsOf(const ContactResolution &resolution)
{
    if (resolution.kind() == ContactResolution::Kind::resolved)
        return {resolution.contact()->id};
    QStringList ids;
    for (const auto &c : resolution.candidates())
        ids.append(c.id);
    return ids;
}

// Member order matters: members are built top to bottom and destroyed in reverse. The clock
// override points at clock, the store and the recency reader take paths inside dir, and the
// resolver is handed memory, recency, center and a callback that writes imports, so it comes last.
class ContactResolverImplTest : public ::testing::Test
{
protected:
    // Blocks until the asynchronous resolution has finished, always without a message category, so
    // no category adjustment enters the scores.
    ContactResolution resolve(const QString &query, const QString &channel, std::optional<QString> hint = {})
    {
        return waitForTask(resolver.resolve(query, channel, hint, std::nullopt));
    }

    // Bodies of the "remember" calls received so far, in order of arrival. Call
    // settleDetachedTasks() first, or a mirror request still under way is missed.
    QList<QJsonObject> remembered() const
    {
        QList<QJsonObject> bodies;
        for (const auto &request : contacts.backend.requests())
            if (request.path == "/v1/tools/remember")
                bodies.append(QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object());
        return bodies;
    }

    ManualClock clock{QDateTime(QDate(2026, 12, 17), QTime(12, 0), Qt::UTC)};
    SharedInstance<Clock>::ScopedOverride clockScope{&clock};
    ScopedContactsBackend contacts;
    ScopedTokenProvider tokenScope;
    TempDir dir;
    ContactMemory memory{dir.filePath(QStringLiteral("contacts.sqlite"))};
    IMessageRecency recency{dir.filePath(QStringLiteral("chat.db"))};
    DisambiguationCenter center;
    int imports = 0;
    ContactResolverImpl resolver{memory, recency, center, [this] { ++imports; }};
};

} // namespace

TEST_F(ContactResolverImplTest, FindsAsksAndLearns)
{
    ASSERT_TRUE(contacts.started);
    // "Marlo Nomail" has the same given name as the first contact but no e-mail address. On gmail
    // that rules it out; otherwise the first query would end in a question.
    memory.bulkUpsertContacts({person("marlo", "Marlo Brandt", "marlo@x.com"), person("t1", "Tamsin Rae", "t1@x.com"),
                               person("t2", "Tamsin Corwen", "t2@x.com"), person("nomail", "Marlo Nomail")});

    auto answer = resolve(QStringLiteral(" Marlo "), QStringLiteral("gmail"));
    ASSERT_EQ(answer.kind(), ContactResolution::Kind::resolved);
    EXPECT_EQ(answer.contact()->gmailAddress, QStringLiteral("marlo@x.com"));
    // Never used so far, so the hint is the address.
    EXPECT_EQ(answer.contact()->hint, QStringLiteral("marlo@x.com"));
    EXPECT_FALSE(center.pending());

    // Both given names equal the query and score 0.75, so neither leads and the choice is posted
    // to the center.
    answer = resolve(QStringLiteral("Tamsin"), QStringLiteral("gmail"), QStringLiteral("send the deck"));
    ASSERT_EQ(answer.kind(), ContactResolution::Kind::needsDisambiguation);
    EXPECT_EQ(idsOf(answer), QStringList({"t1", "t2"}));
    ASSERT_TRUE(center.pending());
    EXPECT_EQ(center.pending()->query, QStringLiteral("Tamsin"));
    EXPECT_EQ(center.pending()->contextHint, QStringLiteral("send the deck"));
    EXPECT_EQ(center.pending()->candidates.size(), 2);

    // A confirmation by address is learned under the contact's id and mirrored as given.
    resolver.recordConfirmation(QStringLiteral("Tamsin"), QStringLiteral("gmail"), QStringLiteral("t2@x.com"));
    // One confirmation and a use at the current clock time lift t2 to 1.3233 against 0.75. That is
    // above 1.2 and more than 0.4 ahead, so the same question now has an answer.
    answer = resolve(QStringLiteral("tamsin"), QStringLiteral("gmail"));
    ASSERT_EQ(answer.kind(), ContactResolution::Kind::resolved);
    EXPECT_EQ(answer.contact()->id, QStringLiteral("t2"));
    EXPECT_EQ(answer.contact()->hint, QStringLiteral("Used today"));
    ASSERT_TRUE(settleDetachedTasks());
    // Exactly one request: the resolutions themselves mirror nothing.
    ASSERT_EQ(remembered().size(), 1);
    EXPECT_EQ(
        remembered()[0],
        (QJsonObject{{"action", "remember_alias"}, {"query", "Tamsin"}, {"channel", "gmail"}, {"contact_id", "t2"}}));
}

// The name asked for comes from the person's words or the reply; the people found are the person's
// contacts: a resolution logs neither, at any level.
TEST_F(ContactResolverImplTest, NeitherTheNameAskedForNorThePeopleFoundAreLogged)
{
    memory.bulkUpsertContacts({person("t1", "Tamsin Rae", "t1@x.com"), person("t2", "Tamsin Corwen", "t2@x.com")});
    // Must exist before the resolution starts in order to capture its messages.
    const LogCapture logged = LogCapture::everyCategory();
    EXPECT_EQ(resolve(QStringLiteral("Tamsin"), QStringLiteral("gmail")).kind(),
              ContactResolution::Kind::needsDisambiguation);
    // Shows that the resolution did log and was captured; without this, the empty result below
    // would prove nothing.
    EXPECT_FALSE(logged.messages().filter(QStringLiteral("ContactResolverImpl::resolve")).isEmpty());
    EXPECT_EQ(logged.messages().filter(QStringLiteral("Tamsin")), QStringList());
}

TEST_F(ContactResolverImplTest, BlankQueriesFindNobody)
{
    // With somebody stored, the blank queries fail because of the query and not because the store
    // is empty.
    memory.bulkUpsertContacts({person("a", "Anna")});
    for (const QString &query : {QString(), QStringLiteral("  \n\t ")})
        EXPECT_EQ(resolve(query, QStringLiteral("gmail")).kind(), ContactResolution::Kind::notFound);
    EXPECT_EQ(resolve(QStringLiteral("Zed"), QStringLiteral("gmail")).kind(), ContactResolution::Kind::notFound);
}

TEST_F(ContactResolverImplTest, FuzzyFallbackOrdersByDistance)
{
    memory.bulkUpsertContacts(
        {person("far", "Jonathan Smythe", "far@x.com"), person("near", "John Smith", "near@x.com")});
    // "jonn" is one letter from "john" and "smith" is equal, so the total distance is 1. "Jonathan
    // Smythe" is too far away to be offered at all.
    auto answer = resolve(QStringLiteral("jonn smith"), QStringLiteral("gmail"));
    ASSERT_EQ(answer.kind(), ContactResolution::Kind::resolved);
    EXPECT_EQ(answer.contact()->id, QStringLiteral("near"));
    // A fuzzy match carries no score and no hint, which sets it apart from a ranked one.
    EXPECT_EQ(answer.contact()->confidence, 0);
    EXPECT_TRUE(answer.contact()->hint.isEmpty());

    QList<Contact> five;
    // The name serves as id and is appended to the address, so the five stay distinct people.
    for (const char *name : {"Marla Quinn", "Marlo Quinne", "Marle Quin", "Marlo Quinn", "Marly Quinnn"})
        five.append(person(QString::fromLatin1(name), QString::fromLatin1(name), QStringLiteral("x@x.com") + name));
    memory.bulkUpsertContacts(five);
    // "Marlo Quinn" differs by one letter and comes first; the other four are two or three edits
    // away. Of the five, three are offered.
    answer = resolve(QStringLiteral("marlo quinx"), QStringLiteral("gmail"));
    ASSERT_EQ(answer.kind(), ContactResolution::Kind::needsDisambiguation);
    ASSERT_EQ(answer.candidates().size(), 3);
    EXPECT_EQ(answer.candidates()[0].id, QStringLiteral("Marlo Quinn"));
    ASSERT_TRUE(center.pending());
    EXPECT_EQ(center.pending()->candidates, answer.candidates());
}

TEST_F(ContactResolverImplTest, RecentlyTextedPeopleComeFirstOnIMessage)
{
    {
        MessagesDatabaseFixture fixture(dir.filePath(QStringLiteral("chat.db")));
        const qint64 chat = fixture.addConversation(QStringLiteral("+1 555 010 2222"));
        fixture.addMessage({.chat = chat, .at = clock.now().addDays(-1), .text = QStringLiteral("hi")});
    }
    // The second number is written differently and lacks the country code, yet it has to match the
    // conversation above. Both people score the same by name, so only the recent text can put "b"
    // ahead of "a".
    memory.bulkUpsertContacts(
        {person("a", "Rae One", {}, "+1 555 010 1111"), person("b", "Rae Two", {}, "555-010-2222")});
    auto answer = resolve(QStringLiteral("rae"), QStringLiteral("imessage"));
    ASSERT_EQ(answer.kind(), ContactResolution::Kind::needsDisambiguation);
    EXPECT_EQ(idsOf(answer), QStringList({"b", "a"}));
    EXPECT_EQ(answer.candidates()[0].hint, QStringLiteral("Texted recently"));
    EXPECT_EQ(answer.candidates()[1].hint, QStringLiteral("+1 555 010 1111"));

    // Off iMessage the recent set is not asked for.
    answer = resolve(QStringLiteral("rae"), QStringLiteral("teams"));
    EXPECT_EQ(answer.kind(), ContactResolution::Kind::needsDisambiguation);
    // With no e-mail address and no use to show, the hint falls back to the source.
    EXPECT_EQ(answer.candidates()[0].hint, QStringLiteral("Apple"));
}

TEST_F(ContactResolverImplTest, AddressesPreferencesAndPrewarm)
{
    memory.bulkUpsertContacts({person("a", "Anna", {}, "+1 (555) 010-9999"), person("blank", " \t ", {}, "12345")});
    // Numbers are compared without punctuation or the leading country code. A contact whose name
    // is only whitespace counts as having no name.
    EXPECT_EQ(resolver.displayName(QStringLiteral("555.010.9999"), QStringLiteral("imessage")), QStringLiteral("Anna"));
    EXPECT_EQ(resolver.displayName(QStringLiteral("12345"), QStringLiteral("imessage")), std::nullopt);
    EXPECT_EQ(resolver.displayName(QStringLiteral("nobody"), QStringLiteral("imessage")), std::nullopt);

    resolver.setPreference(QStringLiteral("a"), QStringLiteral("preferred_channel"), QStringLiteral("slack"));
    EXPECT_EQ(resolver.preference(QStringLiteral("a"), QStringLiteral("preferred_channel")), QStringLiteral("slack"));
    // An address is not mapped for preferences.
    resolver.setPreference(QStringLiteral("12345"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(resolver.preference(QStringLiteral("12345"), QStringLiteral("k")), std::nullopt);

    resolver.prewarm();
    resolver.prewarm();
    // Checked before settling, so the callback has to run inside prewarm() itself, and only on the
    // first call.
    EXPECT_EQ(imports, 1);
    ASSERT_TRUE(settleDetachedTasks());
}

TEST(ContactResolverDistances, FuzzyDistance)
{
    const auto candidate = [](const QString &display, std::optional<QString> given = {}) {
        ContactMemory::Candidate c;
        c.contact.displayName = display;
        c.contact.givenName = given;
        return c;
    };
    const struct
    {
        const char *name;
        QString query;
        ContactMemory::Candidate candidate;
        // Distances add up over the words of the query, and single letters are not words: "J"
        // leaves nothing to compare and gives 0. A query word with no name word to compare against
        // costs 99, so two words against "J." make 198. Accents are not folded, so "é" for "e" is
        // one edit.
        int expected;
    } rows[] = {
        {"one letter off", "Oskar Brandt", candidate("Oskar Brand"), 1},
        {"no query token", "J", candidate("Jo Smith"), 0},
        {"no name token", "marlo quinn", candidate("J."), 198},
        {"given name counts", "Mo", candidate("M. Brandt", "Mo"), 0},
        {"emoji is one character", QString::fromUtf16(u"ann\u00e9e"), candidate("annee"), 1},
    };
    for (const auto &row : rows)
        EXPECT_EQ(ContactResolverImpl::fuzzyDistance(row.query, row.candidate), row.expected) << row.name;
    // The emoji takes two UTF-16 units but counts as one character, so removing it is a single
    // edit. Against an empty string the distance is the length of the other.
    EXPECT_EQ(ContactResolverImpl::editDistance(QString::fromUtf16(u"\U0001F600a"), QStringLiteral("a")), 1);
    EXPECT_EQ(ContactResolverImpl::editDistance(QString(), QStringLiteral("abc")), 3);
}

TEST(DisambiguationCenterTest, PostingEndsEarlierWaitsAndReplacesThePending)
{
    DisambiguationCenter center;
    int changes = 0;
    QObject::connect(&center, &DisambiguationCenter::pendingChanged, [&] { ++changes; });
    QList<std::optional<ResolvedContact>> answers;
    // Waits before anything is posted; an empty contact tells the waiter that its question ended
    // without an answer.
    center.addContinuation([&](std::optional<ResolvedContact> contact) { answers.append(contact); });
    center.post({QUuid::createUuid(), QStringLiteral("a"), QStringLiteral("gmail"), std::nullopt, {}});
    center.post({QUuid::createUuid(), QStringLiteral("b"), QStringLiteral("gmail"), std::nullopt, {}});
    // The first post ends the wait and the second finds none left, so there is one entry, not two.
    // Both posts still signal a change.
    EXPECT_EQ(answers, (QList<std::optional<ResolvedContact>>{std::nullopt}));
    EXPECT_EQ(center.pending()->query, QStringLiteral("b"));
    EXPECT_EQ(changes, 2);
}
