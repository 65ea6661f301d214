/*
 * Builds the expandable details of a helper and the chevron button that stands for their open or
 * closed state. The panel is assembled once, in its constructor, from the parts of the detail that
 * have content; it keeps no link to the detail, so changed data needs a new panel. The chevron and
 * the panel don't know each other: whoever handles the chevron's click has to show or hide the
 * panel and call `setExpanded` to match.
 */
#include "app/Main/Helpers/HelperDetailPanel.h"

#include "app/Main/Helpers/HelperPills.h"
#include "ui/DesignTokens.h"
#include "ui/RoleAccessible.h"
#include "ui/SymbolTextButton.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quillstead {

namespace {

// A missing text and an empty one are treated alike, while one made up of blanks counts as
// content. The constructor dereferences the optionals on the strength of this check.
bool shown(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

QLabel *caption(const QString &text, const QString &name, QWidget *parent)
{
    return captionLabel(text.toUpper(), 9.5, 0.5, AppColor::muted2(), name, parent);
}

// `name` is the stem for the object names of the parts: "detailWhen" gives "detailWhenCaption" and
// "detailWhenText".
QWidget *block(const QString &title, const QString &body, const QString &name, QWidget *parent)
{
    auto *box = new QWidget(parent); // parent: the panel
    box->setObjectName(name);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(caption(title, name + QStringLiteral("Caption"), box));
    QLabel *text = textLabel(body, AppFont::geist(12.5), AppColor::fgSoft(), name + QStringLiteral("Text"), box);
    text->setWordWrap(true);
    // Lets the user mark the text with the mouse and copy it.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(text);
    return box;
}

} // namespace

// Mirrors the conditions under which the constructor adds its sections, so a new section has to be
// added in both places. The edit action doesn't count: a detail with nothing but `onEdit` has no
// content by this test, though a panel made from it would show the button.
bool HelperDetail::hasContent() const
{
    return shown(whenToUse) || shown(instructions) || shown(schedule) || !triggers.isEmpty();
}

HelperDetailPanel::HelperDetailPanel(HelperDetail detail, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("helperDetailPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 13, 0, 0);
    column->setSpacing(12);
    if (shown(detail.whenToUse))
        column->addWidget(
            block(QStringLiteral("When I use this"), *detail.whenToUse, QStringLiteral("detailWhen"), this));
    if (shown(detail.instructions))
        column->addWidget(block(QStringLiteral("What I do"), *detail.instructions, QStringLiteral("detailWhat"), this));
    if (shown(detail.schedule))
        column->addWidget(block(QStringLiteral("Schedule"), *detail.schedule, QStringLiteral("detailSchedule"), this));
    if (!detail.triggers.isEmpty()) {
        auto *box = new QWidget(this);
        box->setObjectName(QStringLiteral("detailTriggers"));
        auto *stack = new QVBoxLayout(box);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(5);
        stack->addWidget(caption(QStringLiteral("Triggers"), QStringLiteral("detailTriggersCaption"), box));
        auto *row = new QHBoxLayout;
        row->setSpacing(5);
        // `mid` copes with shorter lists by returning what there is. Triggers beyond the limit are
        // left out without any sign of it, which bounds a row that cannot wrap.
        for (const QString &trigger : detail.triggers.mid(0, maxTriggers))
            row->addWidget(new OutlinePill(trigger, AppFont::geistMono(10), AppColor::fgSoft(), QMargins(6, 1, 6, 1),
                                           box, {Qt::transparent, AppColor::hairlineStrong(), -1}));
        // Takes up the spare width, so the pills stay together at the left.
        row->addStretch(1);
        stack->addLayout(row);
        column->addWidget(box);
    }
    // Without a callback there is no button at all, rather than a disabled one.
    if (detail.onEdit) {
        auto *edit
            = new FramedSymbolButton({.leadingSymbol = QStringLiteral("pencil"),
                                      .leadingSize = 11,
                                      .textFont = AppFont::geist(12, QFont::Medium),
                                      .colour = AppColor::fgSoft(),
                                      .spacing = 6},
                                     {Qt::transparent, AppColor::hairlineStrong(), 8}, QMargins(12, 6, 12, 6), this);
        edit->setText(QStringLiteral("Edit"));
        edit->setObjectName(QStringLiteral("detailEdit"));
        edit->setAccessibleName(QStringLiteral("Edit"));
        // Captures its own copy of the callback, because `detail` is a parameter and is gone once
        // the constructor returns.
        connect(edit, &QAbstractButton::clicked, this, [onEdit = detail.onEdit] { onEdit(); });
        column->addWidget(edit, 0, Qt::AlignLeft);
    }
}

// Draws the dividing line in the top pixel row, inside the 13 px margin the layout leaves free, so
// no section covers it.
void HelperDetailPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), AppColor::hairline());
}

// Starts out collapsed; the symbol and texts here must agree with what `setExpanded(false)` sets,
// or the button would look different after being opened and closed once.
DisclosureChevron::DisclosureChevron(QWidget *parent)
    : GlyphButton({.symbol = QStringLiteral("chevron.right"),
                   .symbolSize = 11,
                   .symbolColour = AppColor::muted2(),
                   .fill = AppColor::softer(),
                   .radius = 13},
                  26, parent)
{
    setObjectName(QStringLiteral("disclosureChevron"));
    setToolTip(QStringLiteral("Read details"));
    setAccessibleName(QStringLiteral("Read details"));
    RoleAccessible::readAsDisclosure(*this, false);
}

// Updates the button's own appearance and accessibility and leaves the opening of details to the
// caller.
void DisclosureChevron::setExpanded(bool expanded)
{
    m_expanded = expanded;
    // Works on a copy of the current look and swaps the symbol, so size, colours and radius stay
    // as the constructor set them.
    GlyphButton::Look look = this->look();
    look.symbol = expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
    setLook(look);
    // The text names what a click will do, not the present state: an expanded chevron reads "Hide
    // details". The state itself reaches screen readers through the disclosure role below.
    const QString tip = expanded ? QStringLiteral("Hide details") : QStringLiteral("Read details");
    setToolTip(tip);
    setAccessibleName(tip);
    RoleAccessible::readAsDisclosure(*this, expanded);
}

} // namespace quillstead
