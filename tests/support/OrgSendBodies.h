#pragma once

#include "tools/devbackend/DevBackend.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

namespace quillstead::test {

// The bodies the stand-in's organisation send received, in arrival order.
inline QList<QJsonObject> orgSendBodies(const devbackend::DevBackend &backend)
{
    QList<QJsonObject> bodies;
    for (const auto &request : backend.requests())
        if (request.method == "POST" && request.path == "/billing/org/send")
            bodies.append(QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object());
    return bodies;
}

} // namespace quillstead::test
