/*
 * Feeds message bodies to RichComponentsParser::parse and compares both halves of the result: the
 * text that remains and the components read from the JSON between the <components> tags. ParseCase
 * rows drive one parameterised test, with gallery and place building the expected components. Two
 * separate tests cover the envelope check with the collection of image ids, and the JSON form of a
 * single option item.
 */
#include "core/Chat/Model/RichComponents.h"

#include <gtest/gtest.h>
#include <limits>

using namespace quillstead;

namespace {

// The ids come first so that title and caption can be left out of a call. RichGallery itself is
// filled in the order title, ids, caption.
RichComponent gallery(QStringList ids, std::optional<QString> title = std::nullopt,
                      std::optional<QString> caption = std::nullopt)
{
    return RichGallery{std::move(title), std::move(ids), std::move(caption)};
}

// The longitude stands last, after the rating, so a place with coordinates but no rating has to
// pass std::nullopt between them, as place("Cafe", 48.85, std::nullopt, 1.0) does.
RichComponent place(QString name, std::optional<double> lat = std::nullopt,
                    std::optional<QString> rating = std::nullopt, std::optional<double> lng = std::nullopt)
{
    RichPlace p;
    p.name = std::move(name);
    p.rating = std::move(rating);
    p.lat = lat;
    p.lng = lng;
    return p;
}

struct ParseCase
{
    // Also serves as the suffix of the generated test name, so it must be unique in the table and
    // keep to letters, digits and underscores.
    const char *name;
    QString body;
    // Once a block is cut out, the outer blanks go and the inner ones stay: " Before " and " after
    // " join to "Before  after" with two blanks. A body without a block keeps its blanks, even at
    // the ends.
    QString text;
    // Empty not just when there is no block, but also when its JSON is broken, is not an array, or
    // holds one entry that is no object. The block still leaves the text in those cases.
    QList<RichComponent> components;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// ParseCase. Failures then show the row name instead of the raw bytes of the struct.
void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << c.name;
}

class RichParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(RichParse, SplitsTextAndComponents)
{
    // Text and components are checked independently, so a wrong text does not hide a wrong
    // component list.
    const ParseCase &c = GetParam();
    const RichParseResult result = RichComponentsParser::parse(c.body);
    EXPECT_EQ(result.text, c.text) << c.name;
    EXPECT_EQ(result.components, c.components) << c.name;
}

const QString galleryA = QStringLiteral(R"([{"type":"gallery","imageFileIds":["A"]}])");

// Coordinates given as text follow C notation: "0x1p3" is 1 times 2 to the power 3, so 8, and
// "1e400" overflows to infinity. A blank on either side, a decimal comma or trailing letters make
// the number absent, yet the place itself stays. A Boolean true reads as 1. The rating works the
// other way round: the text "4.5" is kept and the number 4.5 is dropped. Galleries without a
// usable id, and options or places without a name, are left out singly.
INSTANTIATE_TEST_SUITE_P(
    Table, RichParse,
    ::testing::Values(
        ParseCase{"noBlockUnchanged", "  Hello \n", "  Hello \n", {}},
        ParseCase{"onlyBlock", "<components>" + galleryA + "</components>", "", {gallery({"A"})}},
        ParseCase{"unclosed", " Before <components>" + galleryA, "Before", {gallery({"A"})}},
        ParseCase{"blanksInsideStay",
                  " Before <components>" + galleryA + "</components> after ",
                  "Before  after",
                  {gallery({"A"})}},
        ParseCase{"secondBlockStaysInText",
                  "a<components>" + galleryA + "</components>b<components>[]</components>",
                  "ab<components>[]</components>",
                  {gallery({"A"})}},
        ParseCase{"earlierCloseTagDoesNotCount",
                  "x</components>y<components>" + galleryA,
                  "x</components>y",
                  {gallery({"A"})}},
        ParseCase{"invalidJsonStillRemoved", "t<components>[{]</components>", "t", {}},
        ParseCase{"objectInsteadOfArray",
                  "t<components>{\"type\":\"gallery\",\"imageFileIds\":[\"A\"]}</components>",
                  "t",
                  {}},
        ParseCase{"oneNonObjectSpoilsAll",
                  R"(<components>[{"type":"gallery","imageFileIds":["A"]},"x"]</components>)",
                  "",
                  {}},
        ParseCase{"emptyContent", "t<components>  \n </components>", "t", {}},
        ParseCase{"typeCaseMatters",
                  R"(<components>[{"type":"Gallery","imageFileIds":["A"]},{"type":1}]</components>)",
                  "",
                  {}},
        ParseCase{"galleryIdsFiltered",
                  R"(<components>[{"type":"gallery","imageFileIds":["",3,null]},)"
                  R"({"type":"gallery","imageFileIds":[" A "],"title":"  T ","caption":"  "}]</components>)",
                  "",
                  {gallery({" A "}, u"T"_qs)}},
        ParseCase{
            "options",
            R"(<components>[{"type":"options","title":"Pick","items":[{"name":"  "},)"
            R"({"name":"Inn","subtitle":"Old town","imageFileId":"I1","badge":"Best",)"
            R"("attributes":[{"label":"Price","value":"  "},{"label":"Stars","value":" 4 "}]},)"
            R"({"name":"Hut","attributes":[{"label":"x","value":"y"},7]}]},)"
            R"({"type":"options","items":[{"name":""}]}]</components>)",
            "",
            {RichOptions{u"Pick"_qs,
                         {RichOptionItem{"Inn", u"Old town"_qs, u"I1"_qs, {RichAttribute{"Stars", "4"}}, u"Best"_qs},
                          RichOptionItem{"Hut", std::nullopt, std::nullopt, {}, std::nullopt}}}}},
        ParseCase{"placeNumberRules",
                  R"(<components>[{"type":"place","name":"Cafe","rating":4.5,"lat":"48.85","lng":true},)"
                  R"({"type":"place","name":"Bar","rating":"4.5","lat":" 1.5","lng":"1.5 "},)"
                  R"({"type":"place","name":"  ","lat":1}]</components>)",
                  "",
                  {place("Cafe", 48.85, std::nullopt, 1.0), place("Bar", std::nullopt, u"4.5"_qs)}},
        ParseCase{"placeNumbersInCNotation",
                  R"(<components>[{"type":"place","name":"Hex","lat":"0x1p3","lng":"-Infinity"},)"
                  R"({"type":"place","name":"Exp","lat":"1e400","lng":"2.5E1"},)"
                  R"({"type":"place","name":"Junk","lat":"1,5","lng":"12abc"}]</components>)",
                  "",
                  {place("Hex", 8.0, std::nullopt, -std::numeric_limits<double>::infinity()),
                   place("Exp", std::numeric_limits<double>::infinity(), std::nullopt, 25.0), place("Junk")}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RichComponentsParser, EnvelopeAndImageIds)
{
    // The opening tag alone is enough, and its case counts.
    EXPECT_TRUE(RichComponentsParser::containsEnvelope(u"a <components> b"_qs));
    EXPECT_FALSE(RichComponentsParser::containsEnvelope(u"a <Components> b"_qs));

    RichPlace withImage;
    withImage.name = QStringLiteral("P");
    withImage.imageFileId = QStringLiteral("A");
    // Ids come from three places: the gallery gives A and B, the place gives A again, and the
    // option item gives C. The place Q has no image and adds nothing, so the set holds three ids.
    const QList<RichComponent> components{
        gallery({"A", "B"}), withImage,
        RichOptions{std::nullopt, {RichOptionItem{"N", std::nullopt, u"C"_qs, {}, std::nullopt}}}, place("Q")};
    EXPECT_EQ(RichComponentsParser::referencedImageFileIds(components), (QSet<QString>{"A", "B", "C"}));
    EXPECT_TRUE(RichComponentsParser::referencedImageFileIds({}).isEmpty());
}

TEST(RichComponents, PlainCodableForm)
{
    const RichOptionItem item{"Inn", std::nullopt, u"I1"_qs, {RichAttribute{"Stars", "4"}}, std::nullopt};
    const QByteArray json = JsonEncoder::plain().encode(item);
    // The comparison is byte for byte, so it also fixes the key order. The absent subtitle and
    // badge leave no key behind, not even a null.
    EXPECT_EQ(json, QByteArray(R"({"attributes":[{"label":"Stars","value":"4"}],"imageFileId":"I1","name":"Inn"})"));
    EXPECT_EQ(JsonDecoder::plain().decode<RichOptionItem>(json), item);
    // The attributes key is required. Missing optionals alone would not throw, as the round trip
    // above shows for subtitle and badge.
    EXPECT_THROW(JsonDecoder::plain().decode<RichOptionItem>(R"({"name":"Inn"})"), DecodingError);
}

} // namespace
