/*
 * Pins which attachment types are accepted, how many files fit beside those already chosen, and
 * how attachment records are stored as JSON. Inputs and expected results sit in tables, and the
 * loops print the failing input. The JSON checks encode with the chat persistence encoder and
 * decode with its matching decoder, so both directions have to agree.
 */
#include "core/Chat/Model/AttachmentCap.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

TEST(AttachmentMime, AcceptanceIsADenyList)
{
    // An unknown type passes while an empty one is refused. Denied types match in any letter case,
    // and the length limit falls between 200 and 201 characters.
    const struct
    {
        QString type;
        bool accepted;
    } cases[] = {
        {"application/x-msdownload", false},
        {"APPLICATION/X-MSDOWNLOAD", false},
        {"Application/X-Apple-DiskImage", false},
        {"application/zip", true},
        {"video/mp4", true},
        {"application/x-made-up", true},
        {"", false},
        {QString(200, QLatin1Char('a')), true},
        {QString(201, QLatin1Char('a')), false},
        // 150 user-perceived characters, 300 UTF-16 units: counted as characters.
        {QString(QStringLiteral("e\u0301")).repeated(150), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AttachmentMime::isAccepted(c.type), c.accepted) << c.type.left(40).toStdString();
    EXPECT_EQ(AttachmentMime::denied().size(), 11);
    EXPECT_EQ(AttachmentMime::codeText().size(), 14);
}

TEST(AttachmentMime, TextLikeIsCaseSensitive)
{
    const struct
    {
        const char *type;
        bool textLike;
    } cases[] = {
        {"text/plain", true},         {"text/anything", true}, {"application/json", true}, {"application/xml", true},
        {"application/x-yaml", true}, {"text/x-toml", true},   {"Text/plain", false},      {"APPLICATION/JSON", false},
        {"application/pdf", false},   {"image/png", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AttachmentMime::isTextLike(QString::fromLatin1(c.type)), c.textLike) << c.type;
    EXPECT_TRUE(AttachmentMime::isImage(u"image/png"_qs));
    EXPECT_FALSE(AttachmentMime::isImage(u"Image/png"_qs));
    EXPECT_TRUE(AttachmentMime::isVideo(u"video/mp4"_qs));
    EXPECT_TRUE(AttachmentMime::isAudio(u"audio/wav"_qs));
    EXPECT_FALSE(AttachmentMime::isAudio(u"video/wav"_qs));
}

TEST(AttachmentCap, AdmitsUpToFiveSlots)
{
    // Expected pairs read as admitted, then turned away: with 4 of 5 slots used, 3 offered gives
    // {1, 2}. With 7 used the free count must not go negative, and an offer of -1 counts as zero.
    const struct
    {
        int offered, used;
        AttachmentAdmission expected;
    } cases[] = {
        {3, 4, {1, 2}}, {2, 7, {0, 2}}, {-1, 0, {0, 0}}, {10, 0, {5, 5}}, {5, 0, {5, 0}}, {0, 5, {0, 0}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(AttachmentCap::admit(c.offered, c.used), c.expected) << c.offered << "/" << c.used;
        EXPECT_EQ(AttachmentMime::admit(c.offered, c.used), c.expected) << c.offered << "/" << c.used;
    }
    // Together the two bounds fix maxBytes at exactly 104,857,600, which is 100 * 1024 * 1024.
    EXPECT_LE(104'857'600, AttachmentMime::maxBytes);
    EXPECT_GT(104'857'601, AttachmentMime::maxBytes);
}

TEST(ChatAttachment, JsonForm)
{
    const ChatAttachment a{"F1", "image/png", 2048, u"cat.png"_qs, std::nullopt};
    const QByteArray json = JsonEncoder::chatPersistence().encode(a);
    EXPECT_FALSE(json.contains("localPath"));
    EXPECT_EQ(JsonDecoder::chatPersistence().decode<ChatAttachment>(json), a);
    // Two of the fields set above have no key here, and decoding throws instead of filling in
    // defaults.
    EXPECT_THROW(JsonDecoder::chatPersistence().decode<ChatAttachment>(R"({"id":"F","mimeType":"m"})"), DecodingError);

    const ChatAttachmentMeta meta{"text/plain", 12, std::nullopt};
    EXPECT_EQ(JsonDecoder::chatPersistence().decode<ChatAttachmentMeta>(JsonEncoder::chatPersistence().encode(meta)),
              meta);
}

} // namespace
