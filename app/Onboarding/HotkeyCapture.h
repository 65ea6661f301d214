#pragma once

#include "platform/Input/KeyChord.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace quillstead {

class HotkeyBinding;
class HotkeyCaptureMonitor;
class OnbButton;

// Which of the two hot keys a key change panel edits.
enum class KeyChangeTarget { ask, dictation };

// The capsule shown while a capture is open: a live dot and the prompt.
class HotkeyCapturePrompt : public QWidget
{
    Q_OBJECT
public:
    explicit HotkeyCapturePrompt(const QString &text, QWidget *parent = nullptr);
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_text;
};

// The gesture step's inline panel that changes one hot key: it captures while shown, stores an
// accepted key that collides with nothing and then calls `dismiss`; a refusal or collision is shown
// and the capture goes on. "Cancel" calls `dismiss`.
class KeyChangePanel : public QWidget
{
    Q_OBJECT
public:
    // `monitor` none: the panel makes its own.
    KeyChangePanel(HotkeyBinding &binding, KeyChangeTarget target, std::function<void()> dismiss,
                   QWidget *parent = nullptr, HotkeyCaptureMonitor *monitor = nullptr);

    static QString promptText(KeyChangeTarget target);
    const std::optional<QString> &rejected() const { return m_rejected; }
    HotkeyCaptureMonitor &monitor() { return *m_monitor; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setRejected(const std::optional<QString> &text);

    HotkeyBinding &m_binding;
    KeyChangeTarget m_target;
    std::function<void()> m_dismiss;
    HotkeyCaptureMonitor *m_monitor; // parent: this, or the caller's
    std::optional<QString> m_rejected;
    QLabel *m_rejectedLabel;
};

// A two-state control: idle shows the primary button and "Try a different key →"; capturing shows
// the prompt, the refusal if any and "Cancel". Each captured code goes to `onCapture`, whose text
// (a refusal) keeps the capture open; none closes it. Hiding the control cancels the capture.
class HotkeyCapture : public QWidget
{
    Q_OBJECT
public:
    using OnCapture = std::function<std::optional<QString>(const KeyChord &)>;

    HotkeyCapture(HotkeyBinding &currentBinding, OnCapture onCapture, std::function<void()> primaryAction,
                  std::optional<QString> primaryTitle = std::nullopt, QWidget *parent = nullptr,
                  HotkeyCaptureMonitor *monitor = nullptr);

    static inline const QString prompt = QStringLiteral("Press the key or combo you want to use…");
    static inline const QString tryAnotherTitle = QStringLiteral("Try a different key →");

    bool isCapturing() const { return m_isCapturing; }
    const std::optional<QString> &rejected() const { return m_rejected; }
    QString primaryTitle() const;
    void startCapture();
    void cancelCapture();
    // Sets the buttons and the prompt at the leading edge instead of the middle, for a place whose other
    // rows start there.
    void alignLeading();
    HotkeyCaptureMonitor &monitor() { return *m_monitor; }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();

    HotkeyBinding &m_binding;
    OnCapture m_onCapture;
    QHBoxLayout *m_idleRow = nullptr;
    QVBoxLayout *m_captureColumn = nullptr;
    std::function<void()> m_primaryAction;
    std::optional<QString> m_primaryTitle;
    HotkeyCaptureMonitor *m_monitor; // parent: this, or the caller's
    bool m_isCapturing = false;
    std::optional<QString> m_rejected;
    QStackedWidget *m_states;
    OnbButton *m_primary;
    QLabel *m_rejectedLabel;
};

// The answer to a captured code for one of the two keys: the collision text against the other key,
// or none after storing the code.
std::optional<QString> storeCapturedKey(HotkeyBinding &binding, KeyChangeTarget target, const KeyChord &code);

} // namespace quillstead
