/*
 * Checks a rich mail body widget from three sides: the character formats it writes into its text
 * document, which link activations end in openUrlRequested, and how heights are cached per width.
 * Formats are read back by finding a phrase in the plain text and asking for the format at that
 * index. The link test sets ConfirmPrompt's next answer before an activation and afterwards reads
 * the question that was recorded. That prompt state does not belong to the fixture object, so it
 * is reset after each test.
 */
#include "ui/MailRichBodyView.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tools/gallery/fixtures/DesignFixtures.h"
#include "ui/ConfirmPrompt.h"

#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

class MailRichBodyViewTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Without this reset a later test in the same process could be given an answer it never
        // set, or see a question it never caused.
        ConfirmPrompt::setNextAnswer(std::nullopt);
        ConfirmPrompt::clearLastQuestion();
    }

    // The character index of the first occurrence of text.
    int indexOf(const QString &text) const { return int(view.document()->toPlainText().indexOf(text)); }
    QTextCharFormat formatAt(int index) const
    {
        QTextCursor cursor(view.document());
        // charFormat() reports the character before the cursor, so the cursor goes one past the
        // wanted index: for index 5 it stands at 6 and describes character 5.
        cursor.setPosition(index + 1);
        return cursor.charFormat();
    }

    MailRichBodyView view;
    const QColor accent{0x4B, 0x2F, 0xB8};
    const QColor foreground{0x2A, 0x27, 0x45};
};

TEST_F(MailRichBodyViewTest, ParagraphsRunsLinksAndTheWarningGlyph)
{
    view.setContent(fixtures::richParagraphs(), accent, foreground);
    const QString text = view.document()->toPlainText();
    // Three paragraphs, two breaks, none after the last.
    EXPECT_EQ(view.document()->blockCount(), 3);
    EXPECT_FALSE(text.endsWith(u'\n'));

    // An ordinary link holds its target both as anchor and as tooltip. Its warn property is either
    // unset or false; an unset one reads as an invalid QVariant, and toBool() makes that false.
    const QTextCharFormat plainLink = formatAt(indexOf(QStringLiteral("The deck")));
    EXPECT_TRUE(plainLink.isAnchor());
    EXPECT_EQ(plainLink.anchorHref(), QStringLiteral("https://docs.quillstead.test/deck"));
    EXPECT_EQ(plainLink.toolTip(), QStringLiteral("https://docs.quillstead.test/deck"));
    EXPECT_FALSE(plainLink.property(MailRichBodyView::mailLinkWarn).toBool());

    const int warned = indexOf(QStringLiteral("bank.example"));
    const QTextCharFormat warnedLink = formatAt(warned);
    EXPECT_TRUE(warnedLink.property(MailRichBodyView::mailLinkWarn).toBool());
    // The glyph follows the link text directly: "bank.example" has 12 characters, so a link found
    // at 40 has its glyph at 52.
    const int glyph = warned + int(QStringLiteral("bank.example").size());
    // Two UTF-16 units: the warning sign and the variation selector that asks for its text form
    // instead of the emoji.
    EXPECT_EQ(text.mid(glyph, 2), QStringLiteral("\u26A0\uFE0E"));
    const QTextCharFormat glyphFormat = formatAt(glyph);
    EXPECT_FALSE(glyphFormat.isAnchor());
    EXPECT_FALSE(glyphFormat.property(MailRichBodyView::mailLinkWarn).toBool());
    EXPECT_EQ(glyphFormat.foreground().color(), MailRichBodyView::warningColour());
    EXPECT_EQ(glyphFormat.toolTip(), warnedLink.toolTip());

    // A warned run with an unsafe target is plain text without a glyph.
    const QTextCharFormat unsafe = formatAt(indexOf(QStringLiteral("open me")));
    EXPECT_FALSE(unsafe.isAnchor());
    EXPECT_TRUE(unsafe.toolTip().isEmpty());
    EXPECT_EQ(text.count(QStringLiteral("\u26A0")), 1);
    EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(&view));
}

