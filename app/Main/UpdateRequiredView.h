#pragma once

#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

namespace quillstead {

class UpdateService;

// The screen that covers the window while the backend demands a newer client: the title, the
// explanation and two buttons, or "Update now" alone when there is no download page to offer. It shows
// values and emits intents; bindUpdateRequiredView connects it to the update service.
class UpdateRequiredView : public QWidget
{
    Q_OBJECT

public:
    explicit UpdateRequiredView(bool offersDownload, QWidget *parent = nullptr);

    QPushButton *updateNowButton() const { return m_updateNow; }
    // None without a download page.
    QPushButton *downloadButton() const { return m_download; }

    // Nothing installs by itself here: the screen asks for the update rather than claiming one runs.
    static inline const QString title = QStringLiteral("Ondi needs an update");
    static QString explanation(bool offersDownload);

Q_SIGNALS:
    void updateNowRequested();
    void downloadRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPushButton *m_updateNow;
    QPushButton *m_download = nullptr;
};

// "Update now" asks the service for a check the user started; "Download the latest version" hands
// the download page to `openUrl` (the desktop's browser by default). The overlay stays either way.
void bindUpdateRequiredView(UpdateRequiredView &view, UpdateService &service, const std::optional<QUrl> &downloadURL,
                            std::function<void(const QUrl &)> openUrl = {});

} // namespace quillstead
