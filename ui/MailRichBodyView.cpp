/*
 * Turns runs of mail text into a QTextDocument, measures its height at a given width, and hands
 * link clicks on as a signal. setContent fills the document and empties the height cache; the size
 * hints go through heightForWidth to measuredHeight, which lays out a clone so the shown document
 * keeps its own width. Mouse and key handlers note a character position before the base class
 * runs, because anchorClicked is raised inside that call and passes the position to activateLink.
 * There the mark that build put on the link's characters decides whether to ask first.
 */
#include "ui/MailRichBodyView.h"

#include "ui/ConfirmPrompt.h"
#include "ui/DesignTokens.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace quillstead {

MailRichBodyView::MailRichBodyView(QWidget *parent)
    : QTextBrowser(parent)
{
    // With both flags off QTextBrowser neither loads a target nor passes it to the desktop, but
    // still emits anchorClicked, which is connected below.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByMouse
                            | Qt::LinksAccessibleByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    QPalette transparent = palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    setPalette(transparent);
    setAccessibleName(tr("Message body"));
    connect(this, &QTextBrowser::anchorClicked, this,
            [this](const QUrl &url) { activateLink(url, m_activationPosition); });
}

QFont MailRichBodyView::bodyFont()
{
    return AppFont::system(11.5);
}

QColor MailRichBodyView::warningColour()
{
    return QColor(0xFF, 0x95, 0x00);
}

void MailRichBodyView::setContent(const MailRichParagraphs &paragraphs, const QColor &accent, const QColor &foreground)
{
    Key key{paragraphs, accent, foreground};
    // An empty m_applied equals no key, so the first call builds even for an empty list of
    // paragraphs.
    if (m_applied == key)
        return;
    m_measured.clear();
    QPalette linkPalette = palette();
    linkPalette.setColor(QPalette::Link, accent);
    linkPalette.setColor(QPalette::Text, foreground);
    setPalette(linkPalette);
    build(*document(), key);
    m_applied = std::move(key);
    updateGeometry();
}

// Also fills the throwaway document in measuredHeight, so both are measured with the same font,
// margins and block spacing.
void MailRichBodyView::build(QTextDocument &document, const Key &key) const
{
    document.clear();
    document.setDocumentMargin(0);
    document.setDefaultFont(bodyFont());
    QTextCursor cursor(&document);
    QTextCharFormat base;
    base.setFont(bodyFont());
    base.setForeground(key.foreground);
    QTextBlockFormat paragraph;
    paragraph.setBottomMargin(8);
    for (qsizetype p = 0; p < key.paragraphs.size(); ++p) {
        // A cleared document still holds one block. The first paragraph formats that block;
        // inserting another would leave an empty line on top.
        if (p == 0)
            cursor.setBlockFormat(paragraph);
        else
            cursor.insertBlock(paragraph, base);
        for (const MailRichRun &run : key.paragraphs[p]) {
            QTextCharFormat format = base;
            const auto url = run.safeURL();
            if (url) {
                format.setAnchor(true);
                // activateLink compares hrefs in this same fully encoded form; a change here has
                // to be made there too, or the warning mark is not found.
                format.setAnchorHref(url->toString(QUrl::FullyEncoded));
                format.setForeground(key.accent);
                format.setFontUnderline(true);
                if (const auto tip = run.linkTooltip())
                    format.setToolTip(*tip);
                if (run.warn)
                    format.setProperty(mailLinkWarn, true);
            }
            cursor.insertText(run.t, format);
            if (url && run.warn) {
                // The glyph starts from the base format and not the link's, so it carries a
                // tooltip but is no anchor itself.
                QTextCharFormat glyph = base;
                glyph.setForeground(warningColour());
                glyph.setToolTip(run.linkTooltip().value_or(QString()));
                cursor.insertText(QStringLiteral("\u26A0\uFE0E"), glyph);
            }
        }
    }
}

// Rounds up, so 100.2 becomes 101 and the last line keeps its lowest pixels.
int MailRichBodyView::layoutHeight(const QTextDocument &document, qreal width)
{
    std::unique_ptr<QTextDocument> copy(document.clone());
    copy->setDocumentMargin(0);
    copy->setTextWidth(width);
    return int(std::ceil(copy->documentLayout()->documentSize().height()));
}

