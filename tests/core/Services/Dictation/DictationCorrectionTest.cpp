#include "core/Services/Dictation/DictationCorrection.h"

#include <QJsonObject>
#include <gtest/gtest.h>

using namespace quillstead;
namespace Detector = quillstead::DictationCorrectionDetector;

namespace {

struct Expected
{
    QString original;
    QString corrected;
    DictationEditSize size;
};

// The inserted span is located by its text in `before`: a row reads like the field it describes.
std::optional<DictationCorrection> detectIn(const QString &before, const QString &inserted, const QString &after)
{
    const qsizetype start = before.indexOf(inserted);
    EXPECT_GE(start, 0) << "the row's inserted text is not in its field";
    return Detector::detect(before, start, inserted.size(), after);
}

TEST(DictationCorrectionDetector, Detecting)
{
    const QString seven = QStringLiteral("we should meet at noon on Friday");
    const QString six = QStringLiteral("please send the draft by Monday");
    const struct
    {
        const char *name;
        QString before;
        QString inserted;
        QString after;
        std::optional<Expected> expected;
    } rows[] = {
        {"one word of seven: small, the whole sentence", seven, seven,
         QStringLiteral("we should meet at one on Friday"),
         Expected{seven, QStringLiteral("we should meet at one on Friday"), DictationEditSize::small}},
        {"one word of six: medium", six, six, QStringLiteral("please send the deck by Monday"),
         Expected{six, QStringLiteral("please send the deck by Monday"), DictationEditSize::medium}},
        {"case of one word in two: large", QStringLiteral("hello marlo"), QStringLiteral("hello marlo"),
         QStringLiteral("hello Marlo"),
         Expected{QStringLiteral("hello marlo"), QStringLiteral("hello Marlo"), DictationEditSize::large}},
        {"spaces only", seven, seven, QStringLiteral("we should  meet at noon on Friday"), std::nullopt},
        {"an edit before the span", QStringLiteral("Hi Sam. see you soon"), QStringLiteral("see you soon"),
         QStringLiteral("Hi Samuel. see you soon"), std::nullopt},
        {"text appended after later text", QStringLiteral("see you soon. Bye"), QStringLiteral("see you soon"),
         QStringLiteral("see you soon. Bye now"), std::nullopt},
        {"typed right after the span counts", QStringLiteral("see you"), QStringLiteral("see you"),
         QStringLiteral("see you tomorrow"),
         Expected{QStringLiteral("see you"), QStringLiteral("see you tomorrow"), DictationEditSize::medium}},
        {"the edit widens to the span", QStringLiteral("Dear Ana, see you soon"), QStringLiteral("see you soon"),
         QStringLiteral("Dear Ana, see you later"),
         Expected{QStringLiteral("see you soon"), QStringLiteral("see you later"), DictationEditSize::medium}},
        {"the whole text deleted", seven, seven, QString(), std::nullopt},
        {"every word replaced", QStringLiteral("one two"), QStringLiteral("one two"), QStringLiteral("three four"),
         std::nullopt},
        {"unchanged", seven, seven, seven, std::nullopt},
        {"a region beyond one and a half times the span plus 20",
         QStringLiteral("0123456789012345678901234567890123456789 aaaaaaaaaaaaaaaaaaa"),
         QStringLiteral("aaaaaaaaaaaaaaaaaaa"),
         QStringLiteral("X123456789012345678901234567890123456789 aaaaaaaaaaaaaaaaaab"), std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto found = detectIn(row.before, row.inserted, row.after);
        ASSERT_EQ(found.has_value(), row.expected.has_value());
        if (found) {
            EXPECT_EQ(found->original, row.expected->original);
            EXPECT_EQ(found->corrected, row.expected->corrected);
            EXPECT_EQ(found->editSize, row.expected->size);
        }
    }
}

TEST(DictationCorrectionDetector, OutOfRangeSpansFindNothing)
{
    const QString field = QStringLiteral("see you soon");
    const QString after = QStringLiteral("see you later");
    EXPECT_FALSE(Detector::detect(field, -1, 3, after));
    EXPECT_FALSE(Detector::detect(field, 0, -1, after));
    EXPECT_FALSE(Detector::detect(field, 5, field.size(), after));
}

TEST(DictationCorrectionDetector, ARegionNeverStartsInsideASurrogatePair)
{
    // U+1F600 and U+1F601 share their high surrogate.
    const QString before = QStringLiteral("ok \U0001F600 yes");
    const QString after = QStringLiteral("ok \U0001F601 yes");
    const auto found = Detector::detect(before, 0, before.size(), after);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->original, before);
    EXPECT_EQ(found->corrected, after);

    // The change reaches back before the span, to an emoji whose first unit is unchanged: the region
    // starts at the emoji, not at its second unit.
    const QString field = QStringLiteral("ok \U0001F600 fine then we go now");
    const qsizetype start = field.indexOf(QStringLiteral("fine"));
    const auto inner = Detector::detect(field, start, field.size() - start,
                                        QStringLiteral("ok \U0001F601 good then we go now"));
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->original, QStringLiteral("\U0001F600 fine then we go now"));
    EXPECT_EQ(inner->corrected, QStringLiteral("\U0001F601 good then we go now"));
    EXPECT_EQ(inner->editSize, DictationEditSize::medium);
}

