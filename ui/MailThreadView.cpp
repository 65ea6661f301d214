/*
 * Loads a mail thread in a coroutine and shows it as a column of widgets that is built anew at
 * each change of state. The first show event starts load(), which raises a generation number,
 * enters Loading and detaches runLoad; the outcome returns through finish(), which drops it when
 * the generation has moved on. rebuild() draws from the current phase and the set of expanded
 * message ids, so state that must outlive a rebuild belongs in members, not in widgets. The
 * disclosure row at the end creates such a view when it opens and discards it when it closes, so
 * each opening loads again.
 */
#include "ui/MailThreadView.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Coding/DateTexts.h"
#include "ui/ActivitySpinner.h"
#include "ui/DesignTokens.h"
#include "ui/Ground.h"
#include "ui/LineLimitedText.h"
#include "ui/MailRichBodyView.h"
#include "ui/RoleAccessible.h"
#include "ui/RoundedPanel.h"
#include "ui/SymbolTextButton.h"
#include "ui/TextLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace quillstead {

namespace MailThreadRules {

// Judged from the text alone, so the answer does not change with the width. One line of 280
// characters gets no toggle, 281 do; three line breaks make four pieces and get none, a fourth
// break makes five and does.
bool offersToggle(const QString &trimmedBody)
{
    return trimmedBody.size() > 280 || trimmedBody.split(u'\n').size() > 4;
}

namespace {

QString time(const QDateTime &date, const QLocale &locale)
{
    return DateTexts::shortTime(date, locale, QTimeZone::systemTimeZone());
}

} // namespace

// Counts calendar days in local time, not spans of 24 hours: a mail from 23:50 read at 00:10 is
// "Yesterday". The count runs from now to the date, so the past is negative. More than a day away
// in either direction gives the full date of headerDate.
QString shortDate(const QDateTime &date, const QDateTime &now, const QLocale &locale)
{
    const QDateTime local = date.toLocalTime();
    const qint64 days = now.toLocalTime().date().daysTo(local.date());
    QString day;
    if (days == 0)
        day = QObject::tr("Today");
    else if (days == -1)
        day = QObject::tr("Yesterday");
    else if (days == 1)
        day = QObject::tr("Tomorrow");
    else
        return headerDate(date, locale);
    return QObject::tr("%1 at %2").arg(day, time(local, locale));
}

QString headerDate(const QDateTime &date, const QLocale &locale)
{
    return DateTexts::mediumDateTime(date, locale, QTimeZone::systemTimeZone());
}

// Reads the list from left to right, one mailbox a step, each pattern anchored at `from` so that
// no text is skipped unseen. For example `"Sales, North" <x>, y` becomes `Sales, North (x), y`:
// the quoted comma does not split the name. If any step fails, the whole input is returned
// unchanged, not the part read so far.
QString readableMailboxes(const QString &addresses)
{
    // One mailbox and the comma after it: a quoted or plain name before "<address>", or a bare address.
    static const QRegularExpression named(
        QStringLiteral(R"re(\s*(?:"((?:[^"\\]|\\.)*)"|([^"<>,]*?))\s*<([^<>"]*)>\s*(?:,|$))re"));
    static const QRegularExpression bare(QStringLiteral(R"re(\s*([^"<>,]*?)\s*(?:,|$))re"));
    static const QRegularExpression escaped(QStringLiteral(R"re(\\(.))re"));
    QStringList shown;
    qsizetype from = 0;
    while (from < addresses.size()) {
        const auto anchored = QRegularExpression::AnchorAtOffsetMatchOption;
        const QRegularExpressionMatch mailbox = named.match(addresses, from, QRegularExpression::NormalMatch, anchored);
        if (mailbox.hasMatch()) {
            // Group 1 is null when the name was not quoted, while an empty pair of quotes gives an
            // empty string that is not null; testing for empty would mix up the two.
            QString name = mailbox.captured(1).isNull() ? mailbox.captured(2) : mailbox.captured(1);
            name = name.replace(escaped, QStringLiteral("\\1")).trimmed();
            const QString address = mailbox.captured(3).trimmed();
            // A name that merely repeats the address, in whatever case, is dropped: `x <X>` shows
            // as `X`.
            const bool same = name.isEmpty() || name.compare(address, Qt::CaseInsensitive) == 0;
            shown.append(same ? address : name + QStringLiteral(" (") + address + u')');
            from = mailbox.capturedEnd();
            continue;
        }
        const QRegularExpressionMatch plain = bare.match(addresses, from, QRegularExpression::NormalMatch, anchored);
        // A match of no length would leave `from` where it is and the loop would not end.
        if (!plain.hasMatch() || plain.capturedLength() == 0)
            return addresses; // not an address list this reads: as given
        // Nothing between two commas adds no entry, so `x,,y` reads `x, y`.
        if (!plain.captured(1).isEmpty())
            shown.append(plain.captured(1));
        from = plain.capturedEnd();
    }
    return shown.join(QStringLiteral(", "));
}

// Missing and blank values give no row, so callers must not count on a fixed number of rows or
// find one by its index. The order is fixed.
QList<QPair<QString, QString>> headerRows(const MailThreadMessage &message, const QLocale &locale)
{
    QList<QPair<QString, QString>> rows;
    const auto add = [&rows](const char *label, const std::optional<QString> &value) {
        if (value && !value->trimmed().isEmpty())
            rows.append({QString::fromLatin1(label), value->trimmed()});
    };
    const auto mailboxes = [](const std::optional<QString> &value) {
        return value ? std::optional<QString>(readableMailboxes(*value)) : std::nullopt;
    };
    add("From", mailboxes(message.from));
    add("To", mailboxes(message.to));
    add("Cc", mailboxes(message.cc));
    if (const auto received = message.receivedDate())
        add("Date", headerDate(*received, locale));
    add("Subject", message.subject);
    return rows;
}

} // namespace MailThreadRules

namespace {

// Scales the accent's own alpha instead of replacing it: an accent at 0.5 gives a fill at 0.03.
QColor tint(const QColor &accent)
{
    QColor fill = accent;
    fill.setAlphaF(accent.alphaF() * 0.06f);
    return fill;
}

// A message box: a rounded rectangle tinted with the accent, its padding and spacing.
QVBoxLayout *tintedBox(const QColor &accent, const char *objectName, int padding, int spacing, RoundedPanel *&box)
{
    // The box goes back through the reference and its layout as the return value. It has no parent
    // until the caller adds it to a layout that belongs to a widget.
    box = new RoundedPanel(tint(accent), 6);
    box->setObjectName(QString::fromLatin1(objectName));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(spacing);
    return layout;
}

QString trimmedBody(const MailThreadMessage &message)
{
    return message.body.trimmed();
}

// A free function with its parameters taken by value: the coroutine may be suspended when the view
// is deleted, so its frame must own all it uses. The QPointer turns null in that case and the
// outcome is dropped.
QCoro::Task<void> runLoad(QPointer<MailThreadView> view, quint64 generation, MailThreadFetcher fetcher,
                          MailThreadProvider provider, QString threadId, std::optional<QString> account,
                          std::function<void(MailThreadView *, quint64, MailThreadView::Phase)> deliver)
{
    MailThreadView::Phase phase;
    try {
        // The task is a named local: GCC 12 mishandles temporaries in a co_await operand.
        QCoro::Task<MailThreadFetchResult> fetch = fetcher(provider, threadId, account);
        MailThreadFetchResult result = co_await std::move(fetch);
        phase = MailThreadView::Loaded{std::move(result)};
    } catch (...) {
        // The current exception exists just inside this handler, so it is turned into text and a
        // retry flag here. The fetcher is called inside the try as well, so a failure to start
        // ends up as Failed like one that comes later.
        phase = MailThreadView::Failed{MailThreadView::describeFailure(std::current_exception()),
                                       MailThreadView::isRetryable(std::current_exception())};
    }
    // The view may be gone, or showing another thread by now.
    if (view)
        deliver(view, generation, std::move(phase));
}

} // namespace

// Builds the row for the initial phase but fetches nothing; that waits for the first show event.
MailThreadView::MailThreadView(Options options, MailThreadFetcher fetcher, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_fetcher(std::move(fetcher))
    , m_now([] { return QDateTime::currentDateTime(); })
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    rebuild();
}

// Rethrows to get the type back, so the pointer must hold an exception. A missing configuration
// and HTTP 404 are final; HTTP 500, the other kinds of client error and foreign exception types
// may be tried again.
bool MailThreadView::isRetryable(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const MailThreadClientError &error) {
        if (error.kind() == MailThreadClientError::Kind::notConfigured)
            return false;
        return !(error.kind() == MailThreadClientError::Kind::http && error.status() == 404);
    } catch (...) {
    }
    return true;
}

// Takes its words from MailThreadClientError alone. Other exceptions, and a client error without
// text, give the general sentence, so their internal messages do not reach the reader.
QString MailThreadView::describeFailure(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const MailThreadClientError &error) {
        const QString text = error.errorDescription();
        if (!text.isEmpty())
            return text;
    } catch (...) {
    }
    return tr("Couldn't load the thread.");
}

// Dates become fixed label texts while the rows are built, hence the rebuild. The function must
// not be empty, as previewRow calls it unchecked.
void MailThreadView::setNow(std::function<QDateTime()> now)
{
    m_now = std::move(now);
    rebuild();
}

void MailThreadView::setThreadId(const QString &threadId)
{
    if (threadId == m_options.threadId)
        return;
    m_options.threadId = threadId;
    // Before the first show the new id is just stored, and the first load picks it up.
    if (m_started)
        load();
}

void MailThreadView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_started) {
        // Show events come again each time the view is hidden and shown; the flag keeps what was
        // loaded and prevents another fetch.
        m_started = true;
        load();
    }
}