int MailRichBodyView::measuredHeight(std::optional<qreal> offered)
{
    // An infinite or NaN width becomes 480. This also keeps NaN out of the map's keys, where it
    // could not be ordered.
    const qreal width = offered && std::isfinite(*offered) ? *offered : defaultWidth;
    if (const auto found = m_measured.constFind(width); found != m_measured.constEnd())
        return *found;
    if (!m_applied) {
        QTextDocument fresh;
        build(fresh, Key{});
        return layoutHeight(fresh, width);
    }
    const int height = layoutHeight(*document(), width);
    // The cache is emptied whole, not by age: a ninth width clears the eight and is then the one
    // entry.
    if (m_measured.size() >= 8)
        m_measured.clear();
    m_measured.insert(width, height);
    return height;
}

int MailRichBodyView::heightForWidth(int width) const
{
    // Measuring fills the cache and so is not const. A width of zero or less counts as none
    // offered and gives the height at 480.
    return const_cast<MailRichBodyView *>(this)->measuredHeight(width > 0 ? std::optional<qreal>(width) : std::nullopt);
}

QSize MailRichBodyView::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : int(defaultWidth);
    return QSize(width, heightForWidth(width));
}

QSize MailRichBodyView::minimumSizeHint() const
{
    return QSize(0, 0);
}

void MailRichBodyView::resizeEvent(QResizeEvent *event)
{
    QTextBrowser::resizeEvent(event);
    // The text never scrolls inside the view: the view is as tall as the text.
    verticalScrollBar()->setValue(0);
}

void MailRichBodyView::mouseReleaseEvent(QMouseEvent *event)
{
    m_activationPosition = cursorForPosition(event->position().toPoint()).position();
    QTextBrowser::mouseReleaseEvent(event);
    m_activationPosition = -1;
}

void MailRichBodyView::keyPressEvent(QKeyEvent *event)
{
    // A link reached with Tab is selected, so the start of the selection is its first character.
    m_activationPosition = textCursor().selectionStart();
    QTextBrowser::keyPressEvent(event);
    m_activationPosition = -1;
}

void MailRichBodyView::activateLink(const QUrl &url, int position)
{
    if (!url.isValid())
        return;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return;
    const QString href = url.toString(QUrl::FullyEncoded);
    // Empty means that no character of this link was found, which is different from finding one
    // without the mark.
    std::optional<bool> warned;
    // The clicked character's own mark; the cursor may sit on either side of it.
    for (const int index : {position, position - 1}) {
        // The count includes the closing paragraph separator: "abc" counts 4, so 0 to 2 are tested
        // and 3 is skipped.
        if (index < 0 || index + 1 >= document()->characterCount())
            continue;
        QTextCursor at(document());
        // A cursor reports the format of the character before it, hence the step of one. For
        // position 5 the loop tests character 5, then 4, which finds the link when the click fell
        // on the right half of its last letter.
        at.setPosition(index + 1);
        const QTextCharFormat format = at.charFormat();
        if (format.isAnchor() && format.anchorHref() == href) {
            warned = format.property(mailLinkWarn).toBool();
            break;
        }
    }
    // Without a known character (keyboard, or a stale position) any warned run of this target asks.
    if (!warned) {
        warned = false;
        for (const auto &paragraph : m_applied ? m_applied->paragraphs : MailRichParagraphs()) {
            for (const MailRichRun &run : paragraph) {
                const auto safe = run.safeURL();
                if (run.warn && safe && safe->toString(QUrl::FullyEncoded) == href)
                    warned = true;
            }
        }
    }
    if (*warned) {
        const bool open = ConfirmPrompt::ask(this,
                                             {tr("This link may not go where it says"),
                                              tr("The text names a different site than the link’s real destination:")
                                                  + QStringLiteral("\n\n") + url.toString(QUrl::FullyEncoded),
                                              tr("Cancel"), tr("Open Anyway")});
        if (!open)
            return;
    }
    Q_EMIT openUrlRequested(url);
}

} // namespace quillstead
