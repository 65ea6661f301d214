#include "tools/gallery/GalleryChecks.h"
#include "tools/gallery/GalleryChecksGeometry.h"
#include "ui/Logotype.h"

#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quillstead::gallery {

namespace {

double channel(double value)
{
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &colour)
{
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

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

// The ground under a label: the colour most of its box is drawn in (the glyphs cover the lesser
// part), read from the view as drawn.
QColor groundOf(const QImage &drawn, const QRect &box)
{
    QHash<QRgb, int> counts;
    const QRect inside = box.intersected(drawn.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[drawn.pixel(x, y)];
    }
    QRgb most = qRgb(255, 255, 255);
    int best = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > best) {
            best = it.value();
            most = it.key();
        }
    }
    return QColor::fromRgb(most);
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

// A logotype, or punctuation alone (a separator dot), is no text a person must read.
bool readAsText(const QLabel &label)
{
    if (label.property(logotypeProperty).toBool())
        return false;
    const QString words = label.textFormat() == Qt::PlainText
        ? label.text()
        : QTextDocumentFragment::fromHtml(label.text()).toPlainText();
    return std::any_of(words.cbegin(), words.cend(), [](QChar c) { return c.isLetterOrNumber(); });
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

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double one = luminance(a);
    const double two = luminance(b);
    return (std::max(one, two) + 0.05) / (std::min(one, two) + 0.05);
}

GalleryFindings lowContrastTexts(QWidget &root)
{
    GalleryFindings findings;
    const QImage drawn = root.grab().toImage().scaled(root.size());
    for (const QLabel *label : root.findChildren<QLabel *>()) {
        // A picture or a symbol is not text; the ink check sees that symbols show.
        if (!label->isVisibleTo(&root) || partOfDisabledControl(*label) || !readAsText(*label)
            || !label->pixmap().isNull() || showsSymbolFont(*label) || underModalCover(*label, root))
            continue;
        // Only what shows of it: the ground of a part scrolled away is not drawn.
        const QRect box
            = visiblePart(*label, root, ScrolledAway::hidden).translated(label->mapTo(&root, QPoint())) & drawn.rect();
        if (box.isEmpty())
            continue;
        const QColor labelGround = groundOf(drawn, box);
        // The run furthest short of what it needs speaks for the label.
        double shortest = 0.0;
        QString what;
        for (const Run &run : runsOf(*label)) {
            const QColor ground = run.ground.isValid() ? drawnOver(run.ground, labelGround, *label, root) : labelGround;
            const QColor text = drawnOver(run.colour, ground, *label, root);
            const double ratio = contrastRatio(text, ground);
            const double wanted = needed(run.font);
            if (ratio + 0.005 < wanted && wanted - ratio > shortest) {
                shortest = wanted - ratio;
                what = QStringLiteral("text %1 on %2 has a contrast of %3:1, needs %4:1")
                           .arg(text.name(), ground.name())
                           .arg(ratio, 0, 'f', 2)
                           .arg(wanted, 0, 'f', 1);
            }
        }
        if (!what.isEmpty())
            findings.push_back({describeWidget(label), what});
    }
    return findings;
}

} // namespace quillstead::gallery
