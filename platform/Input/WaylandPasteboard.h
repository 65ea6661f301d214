#pragma once

#include "platform/Input/SyntheticKeys.h"

#include <QByteArray>
#include <QStringList>
#include <QThreadPool>

#include <chrono>
#include <memory>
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
    // Keeps the clipboard's contents first (text, an image, any type: typeToKeep), for restoreAfterPaste().
    QCoro::Task<bool> placeForPaste(QString text) override;
    void prepareForPaste() override;
    void restoreAfterPaste() override;
    // What this program last put there: reading the compositor's clipboard takes a process.
    QString text() const override { return m_text; }
    void setPrimaryText(const QString &text) override;
    // wl-copy does not tell when a program pastes: always 0, so a paste is confirmed by the target's
    // length alone.
    int reads() const override { return 0; }

    // How long one program may take.
    static constexpr int programWaitMs = 3000;
    // How long the clipboard's types are waited for: on some compositors wl-paste --list-types never
    // answers while nothing is on the clipboard, so its silence means there is nothing to keep.
    static constexpr int listWaitMs = 800;
    // How long a read made as a dictation began stands for the paste it ends with.
    static constexpr std::chrono::seconds preReadLifetime{120};
    static inline const QString textType = QStringLiteral("text/plain;charset=utf-8");

    // What the clipboard held, under one of the types it was offered as.
    struct Contents
    {
        QString type;
        QByteArray bytes;
    };
    // The offered type whose bytes, offered again alone, keep what the user copied: UTF-8 text where
    // the clipboard has it, else an image, else the first type listed; none for an empty clipboard.
    static std::optional<QString> typeToKeep(const QStringList &offered);

private:
    struct PreRead;

    void copyLater(const QString &text, bool primary);

    QString m_copyProgram;
    QString m_pasteProgram;
    QThreadPool m_worker; // one thread: the programs run in the order they were asked for
    QString m_text;
    std::optional<QString> m_placed;    // set for a paste and not yet restored
    std::optional<Contents> m_saved;    // the user's clipboard from before it
    std::shared_ptr<PreRead> m_preRead; // made as the dictation began; written on the worker
};

} // namespace quillstead
