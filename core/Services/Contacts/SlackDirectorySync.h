#pragma once

#include "core/Services/Async/Cancellation.h"
#include "core/Services/Contacts/ContactMemory.h"
#include "core/Services/Contacts/DirectorySync.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace quillstead {

namespace SlackMemberRules {
// A bot or an app, or Slack's own "USLACKBOT"; absent flags count as false.
bool isBot(std::optional<bool> isBot, std::optional<bool> isAppUser, const QString &id);
} // namespace SlackMemberRules

// One Slack workspace's members into the contact memory with source "slack" (bots too, with the
// category "bot"): pages of 200 from "users.list", each page's rows written as soon as it is read,
// so a failure keeps the pages before it. A cursor seen before ends the run with what was read.
// Main thread.
class SlackDirectorySync
{
public:
    struct Member
    {
        QString id;
        std::optional<QString> teamId;
        std::optional<QString> name;
        std::optional<QString> realName;
        std::optional<bool> deleted;
        std::optional<bool> isBot;
        std::optional<bool> isAppUser;
        bool hasProfile = false;
        std::optional<QString> profileRealName;
        std::optional<QString> profileDisplayName;
        std::optional<QString> email;
        std::optional<QString> firstName;
        std::optional<QString> lastName;
        std::optional<QString> phone;
    };
    struct Page
    {
        bool ok = false;
        std::optional<QString> error;
        QList<Member> members;
        QString nextCursor; // empty on the last page
    };

    // `slackBase` is the Web API's scheme and host ("https://slack.com").
    SlackDirectorySync(ContactMemory &memory, QString slackBase, CancellationToken cancellation = {});

    // The number of rows handed to the memory. Throws DirectorySyncError.
    QCoro::Task<int> sync(QString token, std::optional<QString> accountKey);

    static std::optional<Page> parsePage(const QByteArray &body, QString *error = nullptr);
    static std::optional<ContactMemory::StoredContact> makeStored(const Member &member, qint64 now,
                                                                  const std::optional<QString> &accountKey);
    // The wait a 429 asks for: Retry-After plus half a second, 1.5 s without a usable one. A value
    // that is negative, infinite or not a number counts as absent; one over 60 s as 60 s.
    static std::chrono::milliseconds retryWait(const HttpResponse &response);

    static constexpr int maxAttempts = 6;

private:
    QCoro::Task<Page> fetchPage(QString token, QString cursor);
    static std::chrono::milliseconds loggedRetryWait(const HttpResponse &response);

    ContactMemory &m_memory;
    QString m_base;
    CancellationToken m_cancellation;
};

} // namespace quillstead