void MailThreadView::load()
{
    // Raised before anything else, so a load still running is outdated from here on, even if it
    // ends before the new one.
    const quint64 generation = ++m_generation;
    m_phase = Loading{};
    rebuild();
    Q_EMIT phaseChanged();
    // Without a fetcher the load ends at once through the same finish(), and without a Retry,
    // since another try would meet the same empty fetcher.
    if (!m_fetcher) {
        finish(generation, Failed{tr("Couldn't load the thread."), false});
        return;
    }
    detach(runLoad(QPointer<MailThreadView>(this), generation, m_fetcher, m_options.provider, m_options.threadId,
                   m_options.account,
                   [](MailThreadView *view, quint64 loaded, Phase phase) { view->finish(loaded, std::move(phase)); }),
           "MailThreadView.load");
}

void MailThreadView::finish(quint64 generation, Phase phase)
{
    // If load 1 is still running when a new thread id starts load 2, the outcome of 1 arrives with
    // generation 1 against 2 and is ignored, whichever of them ends first.
    if (generation != m_generation)
        return;
    m_phase = std::move(phase);
    rebuild();
    // Emitted after the rebuild, so a listener that measures the view finds the widgets of the new
    // phase.
    Q_EMIT phaseChanged();
}

// Discards the whole column and builds it again from the phase. The old widgets go through
// deleteLater because the call can come from a click on a button among them, which must survive
// until its signal returns. The layout items are deleted at once: after takeAt they belong to the
// caller. Hiding has to come before the new widgets are added, or it would hide those too.
void MailThreadView::rebuild()
{
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // Hidden at once so a rebuilt view never shows both generations.
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->hide();

    if (std::holds_alternative<Loading>(m_phase)) {
        m_layout->addWidget(loadingRow());
    } else if (const auto *failed = std::get_if<Failed>(&m_phase)) {
        m_layout->addWidget(fallbackBlock(failed->reason, failed->retryable));
    } else {
        // Relies on Loaded being the one phase left after the two tests; with a further phase
        // std::get would throw here.
        const MailThreadFetchResult &result = std::get<Loaded>(m_phase).result;
        if (result.isLive() && !result.messages.isEmpty()) {
            const QList<MailThreadMessage> messages = result.messagesNewestFirst();
            // The list is newest first, so index 0 is the latest message. With fullEmail set that
            // one is shown whole and the older ones stay previews.
            for (qsizetype i = 0; i < messages.size(); ++i)
                m_layout->addWidget(i == 0 && m_options.fullEmail ? fullEmailRow(messages[i])
                                                                  : previewRow(messages[i]));
        } else if (result.isLive()) {
            m_layout->addWidget(fallbackBlock(tr("The thread has no messages anymore.")));
        } else {
            // A result that is not live offers no Retry, just its reason and, if it asks for one,
            // the way to reconnect.
            m_layout->addWidget(fallbackBlock(result.unavailableReason(), false, result.needsReconnect()));
        }
    }
    updateGeometry();
}

