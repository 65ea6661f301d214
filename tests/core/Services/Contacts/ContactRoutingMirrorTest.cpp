/*
 * Checks that facts learned about contacts are posted to the backend's remember route, one request
 * per call and with the stored access token. A local backend records the requests and a scripted
 * provider supplies the token, so the tests compare JSON bodies and headers after each task has
 * ended. Without a usable base address or a token, the calls end quietly and send nothing.
 */
#include "core/Services/Contacts/ContactRoutingMirror.h"

#include "tests/support/ScopedContactsBackend.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/ContactsToolRoutes.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// Keeps the order in which the backend recorded the requests, so index 0 is the first call made. A
// body that does not parse comes out as an empty object and would fail the comparison.
QList<QJsonObject> remembered(const devbackend::DevBackend &backend)
{
    QList<QJsonObject> bodies;
    for (const auto &request : backend.requests())
        if (request.path == "/v1/tools/remember")
            bodies.append(QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object());
    return bodies;
}

} // namespace

TEST(ContactRoutingMirror, SendsEachFactWithTheStoredAccessToken)
{
    ScopedContactsBackend contacts;
    ScopedTokenProvider tokens;
    ASSERT_TRUE(contacts.started);
    waitForTask(ContactRoutingMirror::setNickname(QStringLiteral("Mum"), QStringLiteral("c1")));
    waitForTask(ContactRoutingMirror::setPreference(QStringLiteral("c1"), QStringLiteral("k"), QStringLiteral("v")));
    waitForTask(ContactRoutingMirror::rejectAlias(QStringLiteral("Mom"), QStringLiteral("imessage"), QStringLiteral("c2")));
    const auto bodies = remembered(contacts.backend);
    // Stops the test here if a request is absent, since the indexing below needs all three bodies.
    ASSERT_EQ(bodies.size(), 3);
    EXPECT_EQ(bodies[0], (QJsonObject{{"action", "remember_nickname"}, {"phrase", "Mum"}, {"contact_id", "c1"}}));
    EXPECT_EQ(bodies[1], (QJsonObject{{"action", "set_preference"}, {"contact_id", "c1"}, {"key", "k"}, {"value", "v"}}));
    EXPECT_EQ(bodies[2],
              (QJsonObject{{"action", "reject_alias"}, {"query", "Mom"}, {"channel", "imessage"}, {"contact_id", "c2"}}));
    for (const auto &request : contacts.backend.requests())
        EXPECT_EQ(request.headers.find("Authorization")->second, "Bearer access-1");

    // A failing answer is only logged.
    devbackend::scriptRememberAnswers(contacts.backend, {{500, "{}"}});
    waitForTask(ContactRoutingMirror::confirmAlias(QStringLiteral("q"), QStringLiteral("slack"), QStringLiteral("U1")));
    // Three earlier requests and this one make four: the 500 is neither thrown to the caller nor
    // answered with a repeat.
    EXPECT_EQ(contacts.backend.requests().size(), 4);
}

TEST(ContactRoutingMirror, SendsNothingWithoutABaseOrAToken)
{
    ScopedContactsBackend contacts;
    ScopedTokenProvider tokens;
    // The placeholder address counts as no base at all, so no request is tried.
    contacts.useBase(QStringLiteral("https://REPLACE_ME.example"));
    waitForTask(ContactRoutingMirror::setNickname(QStringLiteral("Mum"), QStringLiteral("c1")));
    // With the base back in place, the absent token is the one reason left for sending nothing.
    contacts.useBase(contacts.backend.baseUrl());
    tokens.provider.accessToken.reset();
    waitForTask(ContactRoutingMirror::setNickname(QStringLiteral("Mum"), QStringLiteral("c1")));
    EXPECT_TRUE(remembered(contacts.backend).isEmpty());
}
