#pragma once

// Keys typed into whatever application has the focus, and the X11 PRIMARY selection a target sets
// when text is selected in it. Calls are answered on the calling (GUI) thread; the display is only
// spoken to on a worker.

#include "core/Services/Dictation/InsertionTargetPolicy.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quillstead {

class SyntheticKeys
{
public:
    virtual ~SyntheticKeys() = default;

    // Whether keys can be posted at all (an X display with XTest).
    virtual bool canPost() const = 0;
    // Whether type() can post every character of the text; text it cannot is pasted instead.
    virtual bool canType(const QString &) const { return true; }
    // Keys are about to be needed (a dictation began): what takes time to set up starts now, so the
    // typing that follows need not wait for it.
    virtual void prepare() { }
    // Types the text character by character; false at the first key that cannot be posted.
    virtual QCoro::Task<bool> type(QString text) = 0;
    virtual QCoro::Task<bool> paste(PasteChord chord) = 0;
    // Shift+Left `count` times; false for a count below 1.
    virtual QCoro::Task<bool> selectLeft(int count) = 0;
    // Right: collapses a selection at its end.
    virtual QCoro::Task<bool> collapseRight() = 0;
    // The PRIMARY selection's text; nothing when no one owns it or the owner does not answer.
    virtual QCoro::Task<std::optional<QString>> primarySelection() = 0;

    // The desktop portal's remote keyboard on a Wayland session, XTest where a display offers it,
    // otherwise keys that are never posted. `selfTyping` is told while keys are being sent.
    static std::unique_ptr<SyntheticKeys> create(std::function<void(bool)> selfTyping = {});
};

class NullSyntheticKeys final : public SyntheticKeys
{
public:
    bool canPost() const override { return false; }
    QCoro::Task<bool> type(QString) override;
    QCoro::Task<bool> paste(PasteChord) override;
    QCoro::Task<bool> selectLeft(int) override;
    QCoro::Task<bool> collapseRight() override;
    QCoro::Task<std::optional<QString>> primarySelection() override;
};

// The clipboard the user pastes from.
class Pasteboard
{
public:
    virtual ~Pasteboard() = default;
    virtual void setText(const QString &text) = 0;
    // Whether text set here reaches the clipboard other programs paste from.
    virtual bool reachable() const { return true; }
    // Sets the text for a paste chord; true once other programs get it when they paste, false when
    // it could not be set.
    virtual QCoro::Task<bool> placeForPaste(QString text);
    // A dictation began: where reading the clipboard to keep it is slow, that read starts now, while
    // the person speaks, instead of before the paste.
    virtual void prepareForPaste() { }
    // After a paste that arrived: where the pasteboard keeps them, the user's previous contents go
    // back. Here they are neither saved nor restored.
    virtual void restoreAfterPaste() { }
    virtual QString text() const = 0;
    // The X11 PRIMARY selection, which Shift+Insert pastes in XTerm.
    virtual void setPrimaryText(const QString &text) = 0;
    // How often a program (this one too) has read the text put on either selection: a paste asks
    // the owner for it. Only ever compared with an earlier reading.
    virtual int reads() const = 0;

    // The compositor's clipboard through wl-copy and wl-paste on a Wayland session (QClipboard
    // cannot set it from an unfocused window there), else the application's QClipboard (GUI thread).
    static std::unique_ptr<Pasteboard> create();
};

} // namespace quillstead
