#pragma once

// The icon at the start of each vault row: the site's favicon when it has loaded, else its monogram
// (the first character upper-cased on the soft rounded square).

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

namespace quillstead {

// The site icons of this process: each site's is fetched at most once (over https, no cookies,
// within the link-preview fetcher's time and size limits) and kept, loaded or failed, until the
// process ends. Main thread.
class VaultFaviconCache final : public QObject
{
    Q_OBJECT
public:
    using Address = std::function<std::optional<QUrl>(const QString &site)>;

    static VaultFaviconCache &shared();

    // "https://<site>/favicon.ico", only for a site the vault stores in its normalised form.
    static std::optional<QUrl> iconAddress(const QString &site);
    // Where icons are fetched from; tests point it at a loopback peer. Forgets every icon.
    void setAddress(Address address);

    // The icon when it has loaded. The first ask of a site starts its fetch; `loaded` tells when it
    // arrives.
    std::optional<QImage> icon(const QString &site);

Q_SIGNALS:
    void loaded(const QString &site);

private:
    VaultFaviconCache();
    void fetch(const QString &site);

    Address m_address;
    QHash<QString, QImage> m_icons; // a null image: the fetch failed
    QSet<QString> m_fetching;
    quint64 m_generation = 0;
};

class VaultFavicon final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int side = 26;

    explicit VaultFavicon(QString site, QWidget *parent = nullptr);

    // The first character of the site, upper-cased; empty for an empty site.
    static QString monogram(const QString &site);
    bool showsIcon() const { return !m_icon.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_site;
    QImage m_icon;
    bool m_asked = false;
};

} // namespace quillstead
