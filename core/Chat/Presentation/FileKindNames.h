#pragma once

#include <QString>

namespace quillstead::FileKindNames {

// What a person calls a file of this MIME type: "PDF", "Google Doc", "Spreadsheet", "PNG image". A type
// neither the table nor the desktop's MIME database knows is shown as given; empty stays empty.
QString name(const QString &mimeType);

} // namespace quillstead::FileKindNames
