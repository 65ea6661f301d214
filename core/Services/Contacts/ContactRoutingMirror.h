#pragma once

// Copies what the application learns about routing messages to people (confirmed and rejected
// aliases, nicknames, per-contact preferences) to the backend's "/v1/tools/remember", one request
// per fact, so the cloud agent knows it too. Best effort: nothing is retried or reported back;
// failures are logged at debug level. Main thread.

#include <QCoro/QCoroTask>
#include <QString>

namespace quillstead::ContactRoutingMirror {

QCoro::Task<void> setNickname(QString phrase, QString contactId);
QCoro::Task<void> setPreference(QString contactId, QString key, QString value);
// The query goes as given (not lower-cased).
QCoro::Task<void> confirmAlias(QString query, QString channel, QString contactId);
QCoro::Task<void> rejectAlias(QString query, QString channel, QString contactId);

} // namespace quillstead::ContactRoutingMirror
