#include "tools/devbackend/DriveRoutes.h"
#include "tools/devbackend/DevBackend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace quillstead;
using devbackend::DriveFileRecord;
using devbackend::DriveScript;

namespace {

class DriveRoutesTest : public ::testing::Test
{
protected:
    // A request that got no response gives an empty object, so the comparison in the test fails
    // without reading through a null result.
    static QJsonObject json(const httplib::Result &result)
    {
        return QJsonDocument::fromJson(QByteArray::fromStdString(result ? result->body : std::string())).object();
    }

    // Lets the client's initialiser start the server and take its port in one step, which is why
    // the backend must be declared before the client. It uses EXPECT because a fatal assertion
    // cannot be used in a function that returns a value.
    static int started(devbackend::DevBackend &backend)
    {
        EXPECT_TRUE(backend.start());
        return backend.port();
    }

    devbackend::DevBackend backend;
    httplib::Client client{"127.0.0.1", started(backend)};
    const httplib::Headers bearer{{"Authorization", "Bearer google-access-1"}};
};

TEST_F(DriveRoutesTest, MultipartUploadStoresTheParts)
{
    const std::string body = "--B\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n"
                             R"({"name":"Plan","mimeType":"application/vnd.google-apps.document","parents":["f-9"]})"
                             "\r\n--B\r\nContent-Type: text/markdown\r\n\r\n# Plan\r\n\r\n--B--\r\n";
    auto answer = client.Post("/upload/drive/v3/files?uploadType=multipart&fields=id,name,mimeType,size", bearer, body,
                              "multipart/related; boundary=B");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200) << answer->body;
    const QJsonObject file = json(answer);
    // The keys come back sorted by name, not in the order of the fields parameter.
    EXPECT_EQ(file.keys(), (QStringList{"id", "mimeType", "name"})); // only what was asked; a Google doc has no size
    const auto stored = devbackend::driveFile(backend, file.value("id").toString().toStdString());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, "Plan");
    // The file's type comes from the metadata part; the type of the content part is kept apart, in
    // uploadedAs.
    EXPECT_EQ(stored->mimeType, "application/vnd.google-apps.document");
    EXPECT_EQ(stored->uploadedAs, "text/markdown");
    EXPECT_EQ(stored->content, "# Plan\r\n"); // the CRLF before the delimiter is the delimiter's
    EXPECT_EQ(stored->parents, std::vector<std::string>{"f-9"});
}

