#include "tools/gallery/GalleryChecks.h"
#include "tools/gallery/GalleryChecksGeometry.h"
#include "tools/gallery/GalleryChecksPaintedText.h"
#include "ui/AppAppearance.h"
#include "ui/ColourContrast.h"
#include "ui/Logotype.h"
#include "ui/SymbolGlyphs.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include <algorithm>
#include <vector>

namespace quillstead::gallery {

namespace {

// The text's colour as drawn: its alpha, and every fade over it, laid on the ground.
QColor drawnOver(QColor text, const QColor &ground, const QWidget &label, const QWidget &root)
{
    double alpha = text.alphaF();
    for (const QWidget *widget = &label; widget; widget = widget == &root ? nullptr : widget->parentWidget()) {
        if (const auto *fade = qobject_cast<const QGraphicsOpacityEffect *>(widget->graphicsEffect()))
            alpha *= fade->opacity();
    }
    const auto mix = [alpha](double top, double under) { return top * alpha + under * (1.0 - alpha); };
    return QColor::fromRgbF(float(mix(text.redF(), ground.redF())), float(mix(text.greenF(), ground.greenF())),
                            float(mix(text.blueF(), ground.blueF())));
}

// The ground under a text: the colour most of its box is drawn in (the glyphs cover the lesser part),
// read from the view as drawn. Near colours count as one, so a gradient's ground is found as a flat
// one is; where the glyphs' outline is known, their pixels (and a pixel around them) are left out.
QColor groundOf(const QImage &drawn, const QRect &box, const QPainterPath &glyphs = {})
{
    const QRect inside = box.intersected(drawn.rect());
    QImage ink;
    if (!glyphs.isEmpty() && !inside.isEmpty()) {
        ink = QImage(inside.size(), QImage::Format_Alpha8);
        ink.fill(0);
        QPainter painter(&ink);
        painter.translate(-inside.topLeft());
        painter.setPen(QPen(Qt::black, 2));
        painter.setBrush(Qt::black);
        painter.drawPath(glyphs);
    }
    struct Near
    {
        int count = 0;
        QHash<QRgb, int> exact;
    };
    QHash<QRgb, Near> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (!ink.isNull() && qAlpha(ink.pixel(x - inside.left(), y - inside.top())) > 0)
                continue;
            const QRgb pixel = drawn.pixel(x, y);
            Near &near = counts[pixel & 0xfff0f0f0];
            ++near.count;
            ++near.exact[pixel];
        }
    }
    const auto most = [](const auto &counted, auto count) {
        auto best = counted.cbegin();
        for (auto it = counted.cbegin(); it != counted.cend(); ++it) {
            if (count(it.value()) > count(best.value()))
                best = it;
        }
        return best;
    };
    if (counts.isEmpty())
        return glyphs.isEmpty() || inside.isEmpty() ? QColor(Qt::white) : groundOf(drawn, box);
    const Near &near = most(counts, [](const Near &n) { return n.count; }).value();
    return QColor::fromRgb(most(near.exact, [](int n) { return n; }).key());
}

// Large text (18 points, 24 px; or 14 points, 18.66 px, bold) needs 3:1; all other text 4.5:1.
double needed(const QFont &font)
{
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
    const bool bold = font.weight() >= QFont::Bold;
    return pixels >= 24.0 || (bold && pixels >= 18.66) ? 3.0 : 4.5;
}

struct Run
{
    QColor colour;
    QFont font;
    // A span's own ground (a pill drawn by the text itself); invalid where the label's ground shows.
    QColor ground;
    // Words a widget painted itself: where they are (its own coordinates), read on the ground there.
    QString painted;
    QRect area;
    QPainterPath glyphs; // in the root's coordinates
};

