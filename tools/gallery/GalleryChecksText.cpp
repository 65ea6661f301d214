#include "tools/gallery/GalleryChecks.h"
#include "tools/gallery/GalleryChecksGeometry.h"

#include "app/Main/Team/InvitePanelParts.h"
#include "app/Main/Thread/ExpandableText.h"
#include "app/Main/Thread/SelfSizingTextView.h"
#include "ui/LineLimitedText.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>

namespace quillstead::gallery {

namespace {

// Layout rounds text sizes to whole pixels: a pixel short is no cut.
constexpr int slack = 1;

QString sizeText(QSize size)
{
    return QStringLiteral("%1×%2").arg(std::max(0, size.width())).arg(std::max(0, size.height()));
}

bool shorter(QSize has, QSize needs)
{
    return has.width() + slack < needs.width() || has.height() + slack < needs.height();
}

void cut(GalleryFindings &findings, const QWidget &widget, QSize needs, QSize has)
{
    findings.push_back({describeWidget(&widget),
                        QStringLiteral("its text needs %1 and has %2: it is cut without an ellipsis")
                            .arg(sizeText(needs), sizeText(has))});
}

// The views that shorten their own text to their size.
bool elidesByDesign(const QLabel &label)
{
    if (qobject_cast<const MiddleElidedLabel *>(&label))
        return true;
    // Held to its first lines under an "Expand" button.
    const auto *expandable = qobject_cast<const ExpandableText *>(label.parentWidget());
    return expandable && expandable->isTruncated() && expandable->toggleButton()->isVisible();
}

void checkLabel(const QLabel &label, const QWidget &root, GalleryFindings &findings)
{
    if (elidesByDesign(label))
        return;
    // No ellipsis is excused here: a label never elides, and one cut shows the start of its text, so an
    // ellipsis at its end shows only when the text fits.
    const std::optional<LabelText> text = labelText(label);
    if (!text)
        return;
    const QSize has = (text->drawn & text->box & visiblePart(label, root, ScrolledAway::shown)).size();
    if (shorter(has, text->needed))
        cut(findings, label, text->needed, has);
}

// Views that lay out their own lines: their height for their width is what their text needs (a view
// that elides counts its shortened lines only).
void checkSelfSizing(const QWidget &view, const QWidget &root, GalleryFindings &findings)
{
    const QSize needs(view.width(), view.heightForWidth(view.width()));
    const QSize has = visiblePart(view, root, ScrolledAway::shown).size();
    if (shorter(has, needs))
        cut(findings, view, needs, has);
}

void checkTextEdit(const QAbstractScrollArea &edit, const QSizeF &document, GalleryFindings &findings)
{
    // A scroll bar the view may show reaches the rest.
    const QSize viewport = edit.viewport()->size();
    const bool tall
        = edit.verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && document.height() > viewport.height() + slack;
    const bool wide
        = edit.horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && document.width() > viewport.width() + slack;
    if (tall || wide)
        cut(findings, edit, document.toSize(), viewport);
}

// Qt's own buttons draw their text centred in their box and clip what does not fit.
void checkButton(const QAbstractButton &button, const QWidget &root, GalleryFindings &findings)
{
    if (button.text().isEmpty())
        return;
    const auto *tool = qobject_cast<const QToolButton *>(&button);
    if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return;
    QSize needs = button.fontMetrics().size(Qt::TextShowMnemonic, button.text());
    if (!button.icon().isNull())
        needs.rwidth() += button.iconSize().width() + 4;
    const QStyle *style = button.style();
    if (qobject_cast<const QCheckBox *>(&button))
        needs.rwidth() += style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &button)
            + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &button);
    else if (qobject_cast<const QRadioButton *>(&button))
        needs.rwidth() += style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, &button)
            + style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, &button);
    // Qt's buttons paint over their contents margins.
    const QSize has = visiblePart(button, root, ScrolledAway::shown).size();
    if (shorter(has, needs))
        cut(findings, button, needs, has);
}

} // namespace

GalleryFindings cutTexts(QWidget &root)
{
    GalleryFindings findings;
    for (QWidget *widget : shownWidgets(root)) {
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            checkLabel(*label, root, findings);
        } else if (const auto *lines = qobject_cast<const LineLimitedText *>(widget)) {
            if (!lines->text().isEmpty())
                checkSelfSizing(*lines, root, findings);
        } else if (const auto *view = qobject_cast<const SelfSizingTextView *>(widget)) {
            if (!view->plainText().isEmpty())
                checkSelfSizing(*view, root, findings);
        } else if (const auto *edit = qobject_cast<const QTextEdit *>(widget)) {
            if (!edit->document()->isEmpty())
                checkTextEdit(*edit, edit->document()->size(), findings);
        } else if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget)) {
            if (!plain->document()->isEmpty()) {
                // Its document counts lines, not pixels.
                const qreal lineHeight = plain->fontMetrics().lineSpacing();
                const QSizeF size = plain->document()->size();
                checkTextEdit(*plain, {size.width(), size.height() * lineHeight}, findings);
            }
        } else if (isQtButton(*widget)) {
            checkButton(*static_cast<const QAbstractButton *>(widget), root, findings);
        }
    }
    return findings;
}

} // namespace quillstead::gallery
