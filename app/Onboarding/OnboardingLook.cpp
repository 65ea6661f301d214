/*
 * Defines the onboarding palette and type. Most of the palette is literal RGB, while a few tokens
 * and the font functions pass on AppColor and AppFont choices, so a change there shows here too.
 */
#include "app/Onboarding/OnboardingLook.h"

namespace quillstead {

namespace OnbColor {

// Each token is made once, on first use; function-local statics are thread-safe to initialise.
#define QUILLSTEAD_ONB_COLOR(name, ...)                                                                                \
    const QColor &name()                                                                                               \
    {                                                                                                                  \
        static const QColor colour(__VA_ARGS__);                                                                       \
        return colour;                                                                                                 \
    }

// The variadic macro takes either three RGB numbers or one ready QColor. Because a token is built
// on first call, those derived from AppColor do not depend on the order in which static objects
// are initialised. accentSoft repeats the numbers of accent, so a new accent must be entered in
// both.
QUILLSTEAD_ONB_COLOR(bg, 251, 251, 253)
QUILLSTEAD_ONB_COLOR(bgElev, 255, 255, 255)
QUILLSTEAD_ONB_COLOR(fg, 20, 18, 42)
QUILLSTEAD_ONB_COLOR(fgSoft, 26, 24, 51)
QUILLSTEAD_ONB_COLOR(muted, AppColor::muted())
QUILLSTEAD_ONB_COLOR(muted2, 111, 108, 141)
QUILLSTEAD_ONB_COLOR(hairline, 228, 227, 238)
QUILLSTEAD_ONB_COLOR(hairlineStrong, 213, 212, 227)
QUILLSTEAD_ONB_COLOR(soft, 243, 243, 248)
QUILLSTEAD_ONB_COLOR(accent, 75, 47, 184)
QUILLSTEAD_ONB_COLOR(accentDeep, 46, 26, 110)
QUILLSTEAD_ONB_COLOR(accentSoft, AppColor::faded(QColor(75, 47, 184), 0.14))
QUILLSTEAD_ONB_COLOR(accentInk, 34, 19, 79)
QUILLSTEAD_ONB_COLOR(titlebarTop, 251, 251, 253)
QUILLSTEAD_ONB_COLOR(titlebarBot, 243, 243, 248)
QUILLSTEAD_ONB_COLOR(successGreen, AppColor::positiveFg())
QUILLSTEAD_ONB_COLOR(errorRed, AppColor::dangerFg())
QUILLSTEAD_ONB_COLOR(hudBg, AppColor::faded(AppColor::hudGlass(), 0.94))
QUILLSTEAD_ONB_COLOR(hudInk, AppColor::sideFg())

#undef QUILLSTEAD_ONB_COLOR

} // namespace OnbColor

namespace OnbFont {

const AppFont::Faces &availableFaces()
{
    return AppFont::availableFaces();
}

QFont sans(qreal size, QFont::Weight weight)
{
    return AppFont::geist(size, weight);
}

QFont mono(qreal size)
{
    return AppFont::geistMono(size);
}

QFont serifItalic(qreal size)
{
    // The italic flag is set on a local copy. onbRunsHtml reads it back to write the font style of
    // a headline's span.
    QFont font = AppFont::serif(size);
    font.setItalic(true);
    return font;
}

} // namespace OnbFont

} // namespace quillstead
