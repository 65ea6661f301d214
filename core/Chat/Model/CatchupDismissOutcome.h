#pragma once

#include <optional>

namespace quillstead {

// How the backend answered the dismissal of a catch-up draft.
class CatchupDismissOutcome
{
public:
    enum Case { removed, alreadyGone, failed };

    constexpr CatchupDismissOutcome(Case value)
        : m_case(value)
    {
    }

    // httpStatus is nothing when no HTTP answer arrived.
    static CatchupDismissOutcome from(std::optional<int> httpStatus);

    constexpr Case value() const { return m_case; }
    // The draft is deleted locally for removed and alreadyGone; the card stays for failed.
    constexpr bool removesCard() const { return m_case != failed; }

    friend constexpr bool operator==(CatchupDismissOutcome, CatchupDismissOutcome) = default;

private:
    Case m_case;
};

} // namespace quillstead
