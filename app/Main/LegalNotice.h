#pragma once

#include <QMargins>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

namespace quillstead {

class Defaults;

// The privacy-policy notice: shown once per policy version and account, after onboarding.
namespace LegalNoticeModel {

// Compared for equality only.
inline const QString currentVersion = QStringLiteral("2026-10-30");

// "legal.notice.seenVersion." and the account id, or the bare base key with no account bound (an
// empty id still gets the dot).
QString seenVersionKey(const std::optional<QString> &sub);
// Records a version as seen for the account; a missing or empty version writes nothing.
void acknowledgeAtOnboarding(const std::optional<QString> &version, const std::optional<QString> &sub,
                             Defaults &defaults);
// Shown after onboarding while the seen version differs from the current one.
bool shouldShow(bool didCompleteOnboarding, const QString &seenVersion);

} // namespace LegalNoticeModel

// The floating card, 340 wide. "Review" is offered only with a policy address; the version counts as
// seen once the policy was opened or the card was closed, never when opening failed.
class LegalNoticeBanner : public QWidget
{
    Q_OBJECT

public:
    using Opener = std::function<bool(const QUrl &)>;
    static constexpr int cardWidth = 340;
    // The card's shadow, and the room around the card that holds it (the drop adds to the bottom).
    static constexpr int shadowBlur = 10;
    static constexpr int shadowDrop = 4;
    static constexpr QMargins shadowRoom{shadowBlur, shadowBlur - shadowDrop, shadowBlur, shadowBlur + shadowDrop};

    // The opener defaults to the desktop's browser.
    LegalNoticeBanner(bool didCompleteOnboarding, QString seenVersion, std::optional<QUrl> policyURL,
                      Opener opener = {}, QWidget *parent = nullptr);

    void setDidCompleteOnboarding(bool done);
    const QString &seenVersion() const { return m_seenVersion; }
    bool isShowing() const;

Q_SIGNALS:
    // The version to store under the account's key.
    void acknowledged(const QString &version);

private:
    void review();
    void dismiss();
    void refreshVisibility();

    bool m_didCompleteOnboarding;
    QString m_seenVersion;
    std::optional<QUrl> m_policyURL;
    Opener m_opener;
};

} // namespace quillstead
