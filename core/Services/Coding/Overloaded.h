#pragma once

namespace quillstead {

// One visitor made of several lambdas, for std::visit over a variant.
template <typename... F>
struct Overloaded : F...
{
    using F::operator()...;
};
// Clang 14 does not deduce an aggregate's template arguments on its own.
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

} // namespace quillstead
