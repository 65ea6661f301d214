#pragma once

// The focused element of whatever application has the keyboard, and the text of its window, as
// the desktop's accessibility bus tells them. Every call is answered on the calling (GUI) thread;
// the bus itself is only ever spoken to elsewhere, so a hung application never stalls the caller.
// Offsets and lengths are UTF-16 units (the bus's code points are converted through the text).
// A failed query is no value, never an error.

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quillstead {

// An accessible object as the implementation knows it; 0 is none.
struct AccessibleRef
{
    quint64 id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(const AccessibleRef &, const AccessibleRef &) = default;
};

enum class FocusProbe {
    typeable,        // an editable text, or a text entry, text or combo box role
    pasteIfPossible, // nothing focused, or something that takes no text
    failed,          // the bus did not answer
};

struct FocusedElement
{
    FocusProbe probe = FocusProbe::pasteIfPossible;
    AccessibleRef element;
    QString role;
    bool isPassword = false; // role "password text": never read, never typed into
};

struct TextSelection
{
    qsizetype caret = 0;  // start of the selection, or the caret when there is none
    qsizetype length = 0; // 0 for none
    friend bool operator==(const TextSelection &, const TextSelection &) = default;
};

struct WalkLimits
{
    int maxNodes = 2500;
    qsizetype maxChars = 4999; // stop once more than this many characters were collected
    std::chrono::milliseconds deadline{80};
};

struct WindowWalk
{
    std::optional<QString> title;
    QStringList lines;
    std::optional<QString> toField; // the last field labelled "to" or "to:"
};

class Accessibility
{
public:
    virtual ~Accessibility() = default;

    virtual QCoro::Task<FocusedElement> focusedElement() = 0;
    virtual QCoro::Task<std::optional<QString>> text(AccessibleRef element) = 0;
    virtual QCoro::Task<std::optional<TextSelection>> selection(AccessibleRef element) = 0;
    virtual QCoro::Task<std::optional<qsizetype>> characterCount(AccessibleRef element) = 0;
    // A failed query counts as still focused.
    virtual QCoro::Task<bool> isStillFocused(AccessibleRef element) = 0;
    virtual QCoro::Task<bool> select(AccessibleRef element, TextSelection range) = 0;
    // Deletes the range and inserts the text in its place (editable text only).
    virtual QCoro::Task<bool> replace(AccessibleRef element, TextSelection range, QString text) = 0;
    // The active window of the process, walked breadth first within the limits; `skip` and its
    // subtree, password fields and theirs are left out. Nothing when the window cannot be found.
    virtual QCoro::Task<std::optional<WindowWalk>> walkActiveWindow(qint64 pid, AccessibleRef skip, WalkLimits limits)
        = 0;

    // AT-SPI where its module was built and opens and the bus answers, otherwise one that answers
    // nothing; which of the two is settled at the first query. `frontPid` names the front
    // application's process (GUI thread).
    static std::unique_ptr<Accessibility> create(std::function<std::optional<qint64>()> frontPid);
};

// No accessibility bus: every probe fails and every query is empty.
class NullAccessibility final : public Accessibility
{
public:
    QCoro::Task<FocusedElement> focusedElement() override;
    QCoro::Task<std::optional<QString>> text(AccessibleRef) override;
    QCoro::Task<std::optional<TextSelection>> selection(AccessibleRef) override;
    QCoro::Task<std::optional<qsizetype>> characterCount(AccessibleRef) override;
    QCoro::Task<bool> isStillFocused(AccessibleRef) override;
    QCoro::Task<bool> select(AccessibleRef, TextSelection) override;
    QCoro::Task<bool> replace(AccessibleRef, TextSelection, QString) override;
    QCoro::Task<std::optional<WindowWalk>> walkActiveWindow(qint64, AccessibleRef, WalkLimits) override;
};

} // namespace quillstead
