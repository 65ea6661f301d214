#pragma once

#include <QString>

namespace quillstead::MenuText {

// Menus and buttons read a lone "&" as the mark of a shortcut letter ("Help & Feedback" would show
// "Help _Feedback"): the text to give them so that it shows as written.
inline QString escaped(QString text)
{
    text.replace(u'&', QStringLiteral("&&"));
    return text;
}

} // namespace quillstead::MenuText
