/*
 * Shows one task as a row, with status dot, title, details, due time and buttons, and turns clicks
 * into the callbacks held in its inputs. The content is not updated piece by piece: setInputs, arm
 * and disarm change the state and build() then replaces the whole content widget. A task from an
 * outside provider is completed in two steps, since its check only arms the card and a second
 * button confirms; the card disarms after a time, when the pointer leaves, or when the connection
 * needs mending. The bucket from TaskRules colours the dot, the border and the due phrase, and
 * face() tells build whether the action shown has changed and may fade in.
 */
#include "app/Main/Tasks/TaskCard.h"

#include "app/Main/Design/BrandGlyphs.h"
#include "app/Main/Design/ChannelMark.h"
#include "app/Main/Design/GlyphButton.h"
#include "app/Main/Design/PlainTextButton.h"
#include "app/Main/Design/ScreenMotion.h"
#include "app/Main/Design/ScreenSectionHead.h"
#include "app/Main/Design/TintedPill.h"
#include "app/Services/Desktop/ExternalOpener.h"
#include "core/Actions/Integrations/IntegrationsCatalog.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Coding/DateTexts.h"
#include "ui/DesignTokens.h"
#include "ui/OpacityFade.h"
#include "ui/TextLabel.h"

#include <QClipboard>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QTimeZone>
#include <QVBoxLayout>

