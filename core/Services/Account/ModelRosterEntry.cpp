/*
 * Reads one model entry from JSON and words its output price relative to a reference rate.
 * decode() wraps read() for a standalone object, so a lone entry and one inside a list meet the
 * same checks. costHint() ignores the input rate and chooses a fraction for much cheaper models
 * and a multiple for the others.
 */
#include "core/Services/Account/ModelRosterEntry.h"

#include "core/Services/Coding/JsonObjectDecoding.h"

#include <QJsonObject>
#include <cmath>

namespace quillstead {

namespace {

// Rounded halves away from zero; none beyond 64 bits or for no number.
std::optional<qint64> roundedWhole(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double rounded = std::round(value);
    // The bounds are -2^63 and 2^63, both exact as doubles. 2^63 itself is one past the largest
    // qint64, hence ">=" above but "<" below; casting a value out of range would be undefined
    // behaviour.
    if (rounded >= 9223372036854775808.0 || rounded < -9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(rounded);
}

} // namespace

std::optional<ModelRosterEntry> ModelRosterEntry::decode(const QByteArray &json)
{
    return JsonObjectDecoding::decode<ModelRosterEntry>(json, nullptr, &ModelRosterEntry::read);
}

void ModelRosterEntry::read(const JsonReader &in, ModelRosterEntry &e)
{
    e.id = in.required<QString>(u"id");
    e.displayName = in.required<QString>(u"displayName");
    e.description = in.required<QString>(u"description");
    e.sortOrder = in.required<qint64>(u"sortOrder");
    // Extends the outer path so that errors inside the nested object name it. The reader below is
    // given its address, so it has to stay in scope.
    const JsonPath path(in.context().path, u"ratesUsdPerMTok");
    const JsonView rates = in.member(u"ratesUsdPerMTok");
    if (rates.isUndefined() || rates.isNull())
        in.required<QJsonObject>(u"ratesUsdPerMTok"); // fails with the reason
    if (!rates.isObject())
        JsonContext{in.dateForm(), &path}.typeMismatch("an object", rates);
    const JsonReader prices(rates, in.dateForm(), &path);
    e.ratesUsdPerMTok = Rates{prices.required<double>(u"input"), prices.required<double>(u"output")};
}

std::optional<QString> ModelRosterEntry::costHint(double sonnetOutputRate) const
{
    const double output = ratesUsdPerMTok.output;
    // Written as negated comparisons so that NaN is turned away too.
    if (!(sonnetOutputRate > 0) || !(output > 0))
        return std::nullopt;
    const double ratio = output / sonnetOutputRate;
    // Ratios of 0.96 and 1.04 give no hint; a tiny reference rate can push the division to
    // infinity.
    if (!std::isfinite(ratio) || std::abs(ratio - 1) < 0.05)
        return std::nullopt;
    if (ratio < 1) {
        // Rates of 5 against 15 give 3, "a third"; 4 against 15 gives 3.75, rounded to 4, "a
        // quarter".
        const std::optional<qint64> n = roundedWhole(1 / ratio);
        if (!n)
            return std::nullopt;
        switch (*n) {
        // Reached by ratios above about 0.67: 0.8 inverts to 1.25, rounds to 1 and is written as
        // "0.8×".
        case 1:
            break; // the multiple form below
        case 2:
            return QStringLiteral("About half the credits of Sonnet");
        case 3:
            return QStringLiteral("About a third of the credits of Sonnet");
        case 4:
            return QStringLiteral("About a quarter of the credits of Sonnet");
        default:
            return QStringLiteral("About 1/%1 of the credits of Sonnet").arg(*n);
        }
    }
    // Whole tenths keep the digits exact: 25 against 15 gives 17 and "1.7×", 30 against 15 gives
    // 20 and plain "2×".
    const std::optional<qint64> tenths = roundedWhole(ratio * 10);
    if (!tenths)
        return std::nullopt;
    const QString number = *tenths % 10 == 0 ? QString::number(*tenths / 10)
                                             : QStringLiteral("%1.%2").arg(*tenths / 10).arg(*tenths % 10);
    return QStringLiteral("About ") + number + QStringLiteral("\u00d7 the credits of Sonnet");
}

} // namespace quillstead
