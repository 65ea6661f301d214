/*
 * Supplies the pieces from which invite panels are put together: a label that elides as it paints,
 * small widget factories, and helpers that swap a panel's content while its input rows survive.
 * The layout returned by renewContent is what placeKept fills, so the renewal has to come first.
 * refreshSendRow then writes the current state into the field and the pill.
 */
#include "app/Main/Team/InvitePanelParts.h"

#include "app/Main/Team/InvitePill.h"
#include "ui/DesignTokens.h"
#include "ui/Ground.h"
#include "ui/LoadingLine.h"
#include "ui/TextLabel.h"

#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace quillstead {

MiddleElidedLabel::MiddleElidedLabel(const QString &text, const QFont &font, const QColor &colour,
                                     const QString &objectName, QWidget *parent)
    : QLabel(parent)
{
    setObjectName(objectName);
    setTextFormat(Qt::PlainText);
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, colour);
    setPalette(colours);
    setText(text);
    setAccessibleDescription(text);
    // Ignored lets the layout make the label narrower than its text, which is when paintEvent
    // elides; the height stays at the hint.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

// QLabel's own hint would hold the row at the full width of the text. Zero width lets a long text
// give way to its neighbours.
QSize MiddleElidedLabel::minimumSizeHint() const
{
    return {0, fontMetrics().height()};
}

void MiddleElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    const QRect area = contentsRect();
    // The shortened text is worked out from the current width on each paint and is not stored, so
    // a resize needs no extra handling.
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width()));
}

namespace InvitePanelParts {

QWidget *divider(QWidget *parent)
{
    auto *rule = new QWidget(parent);
    rule->setObjectName(QStringLiteral("divider"));
    rule->setFixedHeight(1);
    setGround(rule, AppColor::hairline());
    return rule;
}

QLineEdit *emailField(const QString &objectName, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setAccessibleName(QStringLiteral("Email address"));
    field->setPlaceholderText(QStringLiteral("name@company.com"));
    field->setFont(AppFont::geist(12));
    field->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    return field;
}

QVBoxLayout *renewContent(QWidget &panel, QVBoxLayout &column, QWidget *&content, std::initializer_list<QWidget *> kept,
                          int spacing)
{
    // Kept rows may be children of the old content, so they must move out before it is deleted, or
    // they would be destroyed with it.
    for (QWidget *row : kept) {
        row->hide();
        row->setParent(&panel);
    }
    if (content) {
        column.removeWidget(content);
        // Deletion waits for the event loop; without hiding, the old content could still be seen
        // beside the new one until then.
        content->hide();
        content->deleteLater();
    }
    // `content` is a reference to the caller's pointer, so the caller holds the new widget from
    // here on. A null pointer, as on a first call, just skips the removal above.
    content = new QWidget(&panel);
    auto *items = new QVBoxLayout(content);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(spacing);
    column.addWidget(content);
    return items;
}

void placeKept(QVBoxLayout &items, QWidget &row)
{
    // The layout's parent widget is the content made by renewContent. Changing the parent hides a
    // widget, and renewContent hid the row as well, so show() has to come last.
    row.setParent(items.parentWidget());
    items.addWidget(&row);
    row.show();
}

QWidget *loadingIndicator(const QString &text, const QString &objectName, QWidget *parent)
{
    return new LoadingLine(text, objectName, parent, 14);
}

QLabel *errorLine(const QString &text, const QString &objectName, QWidget *parent)
{
    return textLabel(text, AppFont::geist(12), AppColor::dangerFg(), objectName, parent);
}

void refreshSendRow(QLineEdit &field, InvitePill &pill, const QString &email, bool busy, const QString &idleTitle)
{
    // Only a text from elsewhere is written: the field keeps its cursor while the user types.
    if (field.text() != email)
        field.setText(email);
    pill.setTitle(busy ? QStringLiteral("Sending…") : idleTitle);
    // Both conditions must hold: "ana" leaves the pill disabled, "ana@x" enables it, and "ana@x"
    // while busy disables it again.
    pill.setEnabled(!busy && canSendTo(email));
}

} // namespace InvitePanelParts

} // namespace quillstead
