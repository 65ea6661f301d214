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

} // namespace quillstead::AccessibleNames
