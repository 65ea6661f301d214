/*
 * Measures live widgets and gathers their texts for checks on a view. shownWidgets picks the
 * widgets to look at, visiblePart and labelText work out rectangles for one of them, and readTexts
 * collects its strings. Nothing is kept between calls and no widget is changed. Rectangles come
 * back in the widget's own coordinates, so they must be mapped before two widgets are compared.
 * labelText follows QLabel's layout step by step, so margin, indent and alignment have to be
 * applied in QLabel's order.
 */
#include "tools/gallery/GalleryChecksGeometry.h"

#include "ui/SymbolGlyphs.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>

namespace quillstead::gallery {

std::vector<QWidget *> shownWidgets(QWidget &root)
{
    std::vector<QWidget *> shown;
    // isVisible() needs the ancestors shown too, so a root inside a hidden window gives an empty
    // list.
    if (!root.isVisible())
        return shown;
    shown.push_back(&root);
    // findChildren goes depth first in child order: parents come before their children.
    for (QWidget *child : root.findChildren<QWidget *>()) {
        // The search also finds dialogs and popups parented in here; they are windows of their own
        // and are left out.
        if (child->isVisible() && child->window() == root.window())
            shown.push_back(child);
    }
    return shown;
}

QRect visiblePart(const QWidget &widget, const QWidget &root, ScrolledAway scrolled)
{
    QRect part = widget.rect();
    QPoint offset; // widget's origin in the current ancestor's coordinates
    const QWidget *at = &widget;
    // Each step clips by one more container, root last. A widget 100 wide at x 10 in a parent 60
    // wide keeps x 0 to 49, since the parent seen from the widget spans -10 to 49.
    while (at != &root && at->parentWidget()) {
        const QWidget *parent = at->parentWidget();
        const auto *area = qobject_cast<const QAbstractScrollArea *>(parent->parentWidget());
        // Leaving before the viewport clips also skips the containers further out: scrolling moves
        // the widget, so its present place says nothing about them.
        if (scrolled == ScrolledAway::shown && area && area->viewport() == parent)
            break;
        offset += at->pos();
        part &= parent->rect().translated(-offset);
        at = parent;
    }
    return part;
}

QString withoutShortcutMarks(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "Save && &Quit" becomes "Save & Quit": a pair gives one "&" and is skipped whole, a
        // single mark is dropped and the letter after it kept, and a mark at the very end
        // vanishes.
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&')
                shown += u'&';
            ++i;
            if (i >= text.size())
                break;
            if (text[i] == u'&')
                continue;
        }
        shown += text[i];
    }
    return shown;
}

bool isQtButton(const QWidget &widget)
{
    // The exact class name is compared because qobject_cast would accept subclasses as well.
    const QByteArrayView name(widget.metaObject()->className());
    return name == "QPushButton" || name == "QToolButton" || name == "QCheckBox" || name == "QRadioButton";
}

bool showsSymbolFont(const QWidget &widget)
{
    return widget.font().family() == QLatin1String(SymbolGlyphs::fontFamily);
}

