/*
 * Builds the shared parts of list and explainer panels: header, error page, scrolling list and
 * text page. Each builder returns a struct of pointers to the parts a panel changes later, and
 * names built from the caller's prefix tell one panel's header and error parts from another's. Two
 * helpers cover a panel's life around them: one runs a load at the first show, the other empties a
 * layout before it is filled again.
 */
#include "app/Settings/Panels/PanelWidgets.h"

#include "app/Main/Design/GlyphButton.h"
#include "app/Main/Design/LoadFailedRow.h"
#include "app/Settings/SettingsPanelScroll.h"
#include "app/Settings/SettingsSection.h"
#include "ui/ActivitySpinner.h"
#include "ui/DesignTokens.h"
#include "ui/ScrollAreaAccess.h"
#include "ui/TextLabel.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace quillstead {

namespace {

// Removes itself after the first Show of the widget it watches.
class FirstShow final : public QObject
{
public:
    // Being a child of the view, the filter goes with it; a view that is never shown never runs
    // its load.
    FirstShow(QWidget *view, std::function<void()> load)
        : QObject(view) // parent: the view
        , m_load(std::move(load))
    {
        view->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            // Removed before the load runs, so a further Show, even one caused by the load itself,
            // cannot start it twice.
            watched->removeEventFilter(this);
            // Moved to a local because the load may destroy the view, and this child object with
            // it; the function being run must not be a member then. Nothing after the call touches
            // a member.
            const std::function<void()> load = std::move(m_load);
            deleteLater();
            load();
        }
        // The event is only watched: false lets the view handle its Show as usual.
        return false;
    }

private:
    std::function<void()> m_load;
};

} // namespace

QLabel *PanelWidgets::heading(const QString &text, const QString &objectName, QWidget *parent)
{
    return textLabel(text, settingsCaptionFont(10.5), AppColor::muted(), objectName, parent);
}

QLabel *PanelWidgets::wrapped(const QString &text, qreal size, const QColor &colour, const QString &objectName,
                              QWidget *parent)
{
    QLabel *label = textLabel(text, AppFont::geist(size), colour, objectName, parent);
    label->setWordWrap(true);
    return label;
}

