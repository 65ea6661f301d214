#pragma once

#include <QStringList>

class QWidget;

namespace quillstead::AccessibleNames {

// Whether a widget takes input (buttons, text fields, selectable text, lists, sliders, anything that
// takes focus by keyboard or click).
bool isInteractive(const QWidget *widget);

// The name assistive technology reads for the widget (its accessible name, a button's text ...).
QString spokenName(QWidget *widget);

// Every interactive widget under root (root included) shown with it that has no spoken name, each as
// "ClassName 'objectName' in Parent > Child"; empty when every one is named.
QStringList unnamedInteractive(QWidget *root);

// Every node under root, shown with it, that a screen reader would misread, each as the widget (as
// above) and the fault: a checked node that does not say it can be checked; a node that takes Tab
// with no role of a control (a bare container: the reader says only its name); a button named for
// showing or hiding more that does not say it expands. Empty when none is.
QStringList misreadNodes(QWidget *root);

// Gives the widget its accessible name only when the name changes: Qt tells the screen reader of every
// set, the same name again included, and a reader drops what it was saying amid repeated names.
void rename(QWidget &widget, const QString &name);

// Whether a control's name says it shows or hides more ("Show full request", "Hide thread", "Expand").
bool namesADisclosure(const QString &name);

} // namespace quillstead::AccessibleNames
