// Microsoft Graph's answers to a Teams send (the user look-up, the signed-in user, the chat and the
// message) and the ids they carry into the next request: an answer either gives a text id or
// fails with the Graph error the card shows, and whatever id comes back stays one path segment.
#include "tests/fuzz/FuzzInput.h"

#include "core/Actions/Plugins/TeamsGraph.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace quillstead;

namespace {

const QString host = QStringLiteral("https://graph.example");

void checkId(const QString &id)
{
    // A chat id goes back into the path of the message post: as one segment or not at all.
    if (const std::optional<QUrl> url = TeamsGraph::messagesUrl(host, id)) {
        const QString path = url->path(QUrl::FullyEncoded);
        if (!path.startsWith(QStringLiteral("/v1.0/chats/")) || !path.endsWith(QStringLiteral("/messages"))
            || path.count(u'/') != 4)
            fuzz::fail("a chat id left its segment", id + QStringLiteral(" -> ") + path);
        if (url->hasQuery() || url->hasFragment())
            fuzz::fail("a chat id added a query or a fragment", id);
    }
    // A user id is bound inside an OData literal it cannot close.
    const QJsonObject chat = TeamsGraph::chatBody(host, QStringLiteral("me"), id);
    const QString bind = chat.value(u"members").toArray().at(1).toObject().value(u"user@odata.bind").toString();
    QString literal = bind.mid(host.size() + 13, bind.size() - host.size() - 15);
    if (!bind.endsWith(QStringLiteral("')")) || literal.replace(QStringLiteral("''"), QString()).contains(u'\''))
        fuzz::fail("a user id escaped its literal", id);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes pick a status from 100 to 599 and whether a user is looked up.
    const int status = 100 + ((int(data[0]) << 8 | data[1]) % 500);
    const bool lookup = data[0] & 1;
    const QByteArray body = fuzz::bytes(data + 2, size - 2).toByteArray();
    try {
        const QString id = TeamsGraph::readId(status, body, lookup);
        if (status < 200 || status > 299)
            fuzz::fail("an id read from a failed answer", QString::number(status));
        checkId(id);
    } catch (const TeamsError &error) {
        if (error.kind() == TeamsError::Kind::http && error.body().toUtf8().size() > 256)
            fuzz::fail("an error body longer than 256 bytes");
        if (error.description().isEmpty())
            fuzz::fail("a Graph error without a text");
    }
    return 0;
}
