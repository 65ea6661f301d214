/*
 * Splits the component block off a message body and turns its JSON into typed values; the same
 * types also have a plain JSON form. parse cuts the body at the tags and hands the inner text to
 * readBlock, which chooses a reader by the "type" of each object. The readers share textRule,
 * numberRule and objectArray, which give nothing for a value of the wrong kind instead of failing.
 * A component without its essential part is dropped while its neighbours stay. The decode methods
 * do not go through these rules.
 */
#include "core/Chat/Model/RichComponents.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace quillstead {

// ---------------------------------------------------------------------------------------------
// Codable forms

RichGallery RichGallery::decode(const JsonReader &in)
{
    // The values fill the struct by position, so the reads must follow the order of its fields.
    // title and caption have the same type, so swapping them would still compile.
    return {in.optional<QString>(u"title"), in.required<QStringList>(u"imageFileIds"),
            in.optional<QString>(u"caption")};
}

void RichGallery::encode(JsonWriter &out) const
{
    out.putIfPresent(u"title", title);
    out.put(u"imageFileIds", imageFileIds);
    out.putIfPresent(u"caption", caption);
}

RichAttribute RichAttribute::decode(const JsonReader &in)
{
    return {in.required<QString>(u"label"), in.required<QString>(u"value")};
}

void RichAttribute::encode(JsonWriter &out) const
{
    out.put(u"label", label);
    out.put(u"value", value);
}

RichOptionItem RichOptionItem::decode(const JsonReader &in)
{
    return {in.required<QString>(u"name"), in.optional<QString>(u"subtitle"), in.optional<QString>(u"imageFileId"),
            in.required<QList<RichAttribute>>(u"attributes"), in.optional<QString>(u"badge")};
}

void RichOptionItem::encode(JsonWriter &out) const
{
    out.put(u"name", name);
    out.putIfPresent(u"subtitle", subtitle);
    out.putIfPresent(u"imageFileId", imageFileId);
    out.put(u"attributes", attributes);
    out.putIfPresent(u"badge", badge);
}

RichOptions RichOptions::decode(const JsonReader &in)
{
    return {in.optional<QString>(u"title"), in.required<QList<RichOptionItem>>(u"items")};
}

void RichOptions::encode(JsonWriter &out) const
{
    out.putIfPresent(u"title", title);
    out.put(u"items", items);
}

RichPlace RichPlace::decode(const JsonReader &in)
{
    // Also by position: five text fields, then lat before lng. The compiler would not notice two
    // exchanged fields of the same type.
    return {in.required<QString>(u"name"), in.optional<QString>(u"address"),     in.optional<QString>(u"rating"),
            in.optional<QString>(u"area"), in.optional<QString>(u"imageFileId"), in.optional<double>(u"lat"),
            in.optional<double>(u"lng")};
}

void RichPlace::encode(JsonWriter &out) const
{
    out.put(u"name", name);
    out.putIfPresent(u"address", address);
    out.putIfPresent(u"rating", rating);
    out.putIfPresent(u"area", area);
    out.putIfPresent(u"imageFileId", imageFileId);
    out.putIfPresent(u"lat", lat);
    out.putIfPresent(u"lng", lng);
}

// ---------------------------------------------------------------------------------------------
// Block reading

