/*
 * Puts dictated text into whatever has the focus and reports how it got there. insert() wraps
 * insertOrCopy(), which tries a field of this process first, then plans between typing, pasting
 * and copying from the focused element and the front window, and measures the field afterwards
 * where it can. Pastes are retried in pasteChecked() and judged in verifyPaste(), which calls
 * restoreAfterPaste() only once the text is seen to have arrived. replaceLastInsertion() revises
 * the previous dictation, but only where the field or the PRIMARY selection confirms it.
 */
#include "app/Services/Dictation/TextInserter.h"

#include "app/Services/Dictation/OwnFocusedInput.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Coding/Graphemes.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Dictation/DictationAppTables.h"
#include "core/Services/Dictation/InsertionTargetPolicy.h"
#include "core/Services/Dictation/TextInsertionRules.h"
#include "platform/Desktop/FrontApplication.h"
#include "platform/Input/SyntheticKeys.h"

#include <chrono>

namespace quillstead {

using namespace std::chrono_literals;

namespace {

// Time a target gets to take in keys or a paste before it is measured; primarySelectionIs() also
// uses it as its whole waiting time.
constexpr auto verifyDelay = 250ms;
constexpr auto primaryPoll = 50ms;
// Once more after a chord that arrived as its letter: a desktop that keeps taking its Ctrl is not fought.
constexpr int maxPasteAttempts = 2;

const char *printed(FocusProbe probe)
{
    switch (probe) {
    case FocusProbe::typeable:
        return "type";
    case FocusProbe::pasteIfPossible:
        return "paste if possible";
    case FocusProbe::failed:
        return "failed";
    }
    return "?";
}

} // namespace

TextInserter::TextInserter(Accessibility &accessibility, SyntheticKeys &keys, Pasteboard &pasteboard,
                           const FrontApplicationWatcher &front, Clock &clock, OwnFocusedInput *ownInput)
    : m_accessibility(accessibility)
    , m_keys(keys)
    , m_pasteboard(pasteboard)
    , m_front(front)
    , m_clock(clock)
    , m_ownInput(ownInput)
{
}

std::optional<TextInsertOutcome> TextInserter::insertIntoOwnField(const QString &text)
{
    const std::optional<FrontApplication> front = m_front.current();
    // An empty answer means "not handled", and insertOrCopy() goes on with accessibility and keys;
    // an outcome means the matter is closed.
    if (!m_ownInput || !front || !front->isOwnProcess)
        return std::nullopt;
    const std::optional<OwnFocusedInput::Field> field = m_ownInput->focused();
    if (!field)
        return std::nullopt;
    TextInsertOutcome outcome = TextInsertOutcome::typed;
    // A secure field gets neither the text nor a clipboard copy.
    if (field->secure) {
        outcome = TextInsertOutcome::refusedSecure;
    } else if (!m_ownInput->insert(text)) {
        m_pasteboard.setText(text);
        outcome = TextInsertOutcome::copied;
    }
    qCInfo(Log::app, "dictation insert: our own field → %s", qPrintable(rawValue(outcome)));
    return outcome;
}

bool TextInserter::hasPasteTarget() const
{
    const std::optional<FrontApplication> front = m_front.current();
    // Needs a window the watcher knows, from another process. Callers ask again after a wait,
    // because the front window may have changed.
    const bool target = front && front->window != 0 && !front->isOwnProcess;
    qCInfo(Log::app, "dictation paste target: %s window=%d", front ? qPrintable(front->appClass) : "?",
           int(front && front->window != 0));
    return target;
}

bool TextInserter::frontIsTerminal() const
{
    const std::optional<FrontApplication> front = m_front.current();
    return front && InsertionTargetPolicy::isTerminal(front->appClass);
}

bool TextInserter::frontIsChromium() const
{
    const std::optional<FrontApplication> front = m_front.current();
    return front && DictationAppTables::contains(DictationAppTables::chromiumBrowsers(), front->appClass);
}

// Answers the clipboard's read count from just before the chord, which verifyPaste() compares with
// a later one. Nothing means the clipboard could not be filled or gave no count, or the chord was
// not posted.
QCoro::Task<std::optional<int>> TextInserter::paste(QString text)
{
    const std::optional<FrontApplication> front = m_front.current();
    const PasteChord chord = InsertionTargetPolicy::pasteChord(front ? front->appClass : QString());
    // The clipboard holds the text whichever chord pastes it: the user may still paste by hand.
    const bool placed = co_await m_pasteboard.placeForPaste(text);
    if (!placed)
        co_return std::nullopt;
    if (InsertionTargetPolicy::pastesPrimary(chord))
        m_pasteboard.setPrimaryText(text);
    // Counted after the text is set: a clipboard manager reads it as soon as it changes hands.
    const std::optional<int> reads = m_pasteboard.reads();
    const bool posted = co_await m_keys.paste(chord);
    co_return posted ? reads : std::nullopt;
}

QCoro::Task<TextInsertOutcome> TextInserter::insert(QString text)
{
    const TextInsertOutcome outcome = co_await insertOrCopy(text);
    // "Copied" would send the user to paste text that is nowhere.
    if ((outcome == TextInsertOutcome::copied || outcome == TextInsertOutcome::copiedAXLost)
        && !m_pasteboard.reachable()) {
        qCWarning(Log::app, "dictation insert: not inserted, and the clipboard is out of reach");
        co_return TextInsertOutcome::uncopied;
    }
    co_return outcome;
}

QCoro::Task<TextInsertOutcome> TextInserter::insertOrCopy(QString text)
{
    // Nothing to insert counts as done, and the clipboard is left alone.
    if (text.isEmpty())
        co_return TextInsertOutcome::typed;
    // Neither keys nor accessibility are needed for a field of our own.
    if (const std::optional<TextInsertOutcome> own = insertIntoOwnField(text))
        co_return *own;
    const bool canPost = m_keys.canPost();
    const FocusedElement focused = co_await m_accessibility.focusedElement();
    qCInfo(Log::app, "dictation focus: role=%s → %s",
           qPrintable(focused.role.isEmpty() ? QStringLiteral("?") : focused.role), printed(focused.probe));
    const std::optional<FrontApplication> front = m_front.current();
    const bool pasteTarget = hasPasteTarget();

    const AccessibleRef element = focused.element;
    // The first test that applies decides. A password field comes before the key check, so that
    // its refusal does not turn into a clipboard copy. A Chromium browser in front is pasted into
    // even if the layout could type the text. Example: a typeable field and a character the layout
    // lacks give pasted with another program's window in front, and copied with our own.
    TextInsertOutcome plan = TextInsertOutcome::typed;
    if (focused.isPassword)
        plan = TextInsertOutcome::refusedSecure;
    else if (!canPost)
        plan = TextInsertOutcome::copiedAXLost;
    else if (focused.probe != FocusProbe::typeable)
        plan = pasteTarget ? TextInsertOutcome::pasted : TextInsertOutcome::copied;
    else if (!m_keys.canType(text))
        // Keys for characters the layout lacks would be dropped on the way. A window no watcher sees
        // (a Wayland one) still has a field in focus: the paste is checked by its length.
        plan = pasteTarget || (!front && element) ? TextInsertOutcome::pasted : TextInsertOutcome::copied;
    else
        plan = frontIsChromium() && pasteTarget ? TextInsertOutcome::pasted : TextInsertOutcome::typed;
    qCInfo(Log::app, "dictation insert: canPost=%d front=%s → %s", int(canPost),
           front && !front->appClass.isEmpty() ? qPrintable(front->appClass) : "?", qPrintable(rawValue(plan)));

    switch (plan) {
    case TextInsertOutcome::refusedSecure:
    case TextInsertOutcome::uncopied:
        co_return plan;
    case TextInsertOutcome::copiedAXLost:
    case TextInsertOutcome::copied:
        m_pasteboard.setText(text);
        co_return plan;
    case TextInsertOutcome::pasted: {
        // The length has to be taken before the chord; without an element it stays empty and
        // verifyPaste() goes by clipboard reads instead.
        std::optional<qsizetype> before;
        if (element)
            before = co_await m_accessibility.characterCount(element);
        const TextInsertOutcome outcome = co_await pasteChecked(element, before, text);
        co_return outcome;
    }
    case TextInsertOutcome::typed:
        break;
    }

    // Taken before the first key, as the baseline for the check below and for a paste that may
    // follow it.
    std::optional<qsizetype> before;
    if (element)
        before = co_await m_accessibility.characterCount(element);
    const bool typed = co_await m_keys.type(text);
    if (!typed) {
        m_pasteboard.setText(text);
        co_return TextInsertOutcome::copied;
    }
    // Without a baseline, or in a terminal, the length is not compared and posted keys count as
    // typed.
    if (!before || frontIsTerminal())
        co_return TextInsertOutcome::typed;
    co_await m_clock.sleep(verifyDelay);
    const std::optional<qsizetype> after = co_await m_accessibility.characterCount(element);
    // Growth of any size is enough here, unlike in verifyPaste(): 10 to 11 passes, 10 to 10 goes
    // on to the paste.
    if (after && *after > *before)
        co_return TextInsertOutcome::typed;
    // A logged -1 stands for a length that could not be read.
    qCInfo(Log::app, "dictation insert: typed %lld chars but target length %lld → %lld; falling back to paste",
           qlonglong(Graphemes::count(text)), qlonglong(*before), qlonglong(after.value_or(-1)));
    if (!hasPasteTarget()) {
        m_pasteboard.setText(text);
        co_return TextInsertOutcome::copied;
    }
    const TextInsertOutcome outcome = co_await pasteChecked(element, before, text);
    co_return outcome;
}

QCoro::Task<TextInsertOutcome> TextInserter::pasteChecked(AccessibleRef target, std::optional<qsizetype> before,
                                                          QString text)
{
    // At most two rounds run, and only a chord that arrived as its letter leads to the second. The
    // same `before` serves both: the letter made the field one longer and the backspace takes that
    // back. Leaving with copied skips restoreAfterPaste(), so text already placed on the clipboard
    // can still be pasted by hand.
    for (int attempt = 1;; ++attempt) {
        const std::optional<int> reads = co_await paste(text);
        // This also covers a clipboard that could not be filled; insert() turns the outcome into
        // uncopied when the clipboard is out of reach.
        if (!reads)
            co_return TextInsertOutcome::copied;
        // The chord is the terminal's own.
        if (frontIsTerminal())
            co_return TextInsertOutcome::pasted;
        const PasteCheck check = co_await verifyPaste(target, before, *reads, text);
        if (check == PasteCheck::arrived)
            co_return TextInsertOutcome::pasted;
        if (check == PasteCheck::missing)
            co_return TextInsertOutcome::copied;
        // A letter the user never said is not left in their text.
        const bool erased = co_await m_keys.type(QStringLiteral("\b"));
        const char *next = !erased       ? "it could not be taken back"
            : attempt < maxPasteAttempts ? "taken back, pasting again"
                                         : "taken back";
        qCInfo(Log::app, "dictation insert: the paste chord arrived as its letter (attempt %d); %s", attempt, next);
        if (!erased || attempt >= maxPasteAttempts)
            co_return TextInsertOutcome::copied;
    }
}

QCoro::Task<TextInserter::PasteCheck> TextInserter::verifyPaste(AccessibleRef target, std::optional<qsizetype> before,
                                                                int readsBefore, QString text)
{
    co_await m_clock.sleep(verifyDelay);
    // An empty read count compares below every number, so a clipboard that gives no count ends in
    // missing.
    if (!before || !target) {
        // No length to compare: a program that pastes asks the clipboard's owner for the text.
        if (m_pasteboard.reads() > readsBefore) {
            m_pasteboard.restoreAfterPaste();
            co_return PasteCheck::arrived;
        }
        qCInfo(Log::app, "dictation insert: pasted but no program read the clipboard; reporting copied");
        co_return PasteCheck::missing;
    }
    const std::optional<qsizetype> after = co_await m_accessibility.characterCount(target);
    // The field grew by the whole text, not by a letter: a chord whose Ctrl the desktop took types its
    // letter. Line breaks may be dropped by a one-line field; any count a field keeps has at least
    // one per grapheme.
    const qsizetype expected = Graphemes::count(QString(text).remove(QLatin1Char('\n')).remove(QLatin1Char('\r')));
    // For "hello" and a field of 10 the length must reach 15. Two letters with a line break
    // between them ask for a growth of only 2.
    if (after && *after - *before >= expected) {
        m_pasteboard.restoreAfterPaste();
        co_return PasteCheck::arrived;
    }
    // Growth by exactly one, 10 to 11 for "hello", only hints at the letter; the character before
    // the caret decides.
    if (after && *after == *before + 1 && expected > 1) {
        const bool letter = co_await chordLetterBeforeCaret(target);
        if (letter)
            co_return PasteCheck::chordLetter;
    }
    qCInfo(Log::app, "dictation insert: pasted but target length %lld → %lld; reporting copied", qlonglong(*before),
           qlonglong(after.value_or(-1)));
    co_return PasteCheck::missing;
}

QCoro::Task<bool> TextInserter::chordLetterBeforeCaret(AccessibleRef target)
{
    const std::optional<FrontApplication> front = m_front.current();
    const PasteChord chord = InsertionTargetPolicy::pasteChord(front ? front->appClass : QString());
    // The search below is for a v, so it applies to the two V chords alone.
    if (chord != PasteChord::controlV && chord != PasteChord::controlShiftV)
        co_return false;
    const std::optional<QString> value = co_await m_accessibility.text(target);
    const std::optional<TextSelection> selection = co_await m_accessibility.selection(target);
    // With a selection, or with the caret at the start, no freshly typed letter can stand before
    // the caret. A caret of at least 1 also keeps caret - 1 from going negative.
    if (!value || !selection || selection->length != 0 || selection->caret < 1)
        co_return false;
    // The caret counts UTF-16 units in some toolkits and characters in others.
    const auto isLetter = [](char32_t c) { return c == U'v' || c == U'V'; };
    // For an emoji of two UTF-16 units followed by v, the caret is 3 in units and 2 in characters.
    // Caret 3 finds the v in the string; caret 2 finds it in this list, where the emoji is one
    // entry. The size tests keep both indexes in range.
    const QList<uint> characters = value->toUcs4();
    const qsizetype caret = selection->caret;
    co_return (caret <= value->size() && isLetter(value->at(caret - 1).unicode()))
        || (caret <= characters.size() && isLetter(characters.at(caret - 1)));
}

QCoro::Task<std::optional<TextInserter::SurroundingContext>> TextInserter::surroundingContext()
{
    const FocusedElement focused = co_await m_accessibility.focusedElement();
    if (focused.isPassword || focused.probe != FocusProbe::typeable || !focused.element)
        co_return std::nullopt;
    const std::optional<QString> value = co_await m_accessibility.text(focused.element);
    if (!value)
        co_return std::nullopt;
    const std::optional<TextSelection> selection = co_await m_accessibility.selection(focused.element);
    if (!selection)
        co_return std::nullopt;
    const TextInsertionRules::Slices slices
        = TextInsertionRules::surroundingContextSlices(*value, selection->caret, selection->length);
    // An empty surrounding is answered as nothing, so a returned context has text on at least one
    // side.
    if (slices.before.isEmpty() && slices.after.isEmpty())
        co_return std::nullopt;
    co_return SurroundingContext{slices.before, slices.after};
}

QCoro::Task<bool> TextInserter::focusRefusesDictation()
{
    const std::optional<FrontApplication> front = m_front.current();
    // Our own windows are asked directly first. If that finds no field, accessibility answers.
    if (m_ownInput && front && front->isOwnProcess) {
        const std::optional<OwnFocusedInput::Field> field = m_ownInput->focused();
        if (field)
            co_return field->secure;
    }
    const FocusedElement focused = co_await m_accessibility.focusedElement();
    co_return focused.isPassword;
}

QCoro::Task<std::optional<TextInserter::FieldSnapshot>> TextInserter::snapshot()
{
    const FocusedElement focused = co_await m_accessibility.focusedElement();
    if (focused.isPassword || !focused.element)
        co_return std::nullopt;
    const std::optional<QString> value = co_await m_accessibility.text(focused.element);
    if (!value)
        co_return std::nullopt;
    const std::optional<TextSelection> selection = co_await m_accessibility.selection(focused.element);
    // An unreadable selection leaves the caret unset, and the snapshot is still returned.
    FieldSnapshot snapshot{focused.element, *value, std::nullopt};
    if (selection)
        snapshot.caretUTF16 = selection->caret;
    co_return snapshot;
}

// The target sets PRIMARY to what it selects: the Shift+Left selection is the previous text only
// when PRIMARY says so; anything else would overwrite text the user never dictated.
QCoro::Task<bool> TextInserter::primarySelectionIs(QString expected)
{
    // Reads after 0, 50, 100, 150, 200 and 250 ms of sleep: six reads and five sleeps before
    // giving up. Slow replies add to this, as only the sleeps are counted.
    for (auto waited = std::chrono::milliseconds(0);; waited += primaryPoll) {
        const std::optional<QString> primary = co_await m_keys.primarySelection();
        if (primary && *primary == expected)
            co_return true;
        if (waited >= verifyDelay)
            co_return false;
        co_await m_clock.sleep(primaryPoll);
    }
}

// Tries a direct replacement, then a selection set over accessibility and pasted over, then a
// selection made by keystrokes. In the two paste ways true means that the chord was posted; the
// arrival is not checked.
QCoro::Task<bool> TextInserter::replaceLastInsertion(QString previous, QString replacement)
{
    if (previous.isEmpty() || replacement.isEmpty() || !m_keys.canPost())
        co_return false;
    const FocusedElement focused = co_await m_accessibility.focusedElement();
    if (focused.isPassword)
        co_return false;
    const bool chromium = frontIsChromium();

    if (focused.probe == FocusProbe::typeable && focused.element) {
        const std::optional<QString> value = co_await m_accessibility.text(focused.element);
        const std::optional<TextSelection> selection = co_await m_accessibility.selection(focused.element);
        if (value && selection) {
            const std::optional<TextInsertionRules::Range> range
                = TextInsertionRules::lastInsertionRangeUTF16(*value, selection->caret, selection->length, previous);
            // The field could be read and does not match, so this is final: no keystroke path
            // follows.
            if (!range) {
                qCInfo(Log::app,
                       "dictation revise: verification failed (caret moved / text changed) — leaving the "
                       "document untouched");
                co_return false;
            }
            const TextSelection target{range->location, range->length};
            // Chromium browsers skip the direct replacement and go straight to select and paste.
            if (!chromium) {
                const bool replaced = co_await m_accessibility.replace(focused.element, target, replacement);
                if (replaced)
                    co_return true;
            }
            const bool selected = co_await m_accessibility.select(focused.element, target);
            if (selected) {
                if (!hasPasteTarget())
                    co_return false;
                const std::optional<int> pasted = co_await paste(replacement);
                co_return pasted.has_value();
            }
            // The selection could not be set: the keystroke path below.
        }
    }

    // Reached when the field is not typeable, could not be read, or refused the selection. An e
    // with a combining accent counts as one step to the left, not two.
    const qsizetype characters = Graphemes::count(previous);
    if (characters > maxKeystrokeRevisionChars) {
        qCInfo(Log::app, "dictation revise: insert too long for the keystroke-selection fallback (%lld chars)",
               qlonglong(characters));
        co_return false;
    }
    if (!hasPasteTarget())
        co_return false;
    const bool selected = co_await m_keys.selectLeft(int(characters));
    if (!selected)
        co_return false;
    const bool verified = co_await primarySelectionIs(previous);
    if (!verified) {
        qCInfo(Log::app, "dictation revise: the selection is not the last dictation — collapsed, document untouched");
        // Undoes the unwanted selection, so that the user's next key does not overwrite it.
        co_await m_keys.collapseRight();
        co_return false;
    }
    const std::optional<int> pasted = co_await paste(replacement);
    co_return pasted.has_value();
}

} // namespace quillstead
