#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <optional>

namespace quillstead::DecimalNumber {

enum class Sign {
    plusOnly,
    plusOrMinus,
};

// ASCII digits after at most one leading sign, within qint64; none for anything else (a space, a
// second sign, no digit, a value out of range). Stricter than QString::toLongLong, which takes
// surrounding spaces.
std::optional<qint64> parse(QStringView text, Sign sign = Sign::plusOrMinus);
std::optional<qint64> parse(QByteArrayView text, Sign sign = Sign::plusOrMinus);

} // namespace quillstead::DecimalNumber
