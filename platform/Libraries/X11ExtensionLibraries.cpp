#ifdef QUILLSTEAD_HAVE_X11
#include "core/Services/Libraries/SharedLibrary.h"

#include "platform/Libraries/X11ExtensionLibraries.h"

namespace quillstead {

namespace {

std::optional<XTestLibrary> loadXTest()
{
    const SharedLibrary shared(QUILLSTEAD_XTST_LIBRARY);
    XTestLibrary library;
    const bool complete = shared.isOpen() && shared.resolve(library.queryExtension, "XTestQueryExtension")
        && shared.resolve(library.fakeKeyEvent, "XTestFakeKeyEvent");
    return complete ? std::optional(library) : std::nullopt;
}

std::optional<XInputLibrary> loadXInput()
{
    const SharedLibrary shared(QUILLSTEAD_XI_LIBRARY);
    XInputLibrary library;
    const bool complete = shared.isOpen() && shared.resolve(library.queryVersion, "XIQueryVersion")
        && shared.resolve(library.selectEvents, "XISelectEvents");
    return complete ? std::optional(library) : std::nullopt;
}

std::optional<XScreenSaverLibrary> loadXScreenSaver()
{
    const SharedLibrary shared(QUILLSTEAD_XSS_LIBRARY);
    XScreenSaverLibrary library;
    const bool complete = shared.isOpen() && shared.resolve(library.queryExtension, "XScreenSaverQueryExtension")
        && shared.resolve(library.allocInfo, "XScreenSaverAllocInfo")
        && shared.resolve(library.queryInfo, "XScreenSaverQueryInfo");
    return complete ? std::optional(library) : std::nullopt;
}

} // namespace

const XTestLibrary *XTestLibrary::get()
{
    return loadedOnce<XTestLibrary, &loadXTest>();
}

const XInputLibrary *XInputLibrary::get()
{
    return loadedOnce<XInputLibrary, &loadXInput>();
}

const XScreenSaverLibrary *XScreenSaverLibrary::get()
{
    return loadedOnce<XScreenSaverLibrary, &loadXScreenSaver>();
}

} // namespace quillstead
#endif
