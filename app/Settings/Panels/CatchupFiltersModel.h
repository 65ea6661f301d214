#pragma once

// The catch-up filters tab's state apart from its widgets: the suppression rules as the server last
// listed them less those removed since, the fixed error line, and the rules whose removal is in
// flight. Loading from the start; a rule leaves only after the server removed it. Main thread.

#include "core/Actions/Skills/CatchupSkillsCalls.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace quillstead {

class SkillsBackendClient;

// The suppression calls of the panel; each throws on failure.
class CatchupFiltersService
{
public:
    virtual ~CatchupFiltersService() = default;
    virtual QCoro::Task<QList<CatchupSuppression>> list() = 0;
    virtual QCoro::Task<void> remove(QString id) = 0;
    // "catchup_suppression_deleted", with no properties.
    virtual void recordRemoval() = 0;
};

class LiveCatchupFiltersService final : public CatchupFiltersService
{
public:
    explicit LiveCatchupFiltersService(SkillsBackendClient &client)
        : m_client(client)
    {
    }
    QCoro::Task<QList<CatchupSuppression>> list() override;
    QCoro::Task<void> remove(QString id) override;
    void recordRemoval() override;

private:
    SkillsBackendClient &m_client;
};

namespace CatchupFiltersCopy {

inline const QString loadFailed = QStringLiteral("Couldn't load your filters. Check your connection and try again.");
// "Couldn't remove “<label>”. Try again."
QString removeFailed(const QString &label);
// What the rule matches: "anyone @<domain>", else the sender as stored, else nothing.
QString target(const CatchupSuppression &rule);

} // namespace CatchupFiltersCopy

class CatchupFiltersModel final : public QObject
{
    Q_OBJECT
public:
    explicit CatchupFiltersModel(CatchupFiltersService &service, QObject *parent = nullptr);

    const QList<CatchupSuppression> &suppressions() const { return m_suppressions; }
    bool loading() const { return m_loading; }
    const std::optional<QString> &lastError() const { return m_lastError; }
    const QSet<QString> &deleting() const { return m_deleting; }

    QCoro::Task<void> reload();
    QCoro::Task<void> remove(CatchupSuppression rule);

Q_SIGNALS:
    void changed();

private:
    CatchupFiltersService &m_service;
    QList<CatchupSuppression> m_suppressions;
    bool m_loading = true;
    std::optional<QString> m_lastError;
    QSet<QString> m_deleting;
};

} // namespace quillstead