QWidget *MailThreadView::loadingRow()
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("loadingRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(8);
    layout->addWidget(new ActivitySpinner(11), 0, Qt::AlignVCenter);
    layout->addWidget(
        textLabel(tr("Loading thread…"), AppFont::geist(12), AppColor::muted(), QStringLiteral("loadingText")), 0,
        Qt::AlignVCenter);
    layout->addStretch(1);
    return row;
}

// Stacks the parts that apply: the preview the caller supplied, the reason, Retry and the
// reconnect button. Each can be absent on its own, and with none of them the block is empty.
QWidget *MailThreadView::fallbackBlock(const std::optional<QString> &reason, bool retry, bool reconnect)
{
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("fallbackBlock"));
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (m_options.fallbackPreview && !m_options.fallbackPreview->isEmpty()) {
        RoundedPanel *box = nullptr;
        QVBoxLayout *boxLayout = tintedBox(m_options.accent, "fallbackPreview", 8, 0, box);
        QLabel *preview = textLabel(*m_options.fallbackPreview, AppFont::geist(11.5), AppColor::muted(),
                                    QStringLiteral("previewText"));
        preview->setWordWrap(true);
        boxLayout->addWidget(preview);
        layout->addWidget(box);
    }
    if (reason && !reason->isEmpty()) {
        QLabel *line = errorTextLabel(*reason, QStringLiteral("fallbackReason"));
        layout->addWidget(line);
    }
    const auto action = [&](const QString &text, const QString &name, const QString &accessibleName) {
        auto *button = new QPushButton(text);
        button->setObjectName(name);
        button->setAccessibleName(accessibleName);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(AppFont::geist(12, QFont::Medium));
        // The accent is written with its alpha, since style sheets read eight hex digits as
        // #AARRGGBB.
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 0; text-align: left; }")
                                  .arg(m_options.accent.name(QColor::HexArgb)));
        layout->addWidget(button, 0, Qt::AlignLeft);
        return button;
    };
    if (retry) {
        QPushButton *button = action(tr("Retry"), QStringLiteral("retryButton"), tr("Load the thread again"));
        // Queued: the press comes from a button the reload deletes.
        connect(button, &QPushButton::clicked, this, [this] {
            // With the view as context, the queued call is dropped if the view is destroyed before
            // it runs.
            QMetaObject::invokeMethod(
                this, [this] { load(); }, Qt::QueuedConnection);
        });
    }
    // With no handler set the button is left out, even when the result asks for a reconnect.
    if (reconnect && m_options.onReconnect) {
        QPushButton *button = action(tr("Open Integrations"), QStringLiteral("reconnectButton"),
                                     tr("Reconnect the mail account in Integrations"));
        connect(button, &QPushButton::clicked, this, [this] {
            if (m_options.onReconnect)
                m_options.onReconnect(m_options.provider);
        });
    }
    return block;
}

