#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

namespace quillstead {

// Query items as URL query components: ordered name/value pairs, percent-encoded so that a value
// can never break out of its item ("&", "=", "+" and "#" are always encoded; ":", "/", "?" and "@"
// stay readable, blanks travel as %20).
namespace QueryItems {

using Items = QList<std::pair<QString, QString>>;

// "name=value&name=value", ready for a URL's query or a form body.
QByteArray encode(const Items &items);
// The URL with its query replaced by these items.
QUrl withQuery(const QUrl &url, const Items &items);
// The value of the first item of that name; none when it is missing or has no value.
std::optional<QString> firstValue(const QUrl &url, const QString &name);

} // namespace QueryItems

} // namespace quillstead
