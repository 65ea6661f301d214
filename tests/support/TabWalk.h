#pragma once

// Tab pressed from a control until the focus comes back or leaves a part, and whether the stops met
// follow the part's reading order (top to bottom, left to right on a line).

#include <QApplication>
#include <QList>
#include <QRect>
#include <QTest>
#include <QWidget>

#include <optional>
#include <string>

namespace quillstead::test {

// The controls Tab reaches after `from`, in order, until `until` says stop or the focus comes back.
template <typename Until>
QList<QWidget *> tabWalk(QWidget *from, Until until, int most = 200)
{
    QList<QWidget *> stops;
    from->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < most; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
        QWidget *focus = QApplication::focusWidget();
        if (!focus || focus == from || until(focus))
            break;
        stops.append(focus);
    }
    return stops;
}

// The first stop reached out of the reading order of `ground` (the stops inside it are compared in its
// own coordinates, so its scrolling does not count), or none.
inline std::optional<std::string> outOfReadingOrder(const QList<QWidget *> &stops, const QWidget &ground)
{
    const auto box
        = [&ground](const QWidget *widget) { return QRect(widget->mapTo(&ground, QPoint(0, 0)), widget->size()); };
    const auto named = [](const QWidget *widget) {
        const QString name = widget->accessibleName().isEmpty() ? widget->objectName() : widget->accessibleName();
        return std::string(widget->metaObject()->className()) + " '" + name.toStdString() + "'";
    };
    const QWidget *last = nullptr;
    for (const QWidget *stop : stops) {
        if (!ground.isAncestorOf(stop))
            continue;
        if (last) {
            const QRect before = box(last);
            const QRect now = box(stop);
            const bool below = now.top() >= before.bottom();
            const bool sameLine = now.top() < before.bottom() && now.bottom() > before.top();
            if (!below && !(sameLine && now.left() >= before.left()))
                return named(stop) + " comes after " + named(last) + ", which stands below or right of it";
        }
        last = stop;
    }
    return std::nullopt;
}

} // namespace quillstead::test
