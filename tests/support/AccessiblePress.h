#pragma once

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCoreApplication>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace quillstead::test {

// Whether a screen reader's press of a menu button (its first action) opens the button's menu; the
// menu is closed as soon as it shows, so its own loop ends.
inline bool accessiblePressOpensMenu(QToolButton &button)
{
    QMenu *menu = button.menu();
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&button);
    QAccessibleActionInterface *actions = face ? face->actionInterface() : nullptr;
    if (!menu || !actions || actions->actionNames().isEmpty())
        return false;
    int openings = 0;
    const QMetaObject::Connection shown = QObject::connect(menu, &QMenu::aboutToShow, menu, [&openings, menu] {
        ++openings;
        QTimer::singleShot(0, menu, &QMenu::close);
    });
    actions->doAction(actions->actionNames().first());
    for (int turn = 0; turn < 5 && openings == 0; ++turn)
        QCoreApplication::processEvents();
    QObject::disconnect(shown);
    return openings == 1;
}

} // namespace quillstead::test
