#pragma once

#include "core/Chat/Markdown/MarkdownInline.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPointer>
#include <QSizeF>
#include <QTextDocument>
#include <QWidget>

class QMenu;

#include <functional>
#include <memory>
#include <optional>

namespace quillstead {

// What one text view shows: styled text, its base font and the colours of text and links.
struct LinkifiedTextContent
{
    InlineText text;
    QFont font;
    QColor textColor;
    QColor linkColor;

    bool operator==(const LinkifiedTextContent &) const = default;
    // Beside the text, what else tells contents apart for the shared measurement cache.
    QString styleKey() const;
};

// The whole-message copy the message row offers in every text view of the message.
using MessageCopyAction = std::function<void()>;

// Measurements of text shared by every view: one layout document, results kept per content and
// width and emptied whole at `capacity`. Main thread only.
namespace TextMeasurer {

inline constexpr qsizetype capacity = 4096;
QSizeF size(const LinkifiedTextContent &content, qreal width);
// The same, a miss measured in `filled`, a document fillDocument made of the content (left at the
// width).
QSizeF size(const LinkifiedTextContent &content, qreal width, QTextDocument &filled);
// Sets the width, which lays the whole document out again (even at the width it has), and counts
// its characters.
void layOut(QTextDocument &document, qreal width);
// Characters laid out through layOut since the start: the work text views did (tests, benchmarks).
qint64 laidOutCharacters();
qsizetype cacheSize();
void clearCache(); // tests

} // namespace TextMeasurer

// A run of message text: selectable (within itself and across messages through the transcript
// selection), links underlined and opened on click when http or https, and a height for any width
// from two caches. A light widget painting one QTextDocument: long threads hold hundreds. Each link is
// a Tab stop of its own, a widget beside the text over the link's first line that a screen reader reads
// as a link of its words (the text itself stays static text: a screen reader keeps the role it first
// read): Tab and Shift+Tab walk the links (the one reached drawn selected) before moving on, and Return
// opens the one reached as a click does.
class SelfSizingTextView : public QWidget
{
    Q_OBJECT
public:
    static constexpr qsizetype widthCacheCapacity = 64;
    static constexpr qreal unlimitedWidth = 100000;

    explicit SelfSizingTextView(QWidget *parent = nullptr);
    ~SelfSizingTextView() override;

    // Does nothing for content equal to the applied one: layout, caches and selection stay.
    void apply(const LinkifiedTextContent &content);
    const std::optional<LinkifiedTextContent> &appliedContent() const { return m_applied; }
    QString plainText() const;

    // The proposed width rounded to half points (at least 1); none measures unwrapped.
    QSizeF measuredSize(std::optional<qreal> proposedWidth);
    qsizetype widthCacheSize() const { return m_sizeByWidth.size(); }

    // The link under a point of the view, or an empty URL.
    QUrl linkAt(const QPointF &point) const;
    // The links of the text in reading order, and the one the keyboard reached (-1: none).
    QList<QUrl> links() const;
    int currentLink() const { return m_currentLink; }
    QString currentLinkText() const;
    // The Tab stop of each link, in reading order.
    QList<QWidget *> linkStops() const;
    // The character index for an insertion at the point (0 to the text length).
    int characterAt(const QPointF &point) const;
    int textLength() const;

    void setCopyMessageAction(MessageCopyAction action) { m_copyMessage = std::move(action); }
    bool hasCopyMessageAction() const { return bool(m_copyMessage); }
    // The context menu as it would open (tests read its actions).
    std::unique_ptr<QMenu> makeContextMenu();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // At the view's width, laid out as it is drawn.
    QTextDocument *document() const
    {
        keepDocumentAtWidth();
        return m_document.get();
    }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Link
    {
        int start = 0;
        int length = 0;
        QUrl url;
        QString text;
    };
    friend class LinkStop;
    void findLinks();
    QWidget *stopHost();
    void orderLinkStops();
    void placeLinkStops();
    void setCurrentLink(int index);
    void keepDocumentAtWidth() const;
    void openLink(int index);

    std::optional<LinkifiedTextContent> m_applied;
    QList<Link> m_links;
    QList<QPointer<QWidget>> m_linkStops; // one per link, children of stopHost(), deleted with this
    int m_currentLink = -1;
    std::unique_ptr<QTextDocument> m_document;
    QHash<qreal, QSizeF> m_sizeByWidth;
    MessageCopyAction m_copyMessage;
    bool m_dragging = false;
    bool m_moved = false;
    QUrl m_pressedLink;
};

// Builds the document a content is shown and measured with.
void fillDocument(QTextDocument &document, const LinkifiedTextContent &content);

} // namespace quillstead
