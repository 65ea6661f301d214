#include "app/Onboarding/SignInRules.h"

namespace quillstead::SignInRules {

int testimonialIndex(qint64 cycle, int offset, int count)
{
    return static_cast<int>(((cycle + offset) % count + count) % count);
}

TestimonialColumn testimonialColumn(qint64 cycle, int count)
{
    const auto at = [&](int offset) { return testimonialIndex(cycle, offset, count); };
    return {{at(-2), at(-1)}, at(0), {at(1), at(2), at(3)}};
}

} // namespace quillstead::SignInRules
