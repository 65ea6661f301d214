#include "ui/TextLabel.h"

#include <QLabel>

namespace quillstead {

QLabel *textLabel(const QString &text, const QFont &font, const QColor &colour, const QString &objectName,
                  QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace quillstead
