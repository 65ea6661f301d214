#include "platform/Accessibility/Accessibility.h"

#include "core/Services/Libraries/ProgramModule.h"

namespace quillstead {

namespace {

// AT-SPI is made at the first query, not at start-up: its module, libatspi and GObject load only
// for the dictation or screen reading that needs them. Until then, and where it does not open, the
// answers are NullAccessibility's.
class AccessibilityOnFirstUse final : public Accessibility
{
public:
    explicit AccessibilityOnFirstUse(std::function<std::optional<qint64>()> frontPid)
        : m_frontPid(std::move(frontPid))
    {
    }

    QCoro::Task<FocusedElement> focusedElement() override { return backend().focusedElement(); }
    QCoro::Task<std::optional<QString>> text(AccessibleRef element) override
    {
        return backend().text(std::move(element));
    }
    QCoro::Task<std::optional<TextSelection>> selection(AccessibleRef element) override
    {
        return backend().selection(std::move(element));
    }
    QCoro::Task<std::optional<qsizetype>> characterCount(AccessibleRef element) override
    {
        return backend().characterCount(std::move(element));
    }
    QCoro::Task<bool> isStillFocused(AccessibleRef element) override
    {
        return backend().isStillFocused(std::move(element));
    }
    QCoro::Task<bool> select(AccessibleRef element, TextSelection range) override
    {
        return backend().select(std::move(element), range);
    }
    QCoro::Task<bool> replace(AccessibleRef element, TextSelection range, QString text) override
    {
        return backend().replace(std::move(element), range, std::move(text));
    }
    QCoro::Task<std::optional<WindowWalk>> walkActiveWindow(qint64 pid, AccessibleRef skip, WalkLimits limits) override
    {
        return backend().walkActiveWindow(pid, std::move(skip), limits);
    }

private:
    Accessibility &backend()
    {
        if (!m_backend)
            m_backend = open(std::move(m_frontPid));
        return *m_backend;
    }

    static std::unique_ptr<Accessibility> open(std::function<std::optional<qint64>()> frontPid)
    {
#ifdef QUILLSTEAD_HAVE_ATSPI
        using Make = Accessibility *(std::function<std::optional<qint64>()>);
        auto *make = reinterpret_cast<Make *>(
            ProgramModule::entry("quillstead_accessibility", "quillstead_accessibility_atspi"));
        if (Accessibility *atspi = make ? make(std::move(frontPid)) : nullptr)
            return std::unique_ptr<Accessibility>(atspi);
#else
        Q_UNUSED(frontPid);
#endif
        return std::make_unique<NullAccessibility>();
    }

    std::function<std::optional<qint64>()> m_frontPid;
    std::unique_ptr<Accessibility> m_backend;
};

} // namespace

std::unique_ptr<Accessibility> Accessibility::create(std::function<std::optional<qint64>()> frontPid)
{
    return std::make_unique<AccessibilityOnFirstUse>(std::move(frontPid));
}

QCoro::Task<FocusedElement> NullAccessibility::focusedElement()
{
    co_return FocusedElement{FocusProbe::failed, {}, {}, false};
}

QCoro::Task<std::optional<QString>> NullAccessibility::text(AccessibleRef)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<TextSelection>> NullAccessibility::selection(AccessibleRef)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<qsizetype>> NullAccessibility::characterCount(AccessibleRef)
{
    co_return std::nullopt;
}

QCoro::Task<bool> NullAccessibility::isStillFocused(AccessibleRef)
{
    co_return true;
}

QCoro::Task<bool> NullAccessibility::select(AccessibleRef, TextSelection)
{
    co_return false;
}

QCoro::Task<bool> NullAccessibility::replace(AccessibleRef, TextSelection, QString)
{
    co_return false;
}

QCoro::Task<std::optional<WindowWalk>> NullAccessibility::walkActiveWindow(qint64, AccessibleRef, WalkLimits)
{
    co_return std::nullopt;
}

} // namespace quillstead