namespace quillstead {

namespace {

using TintedPill::css;

// Text that opens its address on a click when it has one, underlined in the hover colour while the
// pointer is over it; without an address it is plain text.
class LinkText final : public QLabel
{
public:
    // The text is set to plain, so markup in a task's title or key shows as written instead of
    // being rendered. The last call puts on the resting colour.
    LinkText(const QString &text, std::optional<QUrl> url, QColor colour, QColor hoverColour, QWidget *parent)
        : QLabel(text, parent)
        , m_url(std::move(url))
        , m_colour(std::move(colour))
        , m_hover(std::move(hoverColour))
    {
        setTextFormat(Qt::PlainText);
        if (m_url)
            setCursor(Qt::PointingHandCursor);
        paint(false);
    }
    std::function<void(bool)> onHover;

protected:
    void enterEvent(QEnterEvent *event) override
    {
        QLabel::enterEvent(event);
        if (m_url)
            paint(true);
    }
    void leaveEvent(QEvent *event) override
    {
        QLabel::leaveEvent(event);
        if (m_url)
            paint(false);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QLabel::mouseReleaseEvent(event);
        if (m_url)
            ExternalOpener::openWebLink(*m_url);
    }

private:
    // Starts from the label's current font and changes the underline alone, so a font set after
    // construction, such as the struck-out bold title, survives each hover.
    void paint(bool hovering)
    {
        QFont f = font();
        f.setUnderline(hovering);
        setFont(f);
        QPalette p = palette();
        p.setColor(QPalette::WindowText, hovering ? m_hover : m_colour);
        setPalette(p);
        if (onHover)
            onHover(hovering);
    }
    std::optional<QUrl> m_url;
    QColor m_colour;
    QColor m_hover;
};

std::optional<QUrl> httpsLink(const QString &text)
{
    if (!text.startsWith(QLatin1String("https://")))
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

// Both parameters are taken by value because the coroutine goes on after arm() has returned, and
// its frame must hold its own copies.
QCoro::Task<void> disarmLater(QPointer<TaskCard> card, CancellationToken token)
{
    co_await Clock::shared().sleep(TaskCard::armWindow, token);
    // Either test alone is not enough: the token tells that this arming was ended or replaced
    // while the card lives on, and the pointer tells that the card is gone.
    if (token.isCancelled() || !card)
        co_return;
    card->disarm();
}

// The provider's mark: the channel mark for linear, the brand glyph for attio, else a letter badge.
QWidget *providerMark(const QString &provider, const QString &name, const std::optional<QString> &brandHex,
                      QWidget *parent)
{
    const QColor colour
        = QColor::fromRgb(IntegrationsCatalog::color(brandHex.value_or(IntegrationsCatalog::fallbackColorHex)));
    QWidget *mark = nullptr;
    if (provider == QLatin1String("linear")) {
        mark = new ChannelMark(ThreadChannel::linear, 12, parent);
    } else if (provider == QLatin1String("attio")) {
        mark = new GlyphIcon(BrandGlyph::attio, QString(), 12 / 1.15, QFont::Medium, colour, parent);
    } else {
        // Without a display name the provider's identifier gives the letter: "notes" becomes "N".
        const QString source = name.isEmpty() ? provider : name;
        auto *badge = new QLabel(source.left(1).toUpper(), parent);
        badge->setFixedSize(12, 12);
        badge->setAlignment(Qt::AlignCenter);
        QFont font = AppFont::system(7.5, QFont::Bold);
        badge->setFont(font);
        badge->setStyleSheet(
            QStringLiteral("QLabel { color: white; background: %1; border-radius: 3px; }").arg(css(colour)));
        mark = badge;
    }
    mark->setObjectName(QStringLiteral("taskProviderMark"));
    mark->setAccessibleName(name);
    return mark;
}

} // namespace

// The colour is static because a reference to it is handed out; it is made on the first call and
// lasts as long as the program.
const QColor &TaskCard::urgentOrange()
{
    static const QColor colour(234, 115, 23);
    return colour;
}

// The layout has to be there before build(), which adds the content widget to it. Its margins are
// zero because the content's own row brings the padding.
TaskCard::TaskCard(Inputs inputs, QWidget *parent)
    : QFrame(parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("taskCard"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    build();
}

// A timer may still be sleeping. Cancelling its token makes disarmLater return without touching
// the card, whenever it wakes.
TaskCard::~TaskCard()
{
    if (m_disarmTask)
        m_disarmTask->cancel();
}

// Callbacks can't be compared, so only their presence counts, as it decides which buttons exist.
// Replacing them without a rebuild works because the click handlers look them up in m_inputs at
// the time of the click. A field added to Inputs that the card shows must join this comparison, or
// a change to it would not appear. An armed card stays armed through a rebuild unless the new
// inputs carry a connection fix.
void TaskCard::setInputs(Inputs inputs)
{
    // A redraw that changed nothing this card shows keeps its widgets (the callbacks are replaced).
    const bool same = inputs.item == m_inputs.item && inputs.completing == m_inputs.completing
        && inputs.providerName == m_inputs.providerName && inputs.providerBrandHex == m_inputs.providerBrandHex
        && inputs.justDone == m_inputs.justDone && inputs.errorMessage == m_inputs.errorMessage
        && inputs.time == m_inputs.time && bool(inputs.onAskOndi) == bool(m_inputs.onAskOndi)
        && bool(inputs.connectionFix) == bool(m_inputs.connectionFix)
        && (!inputs.connectionFix || inputs.connectionFix->label == m_inputs.connectionFix->label);
    m_inputs = std::move(inputs);
    if (!same)
        build();
}

// Empty for a task that has no outside provider, and for one whose address httpsLink turns down.
std::optional<QUrl> TaskCard::taskLink() const
{
    if (!m_inputs.item.external)
        return std::nullopt;
    return httpsLink(m_inputs.item.external->url);
}

// Measured against the time in the inputs, not against the clock, so the dot, the border and the
// due colour agree until new inputs come.
TaskBucket TaskCard::bucket() const
{
    return TaskRules::bucket(m_inputs.item, m_inputs.time);
}

// A task just completed takes the done colour before its bucket is asked, since the item itself
// may not be marked done yet.
QColor TaskCard::dotColour() const
{
    if (m_inputs.justDone)
        return AppColor::badgeSentFg();
    switch (bucket()) {
    case TaskBucket::overdue:
        return AppColor::accent();
    case TaskBucket::today:
        return AppColor::accentInk();
    case TaskBucket::thisWeek:
        return AppColor::badgeWaitFg();
    case TaskBucket::later:
        return AppColor::muted();
    case TaskBucket::noDeadline:
        return AppColor::muted2();
    case TaskBucket::done:
        return AppColor::badgeSentFg();
    }
    return AppColor::muted2();
}

// Read on each paint, not stored, which is why build() ends with update().
QColor TaskCard::borderColour() const
{
    switch (bucket()) {
    case TaskBucket::overdue:
        return AppColor::faded(AppColor::accent(), 0.45);
    case TaskBucket::today:
        return AppColor::faded(AppColor::accent(), 0.25);
    default:
        return AppColor::hairline();
    }
}

QColor TaskCard::fillColour() const
{
    return m_inputs.item.isDone() ? AppColor::faded(AppColor::soft(), 0.6) : QColor(Qt::white);
}

// Worked out from the clock when the card is built, and it stays as written until the next build.
// A date one second past gives -1000 and reads "Late"; the exact moment gives 0 and still reads
// "Due".
QString TaskCard::dueRelativePhrase(const QDateTime &date) const
{
    const QDateTime now = Clock::shared().now();
    const QString relative = DateTexts::relativeShort(date, now, QLocale(), QTimeZone::systemTimeZone());
    return (now.msecsTo(date) < 0 ? QStringLiteral("Late \u00B7 ") : QStringLiteral("Due ")) + relative;
}

// Builds the menu without showing it; the caller shows it and sees to its deletion. Both entries
// are there even without a link, but disabled. The handlers hold copies of the address, so an open
// menu keeps its target if the card gets new inputs.
QMenu *TaskCard::makeMoreMenu(QWidget *parent) const
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("taskMoreMenu"));
    const std::optional<QUrl> link = taskLink();
    const QString url = m_inputs.item.external ? m_inputs.item.external->url : QString();
    QAction *open = menu->addAction(QStringLiteral("Open in ") + m_inputs.providerName.value_or(QString())
                                    + QStringLiteral(" \u2197"));
    open->setEnabled(link.has_value());
    if (link)
        QObject::connect(open, &QAction::triggered, menu, [target = *link] { ExternalOpener::openWebLink(target); });
    QAction *copy = menu->addAction(QStringLiteral("Copy link"));
    copy->setEnabled(link.has_value());
    QObject::connect(copy, &QAction::triggered, menu, [url] { QGuiApplication::clipboard()->setText(url); });
    return menu;
}

namespace {

// The more button: dots and circle lit while hovered (fading with the hover), darker while its menu
// is open.
void styleMore(GlyphButton *more)
{
    // The hover level lives in a HoverMotion that is a direct child of the button; where none is
    // found, the button is drawn at rest.
    const auto *hover = more->findChild<HoverMotion *>(QString(), Qt::FindDirectChildrenOnly);
    const qreal lit = hover ? hover->level() : 0;
    const bool open = more->property("menuOpen").toBool();
    // The same colour as the lit circle but with alpha 0, so the two ends of the blend differ in
    // opacity alone.
    QColor clear = AppColor::softer();
    clear.setAlpha(0);
    more->setLook({QStringLiteral("ellipsis"), 12,
                   open ? AppColor::fg() : blendColour(AppColor::muted(), AppColor::fg(), lit),
                   open ? TaskCard::moreOpenFill() : blendColour(clear, AppColor::softer(), lit), 12});
}

} // namespace

const QColor &TaskCard::moreOpenFill()
{
    static const QColor colour(220, 220, 232);
    return colour;
}

// Kept in m_animate as well, because each build makes a new more button whose hover has to be told
// again.
void TaskCard::setAnimated(bool animated)
{
    m_animate = animated;
    if (HoverMotion *hover = moreHover())
        hover->setAnimated(animated);
}

// Null when the row has no more button, as for a task without an outside provider.
HoverMotion *TaskCard::moreHover() const
{
    return m_more ? m_more->findChild<HoverMotion *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Replaces everything inside the card. It may run from a click on one of the widgets it replaces,
// so the old content is handed to discardLater and not deleted on the spot. The order matters: the
// armed state is settled first, then the pointers are cleared, then the parts are made as children
// of the new m_content.
void TaskCard::build()
{
    if (m_content)
        discardLater(m_content);
    // Arming offers a completion that cannot succeed while the connection needs mending.
    if (m_inputs.connectionFix) {
        if (m_disarmTask) {
            m_disarmTask->cancel();
            m_disarmTask.reset();
        }
        m_armed = false;
    }
    // These point into the old content, and the code below sets only those it makes again. A null
    // one therefore means that the part is not on the card now.
    m_check = m_open = m_reopen = m_ask = m_more = m_connection = nullptr;
    m_error = m_duePhrase = m_dueDetail = nullptr;
    m_content = new QWidget(this);
    layout()->addWidget(m_content);
    auto *row = new QHBoxLayout(m_content);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);

    auto *dot = new QLabel(m_content);
    dot->setObjectName(QStringLiteral("taskStatusDot"));
    dot->setFixedSize(8, 8);
    dot->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 4px; }").arg(css(dotColour())));
    row->addWidget(dot);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    // Either sign of completion strikes the title out and takes its link away; the issue key in
    // the details line keeps its own.
    const bool done = m_inputs.item.isDone() || m_inputs.justDone;
    const std::optional<QUrl> link = done ? std::nullopt : taskLink();
    auto *title = new LinkText(m_inputs.item.ask, link, done ? AppColor::muted() : AppColor::fg(),
                               AppColor::accentInk(), m_content);
    title->setObjectName(QStringLiteral("taskTitle"));
    QFont titleFont = AppFont::geist(13.5, QFont::DemiBold);
    titleFont.setStrikeOut(done);
    title->setFont(titleFont);
    title->setWordWrap(true);
    if (taskLink())
        title->setToolTip(QStringLiteral("Open in ") + m_inputs.providerName.value_or(QString()));
    m_title = title;
    texts->addWidget(m_title);
    m_meta = makeMeta();
    texts->addWidget(m_meta);
    if (m_inputs.errorMessage) {
        m_error = textLabel(*m_inputs.errorMessage, AppFont::geist(11), AppColor::accentInk(),
                            QStringLiteral("taskError"), m_content);
        m_error->setWordWrap(true);
        texts->addWidget(m_error);
    }
    row->addLayout(texts, 1);
    row->addSpacing(12);
    row->addWidget(makeDueChip());
    QWidget *actions = makeActions();
    // "More" and "Ask Ondi" stand on every row: a listener hears which task they act on.
    for (QAbstractButton *button : actions->findChildren<QAbstractButton *>())
        button->setAccessibleDescription(m_inputs.item.ask);
    row->addWidget(actions);
    update();
}

