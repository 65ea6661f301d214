/*
 * Runs Drive proposals, metadata lookups and downloads against loopback servers and compares the
 * exact requests and results. An apply passes the policy gate, obtains a Google token, checks the
 * payload, calls Drive and writes the outcome back into the same payload, so the tests inspect
 * both the recorded request and the changed payload. Lookups and downloads take their token from
 * the caller instead. Tables that vary the server's answers build a separate server and appliers
 * for each row, so that neither queued replies nor cached tokens carry over.
 */
#include "tests/core/Actions/Appliers/AppliersFixture.h"

#include <QRegularExpression>

using namespace quillstead;
using DriveAction = DriveProposalPayload::Action;

namespace {

// Has no leading or trailing "&", because its place in the query varies: last after uploadType,
// but between addParents and removeParents in a move.
const std::string fields = "fields=id,name,mimeType,webViewLink,size,parents";

class DriveApplierTest : public test::AppliersFixture
{
protected:
    // The first two arguments point at the fixture's backend, while loopbackHosts() sends the
    // Drive calls to provider, where the tests read them back.
    ProposalAppliers appliers{base(), base(), loopbackHosts()};

    // The old link is set on purpose. It lets a test tell apart a link replaced by the reply, one
    // cleared because the reply had none, and one left alone after a failure.
    static DriveProposalPayload drive(DriveAction action)
    {
        DriveProposalPayload payload;
        payload.action = action;
        payload.filename = QStringLiteral("notes.txt");
        payload.summary = QStringLiteral("s");
        payload.webViewLink = QStringLiteral("https://old.example/view");
        return payload;
    }
    // Takes the payload by reference because applyDrive writes the file id, link and error message
    // into it; the caller's object must outlive the wait, which it does here.
    ApplyOutcome apply(DriveProposalPayload &payload) { return test::waitForTask(appliers.applyDrive(payload)); }
    // Queues a reply that counts as success because it has an id. The path is given decoded and
    // without its query, so tests check the encoding through the recorded target.
    void answerFile(const std::string &method, const std::string &path,
                    const std::string &body = R"({"id":"f1","webViewLink":"https://drive/f1"})")
    {
        provider.enqueue(method, path, test::ScriptedResponse::json(200, body));
    }
};

// Compares the body as a whole, since a misplaced CRLF or dash would change how a multipart body
// is split.
TEST_F(DriveApplierTest, SaveSendsTheMultipartBytesExactly)
{
    answerFile("POST", "/upload/drive/v3/files");
    auto payload = drive(DriveAction::save);
    payload.mimeType = QStringLiteral("text/plain");
    payload.destinationFolderId = QStringLiteral("root");
    // Decodes to "hello". The body below carries those five raw bytes, not the base64 text.
    payload.contentBase64 = QStringLiteral("aGVsbG8=");
    EXPECT_EQ(apply(payload), ApplyOutcome::applied());
    EXPECT_EQ(payload.fileId, QStringLiteral("f1"));
    EXPECT_EQ(payload.webViewLink, QStringLiteral("https://drive/f1"));

    const auto request = provider.requests().back();
    const std::string contentType = request.header("Content-Type");
    // The boundary differs per request, so its shape is matched first and the captured value is
    // then used to build the expected body. \A and \z pin both ends, so nothing may follow the
    // boundary.
    const QRegularExpression shape(QStringLiteral(
        "\\Amultipart/related; boundary=(quillstead-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})\\z"));
    const auto match = shape.match(QString::fromStdString(contentType));
    ASSERT_TRUE(match.hasMatch()) << contentType;
    const std::string boundary = match.captured(1).toStdString();
    // Keys stand in alphabetical order because QJsonObject keeps them sorted; the byte comparison
    // relies on that. Unlike a folder creation, a save does send "root" as a parent.
    const std::string metadata = R"({"mimeType":"text/plain","name":"notes.txt","parents":["root"]})";
    EXPECT_EQ(request.body,
              "--" + boundary + "\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n" + metadata + "\r\n--"
                  + boundary + "\r\nContent-Type: text/plain\r\n\r\nhello\r\n--" + boundary + "--\r\n");
    EXPECT_EQ(request.target, "/upload/drive/v3/files?uploadType=multipart&" + fields);
    EXPECT_EQ(request.header("Authorization"), "Bearer google-access-1");
}

// Two types are in play: the metadata names the type Drive should store, here a Google document,
// and the media part names the type of the bytes sent. Mixing them up would mislabel the Markdown
// source.
TEST_F(DriveApplierTest, AConvertedSaveNamesTheGoogleTypeButSendsTheSourceType)
{
    answerFile("POST", "/upload/drive/v3/files");
    auto payload = drive(DriveAction::save);
    payload.filename = QStringLiteral("notes");
    payload.mimeType = QStringLiteral("text/markdown");
    // Decodes to "# hi".
    payload.contentBase64 = QStringLiteral("IyBoaQ==");
    EXPECT_EQ(apply(payload), ApplyOutcome::applied());
    const std::string body = provider.requests().back().body;
    EXPECT_NE(body.find(R"({"mimeType":"application/vnd.google-apps.document","name":"notes"})"), std::string::npos)
        << body;
    EXPECT_NE(body.find("\r\nContent-Type: text/markdown\r\n\r\n# hi\r\n"), std::string::npos) << body;
}

TEST_F(DriveApplierTest, SaveAndFolderParents)
{
    answerFile("POST", "/upload/drive/v3/files");
    auto plain = drive(DriveAction::save);
    // A null folder id leaves parents out of the metadata altogether, and the unset type leaves
    // out mimeType.
    plain.destinationFolderId = QString();
    // Empty content is a valid empty file, unlike absent content, which is refused. The part then
    // has its headers, the blank line and no bytes before the CRLF that precedes the closing
    // boundary.
    plain.contentBase64 = QStringLiteral("");
    EXPECT_EQ(apply(plain), ApplyOutcome::applied());
    const std::string body = provider.requests().back().body;
    EXPECT_NE(body.find("\r\n\r\n{\"name\":\"notes.txt\"}\r\n"), std::string::npos) << body;
    EXPECT_NE(body.find("Content-Type: application/octet-stream\r\n\r\n\r\n"), std::string::npos);

    answerFile("POST", "/drive/v3/files");
    auto folder = drive(DriveAction::createFolder);
    // For a folder, "root" is dropped from the body, whereas another id is sent as the parent.
    folder.destinationFolderId = QStringLiteral("root");
    EXPECT_EQ(apply(folder), ApplyOutcome::applied());
    EXPECT_EQ(jsonOf(provider.requests().back().body),
              (QJsonObject{{"name", "notes.txt"}, {"mimeType", "application/vnd.google-apps.folder"}}));
    // The id goes into a JSON string here, so its slash stays as it is and needs no
    // percent-encoding. The payload still holds the id stored by the first apply, which does not
    // turn the second creation into an edit.
    folder.destinationFolderId = QStringLiteral("team/folder");
    EXPECT_EQ(apply(folder), ApplyOutcome::applied());
    EXPECT_EQ(jsonOf(provider.requests().back().body).value("parents"), QJsonArray{"team/folder"});
}

// Uses an id full of URL delimiters to show that it can neither add path segments nor start a
// query. For example "/" becomes %2F and "?" becomes %3F, while the dots stay.
TEST_F(DriveApplierTest, IdsStayOneSegmentAndOneQueryValue)
{
    const QString id = QStringLiteral("../a/b?c=d&e#f");
    const std::string encoded = "..%2Fa%2Fb%3Fc%3Dd%26e%23f";
    // The server matches on the decoded path, so these replies are queued under the raw id.
    answerFile("PATCH", "/drive/v3/files/../a/b?c=d&e#f");
    answerFile("PATCH", "/upload/drive/v3/files/../a/b?c=d&e#f");
    // Two current parents, one of them the destination of the move below, so just one is left to
    // remove.
    provider.enqueue("GET", "/drive/v3/files/../a/b?c=d&e#f",
                     test::ScriptedResponse::json(200, R"({"parents":["p/1","dest&x"]})"));

    auto rename = drive(DriveAction::rename);
    rename.fileId = id;
    rename.newName = QStringLiteral("new.txt");
    EXPECT_EQ(apply(rename), ApplyOutcome::applied());
    auto update = drive(DriveAction::update);
    update.fileId = id;
    update.contentBase64 = QStringLiteral("aGk=");
    EXPECT_EQ(apply(update), ApplyOutcome::applied());
    auto move = drive(DriveAction::move);
    move.fileId = id;
    move.destinationFolderId = QStringLiteral("dest&x");
    EXPECT_EQ(apply(move), ApplyOutcome::applied());

    const auto requests = provider.requests();
    // Three applies make four requests, because a move first reads the current parents and then
    // patches. The indexes below follow the order of the applies.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].target, "/drive/v3/files/" + encoded + "?" + fields);
    EXPECT_EQ(requests[0].body, R"({"name":"new.txt"})");
    EXPECT_EQ(requests[1].target, "/upload/drive/v3/files/" + encoded + "?uploadType=media&" + fields);
    // The update names no type, so the bytes go out as octet-stream.
    EXPECT_EQ(requests[1].header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(requests[1].body, "hi");
    EXPECT_EQ(requests[2].method, "GET");
    EXPECT_EQ(requests[2].target, "/drive/v3/files/" + encoded + "?fields=parents&supportsAllDrives=true");
    // An absent header reads as an empty string; the GET has no body to describe.
    EXPECT_EQ(requests[2].header("Content-Type"), "");
    // The destination stays a parent; the other one is removed; both as single query values.
    EXPECT_EQ(requests[3].target,
              "/drive/v3/files/" + encoded + "?addParents=dest%26x&" + fields + "&removeParents=p%2F1");
    // A move is expressed wholly in the query, so its body is an empty object.
    EXPECT_EQ(requests[3].body, "{}");

    // Percent-encoding leaves dots alone, so an id that is just "." or ".." would still act as a
    // path step: "/drive/v3/files/.." resolves to "/drive/v3". Such ids are refused before a
    // request is made, as the unchanged count shows.
    for (const QString &refused : {QStringLiteral(".."), QStringLiteral(".")}) {
        auto trash = drive(DriveAction::delete_);
        trash.fileId = refused;
        EXPECT_EQ(apply(trash), ApplyOutcome::failed("Ondi couldn't tell which item this is, so nothing was sent."));
    }
    EXPECT_EQ(provider.requests().size(), 4u);
}

TEST_F(DriveApplierTest, MoveWhenTheParentsCannotBeReadOrAreTheDestination)
{
    // Replies on one path are used in order: the first move cannot read the parents, the second
    // learns that the file is already in the destination. Both go ahead and add the parent without
    // a removeParents, since there is nothing known, or nothing else, to remove.
    provider.enqueue("GET", "/drive/v3/files/f9", test::ScriptedResponse::json(404, "{}"));
    provider.enqueue("GET", "/drive/v3/files/f9", test::ScriptedResponse::json(200, R"({"parents":["dest"]})"));
    answerFile("PATCH", "/drive/v3/files/f9");
    auto move = drive(DriveAction::move);
    move.fileId = QStringLiteral("f9");
    move.destinationFolderId = QStringLiteral("dest");
    EXPECT_EQ(apply(move), ApplyOutcome::applied());
    EXPECT_EQ(provider.requests().back().target, "/drive/v3/files/f9?addParents=dest&" + fields);
    // Without this, the second move would ask about f1 and miss the reply queued for f9.
    move.fileId = QStringLiteral("f9"); // the first move stored Drive's id
    EXPECT_EQ(apply(move), ApplyOutcome::applied());
    EXPECT_EQ(provider.requests().back().target, "/drive/v3/files/f9?addParents=dest&" + fields);
}

// Deleting sets the trashed flag on the file, which keeps it in Drive's trash instead of erasing
// it.
TEST_F(DriveApplierTest, TrashIsAPatchNeverADelete)
{
    // The reply has an id but no link, so the apply succeeds and the old link from drive() is
    // cleared.
    answerFile("PATCH", "/drive/v3/files/f1", R"({"id":"f1"})");
    auto trash = drive(DriveAction::delete_);
    trash.fileId = QStringLiteral("f1");
    EXPECT_EQ(apply(trash), ApplyOutcome::applied());
    EXPECT_FALSE(trash.webViewLink); // Drive sent none
    EXPECT_EQ(provider.requests().back().method, "PATCH");
    EXPECT_EQ(provider.requests().back().body, R"({"trashed":true})");
}

// Each failure must give its exact text both as the outcome and in the payload, and must leave the
// file id and link as they were.
TEST_F(DriveApplierTest, FailureTexts)
{
    struct Row
    {
        const char *name;
        DriveAction action;
        std::optional<QString> fileId;
        std::optional<QString> content;
        // Empty for the rows that fail on the payload's own fields.
        std::optional<test::ScriptedResponse> answer;
        QString text;
    };
    const QString missingContent = QStringLiteral(
        "Drive didn't accept the request — check the details and try again. Drive said: “missing content”.");
    // The bad base64 samples fail for different reasons: "aGk@" has a whole length of four but a
    // character outside the alphabet, and "a" holds six bits, too few for one byte. In the row cut
    // inside a character, 255 letters and a two-byte é make 257 bytes, so a cut at 256 splits the
    // é and the text quotes nothing from the reply.
    const std::vector<Row> rows{
        {"save without content", DriveAction::save, std::nullopt, std::nullopt, std::nullopt, missingContent},
        {"save with bad base64", DriveAction::save, std::nullopt, QStringLiteral("@@@"), std::nullopt, missingContent},
        {"save with a stray character at a whole length", DriveAction::save, std::nullopt, QStringLiteral("aGk@"),
         std::nullopt, missingContent},
        {"update with bad base64", DriveAction::update, QStringLiteral("f1"), QStringLiteral("a"), std::nullopt,
         QStringLiteral("Drive didn't accept the request — check the details and try again. Drive said: “missing "
                        "file_id or content”.")},
        {"rename without a name", DriveAction::rename, QStringLiteral("f1"), std::nullopt, std::nullopt,
         QStringLiteral("Drive didn't accept the request — check the details and try again. Drive said: “missing "
                        "file_id or new_name”.")},
        {"move without destination", DriveAction::move, QStringLiteral("f1"), std::nullopt, std::nullopt,
         QStringLiteral("Drive didn't accept the request — check the details and try again. Drive said: “missing "
                        "file_id or destination_folder_id”.")},
        {"delete without id", DriveAction::delete_, std::nullopt, std::nullopt, std::nullopt,
         QStringLiteral(
             "Drive didn't accept the request — check the details and try again. Drive said: “missing file_id”.")},
        {"2xx without id", DriveAction::delete_, QStringLiteral("f1"), std::nullopt,
         test::ScriptedResponse::json(200, R"({"name":"x"})"),
         QStringLiteral("Drive operation failed. Something on the network answered instead of Drive (a Wi-Fi sign-in "
                        "page or a proxy), so nothing confirms it — check your connection, then try again.")},
        {"error cut inside a character", DriveAction::delete_, QStringLiteral("f1"), std::nullopt,
         test::ScriptedResponse::json(500, std::string(255, 'x') + "\xC3\xA9"),
         QStringLiteral("Drive had a problem — try again in a moment.")},
        {"403 is a refused token", DriveAction::delete_, QStringLiteral("f1"), std::nullopt,
         test::ScriptedResponse::json(403, "{}"),
         QStringLiteral("Google sign-in expired \u2014 reconnect Google in Settings.")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        test::LoopbackServer peer;
        ProposalAppliers rowAppliers(base(), base(), hostsOf(peer));
        if (row.answer)
            peer.enqueue("PATCH", "/drive/v3/files/f1", *row.answer);
        auto payload = drive(row.action);
        payload.fileId = row.fileId;
        payload.contentBase64 = row.content;
        // The rows differ in whether they have an id, so the check compares with this copy, not a
        // fixed value.
        const std::optional<QString> fileBefore = payload.fileId;
        EXPECT_EQ(test::waitForTask(rowAppliers.applyDrive(payload)), ApplyOutcome::failed(row.text));
        EXPECT_EQ(payload.errorMessage, row.text);
        EXPECT_EQ(payload.fileId, fileBefore);
        EXPECT_EQ(payload.webViewLink, QStringLiteral("https://old.example/view"));
        // A refused token is dropped, so the next apply mints again; other failures keep it.
        EXPECT_EQ(rowAppliers.googleTokens().cache().isEmpty(), row.answer && row.answer->status == 403);
    }
}

// Checks the order of the steps: a blocked capability stops the apply before a token is requested,
// and a failed token request stops it before Drive is called.
TEST_F(DriveApplierTest, TheGateAndTheMintComeFirst)
{
    setPolicy(R"({"managed":true,"policy":{"capabilities":{"file_write":"blocked"}}})");
    auto payload = drive(DriveAction::createFolder);
    // Passed explicitly so that the test can ask its recorder afterwards whether the block was
    // noted.
    const PolicyContext context = PolicyContext::fresh();
    EXPECT_EQ(test::waitForTask(appliers.applyDrive(payload, context)),
              ApplyOutcome::failed("Your organization has turned this off."));
    EXPECT_TRUE(context.recorder()->blocked());
    EXPECT_TRUE(seen("/integrations/google/token").empty());

    setPolicy("{}");
    store.reset();
    // The policy no longer blocks, so the apply gets as far as the token request, and its 404
    // becomes a reconnect message naming the payload's account.
    script("POST", "/integrations/google/token", {{404, "{}"}});
    payload.fromAccount = QStringLiteral("me@example.com");
    EXPECT_EQ(
        apply(payload),
        ApplyOutcome::failed("Google access for me@example.com expired \u2014 reconnect that account in Settings."));
    // Covers both applies above, since provider has not been cleared between them.
    EXPECT_TRUE(provider.requests().empty());
}

TEST_F(DriveApplierTest, MetadataLookups)
{
    // Size arrives as a string, as Drive sends 64-bit numbers, and is read as the number 9. The
    // missing parents give an empty optional, not an empty list.
    provider.enqueue("GET", "/drive/v3/files/f1",
                     test::ScriptedResponse::json(200, R"({"name":"a.pdf","mimeType":"application/pdf","size":"9"})"));
    const auto found = test::waitForTask(
        appliers.driveMetadata(QStringLiteral("f1"), QStringLiteral("tok"), DriveWire::metadataFields));
    EXPECT_EQ(found, (DriveWire::Metadata{"a.pdf", "application/pdf", 9, std::nullopt}));
    EXPECT_EQ(provider.requests().back().target,
              "/drive/v3/files/f1?fields=name,mimeType,size,parents&supportsAllDrives=true");
    // The caller's token is used as given, unlike in an apply, which obtains its own.
    EXPECT_EQ(provider.requests().back().header("Authorization"), "Bearer tok");

    // Every failure is "nothing", and an id that cannot be one segment sends nothing.
    for (const int status : {401, 404, 500}) {
        test::LoopbackServer peer;
        ProposalAppliers rowAppliers(base(), base(), hostsOf(peer));
        peer.enqueue("GET", "/drive/v3/files/f1", test::ScriptedResponse::json(status, "{}"));
        EXPECT_FALSE(test::waitForTask(rowAppliers.driveMetadata("f1", "tok", "parents"))) << status;
    }
    const std::size_t before = provider.requests().size();
    EXPECT_FALSE(test::waitForTask(appliers.driveMetadata("..", "tok", "parents")));
    EXPECT_EQ(provider.requests().size(), before);
}

// A download takes two requests: the metadata decides the name, the type and which endpoint serves
// the bytes, then the second request fetches them.
TEST_F(DriveApplierTest, Downloads)
{
    struct Row
    {
        const char *name;
        std::string metadata;
        std::optional<QString> exportMime;
        std::string path; // of the bytes' request
        std::string query;
        QString mime;
    };
    // Google's own formats have no stored bytes and go through export, a spreadsheet as CSV when
    // no type is asked for. Other files are fetched with alt=media and keep their own type. The
    // "+" in the asked type must become %2B, because a bare "+" in a query is often read as a
    // space.
    const std::vector<Row> rows{
        {"spreadsheet by default as CSV", R"({"name":"Budget","mimeType":"application/vnd.google-apps.spreadsheet"})",
         std::nullopt, "/drive/v3/files/f1/export", "mimeType=text/csv", QStringLiteral("text/csv")},
        {"document to the asked type", R"({"name":"Budget","mimeType":"application/vnd.google-apps.document"})",
         QStringLiteral("text/plain+x"), "/drive/v3/files/f1/export", "mimeType=text/plain%2Bx",
         QStringLiteral("text/plain+x")},
        {"a stored file ignores the asked type", R"({"name":"Budget","mimeType":"application/pdf"})",
         QStringLiteral("text/csv"), "/drive/v3/files/f1", "alt=media&supportsAllDrives=true",
         QStringLiteral("application/pdf")},
        {"no type is octet-stream", R"({"name":"Budget"})", std::nullopt, "/drive/v3/files/f1",
         "alt=media&supportsAllDrives=true", QStringLiteral("application/octet-stream")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        test::LoopbackServer peer;
        ProposalAppliers rowAppliers(base(), base(), hostsOf(peer));
        peer.enqueue("GET", "/drive/v3/files/f1", test::ScriptedResponse::json(200, row.metadata));
        test::ScriptedResponse bytes = test::ScriptedResponse::json(200, "a,b\r\n1,2");
        // The bytes are labelled text/csv in each row, so the rows expecting another type show
        // that the result does not take it from this header.
        bytes.contentType = "text/csv";
        // For stored files this is the same path as the metadata, so the reply has to be queued
        // second.
        peer.enqueue("GET", row.path, bytes);
        const auto download = test::waitForTask(rowAppliers.driveDownload("f1", row.exportMime, "tok"));
        EXPECT_EQ(download.data, QByteArray("a,b\r\n1,2"));
        EXPECT_EQ(download.name, QStringLiteral("Budget"));
        EXPECT_EQ(download.mime, row.mime);
        EXPECT_EQ(peer.requests().back().target, row.path + "?" + row.query);
    }
}

// Unlike the metadata lookup, which answers "nothing" for a failure, a download throws an error
// with a kind, a code and a text.
TEST_F(DriveApplierTest, DownloadFailures)
{
    struct Row
    {
        const char *name;
        QString id;
        std::optional<test::ScriptedResponse> metadata;
        std::optional<test::ScriptedResponse> bytes;
        ProviderCallError::Kind kind;
        int code;
        QString text;
    };
    const auto meta = test::ScriptedResponse::json(200, R"({"name":"a","mimeType":"application/pdf"})");
    // A refused token is its own kind, with code 0 and no text, though the server said 403. The
    // 2048-byte error page is cut to 256 characters. An id that cannot be a path segment gives -1,
    // as no HTTP status exists for it.
    const std::vector<Row> rows{
        {"no metadata", "f1", test::ScriptedResponse::json(404, "{}"), std::nullopt, ProviderCallError::Kind::http, 404,
         QStringLiteral("file not found")},
        {"a refused token", "f1", meta, test::ScriptedResponse::json(403, "{}"), ProviderCallError::Kind::unauthorized,
         0, QString()},
        {"a long error page", "f1", meta, test::ScriptedResponse::json(500, std::string(2048, 'e')),
         ProviderCallError::Kind::http, 500, QString(256, QLatin1Char('e'))},
        {"an id that is no segment", ".", std::nullopt, std::nullopt, ProviderCallError::Kind::http, -1,
         QStringLiteral("bad url")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        test::LoopbackServer peer;
        ProposalAppliers rowAppliers(base(), base(), hostsOf(peer));
        if (row.metadata)
            peer.enqueue("GET", "/drive/v3/files/f1", *row.metadata);
        if (row.bytes)
            peer.enqueue("GET", "/drive/v3/files/f1", *row.bytes);
        try {
            (void)test::waitForTask(rowAppliers.driveDownload(row.id, std::nullopt, "tok"));
            // Reached only when nothing was thrown; without it a download that wrongly succeeds
            // would pass the row.
            ADD_FAILURE() << "no error";
        } catch (const ProviderCallError &error) {
            EXPECT_EQ(error.kind(), row.kind);
            EXPECT_EQ(error.code(), row.code);
            EXPECT_EQ(error.text(), row.text);
        }
        // The expected counts by row are 1, 2, 2 and 0: failed metadata prevents the request for
        // the bytes, and the unusable id prevents both.
        EXPECT_EQ(peer.requests().size(), (row.metadata ? 1u : 0u) + (row.bytes ? 1u : 0u));
    }
}

} // namespace
