#include "core/Services/Contacts/SlackWorkspaceDirectory.h"

#include "core/Services/Config/SharedInstance.h"

namespace quillstead {

namespace {

class NothingKnown final : public SlackWorkspaceDirectory
{
public:
    std::optional<QString> teamId(const QString &) override { return std::nullopt; }
    std::optional<QString> userId(const QString &, const QString &) override { return std::nullopt; }
    bool belongsToTeam(const QString &, const QString &) override { return true; }
    QString rewriteMentions(const QString &text, const std::optional<QString> &, const std::optional<QString> &,
                            const std::optional<QString> &, const QString &, Rendering) override
    {
        return text;
    }
};

} // namespace

SlackWorkspaceDirectory *SlackWorkspaceDirectory::makeDefault()
{
    return new NothingKnown;
}

SlackWorkspaceDirectory &SlackWorkspaceDirectory::shared()
{
    return SharedInstance<SlackWorkspaceDirectory>::get();
}

} // namespace quillstead
