/*
 * Imitates the file endpoints of Google Drive with an in-memory map from id to file. Two path
 * prefixes share one handler and one state: the plain one creates, reads, exports and changes
 * files, the upload one stores content. A request is recorded, may be answered by a queued script,
 * and must then carry a bearer token before its target is split into a file id and the rest of the
 * path. The handler holds the state's mutex throughout, so its helpers take no lock and may use
 * references into the map. The test functions at the end seed files, queue scripts and read back
 * copies.
 */
#include "tools/devbackend/DriveRoutes.h"

#include "tools/devbackend/TransportRouteSupport.h"

#include <QJsonArray>
#include <QUrl>

#include <deque>
#include <map>

namespace quillstead::devbackend {

namespace {

using namespace transport;

// Types with this prefix stand for Docs Editors files, which have no size and no direct download,
// only an export. For other types it is the reverse.
const std::string googleApps = "application/vnd.google-apps.";

struct DriveState
{
    std::mutex mutex;
    // Ordered by id, an order that driveFiles() passes on. Nothing here removes an entry: trashing
    // only sets a flag, so a trashed file can still be read.
    std::map<std::string, DriveFileRecord> files;
    // One queue serves both prefixes: the next request takes the next script, whatever it asks
    // for.
    std::deque<DriveScript> scripts;
    std::vector<std::string> targets;
    int serial = 0;
};

PerBackend<DriveState> g_drive;

QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}

void replyDriveError(httplib::Response &response, int status, const QString &message)
{
    DevBackend::replyJson(response, status,
                          {{QStringLiteral("error"),
                            QJsonObject{{QStringLiteral("code"), status}, {QStringLiteral("message"), message}}}});
}

// What a scripted deviation answers; false when none is left.
bool playScript(DriveState &state, httplib::Response &response)
{
    if (state.scripts.empty())
        return false;
    const DriveScript script = state.scripts.front();
    state.scripts.pop_front();
    switch (script) {
    case DriveScript::unauthorized:
        replyDriveError(response, 401, QStringLiteral("Request had invalid authentication credentials."));
        break;
    case DriveScript::forbidden:
        replyDriveError(response, 403, QStringLiteral("The user does not have sufficient permissions for this file."));
        break;
    case DriveScript::notFound:
        replyDriveError(response, 404, QStringLiteral("File not found."));
        break;
    case DriveScript::rateLimited:
        replyDriveError(response, 429, QStringLiteral("User rate limit exceeded."));
        break;
    case DriveScript::serverError: {
        const std::string head = "<!DOCTYPE html><html><head><title>Error 500 (Server Error)</title></head><body><p>";
        const std::string tail = "</p></body></html>";
        response.status = 500;
        // Pads the page to exactly 2048 bytes: the head has 82 and the tail 18, which leaves 1948
        // dots. The body is HTML, unlike the JSON of the other errors, so a client cannot count on
        // parsing it.
        response.set_content(head + std::string(2048 - head.size() - tail.size(), '.') + tail, "text/html");
        break;
    }
    case DriveScript::notJson:
        response.status = 200;
        response.set_content("OK", "text/plain");
        break;
    }
    return true;
}

// The raw path after `prefix`: its first segment decoded as the id, and what follows it.
struct Target
{
    // Absent when the target is the file collection itself. An empty string is different: it is
    // looked up as an id.
    std::optional<std::string> id;
    std::string rest;
};

// Works on the raw target, since decoding first would turn an encoded slash inside an id into a
// separator. With the prefix /drive/v3/files, the target /drive/v3/files/a%2Fb/export?mimeType=x
// gives the id a/b and the rest /export; the query is cut off first.
Target splitTarget(const std::string &target, const std::string &prefix)
{
    const std::string path = target.substr(0, target.find('?'));
    if (path == prefix)
        return {};
    if (path.rfind(prefix + "/", 0) != 0)
        return {std::string(), std::string()};
    const std::string tail = path.substr(prefix.size() + 1);
    const std::size_t slash = tail.find('/');
    const std::string raw = tail.substr(0, slash);
    return {QByteArray::fromPercentEncoding(QByteArray::fromStdString(raw)).toStdString(),
            slash == std::string::npos ? std::string() : tail.substr(slash)};
}

std::string webViewLink(const DriveFileRecord &file)
{
    return "https://drive.quillstead.test/file/d/" + QUrl::toPercentEncoding(qs(file.id)).toStdString() + "/view";
}

QJsonObject fileJson(const DriveFileRecord &file, const httplib::Request &request)
{
    QJsonObject all{{QStringLiteral("id"), qs(file.id)},
                    {QStringLiteral("name"), qs(file.name)},
                    {QStringLiteral("mimeType"), qs(file.mimeType)},
                    {QStringLiteral("webViewLink"), qs(webViewLink(file))},
                    {QStringLiteral("trashed"), file.trashed}};
    QJsonArray parents;
    for (const std::string &parent : file.parents)
        parents.append(qs(parent));
    all.insert(QStringLiteral("parents"), parents);
    if (file.mimeType.rfind(googleApps, 0) != 0)
        all.insert(QStringLiteral("size"), QString::number(file.content.size()));
    if (!request.has_param("fields"))
        return all;
    QJsonObject asked;
    // Only plain top-level names are understood. With fields=id,name,owner the answer holds id and
    // name, and the unknown one is dropped without an error. An empty value gives an empty object.
    for (const QString &field : qs(request.get_param_value("fields")).split(QLatin1Char(','))) {
        if (all.contains(field.trimmed()))
            asked.insert(field.trimmed(), all.value(field.trimmed()));
    }
    return asked;
}

std::optional<std::string> boundaryOf(const std::string &contentType)
{
    const QString type = qs(contentType);
    if (!type.startsWith(QLatin1String("multipart/related"), Qt::CaseInsensitive))
        return std::nullopt;
    // mid(1) skips the media type. For multipart/related; boundary="abc" the parameter is trimmed,
    // the 9 characters of boundary= are cut off and the quotes removed, which leaves abc. An empty
    // value is passed over and the search goes on.
    for (const QString &parameter : type.split(QLatin1Char(';')).mid(1)) {
        const QString trimmed = parameter.trimmed();
        if (trimmed.startsWith(QLatin1String("boundary="), Qt::CaseInsensitive)) {
            QString value = trimmed.mid(9);
            if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
                value = value.mid(1, value.size() - 2);
            if (!value.isEmpty())
                return value.toStdString();
        }
    }
    return std::nullopt;
}

std::vector<std::string> stringList(const QJsonValue &value)
{
    std::vector<std::string> out;
    for (const QJsonValue &item : value.toArray())
        out.push_back(item.toString().toStdString());
    return out;
}

std::string newId(DriveState &state)
{
    // Raised before use, so the first new file is drive-1. Callers take an id only after their
    // checks, so a refused request leaves no gap in the numbers.
    return "drive-" + std::to_string(++state.serial);
}

void upload(DriveState &state, const httplib::Request &request, httplib::Response &response)
{
    if (request.get_param_value("uploadType") != "multipart")
        return replyDriveError(response, 400, QStringLiteral("Stand-in: uploadType must be multipart."));
    const std::optional<std::string> boundary = boundaryOf(request.get_header_value("Content-Type"));
    if (!boundary)
        return replyDriveError(response, 400, QStringLiteral("Expected multipart/related with a boundary."));
    const auto parts = parseRelatedBody(request.body, *boundary);
    // The metadata must come first, because the parts are told apart by position alone. section()
    // cuts parameters such as a charset off the content type before the comparison.
    if (!parts || parts->size() != 2
        || qs((*parts)[0].contentType).section(QLatin1Char(';'), 0, 0).trimmed() != QLatin1String("application/json"))
        return replyDriveError(response, 400, QStringLiteral("Expected a JSON metadata part and one file part."));
    const QJsonDocument metadata = QJsonDocument::fromJson(QByteArray::fromStdString((*parts)[0].data));
    if (!metadata.isObject())
        return replyDriveError(response, 400, QStringLiteral("The metadata part is no JSON object."));
    const QJsonObject meta = metadata.object();
    DriveFileRecord file;
    file.id = newId(state);
    file.name = meta.value(u"name").toString(QStringLiteral("Untitled")).toStdString();
    file.uploadedAs = (*parts)[1].contentType;
    // A type in the metadata wins over that of the file part: an HTML part sent with a Docs type
    // is stored under the Docs type, while uploadedAs still tells what was sent.
    file.mimeType = meta.contains(u"mimeType") ? meta.value(u"mimeType").toString().toStdString() : file.uploadedAs;
    // The root is used only when "parents" is absent; an empty array leaves the file without a
    // parent.
    file.parents = meta.contains(u"parents") ? stringList(meta.value(u"parents")) : std::vector<std::string>{"root"};
    file.content = (*parts)[1].data;
    state.files[file.id] = file;
    DevBackend::replyJson(response, 200, fileJson(file, request));
}

void createFile(DriveState &state, const httplib::Request &request, httplib::Response &response)
{
    const auto body = jsonBody(request);
    if (!body)
        return replyDriveError(response, 400, QStringLiteral("The body is no JSON object."));
    DriveFileRecord file;
    file.id = newId(state);
    file.name = body->value(u"name").toString(QStringLiteral("Untitled")).toStdString();
    file.mimeType = body->value(u"mimeType").toString(QStringLiteral("application/octet-stream")).toStdString();
    file.parents = body->contains(u"parents") ? stringList(body->value(u"parents")) : std::vector<std::string>{"root"};
    state.files[file.id] = file;
    DevBackend::replyJson(response, 200, fileJson(file, request));
}

std::vector<std::string> splitIds(const std::string &text)
{
    std::vector<std::string> ids;
    for (const QString &id : qs(text).split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids.push_back(id.toStdString());
    return ids;
}

// The file argument refers to the stored entry, so changes take effect at once and the caller must
// hold the state's mutex. A name that is no string or a trashed value that is no boolean is
// ignored, and the request still succeeds.
void patchFile(DriveFileRecord &file, const httplib::Request &request, httplib::Response &response)
{
    const auto body = jsonBody(request);
    if (!body)
        return replyDriveError(response, 400, QStringLiteral("The body is no JSON object."));
    if (body->value(u"name").isString())
        file.name = body->value(u"name").toString().toStdString();
    if (body->value(u"trashed").isBool())
        file.trashed = body->value(u"trashed").toBool();
    // Removals come first, so an id in both lists ends up as a parent. For a file in root,
    // removeParents=root with addParents=drive-1 leaves only drive-1. The check before adding
    // keeps an existing parent from being listed twice.
    for (const std::string &removed : splitIds(request.get_param_value("removeParents")))
        std::erase(file.parents, removed);
    for (const std::string &added : splitIds(request.get_param_value("addParents"))) {
        if (std::find(file.parents.begin(), file.parents.end(), added) == file.parents.end())
            file.parents.push_back(added);
    }
    DevBackend::replyJson(response, 200, fileJson(file, request));
}

void getFile(const DriveFileRecord &file, const std::string &rest, const httplib::Request &request,
             httplib::Response &response)
{
    const bool googleDocument = file.mimeType.rfind(googleApps, 0) == 0;
    if (rest == "/export") {
        if (!googleDocument)
            return replyDriveError(response, 403, QStringLiteral("Export only supports Docs Editors files."));
        const std::string type = request.get_param_value("mimeType");
        if (type.empty())
            return replyDriveError(response, 400, QStringLiteral("Required parameter: mimeType"));
        response.status = 200;
        // Only a PDF export gets a marker line in front; any other type returns the content
        // unchanged under the type asked for, with no conversion.
        response.set_content(type == "application/pdf" ? "%PDF-1.4 stand-in\n" + file.content : file.content, type);
        return;
    }
    if (!rest.empty())
        return replyDriveError(response, 404, QStringLiteral("Not Found"));
    if (request.get_param_value("alt") == "media") {
        if (googleDocument)
            return replyDriveError(response, 403, QStringLiteral("Only files with binary content can be downloaded."));
        response.status = 200;
        response.set_content(file.content, file.mimeType);
        return;
    }
    DevBackend::replyJson(response, 200, fileJson(file, request));
}

void answer(const std::shared_ptr<DriveState> &state, const std::string &prefix, const httplib::Request &request,
            httplib::Response &response)
{
    std::lock_guard lock(state->mutex);
    // Recorded before anything can refuse the request, so tests also see targets that got a
    // scripted or a 401 answer. The raw target keeps its query and encoding.
    state->targets.push_back(request.target);
    if (playScript(*state, response))
        return;
    if (!hasBearer(request))
        return replyDriveError(response, 401, QStringLiteral("Request is missing required authentication credential."));
    const Target target = splitTarget(request.target, prefix);
    const bool isUpload = prefix.rfind("/upload", 0) == 0;
    if (!target.id) {
        if (request.method != "POST")
            return replyDriveError(response, 405, QStringLiteral("Method not allowed."));
        return isUpload ? upload(*state, request, response) : createFile(*state, request, response);
    }
    // The lookup comes before the method checks below, so a wrong method on an unknown id answers
    // 404 and not 405.
    const auto found = state->files.find(*target.id);
    if (found == state->files.end())
        return replyDriveError(response, 404, QStringLiteral("File not found: ") + qs(*target.id) + QLatin1Char('.'));
    DriveFileRecord &file = found->second;
    if (isUpload) {
        if (request.method != "PATCH" || request.get_param_value("uploadType") != "media" || !target.rest.empty())
            return replyDriveError(response, 400, QStringLiteral("Stand-in: expected PATCH with uploadType=media."));
        // Replaces the bytes only; the name, the type and uploadedAs stay as they were.
        file.content = request.body;
        return DevBackend::replyJson(response, 200, fileJson(file, request));
    }
    if (request.method == "PATCH" && target.rest.empty())
        return patchFile(file, request, response);
    if (request.method == "GET")
        return getFile(file, target.rest, request, response);
    replyDriveError(response, 405, QStringLiteral("Method not allowed."));
}

} // namespace

// Splits a multipart body strictly: it must begin with the delimiter line, so text before the
// first part is refused, and it must have a closing delimiter. What follows the closing one is
// ignored. A result holds at least one part.
std::optional<std::vector<RelatedPart>> parseRelatedBody(const std::string &body, const std::string &boundary)
{
    const std::string delimiter = "--" + boundary;
    if (boundary.empty() || body.rfind(delimiter + "\r\n", 0) != 0)
        return std::nullopt;
    std::vector<RelatedPart> parts;
    std::size_t from = delimiter.size() + 2;
    while (true) {
        // The line break before a delimiter belongs to the delimiter and is left out of the data,
        // while one that the data itself ends with is kept.
        const std::size_t next = body.find("\r\n" + delimiter, from);
        if (next == std::string::npos)
            return std::nullopt;
        const std::string part = body.substr(from, next - from);
        // A part without headers starts with its blank line.
        const std::size_t blank = part.rfind("\r\n", 0) == 0 ? 0 : part.find("\r\n\r\n");
        if (blank == std::string::npos)
            return std::nullopt;
        // Skips the 4 characters that end the headers, or the 2 of a lone blank line. If the only
        // header is "Content-Type: text/plain", the blank line is found at 24 and the data starts
        // at 28. Later blank lines are part of the data.
        const std::size_t dataFrom = blank == 0 ? 2 : blank + 4;
        RelatedPart parsed;
        const QString headers = qs(part.substr(0, blank));
        for (const QString &line : headers.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            const qsizetype colon = line.indexOf(QLatin1Char(':'));
            if (colon <= 0)
                return std::nullopt;
            if (line.left(colon).trimmed().compare(QLatin1String("Content-Type"), Qt::CaseInsensitive) == 0)
                parsed.contentType = line.mid(colon + 1).trimmed().toStdString();
        }
        parsed.data = part.substr(dataFrom);
        parts.push_back(std::move(parsed));
        const std::size_t after = next + 2 + delimiter.size();
        // The delimiter was found right before this position, so it is at most the body's length
        // and compare() cannot throw. A body that ends here fails both tests and is refused.
        if (body.compare(after, 2, "--") == 0)
            return parts;
        if (body.compare(after, 2, "\r\n") != 0)
            return std::nullopt;
        from = after + 2;
    }
}

void registerDriveRoutes(DevBackend &backend)
{
    const auto state = g_drive.create(backend);
    for (const std::string prefix : {"/drive/v3/files", "/upload/drive/v3/files"}) {
        const auto handler = [state, prefix](const httplib::Request &request, httplib::Response &response) {
            answer(state, prefix, request, response);
        };
        // The group is optional, so the pattern takes the collection path and what lies below it,
        // but not a longer name such as /drive/v3/filesystem.
        const std::string pattern = prefix + "(/.*)?";
        backend.server().Get(pattern, handler);
        backend.server().Post(pattern, handler);
        backend.server().Patch(pattern, handler);
    }
}

void seedDriveFile(DevBackend &backend, DriveFileRecord file)
{
    // The key is copied before the assignment moves the record, so file.id is still intact when it
    // is used. A stored file with the same id is replaced.
    g_drive.with(backend, [&](DriveState &state) { state.files[file.id] = std::move(file); });
}

std::optional<DriveFileRecord> driveFile(DevBackend &backend, const std::string &id)
{
    std::optional<DriveFileRecord> found;
    g_drive.with(backend, [&](DriveState &state) {
        if (const auto it = state.files.find(id); it != state.files.end())
            found = it->second;
    });
    return found;
}

std::vector<DriveFileRecord> driveFiles(DevBackend &backend)
{
    std::vector<DriveFileRecord> files;
    g_drive.with(backend, [&](DriveState &state) {
        // The order is that of the id texts, so drive-10 comes before drive-2 and the result does
        // not follow the order of creation.
        for (const auto &[id, file] : state.files)
            files.push_back(file);
    });
    return files;
}

void scriptDriveAnswers(DevBackend &backend, std::vector<DriveScript> scripts)
{
    g_drive.with(backend,
                 [&](DriveState &state) { state.scripts.insert(state.scripts.end(), scripts.begin(), scripts.end()); });
}

std::vector<std::string> driveTargets(DevBackend &backend)
{
    std::vector<std::string> targets;
    g_drive.with(backend, [&](DriveState &state) { targets = state.targets; });
    return targets;
}

} // namespace quillstead::devbackend
