#pragma once

#include <QAbstractButton>
#include <QKeySequence>
#include <QString>

namespace quillstead::MenuText {

// Menus and buttons read a lone "&" as the mark of a shortcut letter ("Help & Feedback" would show
// "Help _Feedback"): the text to give them so that it shows as written.
inline QString escaped(QString text)
{
    text.replace(u'&', QStringLiteral("&&"));
    return text;
}

// A button that draws its own text shows it as written, yet setText still makes Alt and the
// character after a lone "&" press it ("Approve & send": Alt+Space sends): such a button takes its
// text through here and keeps no shortcut.
inline void setDrawnText(QAbstractButton &button, const QString &text)
{
    button.setText(text);
    button.setShortcut(QKeySequence());
}

} // namespace quillstead::MenuText
