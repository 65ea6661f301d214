/*
 * Shows the sidebar's project threads as hand-painted rows and keeps them in step with the chat. A
 * thread-list change runs rebuild, which either gives the standing rows new time stamps or
 * replaces them all, and then sets previews and selection. A message change in a listed project
 * goes straight to refreshPreviews, which compares the messages with the positions and bodies
 * noted in m_latestOf to avoid a full search. The rows, their id lookups and m_builtFrom are
 * filled together in rebuild and must stay in step, since the other methods rely on them matching.
 */
#include "app/Main/Sidebar/ProjectsPanel.h"

#include "app/Chat/ChatViewModel.h"
#include "app/Main/Design/AppScrollView.h"
#include "app/Main/Design/GlyphButton.h"
#include "core/Chat/Presentation/SidebarTexts.h"
#include "core/Services/Async/Clock.h"
#include "ui/DesignTokens.h"
#include "ui/MenuText.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TabAccessible.h"
#include "ui/TextLabel.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace quillstead {

namespace {

// Shared by heightForWidth and paintEvent, which also repeat the gaps of 7 after the mark and 8
// before the stamp as plain numbers; a change to one method's spacing has to be made in the other
// too.
constexpr qreal rowPadX = 10;
constexpr qreal rowPadY = 8;
constexpr qreal markSize = 12;

QFont titleFont()
{
    return AppFont::geist(12.5);
}

QFont stampFont()
{
    return AppFont::geistMono(10.5);
}

QFont previewFont()
{
    return AppFont::geist(11);
}

// The title cut to two lines, the second elided.
QStringList titleLines(const QString &title, qreal width)
{
    const QFontMetricsF metrics(titleFont());
    QTextLayout layout(title, titleFont());
    layout.beginLayout();
    QStringList lines;
    // createLine gives an invalid line once the text is used up, so a short title leaves the loop
    // after one line.
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lines << title.mid(line.textStart(), line.textLength()).trimmed();
        // When text remains after the second line, that line is taken again from its start to the
        // title's end, so the ellipsis lands at the width. If line two covers characters 20 to 39
        // of a title of 50, then 40 < 50 and characters 20 to 49 are elided.
        if (lines.size() == 2 && line.textStart() + line.textLength() < title.size())
            lines[1] = metrics.elidedText(title.mid(line.textStart()), Qt::ElideRight, width);
    }
    layout.endLayout();
    // heightForWidth counts these lines, so there is at least one and an untitled row keeps the
    // height of a title line.
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

} // namespace

