#pragma once

#include "platform/Accessibility/Accessibility.h"

#include <functional>
#include <memory>

namespace quillstead {

// In the module quillstead_accessibility, built where libatspi was found, so that the program loads
// libatspi and GObject only when Accessibility::create opens it. AT-SPI 2 through libatspi, which is
// not thread-safe and blocks on D-Bus: it lives on one worker thread with a GLib main context of its
// own (never the GUI thread's), every query is bounded by `atspi_set_timeout`, and the focused
// element is the one last announced by "object:state-changed:focused" whose process is the front
// application's.
class AtspiAccessibility final : public Accessibility
{
public:
    // `frontPid` is read on the GUI thread before each probe; nothing means "do not check".
    explicit AtspiAccessibility(std::function<std::optional<qint64>()> frontPid = {});
    ~AtspiAccessibility() override;

    // Whether the bus answered when the worker started.
    bool isOpen() const;

    QCoro::Task<FocusedElement> focusedElement() override;
    QCoro::Task<std::optional<QString>> text(AccessibleRef element) override;
    QCoro::Task<std::optional<TextSelection>> selection(AccessibleRef element) override;
    QCoro::Task<std::optional<qsizetype>> characterCount(AccessibleRef element) override;
    QCoro::Task<bool> isStillFocused(AccessibleRef element) override;
    QCoro::Task<bool> select(AccessibleRef element, TextSelection range) override;
    QCoro::Task<bool> replace(AccessibleRef element, TextSelection range, QString text) override;
    QCoro::Task<std::optional<WindowWalk>> walkActiveWindow(qint64 pid, AccessibleRef skip, WalkLimits limits) override;

    struct Worker;

private:
    std::function<std::optional<qint64>()> m_frontPid;
    std::shared_ptr<Worker> m_worker;
};

} // namespace quillstead
