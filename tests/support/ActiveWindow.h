#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace quillstead::test {

// Shows the window and makes it the active one, as the keyboard's focus needs; false when it did
// not become active.
inline bool showActive(QWidget &window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
}

} // namespace quillstead::test