// What a label draws in: its palette colour and font, or for rich text each span's own colour and
// font where it sets one.
std::vector<Run> runsOf(const QLabel &label)
{
    const QColor plain = label.palette().color(label.foregroundRole());
    const bool rich = label.textFormat() == Qt::RichText
        || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    if (!rich)
        return {{plain, label.font(), {}}};
    QTextDocument document;
    document.setDefaultFont(label.font());
    document.setHtml(label.text());
    std::vector<Run> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.text().trimmed().isEmpty())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            QColor colour = plain;
            if (format.hasProperty(QTextFormat::ForegroundBrush))
                colour = format.foreground().color();
            else if (format.isAnchor())
                colour = label.palette().color(QPalette::Link);
            const QColor ground
                = format.hasProperty(QTextFormat::BackgroundBrush) ? format.background().color() : QColor();
            runs.push_back({colour, format.font().resolve(label.font()), ground});
        }
    }
    return runs;
}

// WCAG exempts the text of a control that is disabled, not a text greyed by disabling the label alone.
bool partOfDisabledControl(const QLabel &label)
{
    if (label.isEnabled())
        return false;
    const QWidget *parent = label.parentWidget();
    return (parent && !parent->isEnabled()) || (label.buddy() && !label.buddy()->isEnabled());
}

// Punctuation alone (a separator dot, a password's dots) is no text a person must read.
bool readAsText(const QString &words)
{
    return std::any_of(words.cbegin(), words.cend(), [](QChar c) { return c.isLetterOrNumber(); });
}

// A logotype is no text either.
bool readAsText(const QLabel &label)
{
    if (label.property(logotypeProperty).toBool())
        return false;
    return readAsText(label.textFormat() == Qt::PlainText
                          ? label.text()
                          : QTextDocumentFragment::fromHtml(label.text()).toPlainText());
}

// Text behind a later sibling that covers the whole of its parent and takes the clicks (a modal scrim, the
// tour's overlay) is not in use while it shows; WCAG asks nothing of it.
bool underModalCover(const QWidget &label, const QWidget &root)
{
    for (const QWidget *widget = &label; widget && widget != &root; widget = widget->parentWidget()) {
        const QWidget *parent = widget->parentWidget();
        if (!parent)
            break;
        const QObjectList &siblings = parent->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget *>(widget)) + 1; i < siblings.size(); ++i) {
            const auto *cover = qobject_cast<const QWidget *>(siblings.at(i));
            if (cover && cover->isVisibleTo(&root) && !cover->isWindow()
                && !cover->testAttribute(Qt::WA_TransparentForMouseEvents)
                && cover->geometry().contains(parent->rect()))
                return true;
        }
    }
    return false;
}

// A text a widget shows: the part of the widget (its own coordinates) it lies in, what it draws in,
// and which of the widget's texts it is ("" where the widget has one).
struct Reading
{
    const QWidget *widget;
    QRect area;
    std::vector<Run> runs;
    QString which;
};

void readLabel(const QLabel &label, std::vector<Reading> &readings)
{
    // A picture or a symbol is not text; the ink check sees that symbols show.
    if (partOfDisabledControl(label) || !readAsText(label) || !label.pixmap().isNull() || showsSymbolFont(label))
        return;
    readings.push_back({&label, label.rect(), runsOf(label), {}});
}

// Qt's own buttons draw their words in their foreground role, the default push button white on the
// accent the application's style fills it with. The project's buttons draw their own (unmeasured).
void readButton(const QAbstractButton &button, std::vector<Reading> &readings)
{
    if (!isQtButton(button) || !readAsText(button.text()) || showsSymbolFont(button))
        return;
    const auto *push = qobject_cast<const QPushButton *>(&button);
    const QColor colour = push && AppAppearance::drawsAsPrimary(*push)
        ? QColor(Qt::white)
        : button.palette().color(button.foregroundRole());
    readings.push_back({&button, button.rect(), {{colour, button.font(), {}}}, {}});
}

void readLineEdit(const QLineEdit &edit, std::vector<Reading> &readings)
{
    if (edit.echoMode() != QLineEdit::Normal)
        return;
    if (!edit.text().isEmpty()) {
        if (readAsText(edit.text()))
            readings.push_back({&edit, edit.rect(), {{edit.palette().color(QPalette::Text), edit.font(), {}}}, {}});
    } else if (readAsText(edit.placeholderText())) {
        readings.push_back({&edit,
                            edit.rect(),
                            {{edit.palette().color(QPalette::PlaceholderText), edit.font(), {}}},
                            QStringLiteral("placeholder")});
    }
}

