/*
 * Checks how drive_file tags are taken out of a text and turned into chips, returned in text order
 * beside the remaining text. A tag always leaves the text, but gives a chip only when its id is
 * not empty.
 */
#include "core/Actions/ActionTags/DriveFileChips.h"

#include <gtest/gtest.h>

using namespace quillstead;

// Missing details get defaults: the name "(untitled)" and the type application/octet-stream.
TEST(DriveFileChips, ParseTable)
{
    const auto chip = [](QString id, QString name, QString mime, bool isDoc) {
        DriveFileRef ref;
        ref.fileId = std::move(id);
        ref.name = std::move(name);
        ref.mimeType = std::move(mime);
        ref.isGoogleDoc = isDoc;
        return ref;
    };
    struct Case
    {
        const char *name;
        QString text;
        QString expectedText;
        QList<DriveFileRef> chips;
    };
    const QString doc = QStringLiteral("application/vnd.google-apps.document");
    // Expected result of the mixed-case row, where the size "+42" is read as 42; "12kb" in a later
    // row gives no size at all.
    DriveFileRef linked = chip("a", "A", "text/plain", false);
    linked.webViewLink = QStringLiteral("https://x");
    linked.sizeBytes = 42;
    // Either the type or the flag makes a doc, so "false" cannot undo a Google Apps type, and "1"
    // counts as true. In the last row, removing both tags leaves three newlines, which shrink to
    // two.
    const std::vector<Case> cases = {
        {"a Google Apps type without the flag is a doc",
         "Files:\n<drive_file id=\"d1\" name=\"Plan\" mime=\"" + doc + "\"/>",
         "Files:\n",
         {chip("d1", "Plan", doc, true)}},
        {"names in any case, both quotes, a signed size",
         "<DRIVE_FILE ID='a' Name=\"A\" mime_type=\"text/plain\" Web_View_Link=\"https://x\" size_bytes=\"+42\"/>",
         "",
         {linked}},
        {"false on a Google Apps type is still a doc",
         "<drive_file id=\"d\" mime=\"" + doc + "\" is_google_doc=\"false\"/>",
         "",
         {chip("d", "(untitled)", doc, true)}},
        {"a size with a unit is no size",
         "<drive_file id=\"s\" size_bytes=\"12kb\"/>",
         "",
         {chip("s", "(untitled)", "application/octet-stream", false)}},
        {"an empty id gives no chip but goes", "a<drive_file id=\"\" name=\"x\"/>b", "ab", {}},
        {"two chips in text order",
         "<drive_file id=\"1\"/>\n\n\n<drive_file id=\"2\" is_google_doc=\"1\"/>",
         "\n\n",
         {chip("1", "(untitled)", "application/octet-stream", false),
          chip("2", "(untitled)", "application/octet-stream", true)}},
    };
    for (const Case &c : cases) {
        const DriveFileChips::Parsed parsed = DriveFileChips::parse(c.text);
        EXPECT_EQ(parsed.text, c.expectedText) << c.name;
        EXPECT_EQ(parsed.chips, c.chips) << c.name;
    }
}
