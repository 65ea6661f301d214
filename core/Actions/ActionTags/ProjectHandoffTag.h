#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace quillstead {

// The tag with which the assistant asks to move the conversation into a project.
namespace ProjectHandoffTag {

struct Extracted
{
    QString stripped; // the text without the tags, otherwise untouched
    QStringList ids;  // the project ids named, in text order, blanks left out

    bool operator==(const Extracted &) const = default;
};

// One project or log hand-off tag, with its closing when one follows; group 1 is the id.
QRegularExpression pattern();

// Finds every project or log hand-off tag of a reply and removes it.
Extracted extract(const QString &text);

} // namespace ProjectHandoffTag

} // namespace quillstead
