/*
 * Converts the Slack reply mirror's bookkeeping between values and stored text, and orders its
 * timestamps. Map keys are joined and split on `|`, and older two-part keys can be moved under a
 * workspace. Two encoders write the state, one from scratch and one reusing the text of unchanged
 * entries, and both go through the same entry writer so their output agrees. Decoding is all or
 * nothing: one malformed entry rejects the whole text.
 */
#include "core/Actions/Appliers/SlackMirrorState.h"

#include "core/Services/Coding/ChatDateCoding.h"
#include "core/Services/Coding/JsonText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <QLocale>

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace quillstead {

namespace SlackMirrorKeys {

// The ids are joined unescaped, so parse() can reverse this only for ids that contain no `|`.
QString key(const QString &threadId, const QString &channelId, const std::optional<QString> &teamId)
{
    if (teamId && !teamId->isEmpty())
        return threadId + u'|' + *teamId + u'|' + channelId;
    return threadId + u'|' + channelId;
}

std::optional<Parsed> parse(const QString &key)
{
    const QStringList parts = key.split(u'|');
    if (parts.size() == 2)
        return Parsed{parts[0], std::nullopt, parts[1]};
    if (parts.size() == 3)
        return Parsed{parts[0], parts[1], parts[2]};
    return std::nullopt;
}

// Works in two passes so that the result does not depend on map order. With team T, `t|c` maps to
// `t|T|c`; if that key already exists, the first pass keeps it and the second drops the `t|c`
// entry. teamForThread is asked in both passes and must answer the same each time, or an entry
// could be lost.
SlackMirrorStateMap qualifyAll(const SlackMirrorStateMap &entries,
                               const std::function<std::optional<QString>(const QString &threadId)> &teamForThread)
{
    // Returning the key unchanged means "stays where it is". That covers malformed keys, threads
    // without a team, and three-part keys, even `t||c` with its empty team, because only the
    // presence of a team is tested.
    const auto target = [&teamForThread](const QString &key) {
        const std::optional<Parsed> parsed = parse(key);
        if (!parsed || parsed->teamId)
            return key;
        const std::optional<QString> team = teamForThread(parsed->threadId);
        if (!team || team->isEmpty())
            return key;
        return SlackMirrorKeys::key(parsed->threadId, parsed->channelId, team);
    };
    SlackMirrorStateMap result;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (target(it.key()) == it.key())
            result.insert(it.key(), it.value());
    }
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const QString moved = target(it.key());
        if (moved != it.key() && !result.contains(moved))
            result.insert(moved, it.value());
    }
    return result;
}

} // namespace SlackMirrorKeys

