/*
 * Opens the XTest library at run time and hands out its two functions as one table, loaded through
 * loadedOnce().
 */
#ifdef QUILLSTEAD_HAVE_X11
#include "core/Services/Libraries/SharedLibrary.h"

#include "platform/Libraries/X11ExtensionLibraries.h"

namespace quillstead {

namespace {

std::optional<XTestLibrary> loadXTest()
{
    const SharedLibrary shared(QUILLSTEAD_XTST_LIBRARY);
    XTestLibrary library;
    // Both functions must resolve; a half-filled table is never returned.
    const bool complete = shared.isOpen() && shared.resolve(library.queryExtension, "XTestQueryExtension")
        && shared.resolve(library.fakeKeyEvent, "XTestFakeKeyEvent");
    return complete ? std::optional(library) : std::nullopt;
}

} // namespace

const XTestLibrary *XTestLibrary::get()
{
    return loadedOnce<XTestLibrary, &loadXTest>();
}

} // namespace quillstead
#endif
