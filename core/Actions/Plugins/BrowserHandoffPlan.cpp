#include "core/Actions/Plugins/BrowserHandoffPlan.h"

#include <QUrl>

namespace quillstead::BrowserHandoffPlan {

ParseResult parse(const TagFields &fields)
{
    const QString id = TagFieldRules::trimmed(fields, QStringLiteral("handoff_id"));
    if (!isValidHandoffId(id))
        return ParseResult::error(TagFieldRules::errorLine(QStringLiteral("Browser hand-off"),
                                                           QStringLiteral("invalid handoff_id")));
    QString site = TagFieldRules::trimmed(fields, QStringLiteral("site"));
    if (site.isEmpty())
        site = QStringLiteral("the site");
    QString reason = TagFieldRules::oneLine(TagFieldRules::trimmed(fields, QStringLiteral("reason")), maxReasonLength);
    if (reason.isEmpty())
        reason = QStringLiteral("A human check needs your hand.");
    return ParseResult::proposal(BrowserHandoffProposalPayload(id, site, reason, ProposalStatus::pending));
}

bool isValidHandoffId(const QString &id)
{
    return TagFieldRules::matchesWhole(QString::fromLatin1(idPattern), id);
}

QString headline(const QString &site)
{
    return site + QStringLiteral(" needs you \u2014 human check");
}

QString resumeMessage(const QString &site)
{
    return QStringLiteral("I finished the human check on ") + site + QStringLiteral(" \u2014 continue.");
}

QString hostLabel(const std::optional<QString> &url, const QString &site)
{
    if (url) {
        const QUrl parsed(*url);
        if (parsed.isValid() && !parsed.host().isEmpty())
            return parsed.host();
    }
    return site;
}

} // namespace quillstead::BrowserHandoffPlan
