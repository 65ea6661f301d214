#include "ui/ChromeFade.h"

#include "ui/LineLimitedText.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>

namespace quillstead {

namespace {

// Marks the effects this fade made, so a later call changes or takes off only those.
constexpr char chromeFadeName[] = "chromeFade";

// Words: a label's text (not its picture), a button's own words, a line-limited text, a text field.
bool isWords(const QObject &object)
{
    if (const auto *label = qobject_cast<const QLabel *>(&object))
        return label->pixmap().isNull();
    if (const auto *button = qobject_cast<const QAbstractButton *>(&object))
        return !button->text().isEmpty();
    return qobject_cast<const LineLimitedText *>(&object) || qobject_cast<const QLineEdit *>(&object)
        || qobject_cast<const QTextEdit *>(&object);
}

bool showsWords(const QWidget &widget)
{
    if (isWords(widget))
        return true;
    const QList<QWidget *> inside = widget.findChildren<QWidget *>();
    return std::any_of(inside.cbegin(), inside.cend(), [](const QWidget *child) { return isWords(*child); });
}

void fadeWidget(QWidget &widget, qreal opacity)
{
    auto *fade = qobject_cast<QGraphicsOpacityEffect *>(widget.graphicsEffect());
    const bool ours = fade && fade->objectName() == QLatin1String(chromeFadeName);
    if (widget.graphicsEffect() && !ours)
        return;
    if (opacity >= 1.0) {
        if (ours)
            widget.setGraphicsEffect(nullptr);
        return;
    }
    if (!ours) {
        fade = new QGraphicsOpacityEffect(&widget); // the widget owns it once set
        fade->setObjectName(QLatin1String(chromeFadeName));
        widget.setGraphicsEffect(fade);
    }
    fade->setOpacity(opacity);
}

} // namespace

void fadeChrome(QWidget &view, qreal opacity)
{
    for (QObject *object : view.children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (!child || child->isWindow() || isWords(*child))
            continue;
        if (showsWords(*child))
            fadeChrome(*child, opacity);
        else
            fadeWidget(*child, opacity);
    }
}

} // namespace quillstead
