#pragma once

// Whether the desktop asks applications to animate less: the settings portal's
// "org.gnome.desktop.interface" "enable-animations" turned off. False when no portal answers.

namespace quillstead::ReducedMotion {

// The first call asks the portal (blocking, at most a fraction of a second); later ones read what
// it said last, kept current by its change signal. Main thread.
bool requested();

} // namespace quillstead::ReducedMotion
