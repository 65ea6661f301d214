#pragma once

// One focused text field of another application, seen through the accessibility seam and typed
// into through the key seam, with the pasteboard beside it. Knobs make the field refuse what real
// applications refuse (typed keys, a length, an accessible text), so the inserter's fallbacks can
// be driven one by one. Header only: it is used by the app tests, which link the platform.

#include "platform/Accessibility/Accessibility.h"
#include "platform/Input/SyntheticKeys.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace quillstead::test {

class SimulatedDesktop final : public Accessibility, public SyntheticKeys, public Pasteboard
{
public:
    // The field.
    QString value;
    qsizetype caret = 0;
    qsizetype selectionLength = 0;
    FocusProbe probe = FocusProbe::typeable;
    QString role = QStringLiteral("text");
    bool password = false;

    // What works.
    bool keysAvailable = true;
    bool keysPost = true;         // type/paste/select calls succeed
    bool fieldTakesTyping = true; // typed text reaches the field
    bool fieldTakesPaste = true;
    bool lengthReadable = true;
    bool textReadable = true;
    bool editable = true;   // replace() works
    bool selectable = true; // select() works
    bool stillFocused = true;
    bool setsPrimary = true; // the field sets PRIMARY to what it selects
    bool clipboardReachable = true;
    // Characters the keyboard layout lacks: typed keys for them are dropped without a word, as a
    // compositor drops keysyms its keymap lacks.
    QString lacking;
    // What the field gets for a paste chord instead of the clipboard: its letter, where the desktop
    // took the chord's Ctrl (a hold key on Ctrl); empty: the paste arrives. For that many chords.
    QString chordArrivesAs;
    int chordsArrivingAs = std::numeric_limits<int>::max();
    std::optional<WindowWalk> walk;

    // What happened.
    QString clipboard;
    QString primary;
    int clipboardReads = 0;
    int clipboardWrites = 0;
    QStringList typed;
    QList<PasteChord> pastes;
    int shiftLefts = 0;
    int rights = 0;
    int focusQueries = 0;
    int restores = 0;                // restoreAfterPaste() calls
    std::optional<qint64> walkedPid; // what the last walk was asked for
    AccessibleRef walkSkipped;

    // Accessibility
    QCoro::Task<FocusedElement> focusedElement() override
    {
        ++focusQueries;
        FocusedElement focused{probe, probe == FocusProbe::failed ? AccessibleRef{} : AccessibleRef{1}, role, password};
        co_return focused;
    }
    QCoro::Task<std::optional<QString>> text(AccessibleRef) override
    {
        if (!textReadable)
            co_return std::nullopt;
        // A copy: QCoro's return_value moves from any lvalue of another type than the task's.
        const std::optional<QString> copy = value;
        co_return copy;
    }
    QCoro::Task<std::optional<TextSelection>> selection(AccessibleRef) override
    {
        if (!textReadable)
            co_return std::nullopt;
        co_return TextSelection{caret, selectionLength};
    }
    QCoro::Task<std::optional<qsizetype>> characterCount(AccessibleRef) override
    {
        if (!lengthReadable)
            co_return std::nullopt;
        const std::optional<qsizetype> length = value.size();
        co_return length;
    }
    QCoro::Task<bool> isStillFocused(AccessibleRef) override { co_return stillFocused; }
    QCoro::Task<bool> select(AccessibleRef, TextSelection range) override
    {
        if (!selectable)
            co_return false;
        caret = range.caret;
        selectionLength = range.length;
        co_return true;
    }
    QCoro::Task<bool> replace(AccessibleRef, TextSelection range, QString text) override
    {
        if (!editable)
            co_return false;
        value.replace(range.caret, range.length, text);
        caret = range.caret + text.size();
        selectionLength = 0;
        co_return true;
    }
    QCoro::Task<std::optional<WindowWalk>> walkActiveWindow(qint64 pid, AccessibleRef skip, WalkLimits) override
    {
        walkedPid = pid;
        walkSkipped = skip;
        const std::optional<WindowWalk> copy = walk;
        co_return copy;
    }

    // SyntheticKeys
    bool canPost() const override { return keysAvailable; }
    bool canType(const QString &text) const override
    {
        return std::none_of(text.begin(), text.end(), [this](QChar c) { return lacking.contains(c); });
    }
    QCoro::Task<bool> type(QString text) override
    {
        if (!keysPost)
            co_return false;
        typed.append(text);
        QString arrived = text;
        arrived.removeIf([this](QChar c) { return lacking.contains(c); });
        if (fieldTakesTyping)
            put(arrived);
        co_return true;
    }
    QCoro::Task<bool> paste(PasteChord chord) override
    {
        if (!keysPost)
            co_return false;
        pastes.append(chord);
        if (!chordArrivesAs.isEmpty() && chordsArrivingAs > 0) {
            --chordsArrivingAs;
            put(chordArrivesAs);
        } else if (fieldTakesPaste) {
            ++clipboardReads;
            put(InsertionTargetPolicy::pastesPrimary(chord) ? primary : clipboard);
        }
        co_return true;
    }
    QCoro::Task<bool> selectLeft(int count) override
    {
        if (!keysPost || count < 1)
            co_return false;
        shiftLefts += count;
        // A selection grows leftwards from the caret (kept at its right end here).
        const qsizetype end = caret + selectionLength;
        caret = std::max<qsizetype>(0, caret - count);
        selectionLength = end - caret;
        co_return true;
    }
    QCoro::Task<bool> collapseRight() override
    {
        ++rights;
        caret += selectionLength;
        selectionLength = 0;
        co_return true;
    }
    QCoro::Task<std::optional<QString>> primarySelection() override
    {
        if (!setsPrimary || selectionLength == 0)
            co_return std::nullopt;
        const std::optional<QString> selected = value.mid(caret, selectionLength);
        co_return selected;
    }

    // Pasteboard
    void setText(const QString &text) override
    {
        if (!clipboardReachable)
            return;
        clipboard = text;
        ++clipboardWrites;
    }
    QString text() const override { return clipboard; }
    void setPrimaryText(const QString &text) override { primary = text; }
    int reads() const override { return clipboardReads; }
    bool reachable() const override { return clipboardReachable; }
    QCoro::Task<bool> placeForPaste(QString text) override
    {
        if (!clipboardReachable)
            co_return false;
        setText(text);
        co_return true;
    }
    void restoreAfterPaste() override { ++restores; }

private:
    void put(const QString &text)
    {
        for (const QChar c : text) {
            if (c == QLatin1Char('\b')) {
                // BackSpace takes the selection, else the character before the caret.
                if (selectionLength == 0 && caret > 0) {
                    --caret;
                    selectionLength = 1;
                }
                value.remove(caret, selectionLength);
            } else {
                value.replace(caret, selectionLength, QString(c));
                ++caret;
            }
            selectionLength = 0;
        }
    }
};

} // namespace quillstead::test
