#pragma once

#include "app/Settings/SettingsSheet.h"

#include <QString>

#include <vector>

class QWidget;

namespace quillstead::gallery {

// One fault a check saw in a drawn view: the widget as "Class 'objectName' "text"" and what is wrong.
struct GalleryFinding
{
    QString widget;
    QString what;

    bool operator==(const GalleryFinding &) const = default;
};
using GalleryFindings = std::vector<GalleryFinding>;

// The checks over a view as a person sees it, each on a view laid out at the size it is drawn and
// shown offscreen. Hidden widgets are never looked at.

// Every symbol drawn through SymbolGlyphs, every symbol-font label, button icon and label picture
// draws ink: the view is drawn again without its symbols and the pixels they changed are counted.
GalleryFindings symbolsWithoutInk(QWidget &root);

// No label, Qt button or text view shows less of its text than it needs at its size (its own box
// cut by its containers, scroll areas aside). Text cut short ends in an ellipsis only where a view
// elides it to its size (the project's elision views, a text elided before it is set, which then
// fits); a label that drops lines or letters shows none.
GalleryFindings cutTexts(QWidget &root);

// No button, label with a buddy, tab or menu item of the view shows a lone "&": it would be taken as
// the mark of a shortcut letter and not shown. Menus are asked to fill themselves as when they open.
GalleryFindings loneAmpersands(QWidget &root);

// No two visible siblings overlap: two that the parent's layout places never intersect (two put in
// one grid cell stack by design), and where one is placed by hand, no text shown in one (itself or
// inside) meets a text of the other or lies under the one painted over it, unless the one on top
// covers by design: marked so (ui/CoversSiblings.h), letting clicks through (a fade, a focus ring) or
// covering the whole parent (a scrim, a spotlight, an input surface).
GalleryFindings overlappingSiblings(QWidget &root);

// No text the view shows or speaks names a Mac key: a label, button, tab, group, placeholder, text
// view, accessible name or tool tip with "⌘", "⌥", "⌃", "Right Option", "Left Option", "Option+",
// "Command+" or "Cmd+". The words alone ("options", "command") are ordinary words, not keys.
GalleryFindings macKeyNames(QWidget &root);
// No text the view writes (a label, button, tab, group, placeholder, accessible name or tool tip; not
// what an input holds) shows raw data or a word meant for developers: a cron schedule, an ISO time
// stamp, a stamped file name, a link's token, a time zone id, a configuration key, or one of the
// back-end, Mac and phone words worded away before.
GalleryFindings rawTexts(QWidget &root);
// No view says the hotkeys work ("the hotkey works", "active everywhere") while it also says they don't
// reach Ondi ("can't reach Ondi", "refused the hotkeys", "hasn't set a key for Ondi"): one of the two is
// untrue. Each text that claims they work is named.
GalleryFindings keysSaidToWorkAndNot(QWidget &root);
// Every text of a label, of Qt's own buttons, of a line edit (or its placeholder), a text view's
// placeholder, a combo box's current item and each item of an item view stands out from the ground
// drawn under it as WCAG AA asks: 4.5:1, large text (24 px, or 18.66 px bold) 3:1. The text's colour is
// its palette's (as a style sheet sets it), a rich-text span's or an item's own, white on the default
// push button the style fills in the accent, faded as the view fades it; the ground is the colour most
// of the shown part of its box is drawn in, or a span's or item's own. Every other widget's text (the
// project's own buttons and views, stock widgets read from no palette) is read as it is painted: the
// pen's colour at the painter's opacity, faded as the view fades it, on the colour most of the run's box
// is drawn in beside its glyphs (near colours as one: a gradient's); the worst run of a widget names it.
// Words painted into a picture first are not read. WCAG's exemptions hold: the text of a disabled
// control (not a label disabled alone), text under a modal cover, logotypes, punctuation alone, symbols
// and words painted clear.
GalleryFindings lowContrastTexts(QWidget &root);

// No widget is drawn shorter than the least height a layout would give it at its width (its layout's
// minimum, its own height for its width, or its minimum size): a host that measured it before its
// content grew, or placed it by hand, squeezes or cuts it. Only the outermost squeezed widget is named.
GalleryFindings squeezedWidgets(QWidget &root);

// Every default push button (the one Return presses) that can be pressed is drawn as the primary button,
// filled in the accent: a style sheet of its own would draw it as any other.
GalleryFindings defaultButtonsNotPrimary(QWidget &root);

// Every settings sheet of the view shows a panel with content at its tab, not the empty page.
GalleryFindings emptySettingsPanels(QWidget &root);

// Every tab of the sheet has a panel in the table (the application's is settingsPanels()).
GalleryFindings tabsWithoutPanel(const SettingsPanelTable &panels);

// All the checks over one view, in the order above.
GalleryFindings checkView(QWidget &root);

// "Class 'objectName' "text"", the text shortened: how a finding names a widget.
QString describeWidget(const QWidget *widget);

} // namespace quillstead::gallery
