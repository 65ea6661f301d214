/*
 * Makes the decisions behind message cards in free functions that work from their arguments and
 * keep no state between calls. Signature HTML goes through a fixed chain: break tags to newlines,
 * removal of the other tags, entity decoding, then tidying of lines; the order matters, as each
 * step relies on the one before. Mention ranges are counted in user-perceived characters and
 * converted to UTF-16 offsets through a table of boundaries. The send question is split in two:
 * one function says whether to ask, the other words it.
 */
#include "core/Chat/Presentation/MailCardRules.h"

#include "core/Chat/Payloads/CardKinds.h"
#include "core/Chat/Presentation/EditCommit.h"
#include "core/Services/Coding/Graphemes.h"

#include <QStringList>

#include <array>

namespace quillstead::MailCardCopy {

// Also the message sendConfirmation gives for a placeholder. Like the strings below, it is built
// during static initialisation, so the initialiser of a global in another source file cannot count
// on it being ready.
const QString placeholderWarning
    = QStringLiteral("This draft still has a placeholder like [link] — edit it before sending.");
const QString noAddressWarning
    = QStringLiteral("Ondi didn't fill in who this goes to. Tell Ondi the email address to send it to.");
const QString unreadableDraftWarning
    = QStringLiteral("Ondi couldn't read who this draft goes to, so it can't be sent. Ask Ondi to draft it again.");
const QString sendFailedFallback
    = QStringLiteral("Send failed — check Slack / iMessage / Email connection in settings.");

const QString unverifiedWarning = QStringLiteral(
    "This address isn't in your contacts and didn't appear in this conversation — Ondi may have gotten it wrong. "
    "Verify it before sending.");

const QString sendAnyway = QStringLiteral("Send anyway");
const QString cancel = QStringLiteral("Cancel");
const QString footer = QStringLiteral("Sent by Ondi");

} // namespace quillstead::MailCardCopy