std::optional<LabelText> labelText(const QLabel &label)
{
    if (label.text().isEmpty() || !label.pixmap().isNull() || label.movie() || showsSymbolFont(label))
        return std::nullopt;
    // The box as QLabel lays its text out in it.
    QRect box = label.contentsRect();
    const int margin = label.margin();
    box.adjust(margin, margin, -margin, -margin);
    // Left and right are settled for the layout direction here, and the result is marked absolute,
    // so alignedRect does not mirror it again.
    const Qt::Alignment alignment = QStyle::visualAlignment(label.layoutDirection(), label.alignment());
    // A negative indent means automatic: with a frame, an "x" 8 wide and a margin of 1 give 8 / 2
    // - 1 = 3. Without a frame it stays negative and is ignored.
    int indent = label.indent();
    if (indent < 0 && label.frameWidth() > 0)
        indent = label.fontMetrics().horizontalAdvance(u'x') / 2 - margin;
    if (indent > 0) {
        if (alignment & Qt::AlignLeft)
            box.setLeft(box.left() + indent);
        if (alignment & Qt::AlignRight)
            box.setRight(box.right() - indent);
        if (alignment & Qt::AlignTop)
            box.setTop(box.top() + indent);
        if (alignment & Qt::AlignBottom)
            box.setBottom(box.bottom() - indent);
    }

    LabelText text;
    text.box = box;
    const bool rich = label.textFormat() == Qt::RichText
        || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    if (rich || label.textFormat() == Qt::MarkdownText) {
        QTextDocument document;
        document.setDefaultFont(label.font());
        QTextOption option = document.defaultTextOption();
        option.setAlignment(alignment);
        option.setWrapMode(label.wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
        document.setDefaultTextOption(option);
        if (rich)
            document.setHtml(label.text());
        else
            document.setMarkdown(label.text());
        // Loading content replaces the document's contents, so the frame's margin is cleared only
        // afterwards; left in, it would enlarge the needed size.
        QTextFrameFormat frame = document.rootFrame()->frameFormat();
        frame.setMargin(0);
        document.rootFrame()->setFrameFormat(frame);
        document.setTextWidth(label.wordWrap() ? box.width() : -1);
        const QSizeF size = document.size();
        // A wrapped document is as wide as its box; what it needs is its widest line.
        text.needed = QSize(qCeil(label.wordWrap() ? std::min(size.width(), document.idealWidth()) : size.width()),
                            qCeil(size.height()));
        text.shown = document.toPlainText();
    } else {
        int flags = int(alignment);
        if (label.wordWrap())
            flags |= Qt::TextWordWrap;
        if (label.buddy())
            flags |= Qt::TextShowMnemonic;
        // The result may be larger than the box, which is how text that doesn't fit shows up.
        text.needed = label.fontMetrics().boundingRect(box, flags, label.text()).size();
        text.shown = label.text();
        if (label.buddy())
            text.shown = withoutShortcutMarks(text.shown);
    }
    // Not clipped to the box: right-aligned text needing 120 in a box of 100 starts 20 left of it.
    text.drawn = QStyle::alignedRect(label.layoutDirection(), alignment, text.needed, box);
    return text;
}

std::vector<std::pair<const char *, QString>> readTexts(const QWidget &widget)
{
    // These two entries are present even when empty, and texts are passed on raw, with markup and
    // shortcut marks still in them.
    std::vector<std::pair<const char *, QString>> texts{{"accessible name", widget.accessibleName()},
                                                        {"tool tip", widget.toolTip()}};
    if (const auto *label = qobject_cast<const QLabel *>(&widget))
        texts.emplace_back("text", label->text());
    else if (const auto *button = qobject_cast<const QAbstractButton *>(&widget))
        texts.emplace_back("text", button->text());
    else if (const auto *group = qobject_cast<const QGroupBox *>(&widget))
        texts.emplace_back("title", group->title());
    else if (const auto *line = qobject_cast<const QLineEdit *>(&widget)) {
        texts.emplace_back("text", line->text());
        texts.emplace_back("placeholder", line->placeholderText());
    } else if (const auto *edit = qobject_cast<const QTextEdit *>(&widget)) {
        texts.emplace_back("text", edit->toPlainText());
        texts.emplace_back("placeholder", edit->placeholderText());
    } else if (const auto *plain = qobject_cast<const QPlainTextEdit *>(&widget)) {
        texts.emplace_back("text", plain->toPlainText());
        texts.emplace_back("placeholder", plain->placeholderText());
    } else if (const auto *tabs = qobject_cast<const QTabBar *>(&widget)) {
        for (int i = 0; i < tabs->count(); ++i)
            texts.emplace_back("tab", tabs->tabText(i));
    }
    return texts;
}

} // namespace quillstead::gallery
