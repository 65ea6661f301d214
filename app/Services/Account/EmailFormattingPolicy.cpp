#include "app/Services/Account/EmailFormattingPolicy.h"

namespace quillstead::EmailFormattingPolicy {

namespace {

QRegularExpression compile(const char *pattern)
{
    return QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption);
}

std::optional<QString> matching(const QRegularExpression &re, const QString &text)
{
    if (!re.match(text).hasMatch())
        return std::nullopt;
    return text;
}

} // namespace

const QRegularExpression &familyRe()
{
    static const QRegularExpression re = compile(R"(^[a-z0-9'][a-z0-9 ,'-]{1,78}$)");
    return re;
}

const QRegularExpression &sizeRe()
{
    static const QRegularExpression re
        = compile(R"(^(?:xx-small|x-small|small|medium|large|x-large|xx-large|\d{1,2}(?:\.\d{1,2})?(?:px|pt|em|rem))$)");
    return re;
}

const QRegularExpression &colorRe()
{
    static const QRegularExpression re
        = compile(R"(^(?:#[0-9a-f]{3}(?:[0-9a-f]{3})?(?:[0-9a-f]{2})?|rgb\(\d{1,3}, ?\d{1,3}, ?\d{1,3}\)|[a-z]{3,20})$)");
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

} // namespace quillstead::EmailFormattingPolicy
