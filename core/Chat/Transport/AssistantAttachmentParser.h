#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace quillstead {

struct ParsedAssistantAttachment
{
    QString mimeType;
    QString filename;
    QByteArray data;

    friend bool operator==(const ParsedAssistantAttachment &, const ParsedAssistantAttachment &) = default;
};

// Cuts the files a reply carries as base64 `attachment` elements out of its text and decodes them.
namespace AssistantAttachmentParser {

inline const QString defaultMime = QStringLiteral("application/octet-stream");
inline const QString defaultFilename = QStringLiteral("attachment");

struct Result
{
    QString cleanedBody;
    QList<ParsedAssistantAttachment> attachments; // in block order

    friend bool operator==(const Result &, const Result &) = default;
};

// Every block is removed; a block whose content is empty or not strict base64 yields nothing. A block
// opened in code or a quote is text the reply shows and stays. The text then has runs of three or
// more line feeds reduced to two and is trimmed. Never fails.
Result parse(const QString &text);

} // namespace AssistantAttachmentParser

} // namespace quillstead
