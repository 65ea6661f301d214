#pragma once

#include <QUrl>
#include <QWidget>

#include <functional>

class QPushButton;

namespace quillstead {

class UpdateService;

// The screen that covers the window while the backend demands a newer client: the title, the
// explanation and two buttons. It shows values and emits intents; bindUpdateRequiredView connects it
// to the update service.
class UpdateRequiredView : public QWidget
{
    Q_OBJECT

public:
    explicit UpdateRequiredView(QWidget *parent = nullptr);

    QPushButton *updateNowButton() const { return m_updateNow; }
    QPushButton *downloadButton() const { return m_download; }

    // Nothing installs by itself here: the screen asks for the update rather than claiming one runs.
    static inline const QString title = QStringLiteral("Ondi needs an update");
    static inline const QString explanation = QStringLiteral(
        "This version of Ondi is out of date and can't carry on. Update now looks for the latest version, or "
        "download it yourself.");

Q_SIGNALS:
    void updateNowRequested();
    void downloadRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPushButton *m_updateNow;
    QPushButton *m_download;
};

// "Update now" asks the service for a check the user started; "Download the latest version" hands
// the download page to `openUrl` (the desktop's browser by default). The overlay stays either way.
void bindUpdateRequiredView(UpdateRequiredView &view, UpdateService &service, const QUrl &downloadURL,
                            std::function<void(const QUrl &)> openUrl = {});

} // namespace quillstead
