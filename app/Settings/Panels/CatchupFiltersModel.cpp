/*
 * Loads the suppression rules and removes single ones through a service, keeping the outcome as
 * state a view can draw. The model's two coroutines share one pattern: change the state, emit
 * changed, await the service, then store the result and emit again. A service failure arrives as
 * an exception and ends as text in m_lastError, so whoever started the call learns of it only
 * through that state.
 */
#include "app/Settings/Panels/CatchupFiltersModel.h"

#include "core/Actions/Skills/SkillsBackendClient.h"
#include "core/Services/Diagnostics/Analytics.h"

#include <QPointer>

namespace quillstead {

QCoro::Task<QList<CatchupSuppression>> LiveCatchupFiltersService::list()
{
    return m_client.listCatchupSuppressions();
}

QCoro::Task<void> LiveCatchupFiltersService::remove(QString id)
{
    return m_client.deleteCatchupSuppression(std::move(id));
}

void LiveCatchupFiltersService::recordRemoval()
{
    Analytics::shared().capture(QStringLiteral("catchup_suppression_deleted"));
}

QString CatchupFiltersCopy::removeFailed(const QString &label)
{
    return QStringLiteral("Couldn't remove \u201c") + label + QStringLiteral("\u201d. Try again.");
}

QString CatchupFiltersCopy::target(const CatchupSuppression &rule)
{
    // An empty domain counts as none, and a domain wins over a sender: "example.com" gives "anyone
    // @example.com" even when senderEmail is set.
    if (rule.domain && !rule.domain->isEmpty())
        return QStringLiteral("anyone @") + *rule.domain;
    return rule.senderEmail.value_or(QString());
}

CatchupFiltersModel::CatchupFiltersModel(CatchupFiltersService &service, QObject *parent)
    : QObject(parent)
    , m_service(service)
{
}

QCoro::Task<void> CatchupFiltersModel::reload()
{
    const QPointer<CatchupFiltersModel> self(this);
    m_loading = true;
    m_lastError.reset();
    Q_EMIT changed();
    std::optional<QList<CatchupSuppression>> rules;
    try {
        rules = co_await m_service.list();
    } catch (...) {
    }
    // The model can be destroyed during the await, so no member may be touched before this test.
    if (!self)
        co_return;
    // A failed load leaves the earlier rules in place.
    if (rules)
        m_suppressions = std::move(*rules);
    else
        m_lastError = CatchupFiltersCopy::loadFailed;
    m_loading = false;
    Q_EMIT changed();
}

// The rule is taken by value because it is still read after the await, when the caller's copy may
// be gone.
QCoro::Task<void> CatchupFiltersModel::remove(CatchupSuppression rule)
{
    const QPointer<CatchupFiltersModel> self(this);
    m_deleting.insert(rule.id);
    Q_EMIT changed();
    bool removed = false;
    try {
        co_await m_service.remove(rule.id);
        removed = true;
    } catch (...) {
    }
    if (!self)
        co_return;
    if (removed) {
        m_suppressions.removeIf([&rule](const CatchupSuppression &kept) { return kept.id == rule.id; });
        m_service.recordRemoval();
    } else {
        m_lastError = CatchupFiltersCopy::removeFailed(rule.label);
    }
    m_deleting.remove(rule.id);
    Q_EMIT changed();
}

} // namespace quillstead