namespace quillstead::MailCardRules {

QString draftStatusWord(MessageStatus status)
{
    return CardKindTable::statusWord(status, CardKind<DraftPayload>::words());
}

QString sendProposalStatusWord(std::optional<ProposalStatus> status)
{
    if (!status)
        return QStringLiteral("review");
    return CardKindTable::statusWord(*status, CardKind<EmailProposalPayload>::words());
}

QString gmailModifyStatusWord(std::optional<ProposalStatus> status)
{
    if (!status)
        return QStringLiteral("review");
    return CardKindTable::statusWord(*status, CardKind<GmailModifyProposalPayload>::words());
}

QString pickerStatusWord(std::optional<ReplyTargetPickerPayload::PickerStatus> status)
{
    using Status = ReplyTargetPickerPayload::PickerStatus;
    // An empty optional equals no value, so a missing status falls through to "pick one" together
    // with the remaining states.
    if (status == Status::picked)
        return QStringLiteral("picked");
    if (status == Status::dismissed)
        return QStringLiteral("dismissed");
    return QStringLiteral("pick one");
}

std::optional<QString> visibleHandle(const QString &recipient, const std::optional<QString> &handle)
{
    // The comparison is exact: a handle that differs from the name in case alone is still shown.
    if (!handle || handle->isEmpty() || *handle == recipient)
        return std::nullopt;
    return handle;
}

std::optional<QString> firstWord(const QString &name)
{
    // The split is at U+0020 alone, so a tab stays inside a word. Leading spaces produce empty
    // pieces, which are dropped: "  Ann Lee" gives "Ann".
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return std::nullopt;
    return words.first();
}

std::optional<QString> firstWordOrWhole(const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    // A name made of spaces has no first word and comes back unchanged, so a name that is not
    // empty yields a value here.
    return firstWord(name).value_or(name);
}

std::optional<QString> mailRecipientFirstName(const QString &displayName, const QString &address)
{
    if (!displayName.isEmpty())
        return firstWord(displayName);
    // With empty pieces dropped, "ann@host" gives "ann" and "@host" gives "host"; "@" alone leaves
    // nothing.
    const QStringList pieces = address.split(QLatin1Char('@'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.first();
}

bool needsSendConfirmation(const SendFlags &flags, bool editing, const QString &working, const QString &stored)
{
    // Tested before the placeholder because editing the text says nothing about the address: a
    // changed draft to an unverified recipient still asks.
    if (flags.recipientUnverified)
        return true;
    if (!flags.placeholderUnfilled)
        return false;
    // changedBody is none when the editor was emptied or differs from the stored text in outer
    // white space alone, so such an edit still asks.
    return !(editing && EditCommit::changedBody(working, stored));
}

Confirmation sendConfirmation(bool recipientUnverified, const std::optional<QString> &who)
{
    // With both flags set the address question wins, the same precedence as in
    // needsSendConfirmation.
    if (recipientUnverified) {
        return {QStringLiteral("Send to an unverified address?"),
                who.value_or(QStringLiteral("This address"))
                    + QStringLiteral(" isn't in your contacts and didn't appear in this conversation. Ondi may have "
                                     "gotten it wrong — double-check it before sending.")};
    }
    return {QStringLiteral("Send with a placeholder?"), MailCardCopy::placeholderWarning};
}

bool exceedsCollapsedLength(const QString &body)
{
    // Fewer code units than 241 cannot hold 241 characters.
    return body.size() > 240 && Graphemes::count(body) > 240;
}

namespace {

// Every "<…>" with at least one character inside removed. Once no ">" follows a "<", none follows
// any later "<" either: the scan stops there, so unterminated tags cost one pass.
QString withoutTags(const QString &text)
{
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('<'), from);
        if (open < 0)
            break;
        // The nearest ">" ends the tag even when another "<" lies between: "a<b<i>c" loses "<b<i>"
        // and becomes "ac".
        const qsizetype close = text.indexOf(QLatin1Char('>'), open + 1);
        if (close < 0)
            break;
        if (close == open + 1) {
            // "<>" is no tag; its ">" stays with the text after it.
            out.append(QStringView(text).mid(from, close - from));
            from = close;
            continue;
        }
        out.append(QStringView(text).mid(from, open - from));
        from = close + 1;
    }
    // Copies what follows the last tag, or everything from an unterminated "<" on: "x <y" stays "x
    // <y".
    out.append(QStringView(text).mid(from));
    return out;
}

// `tag` (lower case) at `at`, its ASCII letters compared without case, as break tags are written either way.
bool startsWithTag(QStringView text, qsizetype at, QLatin1StringView tag)
{
    // Keeps the indexing below inside the text; a tag cut off by the end of the text does not
    // match.
    if (text.size() - at < tag.size())
        return false;
    for (qsizetype i = 0; i < tag.size(); ++i) {
        char16_t c = text[at + i].unicode();
        if (c >= u'A' && c <= u'Z')
            c += u'a' - u'A';
        if (c != char16_t(tag[i].unicode()))
            return false;
    }
    return true;
}

// The length of the line-breaking tag at `at` ("<br>", "<br/>", "<br />", a closing p, div, li or tr),
// 0 when none starts there. A break holds no "<", so breaks never overlap and one scan finds them all.
qsizetype breakTagLength(QStringView text, qsizetype at)
{
    // At the end of the text a null character stands in, so a final "<" reads nothing out of
    // bounds and gives 0.
    const QChar next = at + 1 < text.size() ? text[at + 1] : QChar();
    if (next == QLatin1Char('/')) {
        for (const QLatin1StringView closing : {QLatin1StringView("</p>"), QLatin1StringView("</div>"),
                                                QLatin1StringView("</li>"), QLatin1StringView("</tr>")})
            if (startsWithTag(text, at, closing))
                return closing.size();
        return 0;
    }
    if (!startsWithTag(text, at, QLatin1StringView("<br")))
        return 0;
    // After "<br" come optional white space, at most one slash and the ">". For "<br />" `end`
    // moves from 3 to 5, so the length is 6. "<br class=x>" gives 0 and is later removed by
    // withoutTags like other tags, without a newline.
    qsizetype end = at + 3;
    const auto isSpace = [](QChar c) { return c == QLatin1Char(' ') || (c >= QChar(9) && c <= QChar(13)); };
    while (end < text.size() && isSpace(text[end]))
        ++end;
    if (end < text.size() && text[end] == QLatin1Char('/'))
        ++end;
    if (end < text.size() && text[end] == QLatin1Char('>'))
        return end + 1 - at;
    return 0;
}

// Each line-breaking tag made a newline, in one pass (a signature may be a megabyte).
QString withBreaksAsNewlines(const QString &html)
{
    QString out;
    out.reserve(html.size());
    qsizetype from = 0;
    // `from` is the end of what has been copied or replaced, `open` the candidate being examined.
    // A "<" that starts no break leaves `from` alone, so its text is copied with the next piece.
    for (qsizetype open = html.indexOf(QLatin1Char('<')); open >= 0; open = html.indexOf(QLatin1Char('<'), open + 1)) {
        const qsizetype length = breakTagLength(html, open);
        if (length == 0)
            continue;
        out.append(QStringView(html).mid(from, open - from));
        out.append(QLatin1Char('\n'));
        from = open + length;
        // The loop header searches from open + 1, so one is taken off here to resume right behind
        // the tag. In "<br><br>" the first tag sets `from` to 4 and `open` to 3, and the search
        // finds the second tag at 4.
        open = from - 1;
    }
    out.append(QStringView(html).mid(from));
    return out;
}

bool isLineSpace(QChar c)
{
    // Separator_Space also covers spaces such as U+00A0, so a line holding nothing but those
    // counts as blank once tidied.
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// Trimmed of spaces and tabs at both ends, each run of U+0020 made one.
QString tidiedLine(QStringView line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isLineSpace(line[begin]))
        ++begin;
    while (end > begin && isLineSpace(line[end - 1]))
        --end;
    QString out;
    out.reserve(end - begin);
    for (qsizetype i = begin; i < end; ++i) {
        // Looks at the last character written, not the last one read: "a   b" becomes "a b". Tabs
        // and other kinds of space inside the line are kept.
        if (line[i] == QLatin1Char(' ') && !out.isEmpty() && out.back() == QLatin1Char(' '))
            continue;
        out.append(line[i]);
    }
    return out;
}

} // namespace

QString stripHtmlToPlainText(const QString &html)
{
    QString text = withBreaksAsNewlines(html);
    // Runs after the breaks are converted, as it would delete them and join the lines, and before
    // entities are decoded, so that "&lt;b&gt;" ends as the visible text "<b>" instead of being
    // removed as a tag.
    text = withoutTags(text);

    // "&amp;" last, so an escaped entity is decoded once, to the entity's text.
    static const std::array<std::pair<QLatin1StringView, char16_t>, 14> entities{{
        {QLatin1StringView("&nbsp;"), u' '},
        {QLatin1StringView("&lt;"), u'<'},
        {QLatin1StringView("&gt;"), u'>'},
        {QLatin1StringView("&quot;"), u'"'},
        {QLatin1StringView("&#39;"), u'\''},
        {QLatin1StringView("&apos;"), u'\''},
        {QLatin1StringView("&ndash;"), u'\u2013'},
        {QLatin1StringView("&mdash;"), u'\u2014'},
        {QLatin1StringView("&hellip;"), u'\u2026'},
        {QLatin1StringView("&rarr;"), u'\u2192'},
        {QLatin1StringView("&larr;"), u'\u2190'},
        {QLatin1StringView("&copy;"), u'\u00A9'},
        {QLatin1StringView("&reg;"), u'\u00AE'},
        {QLatin1StringView("&amp;"), u'&'},
    }};
    // Without an ampersand no entity can match, and fourteen passes over the text are saved. With
    // one, "&amp;lt;" ends as "&lt;", since the pass for "&lt;" is over by the time "&amp;" is
    // decoded.
    if (text.contains(QLatin1Char('&'))) {
        for (const auto &[entity, replacement] : entities)
            text.replace(entity, QString(QChar(replacement)));
    }

    QStringList kept;
    bool lastBlank = false;
    // The lines "a", " ", "" and "b" are tidied to "a", "", "" and "b"; the second blank is
    // skipped, which leaves "a", "" and "b".
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        QString tidy = tidiedLine(line);
        // Has to be read before `tidy` is moved into the list, after which its content can't be
        // relied on.
        const bool blank = tidy.isEmpty();
        if (blank && lastBlank && !kept.isEmpty())
            continue;
        kept.append(std::move(tidy));
        lastBlank = blank;
    }
    // The loop may keep one blank line at either end; the final trim removes it.
    return kept.join(QLatin1Char('\n')).trimmed();
}

