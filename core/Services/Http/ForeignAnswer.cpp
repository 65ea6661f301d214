#include "core/Services/Http/ForeignAnswer.h"

namespace quillstead::ForeignAnswer {

bool isPage(const HttpResponse &response)
{
    if (!response.isSuccess())
        return false;
    const QByteArray type = response.header("Content-Type").trimmed().toLower();
    if (type.startsWith("text/html") || type.startsWith("application/xhtml"))
        return true;
    // Some portals send their page as text/plain or with no type at all.
    return response.body.trimmed().startsWith('<');
}

} // namespace quillstead::ForeignAnswer
