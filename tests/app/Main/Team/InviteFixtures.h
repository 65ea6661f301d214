#pragma once

#include "core/Services/Account/TeamClient.h"
#include "tests/support/RecordingAnalytics.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/TeamScriptRoutes.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace quillstead::test {

// The team client against the stand-in backend, signed in, with usage events recorded.
class InviteBackend
{
public:
    InviteBackend() { EXPECT_TRUE(started); }

    // Scripts the next answers of one route ("GET /billing/team").
    void script(const std::string &route, int status, const std::string &body)
    {
        devbackend::scriptTeamAnswers(backend, route, {{status, body}});
    }
    int requestsTo(const std::string &method, const std::string &path) const
    {
        int count = 0;
        for (const auto &request : backend.requests())
            count += request.method == method && request.path == path;
        return count;
    }
    std::string lastBodyOf(const std::string &path) const
    {
        std::string body;
        for (const auto &request : backend.requests()) {
            if (request.path == path)
                body = request.body;
        }
        return body;
    }

    devbackend::DevBackend backend;
    bool started = backend.start();
    ScopedAppConfig config{{{AppConfig::BillingApiBaseUrl, backend.baseUrl()}}};
    ScopedTokenProvider tokens;
    ScopedRecordingAnalytics analytics;
    TeamClient client;
};

// The object names of a panel's items, top to bottom: the panel's one content widget holds them.
inline QStringList itemNames(const QWidget &panel)
{
    QStringList names;
    const QWidget *content = panel.layout()->itemAt(panel.layout()->count() - 1)->widget();
    for (int i = 0; i < content->layout()->count(); ++i) {
        if (const QWidget *item = content->layout()->itemAt(i)->widget())
            names << item->objectName();
    }
    return names;
}

// The children of that type and name that the panel shows (a rebuilt panel still holds hidden ones
// until they are deleted).
template <typename T>
QList<T *> shownChildren(const QWidget &panel, const QString &objectName)
{
    QList<T *> found;
    for (T *child : panel.findChildren<T *>(objectName)) {
        if (child->isVisibleTo(&panel))
            found << child;
    }
    return found;
}

// The text of the one shown label of that name, or none.
inline std::optional<QString> shownText(const QWidget &panel, const QString &objectName)
{
    const QList<QLabel *> labels = shownChildren<QLabel>(panel, objectName);
    if (labels.isEmpty())
        return std::nullopt;
    return labels.first()->text();
}

// Types into an e-mail field from empty, as the user would.
inline void typeInto(QLineEdit *field, const QString &text)
{
    field->clear();
    QTest::keyClicks(field, text);
}

// Waits (briefly) until `done` holds, pumping events.
template <typename Done>
bool settles(Done done)
{
    return QTest::qWaitFor(done, 5000);
}

} // namespace quillstead::test
