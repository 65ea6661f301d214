/*
 * Looks for single ampersands in the texts where Qt would take them as shortcut marks.
 * loneAmpersands reads each shown widget's own text, then its tabs, actions and menus, and
 * checkMenu follows menus into their submenus. One set of visited menus serves the whole run, so a
 * menu reachable in several ways is reported once, under the owner that reached it first.
 */
#include "tools/gallery/GalleryChecks.h"
#include "tools/gallery/GalleryChecksGeometry.h"

#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QToolButton>

namespace quillstead::gallery {

namespace {

bool hasLoneAmpersand(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        // Pairs are taken from the left, so "A && B" passes while the third mark of "&&&" is lone,
        // as is one that ends the text.
        if (i + 1 < text.size() && text[i + 1] == u'&')
            ++i;
        else
            return true;
    }
    return false;
}

// The text as it shows, the letter after a lone "&" underlined: an underlined space reads as "_".
QString eaten(const QString &text)
{
    QString shown = text;
    // Each step leaves one character at i and moves past it, so the "&" kept from a pair is not
    // read again. "Save & Close" becomes "Save _Close" and "A && B" becomes "A & B"; a mark at the
    // very end stays.
    for (qsizetype i = 0; i + 1 < shown.size(); ++i) {
        if (shown[i] == u'&' && shown[i + 1] == u'&')
            shown.remove(i, 1);
        else if (shown[i] == u'&')
            shown.replace(i, 2, shown[i + 1] == u' ' ? QStringLiteral("_") : shown.mid(i + 1, 1));
    }
    return QStringLiteral("a lone \"&\" is read as a shortcut mark: \"%1\" shows as \"%2\"").arg(text, shown);
}

void checkMenu(QMenu *menu, const QString &owner, QSet<QMenu *> &seen, GalleryFindings &findings)
{
    if (!menu || seen.contains(menu))
        return;
    // Marked before its actions are walked, so menus that lead back to each other cannot recurse
    // forever.
    seen.insert(menu);
    // Menus built on opening fill themselves now, as they would for a person.
    Q_EMIT menu->aboutToShow();
    for (QAction *action : menu->actions()) {
        if (hasLoneAmpersand(action->text()))
            findings.push_back(
                {QStringLiteral("%1 > menu item \"%2\"").arg(owner, action->text()), eaten(action->text())});
        checkMenu(action->menu(), owner, seen, findings);
    }
}

} // namespace

GalleryFindings loneAmpersands(QWidget &root)
{
    GalleryFindings findings;
    QSet<QMenu *> seen;
    for (QWidget *widget : shownWidgets(root)) {
        // Stays empty, and so yields no finding, for a widget that none of the branches below
        // matches. A label without a buddy is left out because QLabel then shows "&" as it is.
        QString text;
        if (isQtButton(*widget))
            text = static_cast<QAbstractButton *>(widget)->text();
        else if (const auto *label = qobject_cast<const QLabel *>(widget); label && label->buddy()
                 && (label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text())))
            text = label->text();
        else if (const auto *group = qobject_cast<const QGroupBox *>(widget))
            text = group->title();
        if (hasLoneAmpersand(text))
            findings.push_back({describeWidget(widget), eaten(text)});
        if (const auto *tabs = qobject_cast<const QTabBar *>(widget)) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (hasLoneAmpersand(tabs->tabText(i)))
                    findings.push_back({describeWidget(widget), eaten(tabs->tabText(i))});
            }
        }
        // A button's menu, a menu bar's and a context menu of actions open from what is shown.
        if (auto *button = qobject_cast<QPushButton *>(widget))
            checkMenu(button->menu(), describeWidget(widget), seen, findings);
        if (auto *button = qobject_cast<QToolButton *>(widget))
            checkMenu(button->menu(), describeWidget(widget), seen, findings);
        const bool showsActions
            = widget->contextMenuPolicy() == Qt::ActionsContextMenu || qobject_cast<QMenuBar *>(widget);
        for (QAction *action : showsActions ? widget->actions() : QList<QAction *>()) {
            if (hasLoneAmpersand(action->text()))
                findings.push_back({QStringLiteral("%1 > action \"%2\"").arg(describeWidget(widget), action->text()),
                                    eaten(action->text())});
            checkMenu(action->menu(), describeWidget(widget), seen, findings);
        }
        // Catches menus that are merely children of the widget; those already walked through a
        // button or an action return at once.
        for (QMenu *menu : widget->findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
            checkMenu(menu, describeWidget(widget), seen, findings);
    }
    return findings;
}

} // namespace quillstead::gallery
