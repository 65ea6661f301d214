#pragma once

#include "platform/Input/SyntheticKeys.h"

#include <QThreadPool>

#include <optional>

namespace quillstead {

// The compositor's clipboard set and read by wl-copy and wl-paste (its data-control protocol): under
// Wayland a window without the focus cannot set it through Qt. The programs run one at a time on a
// worker, the text on their standard input. Without wl-copy nothing can be set: a clear state, logged.
class WaylandPasteboard final : public Pasteboard
{
public:
    // The programs are looked for on PATH.
    WaylandPasteboard();
    ~WaylandPasteboard() override;

    bool canSet() const { return !m_copyProgram.isEmpty(); }
    bool reachable() const override { return canSet(); }

    void setText(const QString &text) override;
    // Keeps the clipboard's text first, for restoreAfterPaste().
    QCoro::Task<bool> placeForPaste(QString text) override;
    void restoreAfterPaste() override;
    // What this program last put there: reading the compositor's clipboard takes a process.
    QString text() const override { return m_text; }
    void setPrimaryText(const QString &text) override;
    // wl-copy does not tell when a program pastes: always 0, so a paste is confirmed by the target's
    // length alone.
    int reads() const override { return 0; }

    // How long one program may take.
    static constexpr int programWaitMs = 3000;

private:
    void copyLater(const QString &text, bool primary);

    QString m_copyProgram;
    QString m_pasteProgram;
    QThreadPool m_worker; // one thread: the programs run in the order they were asked for
    QString m_text;
    std::optional<QString> m_placed; // set for a paste and not yet restored
    std::optional<QString> m_saved;  // the user's text from before it
};

} // namespace quillstead
