#pragma once

#include <QJsonObject>

#include <string>

namespace httplib {
struct Response;
}

namespace quillstead::devbackend {

class DevBackend;

// The scheduled-job endpoint's actions over a job table per user (the caller's bearer token). Each
// user starts with the managed default "default-catchup" (run kind "catchup"). "create" adds
// "job-<n>"; "update" writes the given fields (a managed default becomes customized); "run_now"
// records a run; "delete" removes; "reset" restores a managed default in the given timezone;
// "list" answers {"jobs": [...]}. An unknown job answers 404, an unknown action 400.
void answerCronJob(DevBackend &backend, const std::string &user, const QJsonObject &body, httplib::Response &response);
void registerCronRoutes(DevBackend &backend);

} // namespace quillstead::devbackend