// A text view's placeholder (what it holds is the rich-text views' own colours, left to them).
void readTextViewPlaceholder(const QAbstractScrollArea &view, const QString &placeholder, bool empty,
                             std::vector<Reading> &readings)
{
    if (!empty || !readAsText(placeholder))
        return;
    readings.push_back({&view,
                        view.viewport()->geometry(),
                        {{view.palette().color(QPalette::PlaceholderText), view.font(), {}}},
                        QStringLiteral("placeholder")});
}

// A combo box shows its current item in the text colour; an editable one shows it in its line edit.
void readComboBox(const QComboBox &box, std::vector<Reading> &readings)
{
    if (box.isEditable() || !readAsText(box.currentText()))
        return;
    readings.push_back({&box, box.rect(), {{box.palette().color(QPalette::Text), box.font(), {}}}, {}});
}

// Each item a view shows, in its own colour and font where the model gives them, else the view's.
void readItemView(const QAbstractItemView &view, std::vector<Reading> &readings)
{
    const QAbstractItemModel *model = view.model();
    if (!model)
        return;
    const QWidget *viewport = view.viewport();
    const QRect shown = viewport->rect();
    const QModelIndex root = view.rootIndex();
    for (int row = 0; row < model->rowCount(root); ++row) {
        for (int column = 0; column < model->columnCount(root); ++column) {
            const QModelIndex index = model->index(row, column, root);
            // In the view's own coordinates, so a finding names the view.
            const QRect area = (view.visualRect(index) & shown).translated(viewport->geometry().topLeft());
            const QString words = index.data(Qt::DisplayRole).toString();
            if (area.isEmpty() || !readAsText(words))
                continue;
            const bool selected = view.selectionModel() && view.selectionModel()->isSelected(index);
            QColor colour = viewport->palette().color(selected ? QPalette::HighlightedText : QPalette::Text);
            if (const QVariant ink = index.data(Qt::ForegroundRole); !selected && ink.canConvert<QBrush>())
                colour = ink.value<QBrush>().color();
            QFont font = view.font();
            if (const QVariant face = index.data(Qt::FontRole); face.canConvert<QFont>())
                font = face.value<QFont>().resolve(font);
            QColor ground;
            if (const QVariant fill = index.data(Qt::BackgroundRole); !selected && fill.canConvert<QBrush>())
                ground = fill.value<QBrush>().color();
            readings.push_back({&view, area, {{colour, font, ground}}, QStringLiteral("item \"%1\"").arg(words)});
        }
    }
}

// The widgets whose words the readings above take from their palette; a scroll area's viewport paints
// for its view.
bool readFromPalette(const QWidget &widget)
{
    const QWidget *owner = &widget;
    if (const auto *area = qobject_cast<const QAbstractScrollArea *>(widget.parentWidget());
        area && area->viewport() == &widget)
        owner = area;
    return qobject_cast<const QLabel *>(owner) || isQtButton(*owner) || qobject_cast<const QLineEdit *>(owner)
        || qobject_cast<const QTextEdit *>(owner) || qobject_cast<const QPlainTextEdit *>(owner)
        || qobject_cast<const QComboBox *>(owner) || qobject_cast<const QAbstractItemView *>(owner);
}