// Whether the message is open is read from m_expandedIds, so it stays open when the rows are
// rebuilt. The toggle is decided on the trimmed body and not on the placeholder, so a message
// without text gets none.
QWidget *MailThreadView::previewRow(const MailThreadMessage &message)
{
    const QString body = trimmedBody(message);
    const bool expanded = m_expandedIds.contains(message.messageId);
    RoundedPanel *box = nullptr;
    QVBoxLayout *layout = tintedBox(m_options.accent, "previewRow", 8, 4, box);

    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    // As wide as the name, and shortened with an ellipsis when the row is too narrow for it and the date.
    auto *sender = new LineLimitedText;
    sender->setObjectName(QStringLiteral("sender"));
    sender->setTextFont(AppFont::geist(11.5, QFont::DemiBold));
    sender->setColour(AppColor::fgSoft());
    sender->setMaximumLines(1);
    sender->setText(message.senderDisplayName());
    QSizePolicy shrinks = sender->sizePolicy();
    // Maximum makes the hint the name's upper limit while letting it shrink; the stretch at the
    // end of the row takes the rest, which keeps the date beside the name.
    shrinks.setHorizontalPolicy(QSizePolicy::Maximum);
    sender->setSizePolicy(shrinks);
    header->addWidget(sender, 0);
    if (const auto received = message.receivedDate()) {
        // The darker grey: the boxes' tint over a card's own ground leaves the lighter one unreadable.
        QLabel *date = textLabel(MailThreadRules::shortDate(*received, m_now(), locale()), AppFont::geistMono(10),
                                 AppColor::muted(), QStringLiteral("date"));
        header->addWidget(date, 0);
    }
    header->addStretch(1);
    layout->addLayout(header);

    auto *text = new LineLimitedText;
    text->setObjectName(QStringLiteral("body"));
    text->setTextFont(AppFont::geist(11.5));
    text->setColour(AppColor::muted());
    text->setText(body.isEmpty() ? tr("(no text)") : body);
    // Zero lifts the limit. The four lines here go with the four in offersToggle; change them
    // together.
    text->setMaximumLines(expanded ? 0 : 4);
    layout->addWidget(text);

    if (MailThreadRules::offersToggle(body)) {
        auto *button = new QPushButton(expanded ? tr("Show less") : tr("Show more"));
        button->setObjectName(QStringLiteral("toggle"));
        RoleAccessible::readAsDisclosure(*button, expanded);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(AppFont::geistMono(10));
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 0; text-align: left; }")
                                  .arg(m_options.accent.name(QColor::HexArgb)));
        // The id is copied because the message belongs to a list local to rebuild(), gone by the
        // time of a click.
        const QString id = message.messageId;
        connect(button, &QPushButton::clicked, this, [this, id] { this->toggle(id); });
        layout->addWidget(button, 0, Qt::AlignLeft);
    }
    return box;
}

