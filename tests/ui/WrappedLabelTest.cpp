#include "ui/WrappedLabel.h"

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace quillstead {
namespace {

QString repeated(const QString &piece, qsizetype atLeast)
{
    QString text;
    while (text.size() < atLeast)
        text += piece;
    return text;
}

template <typename Label>
void setUp(Label &label, const QString &text, Qt::TextFormat format, const QMargins &margins, bool selectable)
{
    label.setFont(QFont(QStringLiteral("Sans"), 13));
    label.setTextFormat(format);
    label.setWordWrap(true);
    label.setContentsMargins(margins);
    if (selectable)
        label.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label.setText(text);
}

// A long text is measured on a copy of its own, not by QLabel: the heights it gives must be the
// ones QLabel lays the text out at, or the last lines are cut or a gap is left under them.
TEST(WrappedLabel, ALongTextMeasuresAsQLabelLaysItOut)
{
    struct Case
    {
        const char *name;
        QString text;
        Qt::TextFormat format;
        QMargins margins;
        bool selectable;
    };
    const QString prose = repeated(QStringLiteral("Running late, the train is held outside the station again. "), 3000);
    const Case cases[] = {
        {"prose", prose, Qt::PlainText, {}, true},
        {"short lines", repeated(QStringLiteral("Running late \xd83d\xde00\n"), 3000), Qt::PlainText, {}, true},
        {"blank lines and a long word",
         repeated(QStringLiteral("a\n\n") + QString(300, u'w') + QStringLiteral(" end\n"), 3000),
         Qt::PlainText,
         {},
         true},
        {"inset", prose, Qt::PlainText, {32, 4, 2, 6}, true},
        {"rich runs",
         repeated(QStringLiteral("plain <span style=\"background-color:#20ff0000\">@Ann</span> and <b>bold</b> "
                                 "words<br>"),
                  3000),
         Qt::RichText,
         {32, 0, 0, 0},
         true},
        {"not selectable", prose, Qt::PlainText, {}, false},
    };
    // What one width taught (no line broke there) must hold at the others, asked in either order and
    // with the hints asked first.
    const std::vector<int> widths{0, 118, 211, 572, 640, 1200, QWIDGETSIZE_MAX};
    const std::vector<int> narrowing(widths.rbegin(), widths.rend());
    for (const Case &c : cases) {
        for (const auto &[order, hintsFirst] : {std::pair{&widths, false}, {&narrowing, false}, {&widths, true}}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(order == &widths ? (hintsFirst ? "hints first" : "widening") : "narrowing");
            ASSERT_GE(c.text.size(), WrappedLabel::longText);
            WrappedLabel label{QString()};
            QLabel plain;
            setUp(label, c.text, c.format, c.margins, c.selectable);
            setUp(plain, c.text, c.format, c.margins, c.selectable);
            if (hintsFirst)
                (void)label.minimumSizeHint();
            for (const int width : *order) {
                SCOPED_TRACE(width);
                EXPECT_EQ(label.heightForWidth(width), plain.heightForWidth(width));
            }
            // The hints are heights at widths: as low as QLabel's minimum, as narrow as its widest word.
            EXPECT_EQ(label.sizeHint().height(), label.heightForWidth(label.sizeHint().width()));
            EXPECT_EQ(label.minimumSizeHint().height(), plain.minimumSizeHint().height());
            EXPECT_NEAR(label.minimumSizeHint().width(), plain.minimumSizeHint().width(), 2);
        }
    }
}

QImage drawn(QWidget &label, const QRect &area)
{
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    label.render(&image, QPoint(), QRegion(area), QWidget::DrawChildren);
    return image;
}

// Until it is selected, a long text is drawn from the copy it was measured on: what shows must be what
// QLabel draws, whole or in part (a scrolled card draws a band of it).
TEST(WrappedLabel, ALongTextIsDrawnAsQLabelDrawsIt)
{
    struct Case
    {
        const char *name;
        QString text;
        Qt::TextFormat format;
        QMargins margins;
        Qt::Alignment alignment;
    };
    const Case cases[] = {
        {"prose",
         repeated(QStringLiteral("Running late, the train is held outside again. "), 3000),
         Qt::PlainText,
         {12, 0, 2, 0},
         Qt::AlignLeft | Qt::AlignVCenter},
        {"rich runs",
         repeated(QStringLiteral("plain <span style=\"color:#5f7a63; background-color:#205f7a63\">@Ann</span> "
                                 "<b>bold</b> and <a href=\"https://q.example\">a link</a><br>"),
                  3000),
         Qt::RichText,
         {32, 0, 0, 0},
         Qt::AlignLeft | Qt::AlignTop},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WrappedLabel label{QString()};
        QLabel plain;
        for (QLabel *each : {static_cast<QLabel *>(&label), &plain}) {
            setUp(*each, c.text, c.format, c.margins, true);
            each->setAlignment(c.alignment);
            QPalette palette = each->palette();
            palette.setColor(QPalette::WindowText, QColor(0x33, 0x44, 0x55));
            each->setPalette(palette);
            each->resize(600, each->heightForWidth(600) + 40);
        }
        ASSERT_EQ(label.size(), plain.size());
        for (const QRect &area : {label.rect(), QRect(0, 300, 600, 200)}) {
            SCOPED_TRACE(area.y());
            EXPECT_EQ(drawn(label, area), drawn(plain, area));
        }
    }
}

TEST(WrappedLabel, ANewTextOrFontIsMeasuredAfresh)
{
    WrappedLabel label{QString()};
    QLabel plain;
    const QString first = repeated(QStringLiteral("one two three "), 3000);
    const QString second = repeated(QStringLiteral("four five six seven eight nine "), 6000);
    setUp(label, first, Qt::PlainText, {}, true);
    setUp(plain, first, Qt::PlainText, {}, true);
    EXPECT_EQ(label.heightForWidth(400), plain.heightForWidth(400));
    label.setText(second);
    plain.setText(second);
    EXPECT_EQ(label.heightForWidth(400), plain.heightForWidth(400));
    label.setFont(QFont(QStringLiteral("Sans"), 20));
    plain.setFont(QFont(QStringLiteral("Sans"), 20));
    EXPECT_EQ(label.heightForWidth(400), plain.heightForWidth(400));
    label.setContentsMargins(40, 0, 0, 0);
    plain.setContentsMargins(40, 0, 0, 0);
    EXPECT_EQ(label.heightForWidth(400), plain.heightForWidth(400));
}

} // namespace
} // namespace quillstead
