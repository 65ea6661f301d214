#pragma once

// Puts a dictation's final text into whichever application has the keyboard focus, and looks at
// the focused field for the rest of dictation (the text around the caret, the field a revision
// replaces in). GUI thread; every accessibility and display call is awaited from a worker.

#include "core/Services/Coding/WireEnum.h"
#include "platform/Accessibility/Accessibility.h"
#include "platform/Input/SyntheticKeys.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace quillstead {

class Clock;
class FrontApplicationWatcher;
class OwnFocusedInput;

enum class TextInsertOutcome {
    typed,         // keys posted and accepted (or no check was possible); pasteboard untouched
    pasted,        // pasted and confirmed (by length, a read of the pasteboard or a terminal's own chord)
    copied,        // nothing inserted or not confirmed: the user pastes by hand
    copiedAXLost,  // keys cannot be posted at all
    refusedSecure, // the focused field is a password field: nothing typed, nothing copied
    uncopied,      // nothing inserted, and no clipboard to leave the text on (no wl-copy on Wayland)
};

template <>
struct WireEnumTraits<TextInsertOutcome>
{
    static constexpr std::string_view typeName = "TextInsertOutcome";
    static constexpr std::array cases{std::pair{TextInsertOutcome::typed, std::string_view("typed")},
                                      std::pair{TextInsertOutcome::pasted, std::string_view("pasted")},
                                      std::pair{TextInsertOutcome::copied, std::string_view("copied")},
                                      std::pair{TextInsertOutcome::copiedAXLost, std::string_view("copiedAXLost")},
                                      std::pair{TextInsertOutcome::refusedSecure, std::string_view("refusedSecure")},
                                      std::pair{TextInsertOutcome::uncopied, std::string_view("uncopied")}};
    static constexpr bool jsonCodable = false;
};

class TextInserter
{
public:
    struct SurroundingContext
    {
        QString before;
        QString after;
        friend bool operator==(const SurroundingContext &, const SurroundingContext &) = default;
    };

    // The focused field at one moment.
    struct FieldSnapshot
    {
        AccessibleRef element;
        QString value;
        std::optional<qsizetype> caretUTF16;
    };

    // Each collaborator outlives the inserter. Without `ownInput` this process's own fields are
    // reached over accessibility alone.
    TextInserter(Accessibility &accessibility, SyntheticKeys &keys, Pasteboard &pasteboard,
                 const FrontApplicationWatcher &front, Clock &clock, OwnFocusedInput *ownInput = nullptr);

    QCoro::Task<TextInsertOutcome> insert(QString text);
    // A dictation began: the keys that will insert its words get ready meanwhile.
    void prepare()
    {
        m_keys.prepare();
        m_pasteboard.prepareForPaste();
    }
    // Replaces `previous`, which must end at the caret, with `replacement`.
    QCoro::Task<bool> replaceLastInsertion(QString previous, QString replacement);
    QCoro::Task<std::optional<SurroundingContext>> surroundingContext();
    // Whether the focused field refuses dictation (a password field, ours or another program's).
    QCoro::Task<bool> focusRefusesDictation();
    // Nothing for a password field, no focused element or no readable text.
    QCoro::Task<std::optional<FieldSnapshot>> snapshot();

    static constexpr qsizetype maxKeystrokeRevisionChars = 1500;

private:
    QCoro::Task<TextInsertOutcome> insertOrCopy(QString text);
    // Nothing when the window in front is not ours or holds no field we can type into.
    std::optional<TextInsertOutcome> insertIntoOwnField(const QString &text);
    bool hasPasteTarget() const;
    bool frontIsTerminal() const;
    bool frontIsChromium() const;
    // The text on the clipboard (and PRIMARY where the target pastes that), then the target's chord;
    // the pasteboard's reads just before the chord, nothing when the text could not be set or the chord posted.
    QCoro::Task<std::optional<int>> paste(QString text);
    // The paste, checked; where the chord's letter arrived in its place, the letter is taken back and the
    // chord sent once more.
    QCoro::Task<TextInsertOutcome> pasteChecked(AccessibleRef target, std::optional<qsizetype> before, QString text);
    enum class PasteCheck { arrived, chordLetter, missing };
    // By the target's length where it tells one (grown by the whole text), else by whether a program
    // read the pasteboard.
    QCoro::Task<PasteCheck> verifyPaste(AccessibleRef target, std::optional<qsizetype> before, int readsBefore,
                                        QString text);
    // Whether the one character the target grew by is the chord's letter, just before the caret.
    QCoro::Task<bool> chordLetterBeforeCaret(AccessibleRef target);
    QCoro::Task<bool> primarySelectionIs(QString expected);

    Accessibility &m_accessibility;
    SyntheticKeys &m_keys;
    Pasteboard &m_pasteboard;
    const FrontApplicationWatcher &m_front;
    Clock &m_clock;
    OwnFocusedInput *m_ownInput;
};

} // namespace quillstead
