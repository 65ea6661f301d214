#pragma once

namespace quillstead::ComposerMotion {

// The drop-target look of the box.
inline constexpr int dropTargetMs = 120;
// The staging error line fading in and out.
inline constexpr int errorFadeMs = 150;

} // namespace quillstead::ComposerMotion
