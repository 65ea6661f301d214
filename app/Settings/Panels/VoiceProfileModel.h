#pragma once

// The voice profile tab's state apart from its widgets: the rebuild in flight, the last summary and
// error of a rebuild from this panel, and the two tone nudges. Nothing is read from the backend when
// the panel opens; both nudges start off. A nudge change writes its value for every (channel,
// category) pair in a fixed order; changes of one nudge are serialised: a newer change stops the
// older sequence after its request in flight and starts over, so every pair ends with the value
// chosen last. A failed nudge write shows one line until the next change. Main thread.

#include "core/Actions/Appliers/VoiceProfileClient.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillstead {

// The voice-profile calls of the panel; each throws VoiceProfileClient::ClientError or another
// failure.
class VoiceProfileService
{
public:
    virtual ~VoiceProfileService() = default;
    virtual QCoro::Task<VoiceBuildSummary> build() = 0;
    // Fails when the write failed or its answer is no JSON object.
    virtual QCoro::Task<void> setOverride(QString channel, QString category, QString key, bool value) = 0;
};

class LiveVoiceProfileService final : public VoiceProfileService
{
public:
    explicit LiveVoiceProfileService(VoiceProfileClient &client)
        : m_client(client)
    {
    }
    QCoro::Task<VoiceBuildSummary> build() override { return m_client.build(); }
    QCoro::Task<void> setOverride(QString channel, QString category, QString key, bool value) override;

private:
    VoiceProfileClient &m_client;
};

namespace VoiceProfileCopy {

inline const QString terseKey = QStringLiteral("force_terse");
inline const QString greetingKey = QStringLiteral("skip_greeting");
// In the order the writes go.
inline const QStringList channels{QStringLiteral("gmail"), QStringLiteral("slack")};
inline const QStringList categories{QStringLiteral("work"), QStringLiteral("personal"), QStringLiteral("family"),
                                    QStringLiteral("unknown")};
inline const QString terseLabel = QStringLiteral("Always be more terse");
inline const QString greetingLabel = QStringLiteral("Skip the greeting on email replies");
inline const QString rebuildFailed = QStringLiteral("Couldn't rebuild your voice profile.");

// "No samples — connect Gmail/Slack first." or "Built from <total> sent messages across <n> buckets."
QString summaryLine(const VoiceBuildSummary &summary);
// What failed, then a client failure's sentence (else "Try again.").
QString failureText(const std::exception_ptr &failure);
QString nudgeFailed(const QString &key, const std::exception_ptr &failure);

} // namespace VoiceProfileCopy

class VoiceProfileModel final : public QObject
{
    Q_OBJECT
public:
    explicit VoiceProfileModel(VoiceProfileService &service, QObject *parent = nullptr);

    bool isBuilding() const { return m_building; }
    const std::optional<VoiceBuildSummary> &buildSummary() const { return m_summary; }
    const std::optional<QString> &lastError() const { return m_lastError; }
    const std::optional<QString> &nudgeError() const { return m_nudgeError; }
    bool nudge(const QString &key) const { return m_wanted.value(key, false); }
    // A nudge whose writes are under way.
    bool writing(const QString &key) const { return m_running.contains(key); }

    QCoro::Task<void> rebuild();
    // The user's change of a nudge; the writes run in the background.
    void setNudge(const QString &key, bool value);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> persist(QString key);

    VoiceProfileService &m_service;
    bool m_building = false;
    std::optional<VoiceBuildSummary> m_summary;
    std::optional<QString> m_lastError;
    std::optional<QString> m_nudgeError;
    QHash<QString, bool> m_wanted;
    QHash<QString, int> m_changes;
    QSet<QString> m_running;
};

} // namespace quillstead