TEST_F(DriveRoutesTest, RelatedBodies)
{
    using devbackend::RelatedPart;
    // Bodies the parser must split or refuse. In the first row the second header is in lower case
    // with spaces around its value, and still reads as b, with empty data. A row with nullopt
    // expects the whole body to be refused, not the parts found so far.
    const struct
    {
        const char *name;
        std::string body;
        std::optional<std::vector<std::pair<std::string, std::string>>> parts;
    } rows[] = {
        {"two parts", "--B\r\nContent-Type: a\r\n\r\nx\r\n--B\r\ncontent-type:  b \r\n\r\n\r\n--B--\r\n",
         std::vector<std::pair<std::string, std::string>>{{"a", "x"}, {"b", ""}}},
        {"a part without headers", "--B\r\n\r\nx\r\n--B--",
         std::vector<std::pair<std::string, std::string>>{{"", "x"}}},
        {"the boundary inside data needs its CRLF", "--B\r\nContent-Type: a\r\n\r\nx--B\r\n--B--",
         std::vector<std::pair<std::string, std::string>>{{"a", "x--B"}}},
        {"no closing delimiter", "--B\r\nContent-Type: a\r\n\r\nx", std::nullopt},
        {"no first delimiter", "Content-Type: a\r\n\r\nx\r\n--B--", std::nullopt},
        {"headers without a blank line", "--B\r\nContent-Type: a\r\n--B--", std::nullopt},
        {"a header without a colon", "--B\r\nContent-Type a\r\n\r\nx\r\n--B--", std::nullopt},
        {"junk after a delimiter", "--B\r\n\r\nx\r\n--Bjunk", std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The boundary is passed bare; the two leading dashes belong to the delimiter lines in the
        // body.
        const auto parsed = devbackend::parseRelatedBody(row.body, "B");
        ASSERT_EQ(parsed.has_value(), row.parts.has_value());
        if (!parsed)
            continue;
        std::vector<std::pair<std::string, std::string>> seen;
        for (const RelatedPart &part : *parsed)
            seen.emplace_back(part.contentType, part.data);
        EXPECT_EQ(seen, *row.parts);
    }
}

TEST_F(DriveRoutesTest, WritesAndReadsOfAStoredFile)
{
    // The steps below build on each other: each request changes the file that the one before left
    // behind, and the metadata read near the end sees the sum of them.
    devbackend::seedDriveFile(backend, {"f1", "a.txt", "text/plain", {"p1", "p2"}, "hello"});
    auto media
        = client.Patch("/upload/drive/v3/files/f1?uploadType=media&fields=id,size", bearer, "hi there", "text/plain");
    // The size is a string in the JSON, and "hi there" has eight bytes.
    EXPECT_EQ(json(media), (QJsonObject{{"id", "f1"}, {"size", "8"}}));
    auto renamed = client.Patch("/drive/v3/files/f1?fields=name", bearer, R"({"name":"b.txt"})", "application/json");
    EXPECT_EQ(json(renamed), (QJsonObject{{"name", "b.txt"}}));
    // A move is made through the query alone, with an empty JSON object as body: p1 and p2, plus
    // p3, less p1 and p2, leaves p3.
    auto moved = client.Patch("/drive/v3/files/f1?addParents=p3&removeParents=p1,p2&fields=parents", bearer, "{}",
                              "application/json");
    EXPECT_EQ(json(moved), (QJsonObject{{"parents", QJsonArray{"p3"}}}));
    auto trashed = client.Patch("/drive/v3/files/f1?fields=id", bearer, R"({"trashed":true})", "application/json");
    EXPECT_EQ(trashed->status, 200);
    EXPECT_TRUE(devbackend::driveFile(backend, "f1")->trashed); // trashed, never removed

    // Trashing hides neither metadata nor content: the new name, the size of the new content and
    // the new parent can still be read.
    auto metadata = client.Get("/drive/v3/files/f1?fields=name,mimeType,size,parents&supportsAllDrives=true", bearer);
    EXPECT_EQ(
        json(metadata),
        (QJsonObject{{"name", "b.txt"}, {"mimeType", "text/plain"}, {"size", "8"}, {"parents", QJsonArray{"p3"}}}));
    auto bytes = client.Get("/drive/v3/files/f1?alt=media&supportsAllDrives=true", bearer);
    EXPECT_EQ(bytes->body, "hi there");
    // Export is for Google's own document types, so an ordinary text file is refused with 403.
    EXPECT_EQ(client.Get("/drive/v3/files/f1/export?mimeType=application/pdf", bearer)->status, 403);

    auto folder = client.Post("/drive/v3/files?fields=id,mimeType,parents", bearer,
                              R"({"name":"X","mimeType":"application/vnd.google-apps.folder"})", "application/json");
    // The request names no parent, so the new folder lands in root.
    EXPECT_EQ(json(folder).value("parents"), QJsonArray{"root"});
}

TEST_F(DriveRoutesTest, GoogleDocumentsExportButDoNotDownload)
{
    devbackend::seedDriveFile(backend, {"s1", "Budget", "application/vnd.google-apps.spreadsheet", {}, "a,b\n1,2\n"});
    // The type is percent-encoded in the query and has to be decoded, as text%2Fcsv stands for
    // text/csv.
    auto csv = client.Get("/drive/v3/files/s1/export?mimeType=text%2Fcsv", bearer);
    EXPECT_EQ(csv->status, 200);
    EXPECT_EQ(csv->body, "a,b\n1,2\n");
    EXPECT_EQ(csv->get_header_value("Content-Type"), "text/csv");
    // The reverse of the plain file: a Google document can be exported, but a direct download is
    // refused.
    EXPECT_EQ(client.Get("/drive/v3/files/s1?alt=media", bearer)->status, 403);
}

TEST_F(DriveRoutesTest, ScriptedFailuresAndRefusals)
{
    devbackend::seedDriveFile(backend, {"f1", "a.txt", "text/plain", {}, "x"});
    // The answers are given in this order, one per request, whatever the request would otherwise
    // have returned.
    devbackend::scriptDriveAnswers(backend,
                                   {DriveScript::unauthorized, DriveScript::forbidden, DriveScript::notFound,
                                    DriveScript::rateLimited, DriveScript::serverError, DriveScript::notJson});
    const struct
    {
        int status;
        // Zero means that the length is not checked for this row.
        std::size_t size;
    } expected[] = {{401, 0}, {403, 0}, {404, 0}, {429, 0}, {500, 2048}, {200, 2}};
    for (const auto &row : expected) {
        auto answer = client.Get("/drive/v3/files/f1", bearer);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, row.status);
        if (row.size) {
            EXPECT_EQ(answer->body.size(), row.size);
        }
    }
    EXPECT_EQ(client.Get("/drive/v3/files/f1", bearer)->status, 200); // the scripts are used up
    // The file exists and was just read, so the missing token is what is refused here.
    EXPECT_EQ(client.Get("/drive/v3/files/f1")->status, 401);
    EXPECT_EQ(client.Get("/drive/v3/files/nope", bearer)->status, 404);
    // The body has no delimiter line, so it cannot be split into parts.
    EXPECT_EQ(
        client.Post("/upload/drive/v3/files?uploadType=multipart", bearer, "junk", "multipart/related; boundary=B")
            ->status,
        400);
    // The media form is accepted for replacing the content of a stored file, but refused here for
    // creating one.
    EXPECT_EQ(client.Post("/upload/drive/v3/files?uploadType=media", bearer, "x", "text/plain")->status, 400);
}

TEST_F(DriveRoutesTest, TheIdIsOneDecodedSegmentAndTargetsStayRaw)
{
    // This id contains a slash and a question mark. The path must be split before it is decoded,
    // or a%2Fb%3Fc would fall apart into segments and a query.
    devbackend::seedDriveFile(backend, {"a/b?c", "odd", "text/plain", {}, "x"});
    // With a file named a in the store, the unencoded path a/b would find it if the route ignored
    // the extra segment; the 404 below rules that out.
    devbackend::seedDriveFile(backend, {"a", "plain", "text/plain", {}, "y"});
    auto odd = client.Get("/drive/v3/files/a%2Fb%3Fc?fields=name", bearer);
    EXPECT_EQ(json(odd), (QJsonObject{{"name", "odd"}}));
    // Unencoded, the same characters name another file and another route.
    auto other = client.Get("/drive/v3/files/a/b?fields=name", bearer);
    EXPECT_EQ(other->status, 404);
    // Targets are recorded undecoded and in order, including the one that was answered with 404.
    EXPECT_EQ(devbackend::driveTargets(backend),
              (std::vector<std::string>{"/drive/v3/files/a%2Fb%3Fc?fields=name", "/drive/v3/files/a/b?fields=name"}));
}

} // namespace