QList<TextRun> highlightRuns(const QString &body, const QList<SlackMentionTagger::CharacterRange> &ranges)
{
    QList<TextRun> runs;
    if (body.isEmpty())
        return runs;
    // UTF-16 offset of every character boundary.
    QList<qsizetype> bounds{0};
    // Adds the end of each character, so the list has one entry more than there are characters. A
    // letter, an emoji of two code units and a letter give 0, 1, 3, 4, and `count` is 3.
    for (const QString &character : Graphemes(body).characters())
        bounds.append(bounds.back() + character.size());
    const qsizetype count = bounds.size() - 1;
    qsizetype done = 0; // characters already in runs
    for (const SlackMentionTagger::CharacterRange &range : ranges) {
        // `done` starts at 0 and moves to the end of each accepted range, so this also drops
        // negative starts and ranges out of order. In a body of 5 characters, ranges 1 to 3 and 2
        // to 4 give plain 0 to 1, highlighted 1 to 3 and plain 3 to 5.
        if (range.start < done || range.end > count || range.start >= range.end)
            continue;
        if (range.start > done)
            runs.append({bounds[done], bounds[range.start] - bounds[done], false});
        runs.append({bounds[range.start], bounds[range.end] - bounds[range.start], true});
        done = range.end;
    }
    // The plain rest; when no range was accepted, this is a single run over the whole body.
    if (done < count)
        runs.append({bounds[done], bounds[count] - bounds[done], false});
    return runs;
}

QString clockTime(const QDateTime &at, const QLocale &locale, const QTimeZone &zone)
{
    // The zone is applied before the time is taken: 13:07 UTC reads 3:07 PM at UTC+2.
    return locale.toString(at.toTimeZone(zone).time(), QStringLiteral("h:mm AP"));
}

} // namespace quillstead::MailCardRules