// The id, title and closed state are copied here and have no setters; showing a change to them
// takes a new row from rebuild.
ProjectRow::ProjectRow(const ChatSession &thread, QWidget *parent)
    : QAbstractButton(parent)
    , m_threadId(thread.id)
    , m_title(thread.title)
    , m_closed(thread.status == ThreadStatus::closed)
{
    TabAccessible::readAsTab(*this);
    setObjectName(QStringLiteral("projectRow"));
    MenuText::setDrawnText(*this, thread.title);
    setAccessibleName(thread.title.isEmpty() ? QStringLiteral("Project") : thread.title);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ProjectRow::keyPressEvent(QKeyEvent *event)
{
    if (!TabAccessible::clickOnEnter(*this, *event))
        QAbstractButton::keyPressEvent(event);
}

// The preview is painted as one elided line whatever its length, so a new one needs a repaint but
// no new height.
void ProjectRow::setPreview(const QString &preview)
{
    if (m_preview == preview)
        return;
    m_preview = preview;
    setAccessibleDescription(preview);
    update();
}

void ProjectRow::setTimeStamp(const QString &stamp)
{
    if (m_stamp == stamp)
        return;
    m_stamp = stamp;
    update();
}

int ProjectRow::heightForWidth(int width) const
{
    const qreal stampWidth
        = QFontMetricsF(stampFont()).horizontalAdvance(m_stamp.isEmpty() ? QStringLiteral("00:00a") : m_stamp);
    const qreal titleWidth = width - 2 * rowPadX - markSize - 7 - 8 - stampWidth;
    const int lines = int(titleLines(m_title, std::max<qreal>(20, titleWidth)).size());
    const qreal titleHeight = lines * (QFontMetricsF(titleFont()).height() + 1);
    return int(std::ceil(rowPadY * 2 + titleHeight + 5 + QFontMetricsF(previewFont()).height()));
}

// 260 is just the width of the hint; since hasHeightForWidth is true, the layout asks
// heightForWidth again for the width it really gives.
QSize ProjectRow::sizeHint() const
{
    return QSize(260, heightForWidth(260));
}

void ProjectRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_closed)
        painter.setOpacity(0.86);
    const QRectF box(rect());
    if (isChecked()) {
        QPainterPath fill;
        fill.addRoundedRect(box, 8, 8);
        painter.fillPath(fill, AppColor::sideActive());
    }
    const QRectF content = box.adjusted(rowPadX, rowPadY, -rowPadX, -rowPadY);
    const QFontMetricsF titleMetrics(titleFont());
    SymbolGlyphs::draw(painter, QRectF(content.left(), content.top() + 1, markSize, markSize), u"rectangle.stack.fill",
                       10, AppColor::sideMuted());
    painter.setFont(stampFont());
    painter.setPen(AppColor::sideMuted2());
    const qreal stampWidth = QFontMetricsF(stampFont()).horizontalAdvance(m_stamp);
    painter.drawText(QRectF(content.right() - stampWidth, content.top(), stampWidth, titleMetrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter, m_stamp);
    const qreal titleLeft = content.left() + markSize + 7;
    // Must match the title width in heightForWidth, or the title could wrap to more lines than the
    // row has height for. The floor of 20 keeps the wrapping workable in a very narrow row.
    const qreal titleWidth = std::max<qreal>(20, content.right() - stampWidth - 8 - titleLeft);
    painter.setFont(titleFont());
    painter.setPen(m_closed ? AppColor::sideMuted() : AppColor::sideFg());
    qreal y = content.top();
    for (const QString &line : titleLines(m_title, titleWidth)) {
        painter.drawText(QRectF(titleLeft, y, titleWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         line);
        y += titleMetrics.height() + 1;
    }
    y += 4;
    const QFontMetricsF previewMetrics(previewFont());
    qreal previewRight = content.right();
    // Laid out from the right edge: the word, a gap of 6, the dot of 3, another gap of 6, then the
    // end of the preview. With the edge at 250 and a word 30 wide, the word starts at 220, the dot
    // at 211 and the preview stops at 205.
    if (m_closed) {
        painter.setFont(previewFont());
        const QString closed = QStringLiteral("closed");
        const qreal closedWidth = previewMetrics.horizontalAdvance(closed);
        painter.setPen(AppColor::sideMuted2());
        painter.drawText(QRectF(content.right() - closedWidth, y, closedWidth, previewMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, closed);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColor::sideMuted2());
        painter.drawEllipse(QRectF(content.right() - closedWidth - 6 - 3, y + previewMetrics.height() / 2 - 1.5, 3, 3));
        previewRight = content.right() - closedWidth - 6 - 3 - 6;
    }
    painter.setFont(previewFont());
    // The dot of a closed row leaves the pen at NoPen, which would draw no text, so the pen has to
    // be set again here.
    painter.setPen(AppColor::sideMuted());
    const qreal previewWidth = std::max<qreal>(0, previewRight - titleLeft);
    painter.drawText(QRectF(titleLeft, y, previewWidth, previewMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     previewMetrics.elidedText(m_preview, Qt::ElideRight, previewWidth));
}

// A null clock falls back to the shared one, so m_clock can be used without a check. The panel
// does not own the chat or the clock, and both must outlive it.
ProjectsPanel::ProjectsPanel(ChatViewModel &chat, Clock *clock, QWidget *parent)
    : QWidget(parent)
    , m_chat(chat)
    , m_clock(clock ? clock : &Clock::shared())
{
    setObjectName(QStringLiteral("projectsPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 8, 16, 8);
    header->setSpacing(8);
    QFont caption = AppFont::geistMono(10);
    caption.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    header->addWidget(textLabel(QStringLiteral("PROJECTS"), caption, AppColor::sideMuted2(),
                                QStringLiteral("projectsCaption"), this));
    header->addStretch();
    QColor plusFill(Qt::white);
    plusFill.setAlphaF(0.08f);
    m_plus = new GlyphButton({QStringLiteral("plus"), 12, AppColor::sideFg(), plusFill, 7}, 28, this);
    m_plus->setObjectName(QStringLiteral("newProjectButton"));
    m_plus->setAccessibleName(QStringLiteral("New project"));
    m_plus->setToolTip(QStringLiteral("New project"));
    connect(m_plus, &QAbstractButton::clicked, this, [this] { m_chat.setShowNewProjectSheet(true); });
    header->addWidget(m_plus);
    column->addLayout(header);

    m_empty = textLabel(emptyText, AppFont::geist(11.5), AppColor::sideMuted2(), QStringLiteral("projectsEmpty"), this);
    m_empty->setWordWrap(true);
    m_empty->setContentsMargins(16, 4, 16, 4);
    column->addWidget(m_empty);

    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("projectsList"));
    m_list = new QVBoxLayout(list);
    m_list->setContentsMargins(8, 0, 8, 10);
    m_list->setSpacing(2);
    // This stretch stays the last item and keeps the rows at the top; rebuild inserts each row
    // just before it.
    m_list->addStretch();
    auto *scroll = new AppScrollView(ScrollerChrome::dark, list, this);
    // The scroll area makes its content fill with the light window colour; the column shows through.
    list->setAutoFillBackground(false);
    scroll->setObjectName(QStringLiteral("projectsScroll"));
    scroll->setAccessibleName(QStringLiteral("Projects"));
    m_scroll = scroll;
    column->addWidget(scroll, 1);
    // Takes the free height while the scroll area is hidden, so the header and the empty text stay
    // at the top.
    column->addStretch();

    connect(&chat, &ChatViewModel::threadsChanged, this, &ProjectsPanel::rebuild);
    // A project's preview follows its own messages, a streamed reply's text included.
    connect(&chat, &ChatViewModel::threadMessagesChanged, this, [this](const QString &threadId) {
        if (m_rowsById.contains(threadId))
            refreshPreviews();
    });
    connect(&chat, &ChatViewModel::currentThreadIdChanged, this, &ProjectsPanel::updateSelection);
    rebuild();
}

void ProjectsPanel::rebuild()
{
    const QList<ChatSession> threads = m_chat.projectThreads();
    // A reply in another thread moves that thread only: while the projects stay as they were, their
    // rows stay too and just read the time again.
    if (!m_rows.isEmpty() && threads == m_builtFrom) {
        const QDateTime now = m_clock->now();
        // Rows are appended in the order of m_builtFrom, which equals threads here, so index n
        // means the same project in both lists. An empty panel does not come this way, as the full
        // pass below has to set which of the two views shows.
        for (qsizetype n = 0; n < m_rows.size(); ++n)
            m_rows[n]->setTimeStamp(SidebarTexts::relativeTime(threads[n].updatedAt, now));
        updateSelection();
        return;
    }
    m_builtFrom = threads;
    // Selecting a thread from a row's click can lead back here while that row is still emitting
    // its signal, so the rows are deleted later rather than at once.
    for (ProjectRow *row : std::as_const(m_rows))
        row->deleteLater();
    m_rows.clear();
    m_rowsById.clear();
    m_ids.clear();
    // Puts messageCount back to -1, which no list length equals, so the refreshPreviews call below
    // makes a full pass for the new rows.
    m_latestOf = {};
    QWidget *list = m_list->parentWidget();
    const QDateTime now = m_clock->now();
    for (const ChatSession &thread : threads) {
        auto *row = new ProjectRow(thread, list);
        // A thread's time stamp moves with the thread list, never with a message.
        row->setTimeStamp(SidebarTexts::relativeTime(thread.updatedAt, now));
        const QString id = thread.id;
        connect(row, &QAbstractButton::clicked, this, [this, id] {
            m_chat.selectThread(id);
            // A click toggles a checkable button, so clicking the current row would uncheck it;
            // this sets the marks right without waiting for a change of the current thread.
            updateSelection();
        });
        m_list->insertWidget(m_list->count() - 1, row);
        m_rows << row;
        m_rowsById.insert(thread.id, row);
        m_ids.insert(thread.id);
    }
    m_empty->setVisible(threads.isEmpty());
    m_scroll->setVisible(!threads.isEmpty());
    refreshPreviews();
    updateSelection();
}

void ProjectsPanel::setConnecting(bool connecting)
{
    // Changes the words alone; whether the label shows is decided in rebuild by the number of
    // projects.
    m_empty->setText(connecting ? connectingText : emptyText);
}

int ProjectsPanel::refreshPreviews()
{
    if (m_rows.isEmpty())
        return 0;
    const QList<ChatMessage> &messages = m_chat.messages();
    // A streamed reply grows one body in place: while the list keeps its length and every row's
    // latest message is still where it was, only a row whose latest body moved is redone.
    const auto threadsOf = [](const ChatMessage &message) {
        // Addresses are compared, not text, which keeps the check cheap for a long chat. An equal
        // id held in another buffer counts as moved and costs no more than a full pass.
        return std::pair<const QChar *, const QString *>(
            message.sessionId.constData(), message.mirrorThreadIds ? message.mirrorThreadIds->constData() : nullptr);
    };
    // The length is compared first, since it keeps the index into threadsOf below within range.
    bool inPlace = messages.size() == m_latestOf.messageCount && m_latestOf.index.size() == m_rows.size();
    for (qsizetype i = 0; inPlace && i < messages.size(); ++i)
        inPlace = threadsOf(messages[i]) == m_latestOf.threadsOf[i];
    for (auto it = m_latestOf.index.cbegin(); inPlace && it != m_latestOf.index.cend(); ++it) {
        const qsizetype at = it.value().at;
        // A row without a message has -1 and passes without an id to compare; the checks above
        // have already shown that no message changed its thread.
        inPlace = at < messages.size() && (at < 0 || messages[at].id == it.value().id);
    }
    int changed = 0;
    const auto show = [&](ProjectRow *row, Latest &latest) {
        if (latest.at >= 0 && messages[latest.at].body == latest.body && !row->preview().isEmpty())
            return;
        // The body is noted even when the preview comes out the same, so text growing past the
        // previewed part neither repaints the row nor counts as a change.
        latest.body = latest.at >= 0 ? messages[latest.at].body : QString();
        const QString preview
            = SidebarTexts::previewLine(latest.at < 0 ? QList<ChatMessage>() : QList<ChatMessage>{messages[latest.at]});
        if (row->preview() == preview)
            return;
        ++changed;
        row->setPreview(preview);
    };
    if (inPlace) {
        for (ProjectRow *row : std::as_const(m_rows))
            show(row, m_latestOf.index[row->threadId()]);
        return changed;
    }
    const QHash<QString, qsizetype> latest = SidebarTexts::latestMessages(messages, m_ids);
    m_latestOf.messageCount = messages.size();
    m_latestOf.index.clear();
    m_latestOf.threadsOf.clear();
    m_latestOf.threadsOf.reserve(messages.size());
    for (const ChatMessage &message : messages)
        m_latestOf.threadsOf.append(threadsOf(message));
    for (ProjectRow *row : std::as_const(m_rows)) {
        const qsizetype at = latest.value(row->threadId(), -1);
        // The reference points into the hash, where a later insertion may move entries, so it is
        // used within this turn of the loop and not kept.
        Latest &entry = m_latestOf.index[row->threadId()];
        entry = Latest{at, at >= 0 ? messages[at].id : QString(), QString()};
        // With an empty string here, a new latest message whose body is empty would look already
        // shown, and the row would keep the preview of an older message.
        if (at >= 0)
            entry.body = messages[at].body + u'\0'; // differs from any body: the first show always runs
        show(row, entry);
    }
    return changed;
}

// Leaves every row unchecked when the current thread is not a project. setChecked does not emit
// clicked, so this does not select a thread again.
void ProjectsPanel::updateSelection()
{
    const QString current = m_chat.currentThreadId();
    for (ProjectRow *row : std::as_const(m_rows))
        row->setChecked(row->threadId() == current);
}

} // namespace quillstead
