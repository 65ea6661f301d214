/*
 * Translates the catch-up's rewrite and suppression calls between C++ values and JSON. The body
 * builders make the request objects, and the decode functions read an answer's bytes with a plain
 * JsonDecoder. A suppression answer arrives inside an outer object, so a private wrapper type
 * reads it and the function hands back just the content. A type's decode and encode use the same
 * wire keys, so a renamed key has to change in both.
 */
#include "core/Actions/Skills/CatchupSkillsCalls.h"

#include <QJsonArray>
#include <QJsonObject>

namespace quillstead {

CatchupRewrite CatchupRewrite::decode(const JsonReader &in)
{
    // Filled by position, so the order has to follow the struct: draft, then drafts.
    return {in.required<QString>(u"draft"), in.optional<QStringList>(u"drafts")};
}

void CatchupRewrite::encode(JsonWriter &out) const
{
    out.put(u"draft", draft);
    out.putIfPresent(u"drafts", drafts);
}

CatchupSuppression CatchupSuppression::decode(const JsonReader &in)
{
    // Filled by name: neighbouring fields share a type, so two swapped positional values would
    // still compile.
    CatchupSuppression s;
    s.id = in.required<QString>(u"id");
    s.senderEmail = in.optional<QString>(u"sender_email");
    s.domain = in.optional<QString>(u"domain");
    s.label = in.required<QString>(u"label");
    s.ruleText = in.optional<QString>(u"rule_text");
    s.createdAt = in.required<QString>(u"created_at");
    return s;
}

void CatchupSuppression::encode(JsonWriter &out) const
{
    out.put(u"id", id);
    out.putIfPresent(u"sender_email", senderEmail);
    out.putIfPresent(u"domain", domain);
    out.put(u"label", label);
    out.putIfPresent(u"rule_text", ruleText);
    out.put(u"created_at", createdAt);
}

namespace CatchupSkillsWire {

namespace {

// Treats an empty text like an absent one: a sender of "" adds no key, while " " is sent because
// nothing is trimmed. Plain QString arguments convert to the optional, so required parameters can
// use it too.
void putIfNotEmpty(QJsonObject &body, const QString &key, const std::optional<QString> &text)
{
    if (text && !text->isEmpty())
        body.insert(key, *text);
}

struct SuppressionAnswer
{
    CatchupSuppression suppression;
    static SuppressionAnswer decode(const JsonReader &in) { return {in.required<CatchupSuppression>(u"suppression")}; }
    void encode(JsonWriter &out) const { out.put(u"suppression", suppression); }
};

struct SuppressionsAnswer
{
    QList<CatchupSuppression> suppressions;
    static SuppressionsAnswer decode(const JsonReader &in)
    {
        return {in.required<QList<CatchupSuppression>>(u"suppressions")};
    }
    void encode(JsonWriter &out) const { out.put(u"suppressions", suppressions); }
};

} // namespace

QJsonObject rewriteBody(const QString &draft, const QString &instruction, const QString &inbound,
                        const QString &channel, const QString &sender, const QString &inboundMeta, const QString &tone,
                        const std::optional<QStringList> &drafts, const std::optional<QStringList> &toneExemplars)
{
    // These two bypass putIfNotEmpty, so an empty instruction still goes out as "".
    QJsonObject body{{QStringLiteral("draft"), draft}, {QStringLiteral("instruction"), instruction}};
    putIfNotEmpty(body, QStringLiteral("inbound"), inbound);
    putIfNotEmpty(body, QStringLiteral("channel"), channel);
    putIfNotEmpty(body, QStringLiteral("sender"), sender);
    putIfNotEmpty(body, QStringLiteral("inbound_meta"), inboundMeta);
    putIfNotEmpty(body, QStringLiteral("tone"), tone);
    // A list of one adds no key; ["a", "b"] is sent whole and in its order.
    if (drafts && drafts->size() >= 2)
        body.insert(QStringLiteral("drafts"), QJsonArray::fromStringList(*drafts));
    if (toneExemplars && !toneExemplars->isEmpty())
        body.insert(QStringLiteral("tone_exemplars"), QJsonArray::fromStringList(*toneExemplars));
    return body;
}

QJsonObject suppressionBody(const QString &senderEmail, const std::optional<QString> &senderName,
                            const std::optional<QString> &subject, const std::optional<QString> &snippet)
{
    QJsonObject body{{QStringLiteral("sender_email"), senderEmail}};
    putIfNotEmpty(body, QStringLiteral("sender_name"), senderName);
    putIfNotEmpty(body, QStringLiteral("subject"), subject);
    putIfNotEmpty(body, QStringLiteral("snippet"), snippet);
    return body;
}

CatchupRewrite decodeRewrite(const QByteArray &answer)
{
    return JsonDecoder::plain().decode<CatchupRewrite>(answer);
}

CatchupSuppression decodeSuppression(const QByteArray &answer)
{
    return JsonDecoder::plain().decode<SuppressionAnswer>(answer).suppression;
}

QList<CatchupSuppression> decodeSuppressions(const QByteArray &answer)
{
    return JsonDecoder::plain().decode<SuppressionsAnswer>(answer).suppressions;
}

} // namespace CatchupSkillsWire

} // namespace quillstead
