#pragma once

#include "core/Services/Dictation/OmiDeviceProtocol.h"

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace quillstead {

class CancellationSource;
class Clock;
class OmiBluetoothService;

// Turns the wearable's button into the start and end of a voice turn: any accepted button event toggles
// (events closer than 0.4 s to the last accepted one are ignored), and a capture that has lasted at least
// 4 s ends by itself after 1.5 s without an audible level. It records nothing: it calls onPress and
// onRelease, and its owner reports each audible level through armSilenceTimer(). Main thread.
class OmiVoiceCoordinator : public QObject
{
    Q_OBJECT
public:
    static constexpr double silenceTimeout = 1.5;
    static constexpr double minListeningDuration = 4.0;
    static constexpr double toggleDebounce = 0.4;
    // The level from which audio counts as sound (-47.5 dBFS on the 0..1 scale).
    static constexpr float silenceFloor = 0.05f;

    OmiVoiceCoordinator(OmiBluetoothService &bluetooth, Clock &clock, QObject *parent = nullptr);
    ~OmiVoiceCoordinator() override;

    void handle(OmiButtonEvent event);
    void start();
    // Does nothing while idle.
    void stop();
    // (Re)starts the silence timer.
    void armSilenceTimer();

    bool isCapturing() const { return m_isCapturing; }

    std::function<void()> onPress;
    std::function<void()> onRelease;

private:
    static QCoro::Task<void> silenceExpiry(QPointer<OmiVoiceCoordinator> self, Clock *clock,
                                           std::shared_ptr<CancellationSource> task,
                                           std::optional<qint64> capturingSinceMs);
    static QCoro::Task<void> recheckAfter(QPointer<OmiVoiceCoordinator> self, Clock *clock, qint64 delayMs,
                                          std::shared_ptr<CancellationSource> lifetime);

    Clock &m_clock;
    QMetaObject::Connection m_buttonSubscription;
    bool m_isCapturing = false;
    std::shared_ptr<CancellationSource> m_silenceTask;
    // Cancelled when the coordinator goes, so no re-check outlives it.
    std::shared_ptr<CancellationSource> m_lifetime;
    std::optional<qint64> m_lastToggleAtMs;
    std::optional<qint64> m_capturingSinceMs; // not cleared when a capture stops
};

} // namespace quillstead