// Makes the line under the title. A task without an outside provider shows channel mark, recipient
// and channel name; one with a provider shows its mark and then only those details that are
// present and not empty. The parent is m_content, so build() must have made that first.
QWidget *TaskCard::makeMeta()
{
    auto *meta = new QWidget(m_content);
    meta->setObjectName(QStringLiteral("taskMeta"));
    auto *row = new QHBoxLayout(meta);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const TaskItem &item = m_inputs.item;
    if (!item.external) {
        row->addWidget(new ChannelMark(item.channel, 12, meta));
        row->addWidget(
            textLabel(item.recipient, AppFont::geist(11), AppColor::muted(), QStringLiteral("taskRecipient"), meta));
        row->addWidget(textLabel(QStringLiteral("\u00B7"), AppFont::geist(11), AppColor::muted2(), {}, meta));
        row->addWidget(textLabel(ChannelColor::name(item.channel), AppFont::geist(11), AppColor::muted(),
                                 QStringLiteral("taskChannelName"), meta));
        row->addStretch(1);
        return meta;
    }
    const ExternalTask &task = *item.external;
    const QString name = m_inputs.providerName.value_or(QString());
    row->addWidget(providerMark(task.provider, name, m_inputs.providerBrandHex, meta));
    if (task.key && !task.key->isEmpty()) {
        const std::optional<QUrl> link = taskLink();
        auto *issue = new LinkText(*task.key, link, AppColor::muted(), AppColor::accentInk(), meta);
        issue->setObjectName(QStringLiteral("taskIssueId"));
        issue->setFont(AppFont::geistMono(10.5));
        issue->setToolTip(link ? QStringLiteral("Open ") + *task.key + QStringLiteral(" in ") + name : *task.key);
        row->addWidget(issue);
    }
    if (task.state && !task.state->isEmpty())
        row->addWidget(TintedPill::pill(*task.state, AppFont::geist(10.5), AppColor::fgSoft(), AppColor::soft(), 6, 1,
                                        QStringLiteral("taskState"), meta));
    // Whether a priority is shown at all is up to priorityDisplay(); the number only picks the
    // look. 3 gets the square, 4 the triangle pointing down and any other value the one pointing
    // up. 1 stands out as a tinted pill, 2 is plain text in the accent ink, and the rest are
    // muted.
    if (const std::optional<QString> priority = task.priorityDisplay()) {
        const qint64 p = task.priority;
        QString mark = QStringLiteral("\u25B2");
        if (p == 3)
            mark = QStringLiteral("\u25A0");
        else if (p == 4)
            mark = QStringLiteral("\u25BC");
        const QString text = mark + QLatin1Char(' ') + *priority;
        QLabel *label = nullptr;
        if (p == 1) {
            label = TintedPill::pill(text, AppFont::geistMono(10), AppColor::warnFg(),
                                     AppColor::faded(urgentOrange(), 0.16), 6, 1, QStringLiteral("taskPriority"), meta);
            QFont bold = label->font();
            bold.setWeight(QFont::DemiBold);
            label->setFont(bold);
        } else {
            label = textLabel(text, AppFont::geistMono(10), p == 2 ? AppColor::accentInk() : AppColor::muted(),
                              QStringLiteral("taskPriority"), meta);
        }
        row->addWidget(label);
    }
    if (task.context && !task.context->label.isEmpty()) {
        std::optional<QUrl> url;
        const QUrl parsed(task.context->url, QUrl::StrictMode);
        // The scheme is compared after parsing, and QUrl gives it in lower case, so capitals in it
        // make no difference here. With any other scheme, or an address that doesn't parse, the
        // label stays as plain text.
        if (parsed.isValid() && parsed.scheme() == QLatin1String("https"))
            url = parsed;
        auto *context = new LinkText(task.context->label, url, AppColor::fgSoft(), AppColor::accentInk(), meta);
        context->setObjectName(QStringLiteral("taskContext"));
        context->setFont(AppFont::geist(11));
        context->setToolTip(url ? QStringLiteral("Open ") + task.context->label : task.context->label);
        // A longer label is cut off at this width; the tooltip holds it in full.
        context->setMaximumWidth(260);
        row->addWidget(context);
    }
    if (task.workspace && !task.workspace->isEmpty()) {
        row->addWidget(textLabel(QStringLiteral("\u00B7"), AppFont::geist(11), AppColor::muted2(), {}, meta));
        row->addWidget(
            textLabel(*task.workspace, AppFont::geist(11), AppColor::muted(), QStringLiteral("taskWorkspace"), meta));
    }
    row->addStretch(1);
    return meta;
}

