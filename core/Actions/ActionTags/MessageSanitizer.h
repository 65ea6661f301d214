#pragma once

// The last clean-up of an assistant reply's text before it is shown, stored or copied, and the
// decision whether a turn that carries only a silence marker is dropped. Pure apart from the shared
// cache of compiled patterns; any thread.

#include "core/Actions/ActionTags/ActionTagGrammar.h"

#include <QString>
#include <QStringList>

namespace quillstead::MessageSanitizer {

// Whole elements removed (and their unclosed openings cut): the grammar's one list.
inline const QStringList &pairedTags = ActionTagGrammar::pairedTags;
inline const QStringList selfClosingTags = {
    QStringLiteral("used_skill"), QStringLiteral("drive_file"),     QStringLiteral("events_card"),
    QStringLiteral("no_output"),  QStringLiteral("no_suggestions"), QStringLiteral("no_reply"),
};
// Child elements whose tags go and whose content stays.
inline const QStringList fieldTags = {
    QStringLiteral("to"),
    QStringLiteral("subject"),
    QStringLiteral("body"),
    QStringLiteral("cc"),
    QStringLiteral("action"),
    QStringLiteral("name"),
    QStringLiteral("mime"),
    QStringLiteral("mime_type"),
    QStringLiteral("content_base64"),
    QStringLiteral("file_id"),
    QStringLiteral("new_name"),
    QStringLiteral("parent_id"),
    QStringLiteral("new_parent_id"),
    QStringLiteral("destination_folder_name"),
    QStringLiteral("handle"),
    QStringLiteral("channel"),
    QStringLiteral("range"),
    QStringLiteral("reason"),
    QStringLiteral("title"),
    QStringLiteral("new_text"),
    QStringLiteral("when"),
    QStringLiteral("schedule"),
    QStringLiteral("message_ids"),
    QStringLiteral("thread_id"),
    QStringLiteral("summary"),
    QStringLiteral("team"),
    QStringLiteral("priority"),
    QStringLiteral("assignee"),
    QStringLiteral("in_reply_to"),
    QStringLiteral("from_account"),
    QStringLiteral("context"),
    QStringLiteral("thread_ts"),
    QStringLiteral("booking_token"),
    QStringLiteral("reply_preview"),
    QStringLiteral("attached"),
    QStringLiteral("attached_channel"),
    QStringLiteral("handoff_id"),
    QStringLiteral("site"),
};

inline const QString bareSilentMarkerPattern
    = QStringLiteral(R"((?<![\w.@$-])NO_(?:REPLY|OUTPUT|SUGGESTIONS)(?![\w.@=-]))");
inline const QString loneTruncatedMarkerPattern = QStringLiteral(R"((?m)^[ \t]*NO_[ \t]*$)");

// Leftover tags, field tags, media markers, silence markers and base64 runs of 512 or more
// removed outside code and quotes, which stay as written; cut at the earliest unclosed paired
// opening outside them; runs of three or more line feeds made two; trimmed. The run boundary U+001E
// goes too.
QString finalize(const QString &text);
// finalize for a finished assistant message; anything else unchanged.
QString displayBody(const QString &text, bool isAssistant, bool isSending);

bool containsSilentMarker(const QString &text);
// At least two characters and a prefix of a silence word: a marker cut off while streaming.
bool isLeakedMarkerPrefix(const QString &text);
bool shouldSuppressSilencedTurn(const QString &rawBody, const QString &finalizedBody, bool hasProposals,
                                bool hasAttachments, bool hasDriveFiles);
bool isSilencedServerBody(const QString &body);

} // namespace quillstead::MessageSanitizer