namespace {

// A string, trimmed; absent when empty or of another JSON type.
std::optional<QString> textRule(const QJsonValue &v)
{
    if (!v.isString())
        return std::nullopt;
    QString trimmed = v.toString().trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// A number, a Boolean as 1 or 0, or a string that is wholly a C-locale floating-point number.
std::optional<double> numberRule(const QJsonValue &v)
{
    if (v.isDouble())
        return v.toDouble();
    if (v.isBool())
        return v.toBool() ? 1.0 : 0.0;
    if (!v.isString())
        return std::nullopt;
    const QString text = v.toString();
    // strtod skips leading blanks; the rule does not.
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return std::nullopt;
    // The C library's own reading in the C locale, whatever locale the process runs in: hexadecimal
    // forms, "infinity" and out-of-range exponents read as strtod reads them, which
    // QString::toDouble does not.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const QByteArray bytes = text.toUtf8();
    char *end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, cLocale);
    // The first test rejects text with no number at all, the second one with something left over.
    // "12.5km" stops at the k after 4 of 6 bytes and gives nothing; "12.5" uses 4 of 4 and gives
    // 12.5.
    if (end == bytes.constData() || end != bytes.constData() + bytes.size())
        return std::nullopt;
    return value;
}

// An array of objects only; anything else gives nothing.
std::optional<QList<QJsonObject>> objectArray(const QJsonValue &v)
{
    if (!v.isArray())
        return std::nullopt;
    QList<QJsonObject> objects;
    for (const QJsonValue element : v.toArray()) {
        // One element of another type discards the whole array, not just that element. For the
        // block this means no components, for "items" no options component, and for "attributes"
        // an item without attributes.
        if (!element.isObject())
            return std::nullopt;
        objects.append(element.toObject());
    }
    return objects;
}

std::optional<RichComponent> readGallery(const QJsonObject &o)
{
    RichGallery gallery;
    const QJsonValue ids = o.value(u"imageFileIds");
    // Filtered element by element, unlike objectArray: ["a", 3, ""] still gives a gallery with the
    // one id "a".
    if (ids.isArray()) {
        for (const QJsonValue id : ids.toArray())
            if (id.isString() && !id.toString().isEmpty())
                gallery.imageFileIds.append(id.toString()); // not trimmed
    }
    // Keeps the rule that a parsed gallery has at least one image; the title and caption alone do
    // not make one.
    if (gallery.imageFileIds.isEmpty())
        return std::nullopt;
    gallery.title = textRule(o.value(u"title"));
    gallery.caption = textRule(o.value(u"caption"));
    return gallery;
}

std::optional<RichOptionItem> readItem(const QJsonObject &o)
{
    const auto name = textRule(o.value(u"name"));
    if (!name)
        return std::nullopt;
    RichOptionItem item;
    item.name = *name;
    item.subtitle = textRule(o.value(u"subtitle"));
    item.imageFileId = textRule(o.value(u"imageFileId"));
    item.badge = textRule(o.value(u"badge"));
    // value_or returns a list of its own, which lives as long as the loop. Looping over the
    // dereferenced temporary optional instead could leave the loop with a destroyed list. Missing
    // or malformed attributes count as none, and the item stays.
    for (const QJsonObject &a : objectArray(o.value(u"attributes")).value_or(QList<QJsonObject>())) {
        const auto label = textRule(a.value(u"label"));
        const auto value = textRule(a.value(u"value"));
        // A pair needs both halves after trimming, so {"label": "Price", "value": " "} is left
        // out.
        if (label && value)
            item.attributes.append({*label, *value});
    }
    return item;
}

std::optional<RichComponent> readOptions(const QJsonObject &o)
{
    RichOptions options;
    // Items without a usable name drop out one by one: names "A" and " " leave a single item. Only
    // when none is left does the whole component go.
    for (const QJsonObject &itemObject : objectArray(o.value(u"items")).value_or(QList<QJsonObject>()))
        if (auto item = readItem(itemObject))
            options.items.append(*item);
    if (options.items.isEmpty())
        return std::nullopt;
    options.title = textRule(o.value(u"title"));
    return options;
}

std::optional<RichComponent> readPlace(const QJsonObject &o)
{
    const auto name = textRule(o.value(u"name"));
    if (!name)
        return std::nullopt;
    RichPlace place;
    place.name = *name;
    place.address = textRule(o.value(u"address"));
    // Only a JSON string counts here: "4.5" is kept as text, while the number 4.5 leaves the
    // rating absent. lat and lng take either form through numberRule.
    place.rating = textRule(o.value(u"rating"));
    place.area = textRule(o.value(u"area"));
    place.imageFileId = textRule(o.value(u"imageFileId"));
    place.lat = numberRule(o.value(u"lat"));
    place.lng = numberRule(o.value(u"lng"));
    return place;
}

QList<RichComponent> readBlock(const QString &content)
{
    const QString trimmed = content.trimmed();
    if (trimmed.isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return {};
    // A document that is not an array is passed on as a null value, which objectArray turns away.
    // A single component object without the surrounding brackets therefore gives no components.
    const auto objects = objectArray(document.isArray() ? QJsonValue(document.array()) : QJsonValue());
    if (!objects)
        return {};

    QList<RichComponent> components;
    for (const QJsonObject &o : *objects) {
        const QJsonValue type = o.value(u"type");
        // An object without a textual type is skipped, and so is one whose name matches no case
        // below, since component then stays empty. The names are compared exactly, so "Gallery" is
        // not read.
        if (!type.isString())
            continue;
        const QString name = type.toString();
        std::optional<RichComponent> component;
        if (name == u"gallery")
            component = readGallery(o);
        else if (name == u"options")
            component = readOptions(o);
        else if (name == u"place")
            component = readPlace(o);
        if (component)
            components.append(std::move(*component));
    }
    return components;
}

} // namespace

namespace RichComponentsParser {

RichParseResult parse(const QString &body)
{
    const qsizetype open = body.indexOf(openTag);
    if (open < 0)
        return {body, {}};
    // The closing tag is searched from here on, so one that stands before the opening tag stays in
    // the text as ordinary characters.
    const qsizetype contentStart = open + openTag.size();
    const qsizetype close = body.indexOf(closeTag, contentStart);
    // Without a closing tag the block runs to the end of the body. The text is then only what
    // stood before the opening tag, even when the unfinished JSON gives no components.
    const qsizetype contentEnd = close < 0 ? body.size() : close;
    const QString after = close < 0 ? QString() : body.mid(close + closeTag.size());
    // Only the outer ends are trimmed: "Hi <components>[]</components> there" gives "Hi  there"
    // with both inner spaces. A second block would remain in the text, tags included.
    const QString text = (body.left(open) + after).trimmed();
    return {text, readBlock(body.mid(contentStart, contentEnd - contentStart))};
}

bool containsEnvelope(const QString &text)
{
    // Tests the opening tag alone, as parse does, so an unclosed block counts too. True does not
    // mean that parse will find components.
    return text.contains(openTag);
}

QSet<QString> referencedImageFileIds(const QList<RichComponent> &components)
{
    // A set, so an image used by several components appears once and the order is lost. A new case
    // of RichComponent needs its own branch below; the compiler does not ask for it.
    QSet<QString> ids;
    for (const RichComponent &component : components) {
        if (const auto *gallery = std::get_if<RichGallery>(&component)) {
            for (const QString &id : gallery->imageFileIds)
                ids.insert(id);
        } else if (const auto *options = std::get_if<RichOptions>(&component)) {
            for (const RichOptionItem &item : options->items)
                if (item.imageFileId)
                    ids.insert(*item.imageFileId);
        } else if (const auto *place = std::get_if<RichPlace>(&component)) {
            if (place->imageFileId)
                ids.insert(*place->imageFileId);
        }
    }
    return ids;
}

} // namespace RichComponentsParser

} // namespace quillstead