namespace SlackMirrorCoding {

namespace {

void appendEntry(JsonTextBuffer &out, const QString &key, const SlackMirrorThreadState &entry)
{
    out.appendString(QStringView(key));
    out.append(':');
    JsonWriter writer(DateForm::ReferenceSeconds);
    writer.put(u"ourSendTs", entry.ourSendTs);
    writer.put(u"lastHistoryTs", entry.lastHistoryTs);
    writer.put(u"lastReplyTs", entry.lastReplyTs);
    writer.put(u"backfilled", entry.backfilled);
    writer.writeObject(out);
}

} // namespace

QByteArray encodeState(const SlackMirrorStateMap &state)
{
    // The direct writer, not Qt's document model; the bytes are Qt's compact text.
    JsonTextBuffer out;
    out.append('{');
    for (auto it = state.cbegin(); it != state.cend(); ++it) {
        if (it != state.cbegin())
            out.append(',');
        appendEntry(out, it.key(), *it);
    }
    out.append('}');
    return QByteArray(out.data(), out.size());
}

// The first loop refreshes the cached texts and the second joins them in map order. Stale entries
// are tolerated up to a limit, so removal does not run on each call: with 10 entries in the state,
// the cache is pruned once it holds more than 36.
QByteArray StateEncoder::encode(const SlackMirrorStateMap &state)
{
    // Two bytes for the braces, then each text plus a comma. Texts of 50 and 60 bytes reserve 114
    // and use 113, as the last entry has no comma.
    qsizetype size = 2;
    for (auto it = state.cbegin(); it != state.cend(); ++it) {
        Entry &entry = m_entries[it.key()];
        // An empty text marks an entry that operator[] has just created; a written entry always
        // has at least its key and colon.
        if (entry.text.isEmpty() || entry.state != *it) {
            JsonTextBuffer text;
            appendEntry(text, it.key(), *it);
            entry = {*it, QByteArray(text.data(), text.size())};
        }
        size += entry.text.size() + 1;
    }
    // Entries gone from the state are forgotten once they are the larger part.
    if (m_entries.size() > 2 * state.size() + 16)
        m_entries.removeIf([&state](const auto &entry) { return !state.contains(entry.key()); });
    QByteArray out;
    out.reserve(size);
    out += '{';
    for (auto it = state.cbegin(); it != state.cend(); ++it) {
        if (it != state.cbegin())
            out += ',';
        // The lookup cannot miss: the first loop made an entry for every key in the state, and
        // pruning removes only keys outside it.
        out += m_entries.constFind(it.key())->text;
    }
    out += '}';
    return out;
}

std::optional<SlackMirrorStateMap> decodeState(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Empty or unparsable input gives a null document and ends here as none, while `{}` is valid
    // and gives an empty map.
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    SlackMirrorStateMap state;
    for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
        if (!it->isObject())
            return std::nullopt;
        const QJsonObject entry = it->toObject();
        const QJsonValue ours = entry.value(QLatin1String("ourSendTs"));
        const QJsonValue history = entry.value(QLatin1String("lastHistoryTs"));
        const QJsonValue reply = entry.value(QLatin1String("lastReplyTs"));
        const QJsonValue backfilled = entry.value(QLatin1String("backfilled"));
        // A missing key reads as an undefined value and fails the same test as a wrong type.
        // Additional keys are ignored.
        if (!ours.isString() || !history.isString() || !reply.isString() || !backfilled.isBool())
            return std::nullopt;
        state.insert(it.key(), {ours.toString(), history.toString(), reply.toString(), backfilled.toBool()});
    }
    return state;
}

QByteArray encodeTeams(const QMap<QString, QString> &teams)
{
    QJsonObject root;
    for (auto it = teams.cbegin(); it != teams.cend(); ++it)
        root.insert(it.key(), *it);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<QMap<QString, QString>> decodeTeams(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    QMap<QString, QString> teams;
    const QJsonObject root = document.object();
    for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
        if (!it->isString())
            return std::nullopt;
        teams.insert(it.key(), it->toString());
    }
    return teams;
}

} // namespace SlackMirrorCoding

namespace SlackTimestamps {

std::optional<double> number(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QChar first = text.at(0);
    if (first == u' ' || first == u'\t' || first == u'\n' || first == u'\v' || first == u'\f' || first == u'\r')
        return std::nullopt;
    // from_chars, not strtod: the process locale may use another decimal separator.
    const std::string bytes = text.toStdString();
    const char *begin = bytes.data();
    const char *end = begin + bytes.size();
    // from_chars accepts a leading "-" but not "+", so the plus is stepped over: "+5" reads as 5.
    if (begin != end && *begin == '+')
        ++begin;
    double value = 0;
    const std::from_chars_result read = std::from_chars(begin, end, value);
    // Refuses trailing text such as "12abc", and numbers outside the range of a double such as
    // "1e400".
    if (read.ec != std::errc() || read.ptr != end)
        return std::nullopt;
    return value;
}

bool isNewer(const QString &ts, const QString &mark)
{
    const std::optional<double> a = number(ts);
    const std::optional<double> b = number(mark);
    // Text order alone would put "9.5" after "10.0"; as numbers, 10.0 is the later one. Equal
    // values are not newer.
    if (a && b)
        return *a > *b;
    return mark < ts;
}

QString plainDecimal(double seconds)
{
    QString text = QString::number(seconds, 'f', QLocale::FloatingPointShortest);
    // 5 becomes "5.0" and 2.5 stays "2.5". Infinities and NaN are left without the suffix.
    if (std::isfinite(seconds) && !text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

} // namespace SlackTimestamps

} // namespace quillstead
