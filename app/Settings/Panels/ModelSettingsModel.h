#pragma once

#include "app/Services/Account/UserSettingsStore.h"
#include "core/Services/Account/ModelRosterClient.h"

#include <QObject>

#include <optional>

namespace quillstead {

// What the model panel reads and changes: the chat and background model choices of the account,
// how their writes ended, and the roster of models to choose from.
class ModelSettingsModel : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual std::optional<QString> chatModelId() const = 0;
    virtual std::optional<QString> catchupModelId() const = 0;
    // None clears the choice.
    virtual void setChatModel(const std::optional<QString> &id) = 0;
    virtual void setCatchupModel(const std::optional<QString> &id) = 0;
    // The roster as the source gives it; throws when it cannot be had.
    virtual QCoro::Task<QList<ModelRosterEntry>> fetchRoster() = 0;
    virtual std::optional<SettingsWriteOutcome> outcome(const QString &field) const = 0;

Q_SIGNALS:
    // A choice changed (here or elsewhere).
    void changed();
    void outcomeChanged(const QString &field, const quillstead::SettingsWriteOutcome &outcome);
};

// The model over the application's user settings store and the roster client.
class LiveModelSettingsModel final : public ModelSettingsModel
{
    Q_OBJECT
public:
    explicit LiveModelSettingsModel(UserSettingsStore &settings, QObject *parent = nullptr);

    std::optional<QString> chatModelId() const override;
    std::optional<QString> catchupModelId() const override;
    void setChatModel(const std::optional<QString> &id) override;
    void setCatchupModel(const std::optional<QString> &id) override;
    QCoro::Task<QList<ModelRosterEntry>> fetchRoster() override;
    std::optional<SettingsWriteOutcome> outcome(const QString &field) const override;

private:
    UserSettingsStore &m_settings;
    ModelRosterClient m_roster;
};

} // namespace quillstead
