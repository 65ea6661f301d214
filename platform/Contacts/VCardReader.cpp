/*
 * Turns the bytes of a vCard file into address book cards. The order of the steps matters:
 * logicalLines joins folded lines on raw bytes, parseLine splits each line and decodes its text,
 * and escapes are undone last, when cardFrom knows whether a value has components. parse gathers
 * the properties between BEGIN and END and hands them to cardFrom at each END, noting damage along
 * the way without giving up the cards it can still read.
 */
#include "platform/Contacts/VCardReader.h"

#include "core/Services/Coding/Utf8.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>

#include <optional>

namespace quillstead::VCardReader {

namespace {

// One logical line taken apart. The letter case of group, name and types is settled here, so later
// comparisons can be exact.
struct Property
{
    QString group;          // lower case
    QString name;           // upper case
    QStringList types;      // lower case
    bool textValue = false; // VALUE=text
    QString value;          // decoded from its transfer encoding and charset, still escaped
    bool notUtf8 = false;   // its text was to be UTF-8 and is not (the bad bytes are replaced)
};

// Splits at `separator` outside double quotes.
QStringList splitOutsideQuotes(const QString &text, QChar separator)
{
    // The quotes stay in the parts, and there is at least one part even for empty text, so the
    // caller may take the first. For example, TEL;TYPE="a;b" gives TEL and TYPE="a;b".
    QStringList parts;
    QString current;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == separator && !quoted) {
            parts.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    parts.append(current);
    return parts;
}

// Splits a structured value at unescaped ";" and unescapes each component.
QStringList components(const QString &value)
{
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // An escaped character is taken here and so never reaches the separator test:
        // Doe\;Smith;Ann gives "Doe;Smith" and "Ann". A lone backslash at the very end is kept as
        // written.
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value[++i];
            current.append(next == QLatin1Char('n') || next == QLatin1Char('N') ? QChar(QLatin1Char('\n')) : next);
        } else if (c == QLatin1Char(';')) {
            parts.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    parts.append(current);
    return parts;
}

QString unescaped(const QString &value)
{
    // A ";" in a plain value is taken as written: rejoin what the structured split cut.
    return components(value).join(QLatin1Char(';')).trimmed();
}

// UTF-8 text, its bad bytes replaced and noted.
QString fromUtf8(const QByteArray &octets, bool &notUtf8)
{
    if (std::optional<QString> text = decodeUtf8Strict(octets))
        return *std::move(text);
    // Only ever set, never cleared: parseLine passes the same flag for a line's head and its
    // value, and a fault in either must last.
    notUtf8 = true;
    return QString::fromUtf8(octets);
}

// The value's octets as text: quoted-printable undone (vCard 2.1, as phones export), then read in
// the charset the line names (UTF-8 unless it says otherwise).
QString decodedValue(QByteArray octets, bool quotedPrintable, const QString &charset, bool &notUtf8)
{
    // Quoted-printable is percent encoding with another escape character: =C3=A9 becomes the two
    // bytes of one accented letter. It has to be undone before the charset is applied, since the
    // escapes stand for bytes, not characters.
    if (quotedPrintable)
        octets = QByteArray::fromPercentEncoding(octets, '=');
    if (!charset.isEmpty() && charset.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0) {
        QStringDecoder decoder(charset.toLatin1().constData());
        // A charset the decoder does not know falls through to UTF-8, where bytes that do not fit
        // are flagged.
        if (decoder.isValid())
            return decoder.decode(octets);
    }
    return fromUtf8(octets, notUtf8);
}

std::optional<Property> parseLine(const QByteArray &line)
{
    // The head ends at the first colon outside quotes, so a quoted parameter may hold one: in
    // TEL;TYPE="x:y":123 the value is 123.
    qsizetype colon = -1;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    // Without a colon, or with nothing before it, the line is no property, and parse skips it
    // without calling it damage.
    if (colon <= 0)
        return std::nullopt;
    Property property;
    const QStringList head = splitOutsideQuotes(fromUtf8(line.left(colon), property.notUtf8), QLatin1Char(';'));
    QString name = head.first().trimmed();
    // A group ties lines together: item1.TEL and item1.X-ABLabel share the group "item1", through
    // which labelOf finds the label.
    if (const qsizetype dot = name.indexOf(QLatin1Char('.')); dot >= 0) {
        property.group = name.left(dot).toLower();
        name = name.mid(dot + 1);
    }
    property.name = name.toUpper();
    bool quotedPrintable = false;
    QString charset;
    for (qsizetype i = 1; i < head.size(); ++i) {
        const QString parameter = head[i].trimmed();
        const qsizetype equals = parameter.indexOf(QLatin1Char('='));
        QString values = equals < 0 ? parameter : parameter.mid(equals + 1);
        // Quotes go before the split at commas, so TYPE="home,voice" and TYPE=home,voice give the
        // same two types.
        values.remove(QLatin1Char('"'));
        // vCard 2.1 writes the encoding as a bare parameter.
        const bool isEncoding = equals < 0 ? values.compare(QLatin1String("QUOTED-PRINTABLE"), Qt::CaseInsensitive) == 0
                                           : parameter.left(equals).trimmed().toUpper() == QLatin1String("ENCODING");
        // A bare parameter other than the encoding counts as a type: TEL;CELL gives the type
        // "cell".
        const QString key = isEncoding ? QStringLiteral("ENCODING")
            : equals < 0               ? QStringLiteral("TYPE")
                                       : parameter.left(equals).trimmed().toUpper();
        if (key == QLatin1String("TYPE")) {
            // Types add up over repeated parameters and keep their order, which firstType and
            // phoneLabel rely on.
            for (const QString &type : values.split(QLatin1Char(','), Qt::SkipEmptyParts))
                property.types.append(type.trimmed().toLower());
        } else if (key == QLatin1String("VALUE")) {
            property.textValue = values.trimmed().compare(QLatin1String("text"), Qt::CaseInsensitive) == 0;
        } else if (key == QLatin1String("ENCODING")) {
            quotedPrintable = values.trimmed().compare(QLatin1String("QUOTED-PRINTABLE"), Qt::CaseInsensitive) == 0;
        } else if (key == QLatin1String("CHARSET")) {
            charset = values.trimmed();
        }
    }
    property.value = decodedValue(line.mid(colon + 1), quotedPrintable, charset, property.notUtf8);
    return property;
}

// The file's logical lines. Unfolded on octets, before any decoding, so a fold inside a UTF-8
// sequence joins the sequence whole; a quoted-printable value's soft breaks ("=" at a line's end)
// join its lines too.
QList<QByteArray> logicalLines(QByteArray bytes)
{
    // The pair must go first: replacing single carriage returns before it would turn each CRLF
    // into two line ends, and a folded line would then join an empty one.
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
    bytes.replace("\n ", QByteArray());
    bytes.replace("\n\t", QByteArray());
    QList<QByteArray> lines;
    bool continues = false;
    for (const QByteArray &line : bytes.split('\n')) {
        if (continues) {
            // Drops the "=" of the soft break before joining, so a value of "ab=" followed by "cd"
            // becomes "abcd".
            lines.last().chop(1);
            lines.last() += line;
        } else {
            lines.append(line);
        }
        const QByteArray &current = lines.last();
        const qsizetype colon = current.indexOf(':');
        // The head must name the encoding, because base64 data may also end in "=" and would
        // otherwise swallow the next property. The joined line is tested, so a value can run over
        // many lines.
        continues = current.endsWith('=') && colon > 0 && current.left(colon).toUpper().contains("QUOTED-PRINTABLE");
    }
    return lines;
}

const QSet<QString> &englishRelationWords()
{
    // Entries must be lower case, as relationLabel lowers a word before looking it up.
    static const QSet<QString> words{
        QStringLiteral("spouse"),      QStringLiteral("partner"),     QStringLiteral("girlfriend"),
        QStringLiteral("boyfriend"),   QStringLiteral("mother"),      QStringLiteral("father"),
        QStringLiteral("parent"),      QStringLiteral("sister"),      QStringLiteral("brother"),
        QStringLiteral("daughter"),    QStringLiteral("son"),         QStringLiteral("child"),
        QStringLiteral("grandmother"), QStringLiteral("grandfather"), QStringLiteral("aunt"),
        QStringLiteral("uncle"),       QStringLiteral("cousin"),      QStringLiteral("sibling"),
        QStringLiteral("kin"),         QStringLiteral("friend"),      QStringLiteral("assistant"),
        QStringLiteral("manager"),
    };
    return words;
}

QString phoneLabel(const QStringList &types)
{
    // Checked from the most specific type down, whatever their order in the file: "voice" with
    // "cell" gives mobile. After these, the first type other than "voice" and "pref" is used, so
    // "pref" with "home" gives "home" and "voice" alone gives an empty label.
    if (types.contains(QLatin1String("iphone")))
        return QString::fromLatin1(AddressBookLabels::iPhone);
    if (types.contains(QLatin1String("cell")) || types.contains(QLatin1String("mobile")))
        return QString::fromLatin1(AddressBookLabels::mobile);
    if (types.contains(QLatin1String("main")))
        return QString::fromLatin1(AddressBookLabels::main);
    for (const QString &type : types)
        if (type != QLatin1String("voice") && type != QLatin1String("pref"))
            return type;
    return {};
}

QString firstType(const QStringList &types)
{
    return types.value(0);
}

// Apple's built-in labels come wrapped ("_$!<Mobile>!$_"); custom ones are plain text.
std::optional<QString> builtInWord(const QString &label)
{
    const QString trimmed = label.trimmed();
    // The wrapper takes four characters on each side, so more than eight means there is a word
    // inside. "_$!<Mobile>!$_" has 14, and the 6 from index 4 are "Mobile".
    if (trimmed.size() > 8 && trimmed.startsWith(QLatin1String("_$!<")) && trimmed.endsWith(QLatin1String(">!$_")))
        return trimmed.mid(4, trimmed.size() - 8);
    return std::nullopt;
}

// A grouped property's label is its group's X-ABLabel: a built-in one reads as the word a TYPE of the
// same kind gives, a custom one as written. Without one the property's types give it.
QString labelOf(const Property &property, const QHash<QString, QString> &labelOfGroup,
                QString (*fromTypes)(const QStringList &))
{
    // The end iterator stands for "no label", both for a property without a group and for a group
    // without an X-ABLabel.
    const auto label = property.group.isEmpty() ? labelOfGroup.cend() : labelOfGroup.constFind(property.group);
    if (label == labelOfGroup.cend())
        return fromTypes(property.types);
    if (const std::optional<QString> word = builtInWord(*label))
        return fromTypes({word->toLower()});
    return *label;
}

QString withoutScheme(const QString &value, QLatin1String scheme)
{
    return value.startsWith(scheme, Qt::CaseInsensitive) ? value.mid(scheme.size()) : value;
}

QString stableIdentifier(const QString &fileName, qsizetype position)
{
    // Depends on the file's name and the card's place in it: renaming the file, or adding a card
    // ahead of this one, gives the card a new identifier.
    const QByteArray key = fileName.toUtf8() + '#' + QByteArray::number(position);
    return QStringLiteral("vcard-")
        + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32));
}

