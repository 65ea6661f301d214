#pragma once

// The rules behind the browser hand-off tag: the remote browser met a human check and hands its live
// session to the user, who works it inside a card and presses done.

#include "core/Actions/Plugins/TagFields.h"
#include "core/Chat/Payloads/BrowserProposalPayloads.h"

#include <QString>
#include <optional>

namespace quillstead::BrowserHandoffPlan {

using ParseResult = PlanParseResult<BrowserHandoffProposalPayload>;

inline constexpr const char *idPattern = "^[A-Za-z0-9_-]{16,64}$";
inline constexpr int maxReasonLength = 300;
// Assumed until the instance reports the real size.
inline constexpr int viewportWidth = 1366;
inline constexpr int viewportHeight = 768;

// Defined in the source file: an inline QString is initialised at start by every file that includes this.
extern const QString endedMessage;
// Not shown: the `blocked` value of an input acknowledgement refused for a password field.
extern const QString blockedPasswordField;
extern const QString passwordBlockedTitle;
extern const QString passwordBlockedBody;
extern const QString passwordBlockedSaveLabel;
extern const QString passwordBlockedDismissLabel;
extern const QString passwordBlockedSaveError;
extern const QString focusHint;
extern const QString focusedHint;
extern const QString expandLabel;
extern const QString collapseLabel;
extern const QString unfinishedTitle;
extern const QString unfinishedBody;
extern const QString keepGoingLabel;
extern const QString continueAnywayLabel;

ParseResult parse(const TagFields &fields);
// Untrimmed.
bool isValidHandoffId(const QString &id);
QString headline(const QString &site);
// The model's prompt announces this exact sentence: its wording is part of the protocol.
QString resumeMessage(const QString &site);
// The host of the page the remote browser shows, else the site.
QString hostLabel(const std::optional<QString> &url, const QString &site);

} // namespace quillstead::BrowserHandoffPlan