QWidget *MailThreadView::fullEmailRow(const MailThreadMessage &message)
{
    RoundedPanel *box = nullptr;
    QVBoxLayout *layout = tintedBox(m_options.accent, "fullEmailRow", 10, 8, box);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    int row = 0;
    // `row` counts the rows that exist, so a mail without Cc leaves no gap in the grid.
    for (const auto &[label, value] : MailThreadRules::headerRows(message, locale())) {
        QLabel *name = textLabel(label, AppFont::geistMono(10), AppColor::muted(), QStringLiteral("headerLabel"));
        QLabel *text = textLabel(value, AppFont::geist(11.5), AppColor::fgSoft(), QStringLiteral("headerValue"));
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setAccessibleName(label + QStringLiteral(": ") + value);
        grid->addWidget(name, row, 0, Qt::AlignTop | Qt::AlignLeft);
        grid->addWidget(text, row, 1, Qt::AlignTop);
        ++row;
    }
    // The value column takes the spare width; the labels keep to their own width and long values
    // wrap beside them.
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    auto *divider = new QFrame;
    divider->setObjectName(QStringLiteral("divider"));
    divider->setFixedHeight(1);
    QColor line = AppColor::hairlineStrong();
    line.setAlphaF(line.alphaF() * 0.5f);
    setGround(divider, line);
    layout->addWidget(divider);

    // The rich body wins when it has paragraphs; one that is missing or empty falls back to the
    // plain text.
    if (message.bodyRich && !message.bodyRich->isEmpty()) {
        auto *rich = new MailRichBodyView;
        rich->setObjectName(QStringLiteral("richBody"));
        rich->setContent(*message.bodyRich, m_options.accent, AppColor::fgSoft());
        // Passed on as it comes: the rich view has already checked the scheme and asked about a
        // warned link, and this view opens nothing itself.
        connect(rich, &MailRichBodyView::openUrlRequested, this, &MailThreadView::openUrlRequested);
        layout->addWidget(rich);
    } else {
        const QString body = trimmedBody(message);
        QLabel *plain = textLabel(body.isEmpty() ? tr("(no text)") : body, AppFont::geist(11.5), AppColor::fgSoft(),
                                  QStringLiteral("plainBody"));
        plain->setWordWrap(true);
        plain->setTextInteractionFlags(Qt::TextSelectableByMouse);
        plain->setAccessibleName(tr("Message body"));
        layout->addWidget(plain);
    }
    return box;
}

