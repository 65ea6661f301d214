/*
 * Checks the table that turns MIME types into names for display, including what happens to types
 * it does not know.
 */
#include "core/Chat/Presentation/FileKindNames.h"

#include <gtest/gtest.h>

using namespace quillstead;

// A Drive card's kind line reads as the file a person knows, never as the MIME type it is stored as.
TEST(FileKindNames, NamesTheKindAPersonKnows)
{
    struct Row
    {
        const char *type;
        const char *shown;
    };
    // Letter case and anything after a semicolon are ignored, so "text/csv; charset=utf-8" is
    // still a spreadsheet. An unknown image or video type falls back to its family's name, while
    // another unknown type comes back unchanged, and an empty one stays empty.
    const Row rows[] = {
        {"application/pdf", "PDF"},
        {"APPLICATION/PDF", "PDF"},
        {"text/csv; charset=utf-8", "Spreadsheet"},
        {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "Spreadsheet"},
        {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", "Word document"},
        {"application/vnd.google-apps.document", "Google Doc"},
        {"application/vnd.google-apps.folder", "Folder"},
        {"image/png", "PNG image"},
        {"image/x-quillstead-unknown", "Image"},
        {"video/x-quillstead-unknown", "Video"},
        {"application/x-quillstead-unknown", "application/x-quillstead-unknown"},
        {"", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(FileKindNames::name(QString::fromLatin1(row.type)), QString::fromLatin1(row.shown));
    }
}