TEST_F(MailRichBodyViewTest, OnlyOpenAnywayOpensAWarnedLinkAndAPlainLinkOpensAtOnce)
{
    view.setContent(fixtures::richParagraphs(), accent, foreground);
    QSignalSpy opened(&view, &MailRichBodyView::openUrlRequested);
    const QUrl phish(QStringLiteral("https://phish.quillstead.test/login"));
    const int warned = indexOf(QStringLiteral("bank.example"));

    ConfirmPrompt::setNextAnswer(false);
    // Two characters into "bank.example" is still inside the warned run, so the character at this
    // index carries mailLinkWarn.
    view.activateLink(phish, warned + 2);
    EXPECT_EQ(opened.count(), 0);
    ASSERT_TRUE(ConfirmPrompt::lastQuestion());
    EXPECT_EQ(ConfirmPrompt::lastQuestion()->message, QStringLiteral("This link may not go where it says"));
    EXPECT_EQ(ConfirmPrompt::lastQuestion()->informativeText,
              QStringLiteral("The text names a different site than the link’s real destination:\n\n"
                             "https://phish.quillstead.test/login"));
    EXPECT_EQ(ConfirmPrompt::lastQuestion()->cancelText, QStringLiteral("Cancel"));
    EXPECT_EQ(ConfirmPrompt::lastQuestion()->confirmText, QStringLiteral("Open Anyway"));

    ConfirmPrompt::setNextAnswer(true);
    view.activateLink(phish, warned + 2);
    ASSERT_EQ(opened.count(), 1);
    // takeFirst() also removes the recorded signal, so the counts below start from 0 again.
    EXPECT_EQ(opened.takeFirst().at(0).toUrl(), phish);

    // Without a known character (keyboard) a warned target still asks.
    ConfirmPrompt::clearLastQuestion();
    // The earlier question has just been cleared, so one found below can only come from this
    // activation.
    ConfirmPrompt::setNextAnswer(false);
    view.activateLink(phish, -1);
    EXPECT_TRUE(ConfirmPrompt::lastQuestion());
    EXPECT_EQ(opened.count(), 0);

    ConfirmPrompt::clearLastQuestion();
    view.activateLink(QUrl(QStringLiteral("https://docs.quillstead.test/deck")), indexOf(QStringLiteral("deck")));
    EXPECT_FALSE(ConfirmPrompt::lastQuestion());
    EXPECT_EQ(opened.count(), 1);

    // Neither scheme gets as far as the signal: the count stays at the 1 left by the deck link.
    view.activateLink(QUrl(QStringLiteral("mailto:a@b.test")), 0);
    view.activateLink(QUrl(QStringLiteral("javascript:alert(1)")), 0);
    EXPECT_EQ(opened.count(), 1);
}

TEST_F(MailRichBodyViewTest, HeightsAreMeasuredPerWidthAndCachedUpToEightWidths)
{
    const int before = view.measuredHeight(300);
    EXPECT_GE(before, 0);
    EXPECT_EQ(view.cachedWidthCount(), 0); // no content yet: nothing stored

    view.setContent(fixtures::richParagraphs(), accent, foreground);
    // No width, the default width and an infinite width share one cache entry, so three
    // measurements leave a count of 1.
    const int wide = view.measuredHeight(std::nullopt);
    EXPECT_EQ(wide, view.measuredHeight(MailRichBodyView::defaultWidth));
    EXPECT_EQ(wide, view.measuredHeight(std::numeric_limits<qreal>::infinity()));
    EXPECT_EQ(view.cachedWidthCount(), 1);
    // Narrower text wraps onto more lines.
    EXPECT_GT(view.measuredHeight(120), wide);

    // Setting the same content again keeps the cache; other colours empty it.
    view.setContent(fixtures::richParagraphs(), accent, foreground);
    // The two entries are the default width and 120.
    EXPECT_EQ(view.cachedWidthCount(), 2);
    view.setContent(fixtures::richParagraphs(), accent, QColor(Qt::black));
    EXPECT_EQ(view.cachedWidthCount(), 0);

    // Widths 200 to 270 in steps of 10 give exactly eight entries.
    for (int width = 200; width < 200 + 8 * 10; width += 10)
        view.measuredHeight(width);
    EXPECT_EQ(view.cachedWidthCount(), 8);
    // At the limit the whole cache is dropped, not just its oldest entry, so only the entry for
    // 500 remains.
    view.measuredHeight(500); // the ninth width starts the cache again
    EXPECT_EQ(view.cachedWidthCount(), 1);

    EXPECT_TRUE(view.hasHeightForWidth());
    EXPECT_EQ(view.heightForWidth(120), view.measuredHeight(120));
}

} // namespace
} // namespace quillstead
