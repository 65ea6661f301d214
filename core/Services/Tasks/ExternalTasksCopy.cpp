#include "core/Services/Tasks/ExternalTasksCopy.h"

namespace quillstead {

QString ExternalTasksCopy::list(const QStringList &items, const QString &conjunction)
{
    if (items.isEmpty())
        return {};
    if (items.size() == 1)
        return items.first();
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QLatin1Char(' ') + conjunction
           + QLatin1Char(' ') + items.last();
}

std::optional<QString> ExternalTasksCopy::banner(const ExternalTasksLoad &load,
                                                 const std::function<QString(const QString &)> &name,
                                                 const QString &integrationsHint)
{
    const auto names = [&name](const QStringList &providers) {
        QStringList mapped;
        for (const QString &provider : providers)
            mapped.append(name(provider));
        return mapped;
    };
    const QStringList reconnect = names(load.reconnectProviders());
    if (!reconnect.isEmpty()) {
        return list(reconnect, QStringLiteral("and")) + QLatin1Char(' ')
               + (reconnect.size() == 1 ? QStringLiteral("needs") : QStringLiteral("need"))
               + QStringLiteral(" reconnecting \u2014 ") + integrationsHint + QStringLiteral(". Showing your other tasks.");
    }
    const QStringList degraded = names(load.degradedProviders());
    if (degraded.isEmpty())
        return std::nullopt;
    return QStringLiteral("Couldn't load all of ") + list(degraded, QStringLiteral("and"))
           + QStringLiteral(". Showing what loaded.");
}

QString ExternalTasksCopy::connectHint(const QStringList &providerNames, const QString &whereToConnect)
{
    const QString subject = providerNames.isEmpty() ? QStringLiteral("a task tool") : list(providerNames, QStringLiteral("or"));
    return QStringLiteral("Connect ") + subject + QLatin1Char(' ') + whereToConnect
           + QStringLiteral(" and tasks assigned to you show up here. Things you tell Ondi you'll do show up here too.");
}

QString ExternalTaskDiscuss::seed(const ExternalTask &task, const QString &providerName)
{
    QStringList details;
    if (task.state && !task.state->isEmpty())
        details.append(QStringLiteral("Status: ") + *task.state);
    if (const std::optional<QString> priority = task.priorityDisplay())
        details.append(QStringLiteral("Priority: ") + *priority);
    if (task.dueDate)
        details.append(QStringLiteral("Due: ") + *task.dueDate);
    else if (task.dueAtISO)
        details.append(QStringLiteral("Due: ") + *task.dueAtISO);
    if (task.context)
        details.append(QStringLiteral("Linked to: ") + task.context->label);
    if (task.workspace && !task.workspace->isEmpty())
        details.append(QStringLiteral("Workspace: ") + *task.workspace);

    const QString quotedTitle = QLatin1Char('"') + task.title + QLatin1Char('"');
    QStringList lines;
    if (task.key && !task.key->isEmpty())
        lines.append(QStringLiteral("About my ") + providerName + QStringLiteral(" issue ") + *task.key
                     + QStringLiteral(" \u2014 ") + quotedTitle);
    else
        lines.append(QStringLiteral("About my ") + providerName + QStringLiteral(" task \u2014 ") + quotedTitle);
    if (!details.isEmpty())
        lines.append(details.join(QStringLiteral(" \u00b7 ")));
    if (!task.url.isEmpty())
        lines.append(task.url);
    if (task.provider == QLatin1String("linear"))
        lines.append(QStringLiteral("(Look it up with linear_search if you need the details.)"));
    else
        lines.append(QStringLiteral("(Look it up in ") + providerName + QStringLiteral(" if you need the details.)"));
    lines.append(QString());
    return lines.join(QLatin1Char('\n'));
}

} // namespace quillstead
