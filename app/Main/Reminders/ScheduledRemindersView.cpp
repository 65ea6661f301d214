/*
 * Fills one column with a header and one of three panes: a busy bar, an empty text or a scrolled
 * list of rows. Showing the view and pressing the button both lead to refresh, which starts a
 * detached coroutine; that waits for the centre's pending requests, turns them into items and
 * hands them to publish. publish rebuilds the rows and picks the pane. The busy bar belongs to the
 * time before the first answer; later reads leave the old rows up until theirs arrives.
 */
#include "app/Main/Reminders/ScheduledRemindersView.h"

#include "app/Main/Design/AppScrollView.h"
#include "app/Main/Design/GlyphButton.h"
#include "core/Actions/Appliers/LocalNotificationCenter.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Coding/DateTexts.h"
#include "ui/DesignTokens.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QShowEvent>
#include <QTimeZone>
#include <QVBoxLayout>

namespace quillstead {

namespace {

// The arguments are taken by value because the coroutine outlives the call that starts it, and its
// frame keeps the copies across the wait. publish is private to the view, so it comes in as a
// callback built inside a member function.
QCoro::Task<void> readPending(
    QPointer<ScheduledRemindersView> view, LocalNotificationCenter *center,
    std::function<void(ScheduledRemindersView *, QList<ReminderViewRules::ScheduledItem>)> done)
{
    // With no centre the list stays empty and is still published, so the view ends on the empty
    // text instead of a bar that never stops.
    QList<LocalNotificationRequest> requests;
    if (center)
        requests = co_await center->pendingRequests();
    // The view can be destroyed during the wait; the QPointer is then null and the answer is
    // dropped.
    if (!view)
        co_return;
    // The clock and zone are read after the wait, so the items are worked out for the moment the
    // answer is in.
    done(view.data(), ReminderViewRules::scheduledItems(requests, Clock::shared().now(), QTimeZone::systemTimeZone()));
}

} // namespace

// The fallback is resolved once, here; a centre registered later is not picked up by this view.
// readPending checks the pointer for null.
ScheduledRemindersView::ScheduledRemindersView(LocalNotificationCenter *center, QWidget *parent)
    : QWidget(parent)
    , m_center(center ? center : LocalNotificationCenter::registered())
{
    setObjectName(QStringLiteral("scheduledRemindersView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(28, 24, 28, 16);
    header->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(10);
    texts->addWidget(textLabel(QStringLiteral("SCHEDULED REMINDERS"), AppFont::geistMono(10.5), AppColor::muted(),
                               QStringLiteral("scheduledRemindersEyebrow"), this));
    QLabel *about = textLabel(QStringLiteral("Everything Ondi has queued up for you, soonest first. Delivery channel "
                                             "and time are shown per reminder."),
                              AppFont::geist(13), AppColor::muted(), {}, this);
    about->setWordWrap(true);
    texts->addWidget(about);
    header->addLayout(texts, 1);
    m_refresh
        = new GlyphButton({QStringLiteral("arrow.clockwise"), 12, AppColor::muted(), AppColor::soft(), 12}, 24, this);
    m_refresh->setObjectName(QStringLiteral("scheduledRemindersRefresh"));
    m_refresh->setToolTip(QStringLiteral("Refresh"));
    m_refresh->setAccessibleName(QStringLiteral("Refresh"));
    connect(m_refresh, &QAbstractButton::clicked, this, &ScheduledRemindersView::refresh);
    header->addWidget(m_refresh, 0, Qt::AlignTop);
    column->addLayout(header);

    auto *progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("scheduledRemindersProgress"));
    // An equal minimum and maximum of 0 puts QProgressBar in its busy mode, as the read has no
    // measurable progress.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumWidth(120);
    m_progress = progress;
    // The bar, the empty text and the list each have stretch 1, and a hidden widget takes no room
    // in a layout, so whichever is visible gets the space under the header.
    column->addWidget(m_progress, 1, Qt::AlignCenter);

    m_empty
        = textLabel(QStringLiteral("No reminders scheduled. Ask Ondi to remind you about something and it'll show up "
                                   "here."),
                    AppFont::geist(13), AppColor::muted(), QStringLiteral("scheduledRemindersEmpty"), this);
    m_empty->setWordWrap(true);
    m_empty->setContentsMargins(28, 0, 28, 0);
    m_empty->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    column->addWidget(m_empty, 1);

    auto *content = new QWidget;
    m_rows = new QVBoxLayout(content);
    m_rows->setContentsMargins(28, 0, 28, 20);
    m_rows->setSpacing(0);
    m_list = new AppScrollView(ScrollerChrome::automatic, content, this);
    m_list->setObjectName(QStringLiteral("scheduledRemindersList"));
    m_list->setAccessibleName(QStringLiteral("Scheduled reminders"));
    column->addWidget(m_list, 1);
    // publish sets m_loaded and shows the empty text, so the lines after it must put the loading
    // state back. In the other order the view would claim there are no reminders before it had
    // read them.
    publish({});
    m_loaded = false;
    m_empty->hide();
    m_list->hide();
    m_progress->show();
}

void ScheduledRemindersView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as a restored window, and start no
    // new read.
    if (!event->spontaneous())
        refresh();
}

void ScheduledRemindersView::refresh()
{
    detach(readPending(QPointer<ScheduledRemindersView>(this), m_center,
                       [](ScheduledRemindersView *view, QList<ReminderViewRules::ScheduledItem> items) {
                           view->publish(std::move(items));
                       }),
           "ScheduledRemindersView.refresh");
}

void ScheduledRemindersView::publish(QList<ReminderViewRules::ScheduledItem> items)
{
    m_items = std::move(items);
    m_loaded = true;
    // takeAt passes ownership of the layout item to the caller but not of its widget, so the two
    // are freed separately. Two reminders leave five items: two rows, two dividers and the closing
    // stretch, which has no widget.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const QLocale locale;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    for (const ReminderViewRules::ScheduledItem &item : std::as_const(m_items)) {
        // The row has no parent until m_rows adds it, which puts it under the scrolled content;
        // its labels are children of the row and go with it.
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("scheduledReminderRow"));
        auto *rowColumn = new QVBoxLayout(row);
        rowColumn->setContentsMargins(0, 10, 0, 10);
        rowColumn->setSpacing(4);
        QLabel *body = textLabel(item.body, AppFont::geist(13, QFont::Medium), AppColor::fg(),
                                 QStringLiteral("scheduledReminderBody"), row);
        body->setWordWrap(true);
        rowColumn->addWidget(body);
        auto *meta = new QHBoxLayout;
        meta->setSpacing(8);
        meta->addWidget(textLabel(ReminderViewRules::channelLabel(item.channel), AppFont::geist(11.5),
                                  AppColor::muted2(), QStringLiteral("scheduledReminderChannel"), row));
        // An item without a fire date shows its channel alone, with no separator dot left hanging.
        if (item.fireDate) {
            meta->addWidget(textLabel(QStringLiteral("\u00B7"), font(), AppColor::muted2(), {}, row));
            meta->addWidget(textLabel(DateTexts::mediumDateTime(*item.fireDate, locale, zone), AppFont::geist(11.5),
                                      AppColor::muted(), QStringLiteral("scheduledReminderTime"), row));
        }
        meta->addStretch(1);
        rowColumn->addLayout(meta);
        m_rows->addWidget(row);
        auto *divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: rgba(0,0,0,0.07);"));
        m_rows->addWidget(divider);
    }
    // Keeps a short list at the top. It is added anew on each call because the loop above removed
    // the former one.
    m_rows->addStretch(1);
    m_progress->hide();
    m_empty->setVisible(m_items.isEmpty());
    m_list->setVisible(!m_items.isEmpty());
}

} // namespace quillstead
