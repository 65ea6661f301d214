// The PDF module: Qt's PDF document and view behind the program's PdfModule table.

#include "platform/Pdf/PdfModule.h"

#include <QPdfDocument>
#include <QPdfView>

namespace {

QWidget *pageView(const QString &path, QWidget *parent, quillstead::PdfPageFacts *facts)
{
    // The document first, beside the view: children go in the order they came, and a document
    // outliving its view would tell the destroyed view that it closed.
    auto *document = new QPdfDocument(parent);
    auto *view = new QPdfView(parent);
    view->setPageMode(QPdfView::PageMode::SinglePage);
    view->setZoomMode(QPdfView::ZoomMode::FitInView);
    // A document that does not open stays unset: an empty page area, as the view shows with none.
    const bool opened = document->load(path) == QPdfDocument::Error::None;
    if (opened)
        view->setDocument(document);
    if (facts) {
        facts->pageCount = opened ? document->pageCount() : 0;
        facts->onePageAtATime = view->pageMode() == QPdfView::PageMode::SinglePage;
    }
    return view;
}

} // namespace

extern "C" Q_DECL_EXPORT const quillstead::PdfModule *quillstead_pdf_module()
{
    static const quillstead::PdfModule module{&pageView};
    return &module;
}
