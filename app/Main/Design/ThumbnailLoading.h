#pragma once

#include "ui/ThumbnailImage.h"

namespace quillstead {

class ThumbnailStore;

// The loader every ThumbnailImage of the application gets: the shared thumbnail store, so a picture
// shown in several places is decoded once and cached.
ThumbnailLoader sharedThumbnailLoader();
// The same over another store (tests).
ThumbnailLoader thumbnailLoader(ThumbnailStore &store);

} // namespace quillstead