AddressBookCard cardFrom(const QList<Property> &properties, const QString &fileName, qsizetype position)
{
    AddressBookCard card;
    bool hasName = false;
    QHash<QString, QString> labelOfGroup;
    // A pass of its own, since a label may come after the property it belongs to.
    for (const Property &property : properties)
        if (property.name == QLatin1String("X-ABLABEL") && !property.group.isEmpty())
            labelOfGroup.insert(property.group, unescaped(property.value));

    // Where a single-valued property is repeated, the last one wins; phones, e-mail addresses and
    // relations add up.
    for (const Property &property : properties) {
        const QString &name = property.name;
        if (name == QLatin1String("UID")) {
            card.identifier = unescaped(property.value);
        } else if (name == QLatin1String("N")) {
            // The family name comes first: "Doe;Ann;;;" gives family name Doe and given name Ann.
            // Missing components read as empty.
            const QStringList parts = components(property.value);
            card.familyName = parts.value(0).trimmed();
            card.givenName = parts.value(1).trimmed();
            // "N:;;;;" names no one.
            hasName = !card.familyName.isEmpty() || !card.givenName.isEmpty();
        } else if (name == QLatin1String("FN")) {
            card.formattedName = unescaped(property.value);
        } else if (name == QLatin1String("ORG")) {
            // Only the first component is kept: "Firm;Sales" gives "Firm".
            card.organizationName = components(property.value).value(0).trimmed();
        } else if (name == QLatin1String("TITLE")) {
            card.jobTitle = unescaped(property.value);
        } else if (name == QLatin1String("TEL")) {
            const QString number = withoutScheme(unescaped(property.value), QLatin1String("tel:"));
            if (!number.isEmpty())
                card.phoneNumbers.append({labelOf(property, labelOfGroup, phoneLabel), number});
        } else if (name == QLatin1String("EMAIL")) {
            const QString address = withoutScheme(unescaped(property.value), QLatin1String("mailto:"));
            if (!address.isEmpty())
                card.emailAddresses.append({labelOf(property, labelOfGroup, firstType), address});
        } else if (name == QLatin1String("RELATED") || name == QLatin1String("X-ABRELATEDNAMES")) {
            // Ungrouped properties have an empty group, which the first pass never stores, so they
            // take their first type. The label is passed on still wrapped, for relationLabel to
            // unwrap.
            const QString label
                = labelOfGroup.contains(property.group) ? labelOfGroup.value(property.group) : property.types.value(0);
            const QString person = unescaped(property.value);
            if (!person.isEmpty())
                card.relations.append({relationLabel(label), person});
        }
    }
    // The whole formatted name goes into the given name, because nothing tells which part is the
    // family name.
    if (!hasName)
        card.givenName = card.formattedName;
    // Also covers a UID line with an empty value.
    if (card.identifier.isEmpty())
        card.identifier = stableIdentifier(fileName, position);
    return card;
}

} // namespace

