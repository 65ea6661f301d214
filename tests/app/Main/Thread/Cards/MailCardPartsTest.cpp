#include "app/Main/Thread/Cards/MailCardParts.h"
#include "core/Chat/Presentation/CardDisplayLimits.h"
#include "ui/DesignTokens.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

// A card shows a bounded part of a field, so a payload of any size builds at once; the whole value
// stays reachable from the field's own menu.
TEST(MailCardParts, AHugeFieldShowsABoundedPartAndCopiesWhole)
{
    struct Row
    {
        const char *name;
        QString text;
        bool cut;
    };
    const QString huge = QString(1'000'000, u'x');
    // A cut that would fall inside a surrogate pair keeps the pair whole.
    const QString emoji = QString::fromUcs4(std::u32string(6000, U'\U0001F600').data(), 6000);
    const Row rows[] = {
        {"short", QStringLiteral("Buy 3 seats"), false},
        {"a megabyte", huge, true},
        {"emoji", emoji, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<QLabel> label(
            MailCardParts::selectableText(row.text, AppFont::geist(12), Qt::black, QStringLiteral("field"), nullptr));
        label->setFixedWidth(300);
        EXPECT_GT(label->heightForWidth(300), 0);
        if (!row.cut) {
            EXPECT_EQ(label->text(), row.text);
            EXPECT_TRUE(label->actions().isEmpty());
            continue;
        }
        EXPECT_LE(label->text().size(), CardDisplayLimits::bodyCharacters + 1);
        EXPECT_TRUE(label->text().endsWith(u'…'));
        EXPECT_FALSE(label->text().chopped(1).back().isHighSurrogate());
        EXPECT_TRUE(row.text.startsWith(label->text().chopped(1)));
        ASSERT_EQ(label->actions().size(), 1);
        EXPECT_EQ(label->actions()[0]->text(), QStringLiteral("Copy whole text"));
        label->actions()[0]->trigger();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), row.text);
    }
}

} // namespace
} // namespace quillstead
