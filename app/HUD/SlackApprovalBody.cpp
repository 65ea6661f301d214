/*
 * Shows a Slack message at once without tints and colours its mentions when a directory read comes
 * back. setMessage cancels the previous lookup and starts a coroutine, which reads the directory
 * on the global thread pool, computes the mention ranges and hands them to applySpans, which
 * renders the text again through attributed. The cancellation token ties an answer to the text it
 * was asked for, and a QPointer covers the widget going away in the meantime.
 */
#include "app/HUD/SlackApprovalBody.h"

#include "app/HUD/HudSmallViews.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Async/OffThread.h"
#include "core/Services/Coding/Graphemes.h"
#include "core/Services/Contacts/ContactMemory.h"
#include "ui/DesignTokens.h"

#include <QPointer>
#include <QThreadPool>

#include <functional>

namespace quillstead {

namespace {

class ContactMemoryDirectory final : public SlackDirectorySource
{
public:
    QList<SlackDirectoryEntry> entries(const QDateTime &now) override
    {
        return ContactMemory::shared().slackDirectory(now, std::nullopt);
    }
};

class EmptyDirectory final : public SlackDirectorySource
{
public:
    QList<SlackDirectoryEntry> entries(const QDateTime &) override { return {}; }
};

// The parameters are taken by value because the coroutine outlives the call that starts it;
// references into the body could dangle across the co_await.
QCoro::Task<void> lookUp(QPointer<SlackApprovalBody> body, std::shared_ptr<SlackDirectorySource> directory,
                         QDateTime now, QString text, CancellationToken token,
                         std::function<void(SlackApprovalBody &, QList<SlackMentionTagger::CharacterRange>)> apply)
{
    std::function<QList<SlackDirectoryEntry>()> read = [directory, now] { return directory->entries(now); };
    const QList<SlackDirectoryEntry> entries
        = co_await runOffThread<QList<SlackDirectoryEntry>>(*QThreadPool::globalInstance(), std::move(read));
    // The token is cancelled once a newer text is set or the body is destroyed. Ranges counted in
    // the old text would tint the wrong characters of the new one.
    if (token.isCancelled() || !body)
        co_return;
    apply(*body, SlackMentionTagger::renderedMentionRanges(text, entries));
}

QString escapedRun(const QString &text)
{
    return text.toHtmlEscaped();
}

// Rich text collapses white space; the message keeps its spaces and line breaks.
QString preserved(const QString &html)
{
    return QStringLiteral("<span style=\"white-space:pre-wrap;\">") + html + QStringLiteral("</span>");
}

} // namespace

std::shared_ptr<SlackDirectorySource> SlackDirectorySource::contactMemory()
{
    return std::make_shared<ContactMemoryDirectory>();
}

std::shared_ptr<SlackDirectorySource> SlackDirectorySource::empty()
{
    return std::make_shared<EmptyDirectory>();
}

QColor SlackApprovalBody::tint()
{
    // In 8 bits this is 107, 181, 255, the numbers attributed() repeats in its background colour,
    // so change both together.
    return QColor::fromRgbF(0.42f, 0.71f, 1.0f);
}

SlackApprovalBody::SlackApprovalBody(std::shared_ptr<SlackDirectorySource> directory, Clock &clock, QWidget *parent)
    : QLabel(parent)
    , m_directory(std::move(directory))
    , m_clock(clock)
{
    setObjectName(QStringLiteral("slackApprovalBody"));
    setFont(AppFont::system(13));
    setWordWrap(true);
    setTextFormat(Qt::RichText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setAccessibleName(QStringLiteral("Slack message"));
    QPalette p = palette();
    p.setColor(QPalette::WindowText, HudColors::white(0.92));
    setPalette(p);
}

SlackApprovalBody::~SlackApprovalBody()
{
    if (m_lookup)
        m_lookup->cancel();
}

void SlackApprovalBody::setMessage(const QString &text)
{
    if (m_lookup)
        m_lookup->cancel();
    m_lookup.reset();
    m_text = text;
    m_spans.clear();
    setText(attributed(m_text, m_spans));
    // An empty text leaves m_lookup unset and the count unchanged, so there is nothing to cancel
    // later.
    if (m_text.isEmpty())
        return;
    ++m_lookups;
    m_lookup.emplace();
    // applySpans is private: the lambda may call it because it is written inside a member, while
    // the free function lookUp may not.
    detach(lookUp(QPointer<SlackApprovalBody>(this), m_directory, m_clock.now(), m_text, m_lookup->token(),
                  [](SlackApprovalBody &body, QList<SlackMentionTagger::CharacterRange> spans) {
                      body.applySpans(std::move(spans));
                  }),
           "SlackApprovalBody.lookUp");
}

void SlackApprovalBody::applySpans(QList<SlackMentionTagger::CharacterRange> spans)
{
    m_spans = std::move(spans);
    setText(attributed(m_text, m_spans));
    Q_EMIT spansChanged();
}

QString SlackApprovalBody::attributed(const QString &text, const QList<SlackMentionTagger::CharacterRange> &spans)
{
    const QString open
        = QStringLiteral("<span style=\"color:%1; background-color:rgba(107,181,255,41);\">").arg(tint().name());
    if (spans.isEmpty())
        return preserved(escapedRun(text));
    // Ranges index this list, not the UTF-16 units of the string, so an emoji made of two units
    // does not shift the ranges after it.
    const QStringList characters = Graphemes(text).characters();
    const qsizetype count = characters.size();
    QString html;
    qsizetype at = 0;
    const auto plain = [&](qsizetype until) {
        QString run;
        for (; at < until; ++at)
            run += characters[at];
        html += escapedRun(run);
    };
    // Ranges must come in ascending order, with the end exclusive. For "hi @Al!" and the range 3
    // to 6, "hi " is written plain, "@Al" tinted and "!" by the last call. A further range 5 to 7
    // would be skipped, since at is already 6 and its first character is written.
    for (const SlackMentionTagger::CharacterRange &span : spans) {
        if (span.start < at || span.start < 0 || span.end > count || span.end < span.start)
            continue;
        plain(span.start);
        html += open;
        plain(span.end);
        html += QStringLiteral("</span>");
    }
    plain(count);
    return preserved(html);
}

} // namespace quillstead
