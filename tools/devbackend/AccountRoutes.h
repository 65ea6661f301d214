#pragma once

#include <QJsonObject>
#include <QString>

#include <vector>

namespace quillstead::devbackend {

class DevBackend;

// A scripted status of failUserSettingsPosts: the connection closes after the head, before the body.
inline constexpr int droppedConnection = 0;
// The next POSTs of "/v1/user/settings" answer these statuses in order (or drop the connection),
// changing nothing; later ones are stored as usual.
void failUserSettingsPosts(DevBackend &backend, std::vector<int> statuses);
// Every POST of "/v1/user/settings" that carries `field` answers `status`, changing nothing, until
// the field is refused with status 0.
void refuseUserSettingsField(DevBackend &backend, const QString &field, int status);
// Every body POSTed to "/v1/user/settings" (the about-you profiles among them), in arrival order.
std::vector<QJsonObject> userSettingsPostBodies(DevBackend &backend);
// Every user counts as onboarded on the server: settings not yet written read as
// {"onboarding_completed_at": ...} instead of 404. Off by default; the local run turns it on.
void setUsersOnboarded(DevBackend &backend, bool onboarded);

} // namespace quillstead::devbackend
