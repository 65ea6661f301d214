/*
 * Builds QLabels that share one way of being styled: each helper ends up in styleTextLabel(),
 * which sets name, font, plain-text format and colour. The error labels are textLabel() with a
 * fixed font and colour, and differ from each other in word wrap.
 */
#include "ui/TextLabel.h"

#include "ui/DesignTokens.h"
#include "ui/WrappedLabel.h"

namespace quillstead {

QLabel *styleTextLabel(QLabel *label, const QFont &font, const QColor &colour, const QString &objectName)
{
    label->setObjectName(objectName);
    label->setFont(font);
    // With the format fixed, a text such as "<b>x</b>" shows its tags literally instead of being
    // guessed to be rich text.
    label->setTextFormat(Qt::PlainText);
    // Editing a copy of the label's palette changes the text colour in all its colour groups and
    // keeps the other roles.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// The text goes in once styled: a change of format sets it again, and a screen reader hears of each setting.
QLabel *textLabel(const QString &text, const QFont &font, const QColor &colour, const QString &objectName,
                  QWidget *parent)
{
    QLabel *label = styleTextLabel(new QLabel(parent), font, colour, objectName);
    label->setText(text);
    return label;
}

QLabel *wrappedTextLabel(const QString &text, const QFont &font, const QColor &colour, const QString &objectName,
                         QWidget *parent)
{
    QLabel *label = styleTextLabel(new WrappedLabel(QString(), parent), font, colour, objectName);
    label->setText(text);
    return label;
}

QLabel *errorTextLabel(const QString &text, const QString &objectName, QWidget *parent)
{
    QLabel *label = errorWordsLabel(text, objectName, parent);
    label->setWordWrap(true);
    return label;
}

QLabel *errorWordsLabel(const QString &text, const QString &objectName, QWidget *parent)
{
    return textLabel(text, AppFont::geist(12), AppColor::dangerFg(), objectName, parent);
}

} // namespace quillstead
