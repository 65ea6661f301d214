/*
 * Walks a widget tree as a screen reader would meet it and lists what is unnamed or misleading.
 * Both audits start from the same list of shown widgets, leave out parts that an interactive
 * parent speaks for, and word their findings through one description helper. The first compares
 * whether a widget takes input with the name it would be read by; the second asks Qt's
 * accessibility interface for role, state and name and looks for contradictions. Nothing in the
 * audits changes a widget.
 */
#include "ui/AccessibleNames.h"

#include "ui/DecorativeAccessible.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>

namespace quillstead::AccessibleNames {

namespace {

// Climbs from the parent up to and including root. A line edit "field" in "card" under root "page"
// gives "QLineEdit 'field' in page > card"; root itself has an empty path and gives "(root)".
QString describe(const QWidget *widget, const QWidget *root)
{
    QStringList path;
    for (const QWidget *at = widget->parentWidget(); at && at != root->parentWidget(); at = at->parentWidget())
        path.prepend(at->objectName().isEmpty() ? QString::fromLatin1(at->metaObject()->className())
                                                : at->objectName());
    return QStringLiteral("%1 '%2' in %3")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(),
             path.isEmpty() ? QStringLiteral("(root)") : path.join(QStringLiteral(" > ")));
}

// Root and every widget under it that shows with it.
QList<QWidget *> shownWith(QWidget *root)
{
    QList<QWidget *> shown;
    if (!root)
        return shown;
    shown.append(root);
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        // Visibility is asked relative to root, so this works for a root that is not on screen
        // itself; only widgets hidden somewhere below it drop out.
        if (widget->isVisibleTo(root))
            shown.append(widget);
    }
    return shown;
}

// Only the direct parent counts, and root is never a part, even when its own parent is
// interactive.
bool isPartOfComposite(const QWidget *widget, const QWidget *root)
{
    return widget != root && widget->parentWidget() && isInteractive(widget->parentWidget());
}

} // namespace

bool isInteractive(const QWidget *widget)
{
    // The decorative mark wins over the class: a marked button is not interactive.
    if (DecorativeAccessible::isMarked(widget))
        return false;
    if (qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLineEdit *>(widget)
        || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSlider *>(widget)
        || qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QAbstractItemView *>(widget)
        || qobject_cast<const QTabBar *>(widget))
        return true;
    // Text views are settled here and never reach the focus test: a read-only one counts only if
    // its text can be selected by mouse.
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly() || (text->textInteractionFlags() & Qt::TextSelectableByMouse);
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly() || (plain->textInteractionFlags() & Qt::TextSelectableByMouse);
    // Tests the Tab bit, so a widget with Qt::ClickFocus alone does not count, while
    // Qt::StrongFocus does.
    return widget->focusPolicy() & Qt::TabFocus;
}

QString spokenName(QWidget *widget)
{
    if (!widget->accessibleName().isEmpty())
        return widget->accessibleName();
    // The interface belongs to Qt's accessibility cache and must not be deleted here.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name).trimmed() : QString();
}

// Buttons inside a composite are still checked, since the owner's name does not tell what they do.
QStringList unnamedInteractive(QWidget *root)
{
    QStringList unnamed;
    for (QWidget *widget : shownWith(root)) {
        // Parts of a composite (a spin box's line edit, a scroll area's bars) are named through their owner.
        if (isPartOfComposite(widget, root) && !qobject_cast<QAbstractButton *>(widget))
            continue;
        // Scroll bars are sliders to isInteractive, and their direct parent may be a plain
        // container, which the test above lets through.
        if (qobject_cast<QScrollBar *>(widget))
            continue;
        if (isInteractive(widget) && spokenName(widget).isEmpty())
            unnamed.append(describe(widget, root));
    }
    return unnamed;
}

namespace {

// Roles that tell a listener nothing about how to operate the node. One not listed counts as a
// real role, so it raises no fault.
bool isBareContainer(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::NoRole:
    case QAccessible::Client:
    case QAccessible::Pane:
    case QAccessible::Border:
    case QAccessible::LayeredPane:
        return true;
    default:
        return false;
    }
}

} // namespace

void rename(QWidget &widget, const QString &name)
{
    // Compares with the explicitly set name, not the spoken one: a button reading "Save" still
    // gets the name "Save" once.
    if (widget.accessibleName() != name)
        widget.setAccessibleName(name);
}

// "Show full request" and "Collapse thread" match; "Expand" must stand alone, so "Expand all" does
// not. The blank after "me" in the exclusions keeps "Show message" a match.
bool namesADisclosure(const QString &name)
{
    // "Show 10 more" pages a list, "Show me around" starts a tour, "Hide until next week" sets aside.
    static const QRegularExpression disclosure(
        QStringLiteral(
            "^(?:(?:show|hide) (?!\\d|me |only |all |until |—)\\S|(?:read|hide) details|expand$|collapse\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return disclosure.match(name.trimmed()).hasMatch();
}

namespace {

QStringList faultsOf(const QWidget *widget, QAccessibleInterface &node)
{
    QStringList faults;
    const QAccessible::State state = node.state();
    if (state.checked && !state.checkable)
        faults << QStringLiteral("checked but not checkable");
    if (qobject_cast<const QAbstractButton *>(widget) && !state.expandable
        && namesADisclosure(node.text(QAccessible::Name)))
        faults << QStringLiteral("shows or hides more but is not expandable");
    // A document view (text, a PDF) takes the focus to scroll by keys; a scroll area of controls does not.
    const auto *scrolling = qobject_cast<const QAbstractScrollArea *>(widget);
    // True for lists and tables too, as they are scroll areas without being a QScrollArea.
    const bool documentView = scrolling && !qobject_cast<const QScrollArea *>(widget);
    if (widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) && !documentView && isBareContainer(node.role()))
        faults << QStringLiteral("takes Tab with no role of a control");
    return faults;
}

} // namespace

// Unlike unnamedInteractive, this also skips buttons whose direct parent is interactive.
QStringList misreadNodes(QWidget *root)
{
    QStringList misread;
    for (QWidget *widget : shownWith(root)) {
        // Parts of a composite (a spin box's line edit) are read through their owner.
        if (DecorativeAccessible::isMarked(widget) || isPartOfComposite(widget, root))
            continue;
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(widget);
        if (!node)
            continue;
        for (const QString &fault : faultsOf(widget, *node))
            misread << QStringLiteral("%1: %2").arg(describe(widget, root), fault);
    }
    return misread;
}

} // namespace quillstead::AccessibleNames
