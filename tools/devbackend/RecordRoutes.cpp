/*
 * Returns the requests the backend has seen as a JSON array, each with its method, path, query and
 * body. The list is built anew on each call from the backend's own record, and this code keeps no
 * state.
 */
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/Routes.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace quillstead::devbackend {

namespace {

// Each parameter once, a repeated one as the list of its values in order.
QJsonObject queryOf(const httplib::Params &params)
{
    QJsonObject query;
    for (const auto &[key, value] : params) {
        const QString name = QString::fromStdString(key);
        const QString text = QString::fromStdString(value);
        // For "a=1&a=2&a=3" the value grows from "1" to ["1","2"] to ["1","2","3"], so readers
        // must expect either a string or a list.
        const QJsonValue seen = query.value(name);
        if (seen.isUndefined())
            query.insert(name, text);
        else if (seen.isArray())
            query.insert(name, QJsonArray(seen.toArray()) << text);
        else
            query.insert(name, QJsonArray{seen, text});
    }
    return query;
}

} // namespace

void registerRecordRoutes(DevBackend &backend)
{
    // The handler keeps this pointer, so the backend must outlive the serving of requests.
    DevBackend *self = &backend;
    backend.server().Get(kRecordPath, [self](const httplib::Request &, httplib::Response &response) {
        QJsonArray record;
        // Bodies are sent as text, not as nested JSON: a JSON body arrives as an escaped string
        // that the reader parses again.
        for (const SeenRequest &seen : self->requests()) {
            record.append(QJsonObject{{QStringLiteral("method"), QString::fromStdString(seen.method)},
                                      {QStringLiteral("path"), QString::fromStdString(seen.path)},
                                      {QStringLiteral("query"), queryOf(seen.params)},
                                      {QStringLiteral("body"), QString::fromUtf8(seen.body)}});
        }
        response.set_content(QJsonDocument(record).toJson(QJsonDocument::Compact).toStdString(), "application/json");
    });
}

} // namespace quillstead::devbackend
