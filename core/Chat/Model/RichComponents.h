#pragma once

// Structured content an assistant reply embeds in its body as one block:
// "<components>" + a JSON array of component objects + "</components>". The block stays in the
// stored body; readers split it off again with RichComponentsParser::parse.

#include "core/Services/Coding/ChatDateCoding.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <variant>

namespace quillstead {

// The codable forms below are the plain field-name forms; the block is read by the parser's own
// tolerant rules instead.

struct RichGallery
{
    std::optional<QString> title;
    QStringList imageFileIds; // never empty when parsed
    std::optional<QString> caption;

    static RichGallery decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const RichGallery &) const = default;
};

struct RichAttribute
{
    QString label;
    QString value;

    static RichAttribute decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const RichAttribute &) const = default;
};

struct RichOptionItem
{
    QString name;
    std::optional<QString> subtitle;
    std::optional<QString> imageFileId;
    QList<RichAttribute> attributes;
    std::optional<QString> badge;

    static RichOptionItem decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const RichOptionItem &) const = default;
};

struct RichOptions
{
    std::optional<QString> title;
    QList<RichOptionItem> items; // never empty when parsed

    static RichOptions decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const RichOptions &) const = default;
};

struct RichPlace
{
    QString name;
    std::optional<QString> address;
    std::optional<QString> rating; // display text
    std::optional<QString> area;
    std::optional<QString> imageFileId;
    std::optional<double> lat;
    std::optional<double> lng;

    static RichPlace decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const RichPlace &) const = default;
};

// Cases gallery, options and place; never stored on its own.
using RichComponent = std::variant<RichGallery, RichOptions, RichPlace>;

struct RichParseResult
{
    QString text; // the body without the block, trimmed at both ends
    QList<RichComponent> components;
    bool operator==(const RichParseResult &) const = default;
};

namespace RichComponentsParser {

inline constexpr QStringView openTag = u"<components>";
inline constexpr QStringView closeTag = u"</components>";

// Only the first block is read; a body without one comes back unchanged. Never fails: defects
// of the block only reduce the components, down to none.
RichParseResult parse(const QString &body);
bool containsEnvelope(const QString &text);
// Gallery ids and the image of each option item and place.
QSet<QString> referencedImageFileIds(const QList<RichComponent> &components);

} // namespace RichComponentsParser

} // namespace quillstead
