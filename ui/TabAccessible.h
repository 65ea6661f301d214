#pragma once

#include <QPushButton>

class QAbstractButton;
class QKeyEvent;

namespace quillstead::TabAccessible {

// A checkable button that switches what shows beside it (a sidebar row, a settings tab, a filter
// chip or segment of which one is chosen) reads as a tab, selected while it is chosen, and its action
// clicks it. Qt reads a checkable button as a tick box whose action only toggles it, which switches
// nothing. For the project's own button classes: Qt answers for its own (a QPushButton) before any
// factory is asked.
void readAsTab(QAbstractButton &button);

// Enter and Return click the button as Space does; true when the key was taken.
bool clickOnEnter(QAbstractButton &button, const QKeyEvent &event);

} // namespace quillstead::TabAccessible

namespace quillstead {

// A push button that reads as a tab: a segment or filter chip of which one is chosen.
class TabButton final : public QPushButton
{
    Q_OBJECT
public:
    explicit TabButton(const QString &text = {}, QWidget *parent = nullptr);
};

} // namespace quillstead
