#include "tools/gallery/GalleryRegistry.h"

namespace quillstead::gallery {

void registerAllViews(GalleryRegistry &registry)
{
    registerDesignViews(registry);
    registerThreadViews(registry);
}

} // namespace quillstead::gallery
