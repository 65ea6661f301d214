#pragma once

#include "app/Settings/SettingsPanelScroll.h"

#include <QUrl>

#include <functional>
#include <optional>

class QAbstractButton;

namespace quillstead {

// The about tab: the product, version and copyright of this build (selectable), the support mail
// with the diagnostic footer (its row left out without an address), and the help centre, privacy and
// terms pages. Holds no state.
class AboutSettingsPanel final : public SettingsPanelScroll
{
    Q_OBJECT
public:
    using Opener = std::function<void(const QUrl &url)>;

    // `open` hands a link to the desktop (SupportLinks::open when none is given).
    explicit AboutSettingsPanel(const std::optional<QString> &supportEmail, Opener open = {},
                                QWidget *parent = nullptr);

    // The page of the public web site at `path`; none while the web base is unset or a placeholder.
    static std::optional<QUrl> pageURL(const QString &path);

private:
    QAbstractButton *link(const QString &text, const QString &name, std::function<void()> action);
    void openURL(const std::optional<QUrl> &url) const;

    Opener m_open;
};

} // namespace quillstead