TEST(DictationCorrectionDetector, Settling)
{
    const QString before = QStringLiteral("Dear Ana, we should meet at noon on Friday");
    const QString inserted = QStringLiteral("we should meet at noon on Friday");
    const qsizetype start = before.indexOf(inserted);
    const DictationCorrection seen{inserted, QStringLiteral("we should meet at one on Friday"),
                                   DictationEditSize::small};
    const struct
    {
        const char *name;
        std::optional<QString> final;
        std::optional<DictationCorrection> lastGood;
        std::optional<QString> expectedCorrected;
    } rows[] = {
        {"no final reading: what was seen", std::nullopt, seen, seen.corrected},
        {"no final reading, nothing seen", std::nullopt, std::nullopt, std::nullopt},
        {"the final reading has its own correction",
         QStringLiteral("Dear Ana, we should meet at two on Friday"), seen,
         QStringLiteral("we should meet at two on Friday")},
        {"the field was sent and emptied", QString(), seen, seen.corrected},
        {"whitespace left after sending", QStringLiteral(" \n"), seen, seen.corrected},
        {"back to the text as inserted", before, seen, std::nullopt},
        {"the span is back, other text changed", QStringLiteral("Hi Ana, we should meet at noon on Friday"), seen,
         std::nullopt},
        // Over 4000 units of new text before it: too big a region for a correction of its own.
        {"the corrected text is still there", QString(4100, u'z') + QStringLiteral(" we should meet at one on Friday"),
         seen, std::nullopt},
        {"a new message in the field", QStringLiteral("something else entirely"), seen, seen.corrected},
        {"nothing was seen", QStringLiteral("something else entirely"), std::nullopt, std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto settled = Detector::resolve(before, start, inserted.size(), row.final, row.lastGood);
        ASSERT_EQ(settled.has_value(), row.expectedCorrected.has_value());
        if (settled) {
            EXPECT_EQ(settled->corrected, *row.expectedCorrected);
        }
    }
}

TEST(DictationCorrectionDetector, LocatingTheInsertion)
{
    const QString field = QStringLiteral("ok then ok");
    const struct
    {
        const char *name;
        QString field;
        QString inserted;
        std::optional<qsizetype> caret;
        std::optional<qsizetype> start;
    } rows[] = {
        {"right before the caret", field, QStringLiteral("ok"), 2, 0},
        {"caret elsewhere: the last occurrence", field, QStringLiteral("ok"), 5, 8},
        {"no caret: the last occurrence", field, QStringLiteral("ok"), std::nullopt, 8},
        {"caret past the end", field, QStringLiteral("ok"), 99, 8},
        {"not there", field, QStringLiteral("no"), 2, std::nullopt},
        {"nothing inserted", field, QString(), 2, std::nullopt},
        {"longer than the field", QStringLiteral("ok"), QStringLiteral("ok then"), 2, std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Detector::locateInsertStart(row.field, row.inserted, row.caret), row.start);
    }
}

TEST(DictationAppKind, ParsingFallsBackToUnknown)
{
    EXPECT_EQ(DictationAppKinds::parse(QStringLiteral("browser_other")), DictationAppKind::browserOther);
    EXPECT_EQ(DictationAppKinds::parse(QStringLiteral("Email")), DictationAppKind::unknown);
    EXPECT_EQ(DictationAppKinds::parse(std::nullopt), DictationAppKind::unknown);
}

TEST(DictationCorrectionWire, TheReportBodyLeavesOutAnEmptyHint)
{
    const DictationCorrection correction{QStringLiteral("a b"), QStringLiteral("a c"), DictationEditSize::large};
    const QJsonObject full = DictationCorrectionWire::requestBody(QStringLiteral("raw"), correction,
                                                                  DictationAppKind::chat, QStringLiteral("Ana"));
    EXPECT_EQ(full, (QJsonObject{{"raw_transcript", "raw"},
                                 {"inserted", "a b"},
                                 {"corrected", "a c"},
                                 {"app_kind", "chat"},
                                 {"recipient_hint", "Ana"}}));
    for (const std::optional<QString> &hint : {std::optional<QString>(), std::optional<QString>(QString())}) {
        const QJsonObject body =
            DictationCorrectionWire::requestBody(QStringLiteral("raw"), correction, DictationAppKind::chat, hint);
        EXPECT_FALSE(body.contains("recipient_hint"));
    }
    const QVariantMap props =
        DictationCorrectionWire::analyticsProperties(DictationAppKind::browserOther, DictationEditSize::medium, true);
    EXPECT_EQ(props.value("app_kind").toString(), "browser_other");
    EXPECT_EQ(props.value("edit_size").toString(), "medium");
    EXPECT_EQ(props.value("was_revise"), QVariant(true));
}

} // namespace
