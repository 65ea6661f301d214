/*
 * Lays invisible buttons over the links of a QLabel so that each link can take the focus and be
 * activated by itself. expose sets the label up, attaches one event filter to it and calls place,
 * which the filter calls again on resize, show and font change. place gets the link rectangles
 * from anchorsOf and either repositions the buttons already there or builds new ones. The buttons
 * are children of the label and are recognised by a dynamic property, so no separate list is kept.
 */
#include "ui/LabelLinks.h"

#include "ui/RoleAccessible.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDesktopServices>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>

#include <algorithm>

namespace quillstead::LabelLinks {

namespace {

constexpr char stopProperty[] = "quillsteadLabelLinkStop";
constexpr char followedProperty[] = "quillsteadLabelLinksFollowed";

struct Anchor
{
    QString text;
    QString href;
    QRect box;
};

// Where the label draws each link: its text laid out again as the label lays it out (no margin, its width).
QList<Anchor> anchorsOf(const QLabel &label)
{
    QTextDocument document;
    document.setDefaultFont(label.font());
    document.setDocumentMargin(0);
    document.setHtml(label.text());
    const QRect area = label.contentsRect();
    // A width of -1 lays the text out without wrapping.
    document.setTextWidth(label.wordWrap() ? area.width() : -1);
    // A label taller than its text centres it, unless it is aligned to its top or bottom.
    const qreal spare = std::max<qreal>(0, area.height() - document.size().height());
    const Qt::Alignment vertical = label.alignment() & Qt::AlignVertical_Mask;
    // With 20 pixels to spare, the text drops by 0 when aligned to the top, 20 at the bottom and
    // 10 otherwise.
    const qreal drop = vertical & Qt::AlignTop ? 0 : vertical & Qt::AlignBottom ? spare : spare / 2;
    QList<Anchor> anchors;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        const QPointF origin = layout->position() + area.topLeft() + QPointF(0, drop);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isAnchor())
                continue;
            // Fragments count from the start of the document and lines from the start of the
            // block, so the block's position is taken off.
            const int from = fragment.position() - block.position();
            const int to = from + fragment.length();
            QRectF box;
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                // Clips the link to this line, with the end exclusive: a link over 5 to 15 gives 5
                // to 10 on a line holding 0 to 10, and 10 to 15 on the next.
                const int start = std::max(from, line.textStart());
                const int end = std::min(to, line.textStart() + line.textLength());
                if (start >= end)
                    continue;
                const qreal left = line.cursorToX(start);
                const qreal right = line.cursorToX(end);
                box |= QRectF(left, line.y(), right - left, line.height()).translated(origin);
            }
            const QString href = fragment.charFormat().anchorHref();
            // Formatting inside a link, such as one bold word, splits it into several fragments.
            // Pieces with the same target whose boxes overlap are joined into one stop, while
            // equal links that lie apart stay separate.
            if (!anchors.isEmpty() && anchors.last().href == href
                && anchors.last().box.intersects(box.toAlignedRect())) {
                anchors.last().text += fragment.text();
                anchors.last().box |= box.toAlignedRect();
            } else {
                anchors.append({fragment.text(), href, box.toAlignedRect()});
            }
        }
    }
    return anchors;
}

class LinkStop final : public QAbstractButton
{
public:
    LinkStop(QLabel &label, const Anchor &anchor)
        : QAbstractButton(&label)
        , m_href(anchor.href)
    {
        setProperty(stopProperty, true);
        RoleAccessible::readAs(*this, QAccessible::Link);
        setText(anchor.text);
        setAccessibleName(anchor.text);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setGeometry(anchor.box);
        connect(this, &QAbstractButton::clicked, this, [this] {
            auto *owner = static_cast<QLabel *>(parentWidget());
            if (owner->openExternalLinks())
                QDesktopServices::openUrl(QUrl(m_href));
            else
                Q_EMIT owner->linkActivated(m_href);
        });
    }

protected:
    void paintEvent(QPaintEvent *) override { }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Return and Enter click on the press; the other keys, Space among them, are left to the
        // base class.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

private:
    QString m_href;
};

void place(QLabel &label)
{
    QList<QAbstractButton *> old;
    for (QAbstractButton *child : label.findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
        if (child->property(stopProperty).toBool())
            old.append(child);
    const QList<Anchor> anchors = anchorsOf(label);
    // The stops are kept while the links are the same, so that the focus stays on the one it is on.
    if (old.size() == anchors.size()) {
        for (qsizetype i = 0; i < anchors.size(); ++i) {
            old[i]->setText(anchors[i].text);
            old[i]->setAccessibleName(anchors[i].text);
            old[i]->setGeometry(anchors[i].box);
        }
        return;
    }
    qDeleteAll(old);
    // The stops come where the sentence is on the Tab chain: after the stop before it. (Qt orders no
    // widget after one that takes no focus, as the label does not.)
    QWidget *previous = label.previousInFocusChain();
    // The focus chain is a ring, so coming back to the label means that nothing else takes Tab,
    // and the first stop is then given no order.
    while (previous && previous != &label && !(previous->focusPolicy() & Qt::TabFocus))
        previous = previous->previousInFocusChain();
    for (const Anchor &anchor : anchors) {
        auto *stop = new LinkStop(label, anchor);
        // A child made after its parent was shown stays hidden until it is shown itself.
        stop->show();
        if (previous && previous != &label)
            QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
}

class Follower final : public QObject
{
public:
    explicit Follower(QLabel &label)
        : QObject(&label)
    {
        // As a child of the label, the filter is deleted together with it.
        label.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::FontChange)
            place(*static_cast<QLabel *>(watched));
        return false;
    }
};

} // namespace

void expose(QLabel &label)
{
    label.setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    label.setFocusPolicy(Qt::NoFocus);
    // The mark stays on the label, so a repeated call adds no second filter.
    if (!label.property(followedProperty).toBool()) {
        label.setProperty(followedProperty, true);
        new Follower(label);
    }
    place(label);
}

} // namespace quillstead::LabelLinks
