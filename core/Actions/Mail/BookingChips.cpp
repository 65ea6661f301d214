/*
 * Builds the HTML card of bookable times that goes into a mail, along with the links behind it,
 * and fetches the booking data it is drawn from. fetchBookingView() gets and decodes a
 * BookingView, groupBookingSlotsByDay() sorts its slots under day labels in the booking's zone,
 * and bookingChipsHtml() lays them out as table rows. The card's booking links come from
 * bookingChipUrl(), which adds the recipient's address and name when they are usable. Separately,
 * personalizeBookingUrls() adds the same details to booking links already standing in a text.
 * Values pass through two encodings in a fixed order: percent-encoding when a link is built, HTML
 * escaping when it is put into the markup.
 */
#include "core/Actions/Mail/BookingChips.h"

#include "core/Actions/ActionTags/TagDates.h"
#include "core/Actions/Mail/MailComposition.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Config/PublicWebAddress.h"
#include "core/Services/Http/BackendCall.h"
#include "core/Services/Http/HttpClient.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>

namespace quillstead::BookingChips {

namespace {

// These texts are placed inside style attributes that double quotes delimit, so font names with
// blanks use single quotes. A double quote here would end the attribute early.
const QString sans = QString::fromLatin1(MailComposition::sansFontStack);
const QString serif = QStringLiteral("Georgia,'Times New Roman',serif");
const QString mono = QStringLiteral("'SF Mono',Menlo,Consolas,monospace");
const QString ink = QStringLiteral("#14122A");
const QString accent = QStringLiteral("#4B2FB8");
const QString light = QStringLiteral("#FAFAFC");
const QString hairline = QStringLiteral("#D5D4E3");
const QString muted = QStringLiteral("#6B6983");
const QString presentation = QStringLiteral("cellpadding=\"0\" cellspacing=\"0\" border=\"0\" role=\"presentation\"");
// The limit holds for the whole card, not for one day.
constexpr int maxChips = 10;
// Goes with the width of 20% in chip() and in the filler cells: five cells fill a row. Change them
// together.
constexpr int chipsPerRow = 5;

QString escaped(const QString &text)
{
    QString out = text;
    // The ampersand must go first. Done later, it would also hit the entities made here and turn
    // "&lt;" into "&amp;lt;".
    out.replace(u'&', QStringLiteral("&amp;"));
    out.replace(u'<', QStringLiteral("&lt;"));
    out.replace(u'>', QStringLiteral("&gt;"));
    out.replace(u'"', QStringLiteral("&quot;"));
    out.replace(u'\'', QStringLiteral("&#39;"));
    return out;
}

// Encodes everything except letters, digits and "-", ".", "_", "~", so a value cannot split the
// query: "a&b" becomes "a%26b" and "+" becomes "%2B".
QString encodedValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Gives only the opening tag, so the caller has to add the closing one. The style is inserted as
// it is, without escaping.
QString table(const QString &style)
{
    return QStringLiteral("<table ") + presentation + QStringLiteral(" style=\"") + style + QStringLiteral("\">");
}

// One row of the card: a single padded cell.
QString row(const QString &padding, const QString &content, const QString &extraStyle = {})
{
    // The content is already markup and is not escaped here: a caller must escape outside text
    // before passing it in.
    return QStringLiteral("<tr><td style=\"padding:") + padding + u';' + extraStyle + QStringLiteral("\">") + content
        + QStringLiteral("</td></tr>");
}

// Expects text that is already escaped, as in bold(escaped(...)) for the day label in the card's
// note.
QString bold(const QString &text)
{
    return QStringLiteral("<b style=\"font-weight:500;color:") + ink + QStringLiteral(";\">") + text
        + QStringLiteral("</b>");
}

// Text without a host gives an empty string, a case personalizeBookingUrls() has to rule out
// before it compares hosts.
QString hostOf(const QString &url)
{
    return QUrl(url).host().toLower();
}

QString chip(const BookingGroupedSlot &slot, bool suggested, const QString &link)
{
    const auto [time, meridiem] = splitTimeMeridiem(slot.timeLabel);
    // The finished link is escaped as a whole, so each "&" between its parameters stands as
    // "&amp;" in the attribute and is turned back when the HTML is read.
    QString html = QStringLiteral("<td style=\"padding:0 6px 6px 0;width:20%;\"><a href=\"") + escaped(link)
        + QStringLiteral("\" style=\"display:block;padding:9px 6px 10px;border:1px solid ")
        + (suggested ? accent : QStringLiteral("#DFDEEA")) + QStringLiteral(";border-radius:11px;background:")
        + (suggested ? QStringLiteral("#F6F4FC") : QStringLiteral("#FFFFFF"))
        + QStringLiteral(";text-decoration:none;text-align:center;mso-padding-alt:9px 6px 10px;\">");
    if (suggested)
        html += QStringLiteral("<div style=\"margin:0 0 4px;\"><span style=\"padding:1px 5px;background:") + accent
            + QStringLiteral(";color:#FFFFFF;border-radius:3px;font-family:") + mono
            + QStringLiteral(";font-size:7.5px;letter-spacing:0.12em;font-weight:500;\">SUGGESTED</span></div>");
    html += QStringLiteral("<div style=\"font-size:15px;font-weight:500;color:") + ink
        + QStringLiteral(";line-height:1;letter-spacing:-0.005em;\">") + escaped(time) + QStringLiteral("</div>");
    html += QStringLiteral("<div style=\"font-family:") + mono
        + QStringLiteral(";font-size:9.5px;letter-spacing:0.08em;color:#908EA8;margin-top:4px;\">") + escaped(meridiem)
        + QStringLiteral("</div></a></td>");
    return html;
}

} // namespace

QString bookingWebBase(const std::optional<QString> &configured)
{
    QString base = configured.value_or(QString()).trimmed();
    // Tested after trimming, so blanks around the setting do not matter. The result is empty when
    // the build names no address either.
    if (AppConfig::isPlaceholder(base))
        return PublicWebAddress::builtIn().value_or(QString());
    // bookingChipUrl() adds "/book?" with its own slash, so a slash left here would give
    // "//book?".
    if (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

QString bookingWebBase()
{
    return bookingWebBase(AppConfig::shared().raw(AppConfig::WebBaseUrl));
}

QString shortTzLabel(const QString &zoneId)
{
    static const QHash<QString, QString> known = {
        {QStringLiteral("America/Los_Angeles"), QStringLiteral("Pacific")},
        {QStringLiteral("America/Denver"), QStringLiteral("Mountain")},
        {QStringLiteral("America/Chicago"), QStringLiteral("Central")},
        {QStringLiteral("America/New_York"), QStringLiteral("Eastern")},
        {QStringLiteral("Europe/London"), QStringLiteral("London")},
        {QStringLiteral("Europe/Paris"), QStringLiteral("Paris")},
        {QStringLiteral("Asia/Tokyo"), QStringLiteral("Tokyo")},
        {QStringLiteral("Asia/Singapore"), QStringLiteral("Singapore")},
        {QStringLiteral("Asia/Kolkata"), QStringLiteral("India")},
        {QStringLiteral("Australia/Sydney"), QStringLiteral("Sydney")},
    };
    if (const auto it = known.constFind(zoneId); it != known.cend())
        return *it;
    // For other zones the last part serves as the label: "America/Argentina/Buenos_Aires" gives
    // "Buenos Aires" and "UTC" stays "UTC". An id without any part is used as it is.
    const QStringList parts = zoneId.split(u'/', Qt::SkipEmptyParts);
    QString last = parts.isEmpty() ? zoneId : parts.last();
    return last.replace(u'_', u' ');
}

// Lets a name through only when it tells more than the address does. Blank names, names containing
// "@" and names equal to the part before the "@" give nothing. That last comparison ignores case,
// so "Ann" is dropped when the mailbox is "ann", while "Ann Lee" is kept and returned trimmed.
std::optional<QString> sanitizedDisplayName(const std::optional<QString> &name,
                                            const std::optional<QString> &fallbackEmail)
{
    if (!name)
        return std::nullopt;
    const QString trimmed = name->trimmed();
    if (trimmed.isEmpty() || trimmed.contains(u'@'))
        return std::nullopt;
    const QString email = fallbackEmail.value_or(QString()).trimmed();
    if (!email.isEmpty()) {
        if (trimmed.compare(email, Qt::CaseInsensitive) == 0)
            return std::nullopt;
        if (trimmed.compare(email.section(u'@', 0, 0), Qt::CaseInsensitive) == 0)
            return std::nullopt;
    }
    return trimmed;
}

QString bookingChipUrl(const QString &webBase, const QString &token, const std::optional<QString> &slot,
                       const std::optional<QString> &email, const std::optional<QString> &name)
{
    QStringList items{QStringLiteral("token=") + encodedValue(token)};
    // Without a slot the link names no particular time, which is how the card's "See all open
    // times" link is made.
    if (slot)
        items.append(QStringLiteral("slot=") + encodedValue(*slot));
    if (email && email->contains(u'@'))
        items.append(QStringLiteral("email=") + encodedValue(*email));
    // The name is checked against the address even when the address itself was left out for
    // lacking an "@".
    if (const std::optional<QString> cleaned = sanitizedDisplayName(name, email))
        items.append(QStringLiteral("name=") + encodedValue(*cleaned));
    return webBase + QStringLiteral("/book?") + items.join(u'&');
}

// Cuts at the last blank: "10:30 am" gives "10:30" and "AM", while "14:00" has no blank and comes
// back whole with an empty second part.
std::pair<QString, QString> splitTimeMeridiem(const QString &label)
{
    const QString text = label.trimmed();
    const qsizetype blank = text.lastIndexOf(u' ');
    if (blank < 0)
        return {text, QString()};
    return {text.left(blank), text.mid(blank + 1).toUpper()};
}

QList<BookingDayGroup> groupBookingSlotsByDay(const QList<BookingSlot> &slots, const QString &zoneId)
{
    QTimeZone zone(zoneId.toUtf8());
    // An unknown or empty zone id gives an invalid zone, and the computer's own zone is then used
    // to label the slots.
    if (!zone.isValid())
        zone = QTimeZone::systemTimeZone();
    const QLocale locale;
    QList<BookingDayGroup> groups;
    for (const BookingSlot &slot : slots) {
        const std::optional<QDateTime> start = TagDates::parseIso8601WithOffset(slot.start);
        // A slot whose start cannot be read is skipped, so the groups together may hold fewer
        // slots than the list passed in.
        if (!start)
            continue;
        // Converted before the labels are made, because the zone decides the day as well as the
        // hour: 23:30 UTC on May 1 is 8:30 AM on May 2 in Tokyo.
        const QDateTime local = start->toTimeZone(zone);
        const QString day = locale.toString(local, QStringLiteral("ddd \u00B7 MMM d"));
        const QString time = locale.toString(local, QStringLiteral("h:mm AP"));
        // The day label is the key of a group. Searching all groups, not just the last, brings
        // slots of one day together even when the input is not sorted; groups stand in the order
        // their days first appear.
        auto it
            = std::find_if(groups.begin(), groups.end(), [&](const BookingDayGroup &g) { return g.dayLabel == day; });
        if (it == groups.end()) {
            groups.append({day, {}});
            // Appending can move the list's storage, so the iterator is taken anew.
            it = groups.end() - 1;
        }
        // Keeps the start text exactly as received, and that text becomes the "slot" parameter of
        // the link. Only the label is converted.
        it->slots.append({slot.start, time});
    }
    return groups;
}

// Collects the card as pieces and joins them at the end. The first piece opens the outer table and
// the last closes it, so whatever is added between them has to be a complete table row. Text from
// the booking or the recipient must go through escaped() on its way into a piece.
QString bookingChipsHtml(const BookingView &view, const QString &token, const std::optional<QString> &recipientEmail,
                         const std::optional<QString> &recipientName, const QString &heldKeyLabel,
                         const QString &webBase)
{
    const QList<BookingDayGroup> groups = groupBookingSlotsByDay(view.slots, view.time_zone);
    const QString zoneLabel = shortTzLabel(view.time_zone);
    std::optional<QString> firstName;
    if (recipientName) {
        // Takes the first word: "Ann Marie Lee" gives "Ann". A name of blanks only has no words
        // and leaves the choice to the part of the address before the "@".
        const QStringList words = recipientName->split(u' ', Qt::SkipEmptyParts);
        if (!words.isEmpty())
            firstName = words.first();
    }
    if (!firstName && recipientEmail) {
        const QString local = recipientEmail->section(u'@', 0, 0);
        if (!local.isEmpty())
            firstName = local;
    }
    const qsizetype total = view.slots.size();

    QStringList pieces;
    pieces.append(table(QStringLiteral("width:100%;max-width:640px;border-collapse:separate;border-spacing:0;"
                                       "margin:14px 0;border:1px solid #E4E3EE;border-left:3px solid ")
                        + accent + QStringLiteral(";border-radius:14px;background:#FFFFFF;font-family:") + sans
                        + u';'));

    // The held-key label is escaped too: a key named "<" must not open a tag.
    const QString header
        = table(QStringLiteral("width:100%;")) + QStringLiteral("<tr><td style=\"vertical-align:middle;\">")
        + QStringLiteral("<span style=\"display:inline-block;width:22px;height:22px;line-height:22px;text-align:center;"
                         "background:")
        + ink + QStringLiteral(";color:") + light + QStringLiteral(";border-radius:6px;font-family:") + serif
        + QStringLiteral(";font-style:italic;font-size:14px;vertical-align:middle;\">o</span>")
        + QStringLiteral("<span style=\"font-size:12px;font-weight:500;color:") + ink
        + QStringLiteral(";letter-spacing:-0.01em;margin-left:8px;vertical-align:middle;\">Ondi</span>")
        + QStringLiteral("<span style=\"display:inline-block;width:1px;height:11px;background:") + hairline
        + QStringLiteral(";margin:0 8px;vertical-align:middle;\"></span>")
        + QStringLiteral("<span style=\"font-size:12px;color:") + muted
        + QStringLiteral(";vertical-align:middle;\">Open windows</span></td>")
        + QStringLiteral("<td align=\"right\" style=\"text-align:right;white-space:nowrap;vertical-align:middle;\">")
        + QStringLiteral(
              "<span style=\"padding:3px 9px;background:#EDE9F9;border-radius:999px;color:#22134F;font-family:")
        + mono + QStringLiteral(";font-size:10px;letter-spacing:0.06em;text-transform:uppercase;\">Held ")
        + escaped(heldKeyLabel) + QStringLiteral(" \u00B7 4s</span></td></tr></table>");
    pieces.append(row(QStringLiteral("14px 18px 0"), header));

    const QString title = QStringLiteral("<div style=\"font-size:22px;line-height:1.1;color:") + ink
        + QStringLiteral(";letter-spacing:-0.022em;font-weight:500;\">Pick a time ")
        + (firstName ? QStringLiteral("for") : QStringLiteral("\u2014")) + QStringLiteral(" <span style=\"font-family:")
        + serif + QStringLiteral(";font-style:italic;font-weight:400;\">")
        + (firstName ? escaped(*firstName) + u'.' : QStringLiteral("a time.")) + QStringLiteral("</span></div>");
    pieces.append(row(QStringLiteral("14px 18px 0"), title));

    const QString dot = QStringLiteral("<span style=\"display:inline-block;width:3px;height:3px;background:#B6B4C6;"
                                       "border-radius:50%;margin:0 9px;vertical-align:middle;\">&nbsp;</span>");
    // The zone label is put in capitals before it is escaped, so that the names of the entities
    // are not changed along with the text.
    const QString meta = QStringLiteral("<div style=\"font-family:") + mono
        + QStringLiteral(";font-size:10.5px;letter-spacing:0.06em;text-transform:uppercase;color:") + muted
        + QStringLiteral(";\">") + QString::number(view.duration_min) + QStringLiteral(" MIN") + dot
        + QStringLiteral("GOOGLE MEET") + dot + escaped(zoneLabel.toUpper()) + QStringLiteral("</div>");
    pieces.append(row(QStringLiteral("6px 18px 0"), meta));

    // Counts chips across all days. With days of 7, 6 and 4 slots, the first day places 7, the
    // second 3, and the third is not reached.
    int placed = 0;
    for (const BookingDayGroup &group : groups) {
        // Checked before the day's heading is added, so no heading appears without chips under it.
        if (placed >= maxChips)
            break;
        const QString dayRow = table(QStringLiteral("width:100%;"))
            + QStringLiteral("<tr><td style=\"white-space:nowrap;font-family:") + mono
            + QStringLiteral(";font-size:11px;letter-spacing:0.08em;color:") + ink
            + QStringLiteral(";font-weight:500;\">") + escaped(group.dayLabel.toUpper())
            + QStringLiteral("</td><td style=\"width:100%;padding-left:10px;\"><div style=\"height:1px;"
                             "background:linear-gradient(90deg,")
            + hairline + QStringLiteral(",transparent);\"></div></td></tr></table>");
        pieces.append(row(QStringLiteral("14px 18px 0"), dayRow));

        QString grid = QStringLiteral("<tr><td style=\"padding:10px 18px 0;\">")
            + table(QStringLiteral("width:100%;border-collapse:separate;border-spacing:0;table-layout:fixed;"));
        // Counts the cells in the open row, where 0 means no row is open. The tags below depend on
        // this to stay balanced.
        int inRow = 0;
        for (const BookingGroupedSlot &slot : group.slots) {
            if (placed >= maxChips)
                break;
            if (inRow == 0)
                grid += QStringLiteral("<tr>");
            // The test on placed marks the very first chip of the card as suggested, so the
            // counter may only be raised after this call.
            grid += chip(slot, placed == 0,
                         bookingChipUrl(webBase, token, slot.startIso, recipientEmail, recipientName));
            ++placed;
            // A full row is closed at once and the count returns to 0, so a day with exactly five
            // slots needs no filler below.
            if (++inRow == chipsPerRow) {
                grid += QStringLiteral("</tr>");
                inRow = 0;
            }
        }
        // Fills up a row that was begun: 7 slots leave 2 in the second row, so three empty cells
        // follow. They keep the chips at a fifth of the width.
        if (inRow > 0) {
            for (; inRow < chipsPerRow; ++inRow)
                grid += QStringLiteral("<td style=\"width:20%;padding:0 6px 6px 0;\">&nbsp;</td>");
            grid += QStringLiteral("</tr>");
        }
        grid += QStringLiteral("</table></td></tr>");
        pieces.append(grid);
    }

    QString note;
    // With 12 slots and 10 chips this reads "2 more windows", followed by the label of the last
    // day, which may itself have no chips on the card. The test for groups protects last(), which
    // needs a non-empty list.
    if (placed < total && !groups.isEmpty())
        note = bold(QString::number(total - placed)) + QStringLiteral(" more windows \u00B7 through ")
            + bold(escaped(groups.last().dayLabel));
    else
        note = bold(QString::number(total)) + QStringLiteral(" open ")
            + (total == 1 ? QStringLiteral("window") : QStringLiteral("windows"));
    const QString cta = table(QStringLiteral("width:100%;")) + QStringLiteral("<tr><td><a href=\"")
        + escaped(bookingChipUrl(webBase, token, std::nullopt, recipientEmail, recipientName))
        + QStringLiteral("\" style=\"display:inline-block;padding:9px 16px;border-radius:999px;background:") + ink
        + QStringLiteral(";color:") + light
        + QStringLiteral(";font-size:13px;font-weight:500;text-decoration:none;\">See all open times &rarr;</a></td>")
        + QStringLiteral("<td align=\"right\" style=\"text-align:right;font-family:") + mono
        + QStringLiteral(";font-size:11px;letter-spacing:0.04em;color:#908EA8;\">") + note
        + QStringLiteral("</td></tr></table>");
    pieces.append(row(QStringLiteral("14px 18px 16px"), cta));

    const QString closing = table(QStringLiteral("width:100%;")) + QStringLiteral("<tr><td><span style=\"font-family:")
        + serif + QStringLiteral(";font-style:italic;color:") + ink
        + QStringLiteral(";font-size:13.5px;\">That took four seconds.</span>")
        + QStringLiteral("<span style=\"font-size:12.5px;color:") + muted
        + QStringLiteral(";margin-left:8px;\">Scheduled by ") + bold(QStringLiteral("Ondi"))
        + QStringLiteral(" \u2014 your AI chief of staff.</span></td>");
    // The site link only for a site the build names.
    const std::optional<QString> site = PublicWebAddress::builtIn();
    const std::optional<QString> siteName = PublicWebAddress::domain();
    // Needs both the address for the link and the domain for its visible text. If either is
    // missing, the row closes with its single cell.
    const QString closingRow = closing
        + (site && siteName ? QStringLiteral("<td align=\"right\" style=\"white-space:nowrap;\"><a href=\"")
                   + escaped(*site) + QStringLiteral("\" style=\"font-family:") + mono
                   + QStringLiteral(";font-size:11px;letter-spacing:0.04em;color:#22134F;text-decoration:none;\">")
                   + escaped(*siteName) + QStringLiteral(" &nearr;</a></td>")
                            : QString())
        + QStringLiteral("</tr></table>");
    pieces.append(
        row(QStringLiteral("14px 18px 13px"), closingRow,
            QStringLiteral("border-top:1px dashed ") + hairline + QStringLiteral(";background:") + light + u';'));
    pieces.append(QStringLiteral("</table>"));
    return pieces.join(u'\n');
}

namespace {

// What follows "/book?" in a text: the query, a "#fragment", and the punctuation that ends the
// sentence around the link rather than the link itself.
struct LinkTail
{
    // Query, fragment and trailing, put together in this order, give back the text that was split:
    // "token=a#top)." becomes "token=a", "#top" and ").".
    QString query;
    QString fragment;
    QString trailing;
};

LinkTail splitLinkTail(QString rest)
{
    LinkTail tail;
    static const QString closing = QStringLiteral(".,;:!?'\")]}");
    while (!rest.isEmpty() && closing.contains(rest.back())) {
        // A ")" closes the link's own "(" when it has one.
        if (rest.back() == u')' && rest.count(u'(') >= rest.count(u')'))
            break;
        // Characters come off the end one by one, so each goes in front of those already taken.
        // Appending would turn ")." into ".)".
        tail.trailing.prepend(rest.back());
        rest.chop(1);
    }
    // Looked for after the punctuation is gone, so a full stop behind the fragment does not count
    // as part of it. The fragment is set apart because parameters added after "#" would not belong
    // to the query.
    const qsizetype hash = rest.indexOf(u'#');
    if (hash >= 0) {
        tail.fragment = rest.mid(hash);
        rest.truncate(hash);
    }
    tail.query = rest;
    return tail;
}

} // namespace

QString personalizeBookingUrls(const QString &text, const QString &email, const std::optional<QString> &name,
                               const QString &webBase)
{
    // The match ends at a blank or an angle bracket, so a link written between "<" and ">" is
    // found without them. At least one character must follow "/book?".
    static const QRegularExpression link(QStringLiteral(R"((https?://[^\s<>]+/book\?)([^\s<>]+))"));
    // The parameter must start the query or follow "&", so one that merely ends in "email=" does
    // not count.
    static const QRegularExpression hasEmail(QStringLiteral("(^|&)email="));
    static const QRegularExpression hasName(QStringLiteral("(^|&)name="));
    // Only links to these two hosts are changed, so the recipient's address is not added to a
    // booking link of another site.
    const QString ownHost = hostOf(webBase);
    const QString builtInHost = hostOf(PublicWebAddress::builtIn().value_or(QString()));

    QList<QRegularExpressionMatch> matches;
    for (auto it = link.globalMatch(text); it.hasNext();)
        matches.append(it.next());
    QString out = text;
    // Runs from the last match to the first. The positions refer to the original text, and a
    // replacement near the start would shift all those after it.
    for (auto m = matches.crbegin(); m != matches.crend(); ++m) {
        const QString prefix = m->captured(1);
        const LinkTail tail = splitLinkTail(m->captured(2));
        const QString &query = tail.query;
        const QString host = hostOf(prefix);
        // The test for an empty host is needed because either of the known hosts can be empty too,
        // and two empty ones would compare equal.
        if (host.isEmpty() || (host != ownHost && host != builtInHost))
            continue;
        // A parameter already in the link is kept with its value; only what is lacking gets added.
        const bool lacksEmail = !hasEmail.match(query).hasMatch();
        const bool lacksName = !hasName.match(query).hasMatch();
        if (!lacksEmail && !lacksName)
            continue;
        QStringList additions;
        if (lacksEmail)
            additions.append(QStringLiteral("email=") + encodedValue(email));
        if (lacksName)
            if (const std::optional<QString> cleaned = sanitizedDisplayName(name, email))
                additions.append(QStringLiteral("name=") + encodedValue(*cleaned));
        // Reached when the link already has an address and the name is not usable, so there is
        // nothing to add.
        if (additions.isEmpty())
            continue;
        // The query is empty when only punctuation or a fragment follows "/book?", and then no "&"
        // may come before the first addition. The fragment and the punctuation go back behind the
        // new parameters.
        out.replace(m->capturedStart(0), m->capturedLength(0),
                    prefix + query + (query.isEmpty() ? QString() : QStringLiteral("&")) + additions.join(u'&')
                        + tail.fragment + tail.trailing);
    }
    return out;
}

QString personalizeBookingUrlsIfPossible(const QString &body, const EmailProposalPayload &payload,
                                         const QString &webBase)
{
    // A personalised link speaks for one reader. With anyone in cc, several people would get a
    // link carrying the first recipient's details, so the body is left alone.
    if (!payload.cc.isEmpty() || !payload.to.address.contains(u'@'))
        return body;
    return personalizeBookingUrls(body, payload.to.address, payload.to.displayName, webBase);
}

std::optional<QUrl> bookingViewUrl(const QString &contactsBase, const QString &token)
{
    QString base = contactsBase.trimmed();
    if (base.isEmpty())
        return std::nullopt;
    // Encodes the token as one path segment, and no address is built when that yields nothing.
    const std::optional<QString> segment = BackendPath::encodeSegment(token);
    if (!segment)
        return std::nullopt;
    if (base.endsWith(u'/'))
        base.chop(1);
    // Strict mode rejects a malformed address where the default mode would try to correct it.
    const QUrl url(base + QStringLiteral("/v1/book/") + *segment, QUrl::StrictMode);
    // The host is checked on its own because a base without a scheme can still parse as a valid
    // relative address.
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<BookingView> decodeBookingView(const QByteArray &body)
{
    try {
        return JsonDecoder::plain().decode<BookingView>(body);
    } catch (const DecodingError &) {
        // An answer that does not decode counts as no booking. Exceptions of other types pass
        // through to the caller.
        return std::nullopt;
    }
}

// An unusable address, a cancelled call, an unsuccessful status and a body that does not decode
// all give the same empty result, so a caller cannot tell them apart.
QCoro::Task<std::optional<BookingView>> fetchBookingView(QString contactsBase, QString token,
                                                         std::chrono::milliseconds timeout, CancellationToken cancel)
{
    const std::optional<QUrl> url = bookingViewUrl(contactsBase, token);
    if (!url)
        co_return std::nullopt;
    HttpRequest request;
    request.url = *url;
    request.timeout = timeout;
    const HttpResponse response = co_await HttpClient::send(std::move(request), cancel);
    // Cancellation may come during the wait, so it is checked after it: even a complete answer is
    // then dropped.
    if (cancel.isCancelled() || !response.isSuccess())
        co_return std::nullopt;
    co_return decodeBookingView(response.body);
}

} // namespace quillstead::BookingChips
