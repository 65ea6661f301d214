#pragma once

#include "app/Main/Diagnostics/SpeechStatus.h"
#include "app/Services/Account/GlobalKeysState.h"

#include <QColor>
#include <QUrl>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace quillstead {

namespace DiagnosticsRules {

// The standard colours of the status rows, or the muted token.
enum class Tint { green, orange, blue, muted };
QColor colour(Tint tint);

struct Mark
{
    QString symbol;
    Tint tint;
    bool operator==(const Mark &) const = default;
};

Mark transcriptionMark(const SpeechStatus::Transcription &state);
Mark detectionMark(const SpeechStatus::Detection &state);
Mark globalKeysMark(const GlobalKeysState &keys);

// Both reports and the global keys' line, a blank line between them; then, where no clipboard program
// was found (`clipboardReachable` false), a line that says so.
QString report(const SpeechStatus::Transcription &transcription, const SpeechStatus::Detection &detection,
               const GlobalKeysState &keys = {}, bool clipboardReachable = true);
// A mail to `supportEmail` with the subject "Ondi diagnostics" and a body that points at the
// clipboard, then the diagnostic footer; none without an address or when the link does not parse.
std::optional<QUrl> supportMailURL(const std::optional<QString> &supportEmail);
// The header's line: where the report goes, when it can go anywhere.
QString introLine(const std::optional<QString> &supportEmail);

} // namespace DiagnosticsRules

// The diagnostics window's content: how the speech model and the speech detector are doing, which
// global-key source runs and whether its keys serve, with the report to copy or to mail to support
// (without a support address, only to copy). Follows the speech source's changes; the keys' state is given.
class DiagnosticsView : public QWidget
{
    Q_OBJECT

public:
    DiagnosticsView(SpeechStatusSource &source, const std::optional<QString> &supportEmail, QWidget *parent = nullptr);

    void setGlobalKeys(const GlobalKeysState &state);
    // Whether dictation can leave text on the clipboard other programs paste from; without wl-clipboard
    // on Wayland it can't, and the view says what to install.
    void setClipboardReachable(bool reachable);

    // Puts both reports on the clipboard.
    void copyToPasteboard();
    // Copies, then hands the mail link to the desktop's mail application.
    void emailToSupport();

private:
    void render();

    SpeechStatusSource &m_source;
    std::optional<QString> m_supportEmail;
    GlobalKeysState m_keys;
    bool m_clipboardReachable = true;
    QVBoxLayout *m_speech = nullptr;
};

} // namespace quillstead