void MailThreadView::toggle(const QString &messageId)
{
    // remove() tells whether the id was in the set, so one call both tests and collapses. The
    // rebuild draws from the phase already held, without a fetch.
    if (!m_expandedIds.remove(messageId))
        m_expandedIds.insert(messageId);
    rebuild();
}

MailThreadDisclosureRow::MailThreadDisclosureRow(MailThreadView::Options options, MailThreadFetcher fetcher,
                                                 bool expanded, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_fetcher(std::move(fetcher))
    , m_expanded(expanded)
{
    // Set whatever the caller passed, so every message in the opened thread is a preview, the
    // newest included.
    m_options.fullEmail = false;
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(6);
    auto *button = new SymbolTextButton({});
    button->setObjectName(QStringLiteral("threadToggle"));
    m_button = button;
    connect(button, &QAbstractButton::clicked, this, [this] { setExpanded(!m_expanded); });
    m_layout->addWidget(button, 0, Qt::AlignLeft);
    // A row created expanded gets its thread view here, without an expandedChanged signal.
    sync();
}

void MailThreadDisclosureRow::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    sync();
    // Emitted after sync(), so a listener finds the thread view already created or already let go.
    Q_EMIT expandedChanged(expanded);
}

void MailThreadDisclosureRow::sync()
{
    // The cast is unchecked: m_button must stay the SymbolTextButton made in the constructor.
    auto *button = static_cast<SymbolTextButton *>(m_button);
    button->setText(m_expanded ? tr("Hide thread") : tr("Show thread"));
    RoleAccessible::readAsDisclosure(*button, m_expanded);
    button->setLook({QStringLiteral("text.quote"), 11, AppFont::geist(12, QFont::Medium),
                     m_expanded ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), 9, AppColor::muted(),
                     5});
    if (m_expanded && !m_thread) {
        // The view takes its options and fetcher by value, so the row keeps its own for the next
        // opening. Adding it to the layout makes it a child of the row, and its load starts when
        // it is shown.
        m_thread = new MailThreadView(m_options, m_fetcher);
        m_thread->setObjectName(QStringLiteral("threadView"));
        connect(m_thread, &MailThreadView::openUrlRequested, this, &MailThreadDisclosureRow::openUrlRequested);
        m_layout->addWidget(m_thread);
    } else if (!m_expanded && m_thread) {
        // Collapsing discards the thread with what it loaded and which previews were open.
        m_layout->removeWidget(m_thread);
        // deleteLater waits for the event loop, so the view is hidden at once. Clearing the
        // pointer lets the next opening create a new one.
        m_thread->hide();
        m_thread->deleteLater();
        m_thread = nullptr;
    }
    updateGeometry();
}

} // namespace quillstead
