#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillstead::devbackend {

class DevBackend;

// The stand-in Drive v3 API on the Google APIs host (tests point the provider hosts at the backend):
// "POST /upload/drive/v3/files?uploadType=multipart" (the multipart/related body is parsed: a JSON
// metadata part, then the file part), "PATCH /upload/drive/v3/files/<id>?uploadType=media",
// "PATCH /drive/v3/files/<id>" (name, trashed, addParents, removeParents), "POST /drive/v3/files"
// (a folder or an empty file), "GET /drive/v3/files/<id>" (metadata, or the bytes with alt=media) and
// "GET /drive/v3/files/<id>/export?mimeType=". Every call needs a bearer token; an unknown id answers
// 404 in Drive's error form; answers hold the fields the "fields" query asks for. The id is read from
// the raw target as one percent-decoded segment.
void registerDriveRoutes(DevBackend &backend);

// One stored file.
struct DriveFileRecord
{
    std::string id;
    std::string name;
    std::string mimeType;
    std::vector<std::string> parents;
    std::string content;
    bool trashed = false;
    // The file part's content type of the upload that made it; empty otherwise.
    std::string uploadedAs;
};

void seedDriveFile(DevBackend &backend, DriveFileRecord file);
std::optional<DriveFileRecord> driveFile(DevBackend &backend, const std::string &id);
std::vector<DriveFileRecord> driveFiles(DevBackend &backend);

// One scripted deviation, played by the next Drive request whatever its route.
enum class DriveScript {
    unauthorized, // 401
    forbidden,    // 403
    notFound,     // 404
    rateLimited,  // 429
    serverError,  // 500 with an HTML page of 2048 bytes
    notJson,      // 200 with a text body that is no JSON
};
void scriptDriveAnswers(DevBackend &backend, std::vector<DriveScript> scripts);

// The request targets as they arrived on the wire (path and query, still percent-encoded), in order.
std::vector<std::string> driveTargets(DevBackend &backend);

// A multipart/related body cut at `boundary` into its parts' (content type, data); nothing unless it
// is well formed: a first delimiter, CRLF-ended headers, and a closing delimiter.
struct RelatedPart
{
    std::string contentType;
    std::string data;
};
std::optional<std::vector<RelatedPart>> parseRelatedBody(const std::string &body, const std::string &boundary);

} // namespace quillstead::devbackend
