#pragma once

#include <QList>
#include <QString>

namespace quillstead {

// A file a reader could not read whole: which one and why, so that the person can be told. What could
// be read of it stays in the reader's result beside it; the file itself is left as it is.
struct UnreadableFile
{
    enum class Reason {
        cannotOpen,       // the file cannot be opened
        tooLarge,         // over the reader's size bound: not read
        tooManyItems,     // over the reader's bound on items: not read, or read up to the bound
        notText,          // holds NUL bytes (zero-filled, or not a text file)
        notUtf8,          // text that is not valid UTF-8 (its characters are replaced)
        truncated,        // ends inside an item (the item is not read)
        notThisFormat,    // holds nothing of the format the reader reads
        notOpenedWithKey, // sealed, and the key the keyring holds for it opens none of it
    };

    QString path;
    Reason reason = Reason::notThisFormat;

    bool operator==(const UnreadableFile &) const = default;
};

// What a reader gives: the items it could read, and each file it could not read whole.
template <typename Item>
struct ReadResult
{
    QList<Item> items;
    QList<UnreadableFile> unreadable;
};

// The reason as the log says it, after the file's path.
inline const char *logText(UnreadableFile::Reason reason)
{
    switch (reason) {
    case UnreadableFile::Reason::cannotOpen:
        return "cannot be opened";
    case UnreadableFile::Reason::tooLarge:
        return "is too large to read";
    case UnreadableFile::Reason::tooManyItems:
        return "holds more items than are read";
    case UnreadableFile::Reason::notText:
        return "holds NUL bytes";
    case UnreadableFile::Reason::notUtf8:
        return "is not valid UTF-8";
    case UnreadableFile::Reason::truncated:
        return "ends inside an item (cut short)";
    case UnreadableFile::Reason::notThisFormat:
        return "is not in the format it should be";
    case UnreadableFile::Reason::notOpenedWithKey:
        return "does not open with the key the keyring holds for it";
    }
    return "cannot be read";
}

} // namespace quillstead
