#pragma once

#include <QString>

class QWidget;

namespace quillstead {

// What a page view shows of its document.
struct PdfPageFacts
{
    int pageCount = 0; // 0 when the file did not open
    bool onePageAtATime = false;
};

// Qt's PDF view, in a module of its own (modules/pdf): its libraries load with the first document
// shown instead of at every start.
struct PdfModule
{
    // One page at a time of the file, scaled to fit, as a child of parent (so is its document); a file
    // that does not open leaves the page area empty.
    QWidget *(*pageView)(const QString &path, QWidget *parent, PdfPageFacts *facts);

    // Null when the module is missing (logged).
    static const PdfModule *get();
};

} // namespace quillstead
