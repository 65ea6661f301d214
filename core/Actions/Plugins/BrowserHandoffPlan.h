#pragma once

// The rules behind the browser hand-off tag: the remote browser met a human check and hands its live
// session to the user, who works it inside a card and presses done.

#include "core/Chat/Payloads/BrowserProposalPayloads.h"
#include "core/Actions/Plugins/TagFields.h"

#include <QString>
#include <optional>

namespace quillstead::BrowserHandoffPlan {

using ParseResult = PlanParseResult<BrowserHandoffProposalPayload>;

inline constexpr const char *idPattern = "^[A-Za-z0-9_-]{16,64}$";
inline constexpr int maxReasonLength = 300;
// Assumed until the instance reports the real size.
inline constexpr int viewportWidth = 1366;
inline constexpr int viewportHeight = 768;

inline const QString endedMessage = QStringLiteral("Hand-off ended \u2014 ask me to try again");
// Not shown: the `blocked` value of an input acknowledgement refused for a password field.
inline const QString blockedPasswordField = QStringLiteral("password_field");
inline const QString passwordBlockedTitle = QStringLiteral("That's a password field");
inline const QString passwordBlockedBody = QStringLiteral(
    "Passwords never go through this card \u2014 save the login to your vault instead. Ondi signs in with it and "
    "never sees the password.");
inline const QString passwordBlockedSaveLabel = QStringLiteral("Save & continue");
inline const QString passwordBlockedDismissLabel = QStringLiteral("Not a password");
inline const QString passwordBlockedSaveError = QStringLiteral("Couldn't save the login. Try again.");
inline const QString focusHint = QStringLiteral("Click the page to type \u00b7 scroll to move around");
inline const QString focusedHint = QStringLiteral("Typing goes to the page");
inline const QString expandLabel = QStringLiteral("Expand");
inline const QString collapseLabel = QStringLiteral("Close");
inline const QString unfinishedTitle = QStringLiteral("Looks like the check isn't finished yet");
inline const QString unfinishedBody =
    QStringLiteral("Finish it in the page above, or continue if you're sure it's done.");
inline const QString keepGoingLabel = QStringLiteral("Keep going");
inline const QString continueAnywayLabel = QStringLiteral("Continue anyway");

ParseResult parse(const TagFields &fields);
// Untrimmed.
bool isValidHandoffId(const QString &id);
QString headline(const QString &site);
// The model's prompt announces this exact sentence: its wording is part of the protocol.
QString resumeMessage(const QString &site);
// The host of the page the remote browser shows, else the site.
QString hostLabel(const std::optional<QString> &url, const QString &site);

} // namespace quillstead::BrowserHandoffPlan
