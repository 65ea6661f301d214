/*
 * Checks a font family, size and colour against anchored patterns and builds the style
 * declarations for mail from those that pass. currentStyleCss() reads the stored style and hands
 * its three texts to composeStyleCss(), which puts each through its clean function, so stored
 * values are checked again whenever they are used. A value that fails drops out without spoiling
 * the others.
 */
#include "app/Services/Account/EmailFormattingPolicy.h"

#include "app/Services/Account/UserSettingsStore.h"
#include "core/Services/Config/Defaults.h"

#include <QStringList>
#include <QVariantMap>

namespace quillstead::EmailFormattingPolicy {

namespace {

QRegularExpression compile(const char *pattern)
{
    return QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption);
}

// Only tells whether the pattern matches somewhere in the text, so a whole-value check rests on
// each pattern's own ^ and $.
std::optional<QString> matching(const QRegularExpression &re, const QString &text)
{
    if (!re.match(text).hasMatch())
        return std::nullopt;
    return text;
}

} // namespace

const QRegularExpression &familyRe()
{
    // One letter, digit or single quote plus 1 to 78 more characters, so 2 to 79 in all. Colons
    // and semicolons fail, which keeps a family from adding a declaration of its own.
    static const QRegularExpression re = compile(R"(^[a-z0-9'][a-z0-9 ,'-]{1,78}$)");
    return re;
}

const QRegularExpression &sizeRe()
{
    // A number needs a unit and has at most two digits before the point: "12px" and "1.25em" pass,
    // "12" and "100px" fail.
    static const QRegularExpression re = compile(
        R"(^(?:xx-small|x-small|small|medium|large|x-large|xx-large|\d{1,2}(?:\.\d{1,2})?(?:px|pt|em|rem))$)");
    return re;
}

const QRegularExpression &colorRe()
{
    static const QRegularExpression re = compile(
        R"(^(?:#[0-9a-f]{3}(?:[0-9a-f]{3})?(?:[0-9a-f]{2})?|rgb\(\d{1,3}, ?\d{1,3}, ?\d{1,3}\)|[a-z]{3,20})$)");
    return re;
}

std::optional<QString> cleanFontFamily(const QString &value)
{
    QString text = value;
    text.replace(QLatin1Char('"'), QLatin1Char('\''));
    return matching(familyRe(), text.trimmed());
}

std::optional<QString> cleanFontSize(const QString &value)
{
    const auto text = matching(sizeRe(), value.trimmed());
    return text ? std::optional<QString>(text->toLower()) : std::nullopt;
}

std::optional<QString> cleanColor(const QString &value)
{
    const auto text = matching(colorRe(), value.trimmed());
    return text ? std::optional<QString>(text->toLower()) : std::nullopt;
}

QString composeStyleCss(const std::optional<QString> &fontFamily, const std::optional<QString> &fontSize,
                        const std::optional<QString> &color)
{
    QStringList declarations;
    if (fontFamily)
        if (const auto family = cleanFontFamily(*fontFamily))
            declarations.append(QStringLiteral("font-family:") + *family);
    if (fontSize)
        if (const auto size = cleanFontSize(*fontSize))
            declarations.append(QStringLiteral("font-size:") + *size);
    if (color)
        if (const auto cleaned = cleanColor(*color))
            declarations.append(QStringLiteral("color:") + *cleaned);
    return declarations.join(u';');
}

QString currentStyleCss(const Defaults &defaults)
{
    const QVariant stored = defaults.value(UserSettingsKeys::emailFormatting);
    if (stored.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariantMap style = stored.toMap();
    // Looks at every entry, also under keys not read below, so one stray number gives up the whole
    // style.
    for (const QVariant &value : style) {
        if (value.typeId() != QMetaType::QString)
            return {};
    }
    const auto text = [&style](const char *key) -> std::optional<QString> {
        const auto it = style.constFind(QLatin1String(key));
        return it == style.cend() ? std::nullopt : std::optional<QString>(it->toString());
    };
    return composeStyleCss(text("font_family"), text("font_size"), text("color"));
}

QString currentStyleCss()
{
    return currentStyleCss(Defaults::shared());
}

} // namespace quillstead::EmailFormattingPolicy
