/*
 * Passes the model panel's reads and writes straight to the user settings store and keeps no copy
 * of a choice, so a getter returns what the store holds at that moment. The store's signals are
 * re-emitted as the model's own; the roster comes from a separate client.
 */
#include "app/Settings/Panels/ModelSettingsModel.h"

#include "core/Services/Async/Async.h"

namespace quillstead {

LiveModelSettingsModel::LiveModelSettingsModel(UserSettingsStore &settings, QObject *parent)
    : ModelSettingsModel(parent)
    , m_settings(settings)
{
    connect(&m_settings, &UserSettingsStore::changed, this, &ModelSettingsModel::changed);
    connect(&m_settings, &UserSettingsStore::fieldOutcome, this, &ModelSettingsModel::outcomeChanged);
}

std::optional<QString> LiveModelSettingsModel::chatModelId() const
{
    return m_settings.chatModelId();
}

std::optional<QString> LiveModelSettingsModel::catchupModelId() const
{
    return m_settings.catchupModelId();
}

void LiveModelSettingsModel::setChatModel(const std::optional<QString> &id)
{
    // Returns without handing back a result; the panel learns how the write ended through
    // outcomeChanged or outcome().
    detach(m_settings.setChatModel(id), "ModelSettings.chat");
}

void LiveModelSettingsModel::setCatchupModel(const std::optional<QString> &id)
{
    detach(m_settings.setCatchupModel(id), "ModelSettings.catchup");
}

QCoro::Task<QList<ModelRosterEntry>> LiveModelSettingsModel::fetchRoster()
{
    co_return co_await m_roster.fetch();
}

std::optional<SettingsWriteOutcome> LiveModelSettingsModel::outcome(const QString &field) const
{
    return m_settings.lastOutcome(field);
}

} // namespace quillstead
