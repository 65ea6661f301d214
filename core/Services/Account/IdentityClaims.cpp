/*
 * Unpacks the middle piece of a token into a JSON object and picks single claims from it.
 * decodeJwtPayload() and decodeBase64UrlJson() share one strict decoder, but the first reports
 * failures as distinct AuthErrors and the second folds them into none. The claim readers expect an
 * object already decoded, except subClaim(), which takes the whole token.
 */
#include "core/Services/Account/IdentityClaims.h"

#include "core/Services/Account/AuthError.h"

#include <QJsonDocument>
#include <QStringList>

namespace quillstead {

namespace {

// Base64url to standard Base64 with padding, then a strict decode.
std::optional<QByteArray> decodeBase64Url(const QString &piece)
{
    QByteArray text = piece.toLatin1();
    // toLatin1() replaces what it cannot map, so comparing the round trip exposes such characters.
    // One like "é" survives it and is refused by the strict decode instead.
    if (QString::fromLatin1(text) != piece)
        return std::nullopt; // not ASCII
    text.replace('-', '+').replace('_', '/');
    // A piece of 6 characters gains two "=", one of 7 gains one, one of 8 none.
    while (text.size() % 4 != 0)
        text.append('=');
    // Without the abort option Qt skips invalid characters and returns other bytes instead of
    // failing.
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

bool isBlankOrTab(QChar c)
{
    // The category takes in the no-break space but not line breaks, so those stay in the name.
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace

std::optional<QJsonObject> IdentityClaims::decodeBase64UrlJson(const QString &piece)
{
    const auto bytes = decodeBase64Url(piece);
    if (!bytes)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

QJsonObject IdentityClaims::decodeJwtPayload(const QString &token)
{
    // Dropping empty pieces means "a..b.c" still counts three, while "a.b." counts two and throws.
    const QStringList pieces = token.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (pieces.size() != 3)
        throw AuthError::auth(AuthErrorCode::malformedToken);
    const auto bytes = decodeBase64Url(pieces.at(1));
    if (!bytes)
        throw AuthError::auth(AuthErrorCode::undecodableToken);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &parseError);
    // Tested before isObject() so that broken JSON keeps the reader's message; a well-formed array
    // such as [1] gets -6 below.
    if (parseError.error != QJsonParseError::NoError)
        throw AuthError::decoding(QStringLiteral("identity token payload: ") + parseError.errorString());
    if (!document.isObject())
        throw AuthError::auth(AuthErrorCode::undecodableToken);
    return document.object();
}

std::optional<QString> IdentityClaims::firstName(const QJsonObject &claims)
{
    const QJsonValue given = claims.value(QStringLiteral("given_name"));
    if (given.isString()) {
        const QString text = given.toString();
        qsizetype from = 0;
        qsizetype to = text.size();
        while (from < to && isBlankOrTab(text.at(from)))
            ++from;
        while (to > from && isBlankOrTab(text.at(to - 1)))
            --to;
        // A given name of blanks alone falls through to "name", as a missing one does.
        if (to > from)
            return text.mid(from, to - from);
    }
    const QJsonValue name = claims.value(QStringLiteral("name"));
    if (name.isString()) {
        // "Ann Marie Lee" gives "Ann"; leading blanks produce no empty first word.
        const QStringList words = name.toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!words.isEmpty())
            return words.first();
    }
    return std::nullopt;
}

std::optional<QString> IdentityClaims::nonEmptyText(const QJsonObject &claims, const QString &name)
{
    const QJsonValue value = claims.value(name);
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

std::optional<QString> IdentityClaims::subClaim(const QString &idToken)
{
    try {
        return nonEmptyText(decodeJwtPayload(idToken), QStringLiteral("sub"));
    } catch (const AuthError &) {
        return std::nullopt;
    }
}

} // namespace quillstead