// Has three forms: a finished task shows when it was completed, one without a date shows a single
// line, and the others show the relative phrase above the date. It goes by the item alone, so a
// task that is only justDone still shows its due date.
QWidget *TaskCard::makeDueChip()
{
    auto *chip = new QWidget(m_content);
    chip->setObjectName(QStringLiteral("taskDueChip"));
    auto *column = new QVBoxLayout(chip);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    const TaskItem &item = m_inputs.item;
    const QLocale locale;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (item.isDone()) {
        column->addWidget(textLabel(QStringLiteral("Completed"), AppFont::geistMono(9), AppColor::muted2(),
                                    QStringLiteral("taskDueHeading"), chip),
                          0, Qt::AlignRight);
        m_dueDetail = textLabel(DateTexts::relativeShort(*item.completedAt, Clock::shared().now(), locale, zone),
                                AppFont::geistMono(10), AppColor::muted(), QStringLiteral("taskDueDetail"), chip);
        column->addWidget(m_dueDetail, 0, Qt::AlignRight);
        return chip;
    }
    if (!item.dueAt) {
        m_duePhrase = textLabel(QStringLiteral("No deadline"), AppFont::geistMono(9), AppColor::muted2(),
                                QStringLiteral("taskDuePhrase"), chip);
        column->addWidget(m_duePhrase, 0, Qt::AlignRight);
        return chip;
    }
    QColor colour = AppColor::muted();
    switch (bucket()) {
    case TaskBucket::overdue:
        colour = AppColor::accent();
        break;
    case TaskBucket::today:
        colour = AppColor::accentInk();
        break;
    case TaskBucket::thisWeek:
        colour = AppColor::badgeWaitFg();
        break;
    default:
        break;
    }
    QFont phraseFont = AppFont::geistMono(10);
    phraseFont.setWeight(QFont::DemiBold);
    m_duePhrase = textLabel(dueRelativePhrase(*item.dueAt), phraseFont, colour, QStringLiteral("taskDuePhrase"), chip);
    column->addWidget(m_duePhrase, 0, Qt::AlignRight);
    // An outside task that has no dueAtISO is shown with its day alone, so no hour is presented
    // that the task didn't give. A task without a provider shows the time as well.
    const bool timed = !item.external || item.external->dueAtISO.has_value();
    const QString date = timed ? DateTexts::mediumDateTime(*item.dueAt, locale, zone)
                               : DateTexts::mediumDate(*item.dueAt, locale, zone);
    m_dueDetail = textLabel(QStringLiteral("Due: ") + date, AppFont::geistMono(9.5), AppColor::muted2(),
                            QStringLiteral("taskDueDetail"), chip);
    column->addWidget(m_dueDetail, 0, Qt::AlignRight);
    return chip;
}

