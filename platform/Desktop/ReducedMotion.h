#pragma once

// Whether the desktop asks applications to animate less: the settings portal's
// "org.gnome.desktop.interface" "enable-animations" turned off. False when no portal answers.

namespace quillstead::ReducedMotion {

// A blocking call of at most a fraction of a second; main thread.
bool requested();

} // namespace quillstead::ReducedMotion