QString relationLabel(const QString &typeOrLabel)
{
    const std::optional<QString> builtIn = builtInWord(typeOrLabel);
    // "_$!<Mother>!$_" becomes "mother". A word not in the set keeps its own capitals, as the
    // lowered form serves only for comparing.
    const QString lowered = builtIn.value_or(typeOrLabel).trimmed().toLower();
    if (lowered == QLatin1String("sweetheart"))
        return QStringLiteral("partner");
    if (englishRelationWords().contains(lowered))
        return lowered;
    return builtIn.value_or(typeOrLabel);
}

ReadResult<AddressBookCard> parse(const QByteArray &bytes, const QString &fileName)
{
    ReadResult<AddressBookCard> out;
    // The first fault found is the one reported; the cards read whole are kept whatever it is.
    const auto damaged = [&](UnreadableFile::Reason reason) {
        if (out.unreadable.isEmpty())
            out.unreadable.append({fileName, reason});
    };
    if (bytes.size() > maximumFileBytes) {
        damaged(UnreadableFile::Reason::tooLarge);
        return out;
    }
    // Noted, but reading goes on, so cards in such a file are still returned.
    if (bytes.contains('\0'))
        damaged(UnreadableFile::Reason::notText);
    bool inCard = false;
    bool anyCard = false;
    // Counts finished cards only; a card cut short uses up no number.
    qsizetype position = 0;
    QList<Property> properties;
    for (const QByteArray &line : logicalLines(bytes)) {
        const auto property = parseLine(line);
        if (!property)
            continue;
        // Other BEGIN and END values do not open or close a card; inside one they are kept as
        // ordinary properties.
        const bool marksCard = property->value.trimmed().compare(QLatin1String("VCARD"), Qt::CaseInsensitive) == 0;
        if (property->name == QLatin1String("BEGIN") && marksCard) {
            // Tested when a further card begins, so a file with exactly the maximum number of
            // cards is not reported.
            if (out.items.size() >= maximumCardsPerFile) {
                damaged(UnreadableFile::Reason::tooManyItems);
                break;
            }
            // A card begun inside another cuts the other short.
            if (inCard)
                damaged(UnreadableFile::Reason::truncated);
            inCard = true;
            anyCard = true;
            // Drops what the unfinished card had gathered, so its lines do not leak into this one.
            properties.clear();
        } else if (property->name == QLatin1String("END") && marksCard) {
            // An END without an open card is ignored, such as the outer one left over after a
            // nested card has closed.
            if (inCard)
                out.items.append(cardFrom(properties, fileName, position++));
            inCard = false;
        } else if (inCard) {
            // Bad text counts only inside a card. The property is kept with the bad bytes
            // replaced.
            if (property->notUtf8)
                damaged(UnreadableFile::Reason::notUtf8);
            properties.append(*property);
        }
    }
    // A card still open at the end of the file is reported and not returned.
    if (inCard)
        damaged(UnreadableFile::Reason::truncated);
    // Also the answer for an empty file. If a fault such as a NUL byte was noted before, that one
    // stands.
    if (!anyCard)
        damaged(UnreadableFile::Reason::notThisFormat);
    return out;
}

} // namespace quillstead::VCardReader
