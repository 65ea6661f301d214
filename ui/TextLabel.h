#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace quillstead {

// A label of plain text (never read as markup) in a font and a text colour, named for tests and styles.
QLabel *textLabel(const QString &text, const QFont &font, const QColor &colour, const QString &objectName,
                  QWidget *parent = nullptr);
// The same, word-wrapped, keeping its heights for the widths last asked about (a WrappedLabel).
QLabel *wrappedTextLabel(const QString &text, const QFont &font, const QColor &colour, const QString &objectName,
                         QWidget *parent = nullptr);
// Why something failed, in the one error style the failed rows share: the text face in the error colour,
// word-wrapped.
QLabel *errorTextLabel(const QString &text, const QString &objectName, QWidget *parent = nullptr);
// The same style on one line, for a short failure word that sits in a row beside other texts.
QLabel *errorWordsLabel(const QString &text, const QString &objectName, QWidget *parent = nullptr);
// Styles a label made elsewhere (a subclass) as textLabel does.
QLabel *styleTextLabel(QLabel *label, const QFont &font, const QColor &colour, const QString &objectName);

} // namespace quillstead
