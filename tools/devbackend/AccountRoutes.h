#pragma once

#include <vector>

namespace quillstead::devbackend {

class DevBackend;

// The next POSTs of "/v1/user/settings" answer these statuses in order, changing nothing; later
// ones are stored as usual.
void failUserSettingsPosts(DevBackend &backend, std::vector<int> statuses);
// Every user counts as onboarded on the server: settings not yet written read as
// {"onboarding_completed_at": ...} instead of 404. Off by default; the local run turns it on.
void setUsersOnboarded(DevBackend &backend, bool onboarded);

} // namespace quillstead::devbackend