// Makes the buttons at the right end. A task without an outside provider returns early with Open
// and either Reopen or a check that completes at once. The others get the more button, Ask Ondi if
// there is a callback for it, and then exactly one of the five faces.
QWidget *TaskCard::makeActions()
{
    auto *actions = new QWidget(m_content);
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const TaskItem &item = m_inputs.item;
    const QString name = m_inputs.providerName.value_or(QString());
    const GlyphButton::Look checkLook{QStringLiteral("checkmark"), 11, AppColor::badgeSentFg(), AppColor::badgeSentBg(),
                                      12};
    if (!item.external) {
        auto *open = new PlainTextButton(QStringLiteral("Open"),
                                         {AppFont::geist(11, QFont::DemiBold),
                                          AppColor::fg(),
                                          AppColor::softer(),
                                          std::nullopt,
                                          {8, 5, 8, 5},
                                          std::nullopt,
                                          false,
                                          QStringLiteral("arrow.right"),
                                          11},
                                         actions);
        open->setObjectName(QStringLiteral("taskOpen"));
        open->setToolTip(QStringLiteral("Open thread"));
        connect(open, &QAbstractButton::clicked, this, [this] {
            if (m_inputs.onOpenThread)
                m_inputs.onOpenThread();
        });
        row->addWidget(open);
        m_open = open;
        if (item.isDone()) {
            auto *reopen = new GlyphButton(
                {QStringLiteral("arrow.clockwise"), 11, AppColor::fg(), AppColor::softer(), 12}, 24, actions);
            reopen->setObjectName(QStringLiteral("taskReopen"));
            reopen->setToolTip(QStringLiteral("Reopen"));
            reopen->setAccessibleName(QStringLiteral("Reopen"));
            connect(reopen, &QAbstractButton::clicked, this, [this] {
                if (m_inputs.onReopen)
                    m_inputs.onReopen();
            });
            row->addWidget(reopen);
            m_reopen = reopen;
        } else {
            auto *check = new GlyphButton(checkLook, 24, actions);
            check->setObjectName(QStringLiteral("taskCheck"));
            check->setToolTip(QStringLiteral("Mark complete"));
            check->setAccessibleName(QStringLiteral("Mark complete"));
            connect(check, &QAbstractButton::clicked, this, [this] {
                if (m_inputs.onMarkComplete)
                    m_inputs.onMarkComplete();
            });
            row->addWidget(check);
            m_check = check;
        }
        return actions;
    }

    const ExternalTask &task = *item.external;
    auto *more = new GlyphButton({}, 24, actions);
    more->setObjectName(QStringLiteral("taskMore"));
    more->setToolTip(QStringLiteral("More"));
    more->setAccessibleName(QStringLiteral("More"));
    // The button is made with an empty look, so styleMore has to run once here; after that the
    // hover and the menu call it on each change.
    auto *hover = new HoverMotion(more, moreHoverMs, [more](qreal) { styleMore(more); });
    hover->setAnimated(m_animate);
    styleMore(more);
    connect(more, &QAbstractButton::clicked, this, [this, more] {
        // The menu belongs to the card, not to the button, so a rebuild while it is open doesn't
        // take it away. It deletes itself on closing; otherwise each click would leave another
        // menu on the card.
        QMenu *menu = makeMoreMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        more->setProperty("menuOpen", true);
        styleMore(more);
        // The button is the context object here, so the connection ends with it if a rebuild
        // removes it before the menu closes.
        connect(menu, &QMenu::aboutToHide, more, [more] {
            more->setProperty("menuOpen", false);
            styleMore(more);
        });
        menu->popup(QCursor::pos());
    });
    row->addWidget(more);
    m_more = more;
    if (m_inputs.onAskOndi) {
        auto *ask = new PlainTextButton(QStringLiteral("\u2726 Ask Ondi"),
                                        {AppFont::geist(11, QFont::DemiBold),
                                         AppColor::accentInk(),
                                         AppColor::faded(AppColor::accent(), 0.12),
                                         std::nullopt,
                                         {9, 5, 9, 5}},
                                        actions);
        ask->setObjectName(QStringLiteral("taskAsk"));
        ask->setAccessibleName(QStringLiteral("Ask Ondi"));
        ask->setToolTip(QStringLiteral("Start a Ondi chat about ") + task.key.value_or(QStringLiteral("this task")));
        connect(ask, &QAbstractButton::clicked, this, [this] {
            if (m_inputs.onAskOndi)
                m_inputs.onAskOndi();
        });
        row->addWidget(ask);
        m_ask = ask;
    }
    // Only a change of face comes in with motion; a rebuild of the same face does not.
    const Face before = std::exchange(m_shownFace, face());
    const bool entering = m_animate && before != m_shownFace;
    if (m_inputs.justDone) {
        auto *doneMark
            = new GlyphButton({QStringLiteral("checkmark"), 11, Qt::white, AppColor::badgeSentFg(), 12}, 24, actions);
        doneMark->setObjectName(QStringLiteral("taskDoneMark"));
        doneMark->setAccessibleName(QStringLiteral("Done in ") + name);
        // Only a sign that the task is done: disabled, it takes no clicks.
        doneMark->setEnabled(false);
        row->addWidget(doneMark);
        fadeIn(doneMark, doneMs, Transitions::easeOut(), entering);
    } else if (m_inputs.completing) {
        auto *busy = new QProgressBar(actions);
        busy->setObjectName(QStringLiteral("taskBusy"));
        // A range of 0 to 0 makes Qt show a moving busy bar without a percentage.
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setFixedSize(24, 6);
        row->addWidget(busy);
    } else if (m_inputs.connectionFix) {
        const QString label = m_inputs.connectionFix->label;
        auto *fix = new PlainTextButton(
            label, {AppFont::geist(11, QFont::DemiBold), Qt::white, AppColor::accent(), std::nullopt, {10, 4, 10, 4}},
            actions);
        fix->setObjectName(QStringLiteral("taskConnectionFix"));
        // The button shows only the label, while the accessible name and the tooltip add the
        // provider: "Reconnect" with the name "Notes" reads "Reconnect Notes". Without a name the
        // label stands alone, with no stray space.
        const QString named = name.isEmpty() ? label : label + QLatin1Char(' ') + name;
        fix->setAccessibleName(named);
        fix->setToolTip(named + QStringLiteral(" in Integrations"));
        connect(fix, &QAbstractButton::clicked, this, [this] {
            // A copy: what it does may hand this card new inputs while it runs.
            const std::function<void()> open = m_inputs.connectionFix ? m_inputs.connectionFix->onOpen : nullptr;
            if (open)
                open();
        });
        row->addWidget(fix);
        fadeIn(fix, armMs, Transitions::easeOut(), entering);
        m_connection = fix;
    } else if (m_armed) {
        auto *armed = new PlainTextButton(
            QStringLiteral("\u2713 Mark as Done in ") + name,
            {AppFont::geist(11, QFont::DemiBold), Qt::white, AppColor::accent(), std::nullopt, {8, 4, 10, 4}}, actions);
        armed->setObjectName(QStringLiteral("taskConfirm"));
        armed->setAccessibleName(QStringLiteral("Mark as Done in ") + name);
        // Disarming comes first, so the timer is cancelled and the card is back at its unarmed
        // face before the callback runs, which may bring new inputs.
        connect(armed, &QAbstractButton::clicked, this, [this] {
            disarm();
            if (m_inputs.onMarkComplete)
                m_inputs.onMarkComplete();
        });
        row->addWidget(armed);
        fadeIn(armed, armMs, Transitions::easeOut(), entering);
        m_check = armed;
    } else {
        auto *check = new GlyphButton(checkLook, 24, actions);
        check->setObjectName(QStringLiteral("taskCheck"));
        check->setToolTip(QStringLiteral("Mark as Done in ") + name);
        check->setAccessibleName(check->toolTip());
        // The first click only arms. On a task with an outside provider, onMarkComplete is called
        // from the armed button alone.
        connect(check, &QAbstractButton::clicked, this, &TaskCard::arm);
        row->addWidget(check);
        // The plain check fades in only when it takes the place of the armed button; coming from
        // any other face it is simply there.
        fadeIn(check, armMs, Transitions::easeOut(), entering && before == Face::armed);
        m_check = check;
    }
    return actions;
}