// The words every other widget paints (the project's own buttons and views, and the stock widgets read
// from no palette above), each widget's runs in one reading.
void readPainted(QWidget &root, std::vector<Reading> &readings)
{
    std::vector<Reading> painted;
    for (const PaintedText &text : paintedTexts(root)) {
        const QWidget &widget = *text.widget;
        // A symbol's glyph is no text (the ink check sees it shows); words drawn clear are meant unseen.
        if (readFromPalette(widget) || text.font.family() == QLatin1String(SymbolGlyphs::fontFamily)
            || !readAsText(text.words) || text.colour.alpha() == 0 || text.box.isEmpty())
            continue;
        if (!widget.isEnabled() || widget.property(logotypeProperty).toBool() || underModalCover(widget, root))
            continue;
        const QRect area = QRectF(text.box.translated(-QPointF(widget.mapTo(&root, QPoint())))).toAlignedRect();
        auto reading
            = std::find_if(painted.begin(), painted.end(), [&](const Reading &r) { return r.widget == &widget; });
        if (reading == painted.end())
            reading = painted.insert(painted.end(), {&widget, {}, {}, {}});
        reading->area |= area;
        reading->runs.push_back({text.colour, text.font, {}, text.words, area, text.glyphs});
    }
    readings.insert(readings.end(), painted.begin(), painted.end());
}

std::vector<Reading> readingsOf(QWidget &root)
{
    std::vector<Reading> readings;
    for (const QWidget *widget : root.findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(&root) || underModalCover(*widget, root))
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            readLabel(*label, readings);
            continue;
        }
        // WCAG exempts the text of a control that is disabled.
        if (!widget->isEnabled())
            continue;
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            readButton(*button, readings);
        else if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
            readLineEdit(*edit, readings);
        else if (const auto *text = qobject_cast<const QTextEdit *>(widget))
            readTextViewPlaceholder(*text, text->placeholderText(), text->document()->isEmpty(), readings);
        else if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
            readTextViewPlaceholder(*plain, plain->placeholderText(), plain->document()->isEmpty(), readings);
        else if (const auto *box = qobject_cast<const QComboBox *>(widget))
            readComboBox(*box, readings);
        else if (const auto *view = qobject_cast<const QAbstractItemView *>(widget))
            readItemView(*view, readings);
    }
    readPainted(root, readings);
    return readings;
}

} // namespace

GalleryFindings lowContrastTexts(QWidget &root)
{
    GalleryFindings findings;
    const QImage drawn = root.grab().toImage().scaled(root.size());
    for (const Reading &reading : readingsOf(root)) {
        const QWidget &widget = *reading.widget;
        // Only what shows of it: the ground of a part scrolled away is not drawn.
        const QRect shown = visiblePart(widget, root, ScrolledAway::hidden);
        const QPoint offset = widget.mapTo(&root, QPoint());
        const auto inPicture = [&](const QRect &area) { return (shown & area).translated(offset) & drawn.rect(); };
        const QRect box = inPicture(reading.area);
        if (box.isEmpty())
            continue;
        const QColor widgetGround = groundOf(drawn, box);
        // The run furthest short of what it needs speaks for the text.
        double shortest = 0.0;
        QString what;
        for (const Run &run : reading.runs) {
            QColor under = widgetGround;
            if (!run.area.isNull()) {
                const QRect own = inPicture(run.area);
                if (own.isEmpty())
                    continue;
                under = groundOf(drawn, own, run.glyphs);
            }
            const QColor ground = run.ground.isValid() ? drawnOver(run.ground, under, widget, root) : under;
            const QColor text = drawnOver(run.colour, ground, widget, root);
            const double ratio = contrastRatio(text, ground);
            const double wanted = needed(run.font);
            if (ratio + 0.005 < wanted && wanted - ratio > shortest) {
                shortest = wanted - ratio;
                what = QStringLiteral("text %1 on %2 has a contrast of %3:1, needs %4:1")
                           .arg(text.name(), ground.name())
                           .arg(ratio, 0, 'f', 2)
                           .arg(wanted, 0, 'f', 1);
                if (!run.painted.isEmpty())
                    what = QStringLiteral("its painted text \"%1\": %2").arg(run.painted.simplified(), what);
            }
        }
        if (what.isEmpty())
            continue;
        if (!reading.which.isEmpty())
            what = QStringLiteral("its %1: %2").arg(reading.which, what);
        findings.push_back({describeWidget(&widget), what});
    }
    return findings;
}

} // namespace quillstead::gallery
