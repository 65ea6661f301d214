#include "app/Actions/DrivePlugin.h"

#include "app/Actions/ApplicationPlugins.h"

#include "tests/core/Actions/Appliers/AppliersFixture.h"
#include "tools/devbackend/DriveRoutes.h"

#include <stdexcept>

using namespace quillstead;
using DriveAction = DriveProposalPayload::Action;
using devbackend::DriveFileRecord;

namespace {

// Seeds one ordinary file and one folder for the tests to share. The 2048 bytes of f1 are the size
// that the rename, move and delete rows expect to get back from the lookup.
class DrivePluginTest : public test::AppliersFixture
{
protected:
    DrivePluginTest()
    {
        devbackend::seedDriveFile(backend, {"f1", "q3.pdf", "application/pdf", {"p1", "p2"}, std::string(2048, 'x')});
        devbackend::seedDriveFile(backend, {"dir", "Archive", "application/vnd.google-apps.folder", {"root"}, {}});
    }

    // The stand-in answers the Drive calls and mints the tokens.
    ProposalAppliers appliers{base(), base(), ProviderHosts{base(), base()}};
    // Read when a token is requested, not when the plugin is built, so a test can switch it on
    // halfway through.
    bool tokenFails = false;
    // Records the account of each token request, with nullopt meaning that none was named.
    std::vector<std::optional<QString>> tokenAccounts;
    // The lambda records synchronously and hands the coroutine what it needs, so the plugin's copy of
    // the lambda may go before the token's task ends.
    DrivePlugin plugin{appliers, [this](std::optional<QString> account) {
                           tokenAccounts.push_back(account);
                           return issuedToken(tokenFails);
                       }};

    // Static with a by-value parameter, so the coroutine frame owns its only input and refers
    // neither to the fixture nor to the lambda. The exception is thrown inside the coroutine and
    // reaches whoever awaits the task.
    static QCoro::Task<QString> issuedToken(bool fails)
    {
        if (fails)
            throw std::runtime_error("no token");
        co_return QStringLiteral("google-access-1");
    }

