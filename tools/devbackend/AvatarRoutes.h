#pragma once

namespace quillstead::devbackend {

class DevBackend;

// "/avatars/200?img=<id>": the testimonial portraits under AVATAR_BASE_URL = "<stand-in>/avatars".
// Every id answers a small PNG except these two of the built-in roster: one is missing (404) and one
// answers bytes that are no image.
inline constexpr int avatarMissingId = 52;
inline constexpr int avatarNotImageId = 58;

void registerAvatarRoutes(DevBackend &backend);

} // namespace quillstead::devbackend
