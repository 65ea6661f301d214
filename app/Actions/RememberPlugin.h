#pragma once

// The `remember` tag: a lasting fact about one contact (the channel to reach them on, who they are
// to the user, another name for them), stored in the contact memory through the resolver and
// mirrored to the backend's contact memory. Immediate: it answers with one line. Main thread.

#include "app/Actions/PluginServices.h"
#include "core/Actions/Plugins/ActionPlugin.h"
#include "core/Services/Contacts/ContactResolving.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace quillstead {

class RememberPlugin final : public ActionPlugin
{
public:
    // One mirror call for a fact: key "nickname" mirrors the phrase, any other key the preference.
    using Mirror = std::function<QCoro::Task<void>(QString contactId, QString key, QString value)>;

    // The services' resolver and the contact routing mirror.
    explicit RememberPlugin(const PluginServices &services);
    RememberPlugin(ContactResolving &resolver, Mirror mirror);

    QString tagName() const override { return QStringLiteral("remember"); }
    QString systemPromptFragment() const override;
    // Never throws; nothing is stored on a failure.
    QCoro::Task<ActionExecution> execute(TagFields fields, PolicyContext context) override;

    static QCoro::Task<void> mirrorToBackend(QString contactId, QString key, QString value);

private:
    ContactResolving &m_resolver;
    Mirror m_mirror;
};

} // namespace quillstead