// The order is the precedence: a task just done shows as done even if it still counts as
// completing, and the armed state counts only when none of the inputs claims the place.
TaskCard::Face TaskCard::face() const
{
    if (m_inputs.justDone)
        return Face::done;
    if (m_inputs.completing)
        return Face::busy;
    if (m_inputs.connectionFix)
        return Face::fix;
    return m_armed ? Face::armed : Face::idle;
}

// Starts the time in which a second click confirms. An earlier timer is cancelled first, or it
// would end the new arming too soon. The rebuild then puts the confirm button where the check was.
void TaskCard::arm()
{
    if (m_inputs.connectionFix)
        return;
    m_armed = true;
    if (m_disarmTask)
        m_disarmTask->cancel();
    m_disarmTask = std::make_unique<CancellationSource>();
    // The coroutine runs on its own and holds only a guarded pointer and a token, so it doesn't
    // keep the card alive.
    detach(disarmLater(QPointer<TaskCard>(this), m_disarmTask->token()), "TaskCard.disarm");
    build();
}

// Called by the timer, by the confirm click and whenever the pointer leaves the card. The timer is
// dropped in each case, but without an armed state it returns before build(), so merely moving the
// pointer across a list of cards rebuilds nothing.
void TaskCard::disarm()
{
    if (m_disarmTask) {
        m_disarmTask->cancel();
        m_disarmTask.reset();
    }
    if (!m_armed)
        return;
    m_armed = false;
    // Safe inside the armed button's own click: the old content goes with deleteLater.
    build();
}

// Moving onto a button inside the card is not a leave for the card itself, so the confirm button
// can be reached without disarming.
void TaskCard::leaveEvent(QEvent *event)
{
    QFrame::leaveEvent(event);
    disarm();
}

void TaskCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The outline is drawn one pixel wide, centred on the path. Inset by half a pixel, on a card
    // 100 wide it runs from 0.5 to 99.5 and covers 0 to 100, so no edge is cut off or blurred over
    // two pixels.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(path, fillColour());
    painter.setPen(QPen(borderColour(), 1));
    painter.drawPath(path);
}

} // namespace quillstead