    PlanParseResult<DriveProposalPayload> propose(TagFields fields)
    {
        return test::waitForTask(plugin.propose(std::move(fields)));
    }
    // For tests that expect success. On a refusal it records a failure with the error line and
    // returns an empty payload, so the test carries on to its other checks without dereferencing a
    // missing value.
    DriveProposalPayload proposed(TagFields fields)
    {
        const auto result = propose(std::move(fields));
        EXPECT_TRUE(result.payload()) << (result.errorLine() ? result.errorLine()->toStdString() : "");
        return result.payload() ? *result.payload() : DriveProposalPayload();
    }
    // Counts the Drive requests seen so far in the running test. A lookup raises it; a proposal
    // that needs no lookup must leave it unchanged.
    std::size_t driveCalls() { return devbackend::driveTargets(backend).size(); }
};

// `size` is the number of decoded bytes, not of characters: 1536 bytes become 2048 base64
// characters.
QString base64Of(qsizetype size)
{
    return QString::fromLatin1(QByteArray(size, 'a').toBase64());
}

// The rows fix the order of the checks as well as the wording. The update row has bad content and
// no file id, yet the id is what gets reported. Actions are trimmed and lower-cased first, so "
// Copy " is quoted as 'copy'. Base64 must be padded: "aGk" is refused where "aGk=" is accepted.
// One byte over the limit prints 25 MB on both sides because the message shows whole megabytes.
TEST_F(DrivePluginTest, RefusedTags)
{
    const struct
    {
        const char *name;
        TagFields fields;
        QString line;
    } rows[] = {
        {"unknown action", {{"action", " Copy "}}, "_✗ Drive action 'copy' not supported_"},
        {"no action", {}, "_✗ Drive action '' not supported_"},
        {"save without name",
         {{"action", "save"}, {"name", " \t "}, {"content_base64", "aGk="}},
         "_✗ Drive save failed: missing name_"},
        {"save without content",
         {{"action", "save"}, {"name", "a"}, {"content_base64", " \n "}},
         "_✗ Drive save failed: missing content_"},
        {"save with bad base64",
         {{"action", "save"}, {"name", "a"}, {"content_base64", "aGk"}},
         "_✗ Drive save failed: content_base64 is not valid base64_"},
        {"save one byte over",
         {{"action", "save"}, {"name", "a"}, {"content_base64", base64Of(DrivePlugin::maxBytes + 1)}},
         "_✗ Drive save failed: file too large (25 MB > 25 MB)_"},
        {"update without id, content checked after",
         {{"action", "update"}, {"content_base64", "@"}},
         "_✗ Drive update failed: missing file_id_"},
        {"update with bad base64",
         {{"action", "update"}, {"file_id", "f1"}, {"content_base64", "@@@@"}},
         "_✗ Drive update failed: content_base64 is not valid base64_"},
        {"rename without id", {{"action", "rename"}, {"new_name", "b"}}, "_✗ Drive rename failed: missing file_id_"},
        {"rename to a folder path",
         {{"action", "rename"}, {"file_id", "f1"}, {"new_name", "/"}},
         "_✗ Drive rename failed: missing new_name_"},
        {"move without destination",
         {{"action", "move"}, {"file_id", "f1"}, {"new_parent_id", " "}},
         "_✗ Drive move failed: missing new_parent_id_"},
        {"delete without id", {{"action", "delete"}}, "_✗ Drive delete failed: missing file_id_"},
        {"folder without name", {{"action", "create_folder"}}, "_✗ Create folder failed: missing name_"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto result = propose(row.fields);
        // Fatal on purpose, since the next line dereferences the error line.
        ASSERT_TRUE(result.errorLine());
        EXPECT_EQ(*result.errorLine(), row.line);
    }
    EXPECT_EQ(driveCalls(), 0u); // a refusal looks nothing up
}

// The type in the tag, not the file extension, decides whether a save becomes a Google Doc. With
// text/markdown, "notes/Plan.MD" loses its folder and its extension in any case and becomes
// "Plan", while "a.md" with a blank type stays a plain file. A missing type defaults to
// application/octet-stream but a blank one stays empty; likewise a missing parent gives no folder
// id, and a blank one gives an empty id.
TEST_F(DrivePluginTest, Saves)
{
    const struct
    {
        const char *name;
        TagFields fields;
        QString filename;
        std::optional<QString> mime;
        qint64 size;
        QString summary;
        std::optional<QString> folder;
    } rows[] = {
        {"markdown becomes a Google Doc",
         {{"mime", "text/markdown"}, {"name", "notes/Plan.MD"}, {"content_base64", "aGk="}},
         "Plan",
         "text/markdown",
         2,
         "Create Google Doc 'Plan' in Drive",
         std::nullopt},
        {"no type",
         {{"name", "report.pdf"}, {"content_base64", base64Of(1536)}, {"parent_id", " f-9 "}},
         "report.pdf",
         "application/octet-stream",
         1536,
         "Save 'report.pdf' (1.5 KB) to Drive",
         "f-9"},
        {"a blank type stays blank",
         {{"name", "a.md"}, {"mime", " "}, {"content_base64", "aGk="}, {"parent_id", " "}},
         "a.md",
         QString(),
         2,
         "Save 'a.md' (2 B) to Drive",
         QString()},
        {"exactly the limit",
         {{"name", "big.bin"}, {"content_base64", base64Of(DrivePlugin::maxBytes)}},
         "big.bin",
         "application/octet-stream",
         DrivePlugin::maxBytes,
         "Save 'big.bin' (25.0 MB) to Drive",
         std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TagFields fields = row.fields;
        // Added to each row with stray whitespace and a capital, so normalising the action is
        // exercised together with the row's own case.
        fields.insert("action", "\n Save ");
        const DriveProposalPayload payload = proposed(fields);
        EXPECT_EQ(payload.action, DriveAction::save);
        EXPECT_EQ(payload.filename, row.filename);
        EXPECT_EQ(payload.mimeType, row.mime);
        // The size is that of the decoded content: "aGk=" is four characters long but counts as 2
        // bytes.
        EXPECT_EQ(payload.sizeBytes, row.size);
        EXPECT_EQ(payload.summary, row.summary);
        EXPECT_EQ(payload.destinationFolderId, row.folder);
        EXPECT_EQ(payload.status, ProposalStatus::pending);
        EXPECT_FALSE(payload.fileId);
    }
    // Whitespace inside the base64 is removed before validation, and the payload keeps the cleaned
    // text, so apply never sees the line breaks. Trimming the ends alone would not be enough here.
    const DriveProposalPayload broken
        = proposed({{"action", "save"}, {"name", "a"}, {"content_base64", " aG\n k=\r\n"}});
    EXPECT_EQ(broken.contentBase64, QStringLiteral("aGk="));
    EXPECT_EQ(driveCalls(), 0u);
}

// Whitespace and trailing slashes go first, then the last path part is kept: "a/b//" gives "b".
// Input with nothing but slashes gives an empty name, which is why renaming to "/" is refused as a
// missing name.
TEST_F(DrivePluginTest, FileNames)
{
    const struct
    {
        std::optional<QString> name;
        QString sanitized;
    } rows[] = {
        {QStringLiteral("reports/q3/plan.pdf"), QStringLiteral("plan.pdf")},
        {QStringLiteral(" reports/ "), QStringLiteral("reports")},
        {QStringLiteral("a/b//"), QStringLiteral("b")},
        {QStringLiteral("//"), QString()},
        {QStringLiteral("\n plan.pdf\t"), QStringLiteral("plan.pdf")},
        {std::nullopt, QString()},
    };
    for (const auto &row : rows)
        EXPECT_EQ(DrivePlugin::sanitizeFilename(row.name), row.sanitized) << row.name.value_or("(none)").toStdString();
}

// Steps are 1024, and bytes are printed without a decimal. The unit is chosen before rounding:
// 1048575 is still below one megabyte, so it is shown as "1024.0 KB" and not as "1.0 MB".
TEST_F(DrivePluginTest, HumanSizes)
{
    const struct
    {
        qint64 bytes;
        const char *text;
    } rows[] = {{0, "0 B"},       {512, "512 B"},         {1023, "1023 B"},    {1024, "1.0 KB"},
                {1536, "1.5 KB"}, {1048575, "1024.0 KB"}, {1048576, "1.0 MB"}, {2097152, "2.0 MB"}};
    for (const auto &row : rows)
        EXPECT_EQ(DrivePlugin::humanSize(row.bytes), QString::fromLatin1(row.text)) << row.bytes;
}

// Shows which values come from the lookup and which from the tag. An update takes the name from
// Drive but the type from the tag and the size from the new content, so f1 shows 2 bytes and not
// 2048. Rename, delete and move report the stored type and size. A file or folder that is not
// found does not stop the proposal; a placeholder takes its place, unless the tag brings a folder
// label.
TEST_F(DrivePluginTest, ExistingFilesAreLookedUpWithThePrimaryAccount)
{
    const struct
    {
        const char *name;
        TagFields fields;
        QString filename;
        std::optional<QString> mime;
        std::optional<qint64> size;
        QString summary;
    } rows[] = {
        {"update keeps the tag's type untrimmed",
         {{"action", "update"}, {"file_id", " f1 "}, {"content_base64", "aGk="}, {"mime", " text/plain"}},
         "q3.pdf",
         " text/plain",
         2,
         "Replace contents of 'q3.pdf' (2 B)"},
        {"update of an unknown file",
         {{"action", "update"}, {"file_id", "gone"}, {"content_base64", "aGk="}},
         "(unknown file)",
         std::nullopt,
         2,
         "Replace contents of '(unknown file)' (2 B)"},
        {"rename to the last path part",
         {{"action", "rename"}, {"file_id", "f1"}, {"new_name", "a/b/c.txt"}},
         "q3.pdf",
         "application/pdf",
         2048,
         "Rename 'q3.pdf' → 'c.txt'"},
        {"delete goes to the trash",
         {{"action", "delete"}, {"file_id", "f1"}},
         "q3.pdf",
         "application/pdf",
         2048,
         "Move 'q3.pdf' to Drive trash"},
        {"move to a looked-up folder",
         {{"action", "move"}, {"file_id", "f1"}, {"new_parent_id", "dir"}},
         "q3.pdf",
         "application/pdf",
         2048,
         "Move 'q3.pdf' to 'Archive'"},
        {"move to an unknown folder",
         {{"action", "move"}, {"file_id", "f1"}, {"new_parent_id", "nope"}},
         "q3.pdf",
         "application/pdf",
         2048,
         "Move 'q3.pdf' to '(folder)'"},
        {"move with a label",
         {{"action", "move"}, {"file_id", "f1"}, {"new_parent_id", "nope"}, {"destination_folder_name", " Later "}},
         "q3.pdf",
         "application/pdf",
         2048,
         "Move 'q3.pdf' to 'Later'"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TagFields fields = row.fields;
        fields.insert("from_account", " me@example.com ");
        // Cleared for each row, so the account check below covers just the tokens requested by
        // this proposal.
        tokenAccounts.clear();
        const DriveProposalPayload payload = proposed(fields);
        EXPECT_EQ(payload.filename, row.filename);
        EXPECT_EQ(payload.mimeType, row.mime);
        EXPECT_EQ(payload.sizeBytes, row.size);
        EXPECT_EQ(payload.summary, row.summary);
        EXPECT_EQ(payload.fromAccount, QStringLiteral("me@example.com"));
        for (const auto &account : tokenAccounts)
            EXPECT_FALSE(account); // the account the tag names never picks the lookup's token
    }
    // The first request of the test comes from the first row, whose id was " f1 ", so this also
    // shows the id being trimmed before it goes into the path.
    const auto targets = devbackend::driveTargets(backend);
    EXPECT_EQ(targets.front(), "/drive/v3/files/f1?fields=name,mimeType,size,parents&supportsAllDrives=true");
}

// "root" is a known destination: it is named 'My Drive' without asking Drive, so the move costs
// one request for the file and none for the folder. Creating a folder needs no request at all
// before approval, even when the parent is some other id; the summary then shows that id as it is.
TEST_F(DrivePluginTest, MovesToTheRootAndFoldersNeedNoLookup)
{
    const DriveProposalPayload move = proposed({{"action", "move"}, {"file_id", "f1"}, {"new_parent_id", "root"}});
    EXPECT_EQ(move.summary, QStringLiteral("Move 'q3.pdf' to 'My Drive'"));
    EXPECT_EQ(move.destinationFolderName, QStringLiteral("My Drive"));
    EXPECT_EQ(move.destinationFolderId, QStringLiteral("root"));
    EXPECT_EQ(driveCalls(), 1u); // the file only

    const struct
    {
        const char *name;
        std::optional<QString> parent;
        std::optional<QString> id;
        QString summary;
    } rows[] = {
        {"no parent", std::nullopt, std::nullopt, "Create folder 'X' in My Drive"},
        {"blank parent", QStringLiteral("  "), QString(), "Create folder 'X' in My Drive"},
        {"root", QStringLiteral("root"), QStringLiteral("root"), "Create folder 'X' in My Drive"},
        {"a folder id", QStringLiteral(" abc "), QStringLiteral("abc"), "Create folder 'X' in folder abc"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TagFields fields{{"action", "create_folder"}, {"name", "X"}, {"from_account", "me@example.com"}};
        // A missing and a blank parent read the same in the summary but differ in the payload: the
        // first leaves the folder id unset, the second sets it to an empty string.
        if (row.parent)
            fields.insert("parent_id", *row.parent);
        const DriveProposalPayload folder = proposed(fields);
        EXPECT_EQ(folder.summary, row.summary);
        EXPECT_EQ(folder.destinationFolderId, row.id);
        EXPECT_EQ(folder.mimeType, QStringLiteral("application/vnd.google-apps.folder"));
        EXPECT_EQ(folder.fromAccount, QStringLiteral("me@example.com"));
        EXPECT_FALSE(folder.sizeBytes);
    }
    // Still the single request of the move above, so none of the folder proposals contacted Drive.
    EXPECT_EQ(driveCalls(), 1u);
    // A blank account is dropped altogether, unlike the blank parent, which is kept as an empty
    // value.
    EXPECT_FALSE(proposed({{"action", "create_folder"}, {"name", "X"}, {"from_account", " \t"}}).fromAccount);
}

// A failing token must not block a proposal, because the lookup just supplies display details.
// Both names fall back to placeholders, the type stays unset, and no request goes out since the
// token is needed first.
TEST_F(DrivePluginTest, NoTokenStillProposes)
{
    tokenFails = true;
    const DriveProposalPayload payload = proposed({{"action", "move"}, {"file_id", "f1"}, {"new_parent_id", "dir"}});
    EXPECT_EQ(payload.summary, QStringLiteral("Move '(unknown file)' to '(folder)'"));
    EXPECT_FALSE(payload.mimeType);
    EXPECT_EQ(driveCalls(), 0u);
}

// The tag is meant to be proposed and approved, so direct execution has to fail even for an action
// that propose supports.
TEST_F(DrivePluginTest, ExecuteRefuses)
{
    const ActionExecution execution = test::waitForTask(plugin.execute({{"action", "save"}}, {}));
    EXPECT_EQ(execution, ActionExecution::failed(QString(), "drive plugin uses propose/apply path"));
    EXPECT_EQ(plugin.tagName(), QStringLiteral("drive"));
    EXPECT_TRUE(plugin.systemPromptFragment().startsWith(QStringLiteral("<drive>")));
}

// Carries one save all the way to the stored file. The upload keeps text/markdown as the type of
// the content sent, while the stored file has the Google document type; the two together are what
// asks Drive to convert. With no parent in the tag, the file ends up in the root.
TEST_F(DrivePluginTest, AMarkdownSaveBecomesAGoogleDocUpload)
{
    const QString markdown = QString::fromLatin1(QByteArray("# Plan\n\n- ship it\n").toBase64());
    const DriveProposalPayload payload
        = proposed({{"action", "save"}, {"name", "Plan.md"}, {"mime", "text/markdown"}, {"content_base64", markdown}});
    const ProposalApplication applied = test::waitForTask(plugin.apply(payload, {}));
    EXPECT_EQ(applied.status, ProposalStatus::applied);
    EXPECT_FALSE(applied.error);
    ASSERT_TRUE(applied.payload);
    const auto &written = std::get<DriveProposalPayload>(*applied.payload);
    ASSERT_TRUE(written.fileId);
    EXPECT_EQ(written.webViewLink, "https://drive.quillstead.test/file/d/" + *written.fileId + "/view");

    const auto stored = devbackend::driveFile(backend, written.fileId->toStdString());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, "Plan");
    EXPECT_EQ(stored->mimeType, "application/vnd.google-apps.document");
    EXPECT_EQ(stored->uploadedAs, "text/markdown");
    EXPECT_EQ(stored->content, "# Plan\n\n- ship it\n");
    EXPECT_EQ(stored->parents, std::vector<std::string>{"root"});
}

// Checks that each kind of Drive failure ends in a failed status with its own wording. A forbidden
// answer also names the account and drops its cached token; the other failures leave the cached
// token in place.
TEST_F(DrivePluginTest, ApplyFailuresReachTheCard)
{
    const struct
    {
        const char *name;
        devbackend::DriveScript script;
        QString error;
    } rows[] = {
        {"refused token", devbackend::DriveScript::forbidden,
         "Google access for me@example.com expired — reconnect that account in Settings."},
        {"rate limited", devbackend::DriveScript::rateLimited,
         "Drive is busy — wait a moment and try again. Drive said: “User rate limit exceeded.”"},
        {"error page", devbackend::DriveScript::serverError, "Drive had a problem — try again in a moment."},
        // Something else answering in Drive's place (a captive portal) made nothing.
        {"a success that is no JSON", devbackend::DriveScript::notJson,
         "Drive operation failed. Something on the network answered instead of Drive (a Wi-Fi sign-in page or a "
         "proxy), so nothing confirms it — check your connection, then try again."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The scripted answer is meant for apply. That works because a create_folder proposal
        // sends no Drive request that could use it up first.
        devbackend::scriptDriveAnswers(backend, {row.script});
        DriveProposalPayload payload = proposed({{"action", "create_folder"}, {"name", "X"}});
        // Names the account on the payload itself, since the refused-token message and the token
        // cache both go by this address.
        payload.fromAccount = QStringLiteral("me@example.com");
        const ProposalApplication failed = test::waitForTask(plugin.apply(payload, {}));
        EXPECT_EQ(failed.status, ProposalStatus::failed);
        EXPECT_EQ(failed.error, row.error);
        // The refused token is gone: the next apply mints anew.
        EXPECT_EQ(appliers.googleTokens().cache().contains("me@example.com"),
                  row.script != devbackend::DriveScript::forbidden);
    }
}

// A Google spreadsheet has no bytes of its own to fetch, so it is exported, as CSV when no type is
// given. An ordinary file is fetched as it is: asking for text/csv on f1 still returns the PDF
// with its own type.
TEST_F(DrivePluginTest, Downloads)
{
    devbackend::seedDriveFile(backend, {"s1", "Budget", "application/vnd.google-apps.spreadsheet", {}, "a,b\n1,2\n"});
    const auto sheet = test::waitForTask(plugin.download("s1", std::nullopt));
    EXPECT_EQ(sheet.data, QByteArray("a,b\n1,2\n"));
    EXPECT_EQ(sheet.mime, QStringLiteral("text/csv"));
    EXPECT_EQ(sheet.name, QStringLiteral("Budget"));
    const auto pdf = test::waitForTask(plugin.download("f1", QStringLiteral("text/csv")));
    EXPECT_EQ(pdf.data.size(), 2048);
    EXPECT_EQ(pdf.mime, QStringLiteral("application/pdf"));
    EXPECT_EQ(devbackend::driveTargets(backend).back(), "/drive/v3/files/f1?alt=media&supportsAllDrives=true");

    // Unlike a proposal, a download has no useful fallback, so the token error reaches the caller.
    tokenFails = true;
    EXPECT_THROW(test::waitForTask(plugin.download("f1", std::nullopt)), std::runtime_error);
}

// An id must stay one path segment whatever characters it holds. Unencoded, "../f1",
// "f1?alt=media" or "f1#x" would change the path, the query or the fragment and could address f1.
// The percent sign is encoded too, so "a%2Fb" becomes "a%252Fb" and decodes back to the same id
// and not to "a/b". Letters outside ASCII are encoded by their UTF-8 bytes.
TEST_F(DrivePluginTest, HostileIdsReachOnlyTheirOwnFile)
{
    const struct
    {
        const char *id;
        const char *segment; // as it must stand in the target
    } rows[] = {
        {"../f1", "..%2Ff1"},
        {"f1?alt=media", "f1%3Falt%3Dmedia"},
        {"f1#x", "f1%23x"},
        {"f1/export", "f1%2Fexport"},
        {"a%2Fb", "a%252Fb"},
        {"a b", "a%20b"},
        {"\xC3\xA9t\xC3\xA9", "%C3%A9t%C3%A9"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.id);
        // Stored under the exact raw id, so the operations below succeed only if the backend
        // decodes the path back to that id.
        devbackend::seedDriveFile(backend, {row.id, "hostile.txt", "text/plain", {"p1"}, "own bytes"});
        const QString id = QString::fromUtf8(row.id);
        const std::string encoded = std::string("/drive/v3/files/") + row.segment;

        EXPECT_EQ(proposed({{"action", "delete"}, {"file_id", id}}).filename, QStringLiteral("hostile.txt"));
        EXPECT_EQ(devbackend::driveTargets(backend).back(),
                  encoded + "?fields=name,mimeType,size,parents&supportsAllDrives=true");

        // Proposing the rename sends a lookup of its own, so apply must run before the last target
        // is compared.
        DriveProposalPayload rename = proposed({{"action", "rename"}, {"file_id", id}, {"new_name", "renamed.txt"}});
        EXPECT_EQ(test::waitForTask(plugin.apply(rename, {})).status, ProposalStatus::applied);
        EXPECT_EQ(devbackend::driveTargets(backend).back(),
                  encoded + "?fields=id,name,mimeType,webViewLink,size,parents");
        EXPECT_EQ(devbackend::driveFile(backend, row.id)->name, "renamed.txt");

        const auto download = test::waitForTask(plugin.download(id, std::nullopt));
        EXPECT_EQ(download.data, QByteArray("own bytes"));
        EXPECT_EQ(devbackend::driveTargets(backend).back(), encoded + "?alt=media&supportsAllDrives=true");
    }
    EXPECT_EQ(devbackend::driveFile(backend, "f1")->name, "q3.pdf"); // no id reached another file
    EXPECT_FALSE(devbackend::driveFile(backend, "f1")->trashed);
}

} // namespace

namespace {

// Needs neither fixture nor backend, as it just checks that the "drive" tag name leads to this
// plugin type.
TEST(DrivePluginMaker, TheApplicationMakerServesTheDriveTag)
{
    const std::unique_ptr<ActionPlugin> plugin = ApplicationPlugins::make(QStringLiteral("drive"));
    EXPECT_TRUE(dynamic_cast<DrivePlugin *>(plugin.get()));
}

} // namespace
