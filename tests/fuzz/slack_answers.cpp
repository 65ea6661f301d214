// The Slack token answer of the integrations API and the Slack Web API answers the application
// reads: posting (conversations.open, chat.postMessage) and listings (history, replies).
#include "tests/fuzz/FuzzInput.h"

#include "core/Actions/Appliers/SlackTokenService.h"
#include "core/Actions/Appliers/SlackWebApi.h"

#include <QJsonObject>

using namespace quillstead;

// Runs one body through three independent readers: the token decoder, the posting answer and the
// listing. The posting path is nested, as readAnswer must accept the body before the channel and
// the message are looked for in the object it returns. Each refusal has to carry the right kind of
// error, and a refusal in one reader does not stop the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size).toByteArray();
    // A fixed clock keeps a run repeatable and lets fetchedAt be compared exactly.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    if (const std::optional<SlackToken> token = SlackTokenService::decode(body, now)) {
        if (token->fetchedAt != now)
            fuzz::fail("a token fetched at another time");
    }

    try {
        const QJsonObject answer = SlackWebApi::readAnswer(200, body);
        if (answer.value(QLatin1String("ok")) != QJsonValue(true))
            fuzz::fail("an answer accepted without ok true");
        // Each look-up has its own try, so a missing channel neither skips the message check nor
        // reaches the outer handlers.
        try {
            SlackWebApi::openedChannel(answer);
        } catch (const SlackError &error) {
            if (error.kind() != SlackError::Kind::decode)
                fuzz::fail("a missing channel that is not a decode failure");
        }
        try {
            SlackWebApi::postedMessage(answer);
        } catch (const SlackError &error) {
            if (error.kind() != SlackError::Kind::decode)
                fuzz::fail("a missing ts that is not a decode failure");
        }
    } catch (const SlackError &error) {
        // Two quotes in a row anywhere in the body excuse an empty code, as in
        // {"ok":false,"error":""}. A body of {"ok":false} must not end in a Slack error with an
        // empty code.
        if (error.kind() == SlackError::Kind::slackApi && error.code().isEmpty() && !body.contains("\"\""))
            fuzz::fail("an empty Slack code the answer did not give");
    } catch (const SlackTransportError &error) {
        // Only an answer that is not Slack's (no "ok") is another's in its place.
        if (error.failureKind() != FailureKind::foreignAnswer)
            fuzz::fail("an answer taken for a lost connection");
    }

    HttpResponse response;
    response.status = 200;
    response.body = body;
    // The status is 200 here, so a failed outcome comes from the body, and no partly read messages
    // may be left with it.
    const SlackWebApi::Listing listing = SlackWebApi::readListing(response);
    if (listing.outcome != SlackWebApi::Listing::Outcome::ok && !listing.messages.isEmpty())
        fuzz::fail("messages from a listing that failed");
    return 0;
}
