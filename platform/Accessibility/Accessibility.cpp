#include "platform/Accessibility/Accessibility.h"

#include "platform/Accessibility/AtspiAccessibility.h"

namespace quillstead {

std::unique_ptr<Accessibility> Accessibility::create(std::function<std::optional<qint64>()> frontPid)
{
#ifdef QUILLSTEAD_HAVE_ATSPI
    auto atspi = std::make_unique<AtspiAccessibility>(std::move(frontPid));
    if (atspi->isOpen())
        return atspi;
#else
    Q_UNUSED(frontPid);
#endif
    return std::make_unique<NullAccessibility>();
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
