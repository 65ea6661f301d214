/*
 * Looks up the PDF module's table on the first call and keeps that answer, null included.
 */
#include "platform/Pdf/PdfModule.h"

#include "core/Services/Libraries/ProgramModule.h"

namespace quillstead {

const PdfModule *PdfModule::get()
{
    static const PdfModule *const module = ProgramModule::table<PdfModule>("quillstead_pdf", "quillstead_pdf_module");
    return module;
}

} // namespace quillstead