GlyphButton *PanelWidgets::circleButton(const QString &symbol, qreal symbolSize, const QString &accessibleName,
                                        const QString &objectName, QWidget *parent)
{
    // A size of 12, as the refresh button uses, gives a side of 24 and a half of 12.0.
    const int side = int(std::ceil(symbolSize)) + 12;
    auto *button = new GlyphButton(
        GlyphButton::Look{symbol, symbolSize, AppColor::muted(), AppColor::soft(), side / 2.0}, side, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(accessibleName);
    return button;
}

PanelWidgets::ListHeader PanelWidgets::listHeader(const QString &title, const QString &intro, const QString &prefix,
                                                  QWidget *parent)
{
    ListHeader header;
    // Created without a parent, so the caller has to add it to a layout of its own; the widgets in
    // it already belong to the parent passed in.
    header.layout = new QHBoxLayout;
    header.layout->setContentsMargins(28, 24, 28, 16);
    header.layout->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(10);
    texts->addWidget(heading(title, prefix + QStringLiteral("Heading"), parent));
    texts->addWidget(wrapped(intro, 13, AppColor::muted(), prefix + QStringLiteral("Intro"), parent));
    // The stretch of 1 gives the texts all the spare width, which keeps the spinner and the
    // refresh button at the far edge.
    header.layout->addLayout(texts, 1);
    header.spinner = new ActivitySpinner(14, parent);
    header.spinner->setObjectName(prefix + QStringLiteral("Spinner"));
    header.layout->addWidget(header.spinner, 0, Qt::AlignTop);
    header.refresh = circleButton(QStringLiteral("arrow.clockwise"), 12, QStringLiteral("Refresh"),
                                  prefix + QStringLiteral("Refresh"), parent);
    header.refresh->setToolTip(QStringLiteral("Refresh"));
    header.layout->addWidget(header.refresh, 0, Qt::AlignTop);
    return header;
}

PanelWidgets::ErrorPage PanelWidgets::errorPage(const QString &title, const QString &prefix, QWidget *parent)
{
    ErrorPage error;
    error.page = new QWidget(parent);
    auto *column = new QVBoxLayout(error.page);
    column->setContentsMargins(28, 0, 28, 0);
    column->setSpacing(10);
    column->addWidget(textLabel(title, AppFont::geist(13, QFont::Medium), AppColor::fg(),
                                prefix + QStringLiteral("ErrorTitle"), error.page));
    // Starts with an empty reason; the caller fills it in through error.text, which points at the
    // label inside this row.
    error.failure = new LoadFailedRow(QString(), prefix, error.page);
    error.text = error.failure->reasonLabel();
    column->addWidget(error.failure);
    column->addStretch(1);
    return error;
}

PanelWidgets::ListScroll PanelWidgets::listScroll(const QString &objectName, const QString &accessibleName,
                                                  QWidget *parent)
{
    ListScroll list;
    list.scroll = new QScrollArea(parent);
    list.scroll->setObjectName(objectName);
    list.scroll->setAccessibleName(accessibleName);
    ScrollAreaAccess::holdControls(*list.scroll);
    // The page follows the width of the viewport, which suits the horizontal bar being off:
    // content that is too wide could not be reached by a scroll bar.
    list.scroll->setWidgetResizable(true);
    list.scroll->setFrameShape(QFrame::NoFrame);
    list.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget;
    list.column = new QVBoxLayout(page);
    list.column->setContentsMargins(28, 0, 28, 20);
    list.column->setSpacing(0);
    // The rows have a widget and layout of their own inside the column, so they can be cleared and
    // refilled without disturbing anything else a panel adds to the column.
    list.rows = new QWidget(page);
    list.rowsLayout = new QVBoxLayout(list.rows);
    list.rowsLayout->setContentsMargins(0, 0, 0, 0);
    list.rowsLayout->setSpacing(0);
    list.column->addWidget(list.rows);
    list.scroll->setWidget(page); // owns the page
    return list;
}

PanelWidgets::ExplainerPage PanelWidgets::explainerPage(QWidget *panel, const QString &heading,
                                                        const QString &headingName, const QString &text,
                                                        const QString &textName)
{
    ExplainerPage built;
    // Installs the panel's layout, so the panel must not have one yet.
    auto *outer = new QVBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    built.scroll = new SettingsPanelScroll(24, panel);
    outer->addWidget(built.scroll);
    // Returned without a parent and not yet placed in built.scroll; the caller has to add it there
    // once it is filled.
    built.page = new QWidget;
    built.column = new QVBoxLayout(built.page);
    built.column->setContentsMargins(0, 0, 0, 0);
    built.column->setSpacing(24);
    built.explainer = new QVBoxLayout;
    built.explainer->setSpacing(10);
    // Qualified because the parameter named heading hides the function of that name.
    built.explainer->addWidget(PanelWidgets::heading(heading, headingName));
    built.explainer->addWidget(PanelWidgets::wrapped(text, 13, AppColor::fgSoft(), textName));
    // Adding the layout to the column also gives the two labels, made without a parent, the page
    // as theirs.
    built.column->addLayout(built.explainer);
    return built;
}

void PanelWidgets::loadWhenFirstShown(QWidget *view, std::function<void()> load)
{
    // Not a leak: the filter is a child of the view and deletes itself after its one run. Call
    // this before the view is shown, or the load waits for the next Show.
    new FirstShow(view, std::move(load));
}

void PanelWidgets::clearLater(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *gone = item->widget()) {
            // Hidden at once, since deletion waits for the event loop and the old widget would
            // otherwise stay visible among its replacements. The delay also lets a widget be
            // cleared from within its own signal.
            gone->hide();
            gone->deleteLater();
        }
        // takeAt hands over the item, which must be freed here; this does not delete the widget. A
        // spacer has no widget and ends with its item.
        delete item;
    }
}

} // namespace quillstead
