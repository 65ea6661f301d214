#include "tools/gallery/GalleryChecks.h"
#include "tools/gallery/GalleryChecksGeometry.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QLayout>
#include <QWidget>

#include <set>

namespace quillstead::gallery {

namespace {

// Layout rounds heights to whole pixels: a pixel short is no squeeze.
constexpr int slack = 1;

// The least height a layout would give the widget at its width: what its own layout needs at least,
// its height for its width when it measures itself (unless it holds a scroll area: what scrolls in it
// needs no height of its own), or its minimum size.
int leastHeight(const QWidget &widget)
{
    const QSizePolicy policy = widget.sizePolicy();
    if (policy.verticalPolicy() == QSizePolicy::Ignored)
        return widget.minimumHeight();
    int least = 0;
    if (const QLayout *layout = widget.layout()) {
        least = layout->hasHeightForWidth() ? layout->totalMinimumHeightForWidth(widget.width())
                                            : layout->totalMinimumSize().height();
    } else if (widget.hasHeightForWidth() && !widget.findChild<QAbstractScrollArea *>()) {
        least = widget.heightForWidth(widget.width());
    } else {
        least = widget.minimumSizeHint().height();
    }
    // An explicit minimum wins over what the widget measures, as in a layout.
    if (widget.minimumHeight() > 0)
        least = widget.minimumHeight();
    return std::min(least, widget.maximumHeight());
}

} // namespace

GalleryFindings squeezedWidgets(QWidget &root)
{
    GalleryFindings findings;
    std::set<const QWidget *> squeezed;
    for (QWidget *widget : shownWidgets(root)) {
        // A label's cut is its text's (cutTexts); a picture's height for its width is no need.
        if (widget == &root || qobject_cast<QLabel *>(widget))
            continue;
        // Only the outermost squeezed widget is the fault; what it holds is squeezed because of it.
        bool underSqueezed = false;
        for (const QWidget *at = widget->parentWidget(); at && at != &root; at = at->parentWidget())
            underSqueezed = underSqueezed || squeezed.contains(at);
        if (underSqueezed)
            continue;
        // A scroll area sizes its viewport and bars to itself; what scrolls inside is looked at.
        if (qobject_cast<QAbstractScrollArea *>(widget->parentWidget()))
            continue;
        const int least = leastHeight(*widget);
        if (widget->height() + slack >= least)
            continue;
        squeezed.insert(widget);
        findings.push_back({describeWidget(widget),
                            QStringLiteral("it is drawn %1 px tall and needs at least %2 at "
                                           "its width %3: it is squeezed or cut")
                                .arg(widget->height())
                                .arg(least)
                                .arg(widget->width())});
    }
    return findings;
}

} // namespace quillstead::gallery
