#pragma once

#include <QString>

namespace quillstead {

// The backend's send call for approved drafts. Only its failure exists so far.
class SendClient
{
public:
    class SendError
    {
    public:
        enum class Kind {
            http,
            notConfigured,
            notSignedIn,
            recipientNotAllowed,
            draftTooLarge,
            policyBlocked,
            badResponse
        };

        static SendError http(int status) { return SendError(Kind::http, status); }
        explicit SendError(Kind kind, int status = 0)
            : m_kind(kind)
            , m_status(status)
        {
        }

        Kind kind() const { return m_kind; }
        // The HTTP status of an http failure; 0 otherwise.
        int status() const { return m_status; }

    private:
        Kind m_kind;
        int m_status;
    };
};

} // namespace quillstead
