#pragma once

#include "app/Onboarding/OnboardingScaffold.h"
#include "ui/SoftShadow.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

namespace quillstead {

// One customer testimonial of the sign-in column.
struct OnbTestimonial
{
    QString quote;
    std::optional<QString> highlight; // a phrase of the quote set apart
    QString name;
    QString role;     // role and company, one line
    QString initials; // shown until the portrait arrives
    double hue = 0;   // degrees, the avatar's colour
    int photoID = 0;  // the portrait's number at the avatar service; the cache's key
};

namespace OnbTestimonialRoster {
// Eight invented people at invented companies, each with a highlight, distinct hues in 30 … 320.
const QList<OnbTestimonial> &all();
} // namespace OnbTestimonialRoster

// The portraits, downloaded once per process. Without an avatar service nothing is fetched and the cache
// is done at once; a portrait that cannot be fetched or decoded stays absent (the avatar keeps initials).
class TestimonialPhotoCache : public QObject
{
    Q_OBJECT

public:
    // The largest portrait body read, and the side it is decoded within.
    static constexpr qint64 maxPhotoBytes = 2 * 1024 * 1024;
    static constexpr int photoPixels = 200;

    // `avatarBase` empty or a placeholder: no avatar service.
    explicit TestimonialPhotoCache(QString avatarBase, QObject *parent = nullptr);

    // Over the "AVATAR_BASE_URL" setting.
    static TestimonialPhotoCache &shared();
    // Without an avatar service: every portrait keeps its initials (gallery, tests).
    static TestimonialPhotoCache &offline();

    // "<base>/200?img=<id>"; none without a service or when it does not parse.
    static std::optional<QUrl> photoURL(const QString &avatarBase, int photoID);
    // The bytes as an image no larger than photoPixels a side; null when they do not decode.
    static QImage decode(const QByteArray &bytes);

    const QHash<int, QImage> &photos() const { return m_photos; }
    bool allLoaded() const { return m_allLoaded; }
    bool started() const { return m_started; }

    // Only the first call does anything: every portrait is fetched at once, stored as it arrives, and
    // allLoaded turns true when all have ended.
    void prefetchAll(const QList<OnbTestimonial> &testimonials);

Q_SIGNALS:
    void photosChanged();
    void allLoadedChanged();

private:
    void store(int photoID, const QImage &image);
    void finishOne();

    QString m_avatarBase;
    QHash<int, QImage> m_photos;
    bool m_started = false;
    bool m_allLoaded = false;
    int m_pending = 0;
};

// A round portrait: initials on a gradient of the testimonial's hue, replaced by the photo once the cache
// holds it.
class PersonAvatar : public QWidget
{
    Q_OBJECT

public:
    PersonAvatar(TestimonialPhotoCache &cache, const OnbTestimonial &testimonial, qreal size,
                 QWidget *parent = nullptr);

    // The gradient's two colours: A at the top-leading corner, B at the bottom-trailing one.
    static std::pair<QColor, QColor> gradient(double hue);
    bool showsPhoto() const;
    // Drawn at this opacity (a faded card's).
    void setOpacity(qreal opacity);
    qreal opacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TestimonialPhotoCache &m_cache;
    OnbTestimonial m_testimonial;
    qreal m_size;
    qreal m_opacity = 1;
};

// The compact card: small portrait, the quote on one line, "name · role" under it.
class MiniTestimonialCard : public QWidget
{
    Q_OBJECT

public:
    MiniTestimonialCard(const OnbTestimonial &testimonial, bool faded, QWidget *parent = nullptr);
    MiniTestimonialCard(TestimonialPhotoCache &cache, const OnbTestimonial &testimonial, bool faded,
                        QWidget *parent = nullptr);

    bool faded() const { return m_faded; }
    // The whole card's opacity and saturation. The ground, edge and portrait of a faded card are drawn
    // at the opacity (no off-screen pass): the parts overlap only the card's own ground. Its words are
    // drawn in lighter colours instead, so they still read.
    qreal opacity() const { return m_faded ? 0.55 : 1.0; }
    qreal saturation() const { return m_faded ? 0.6 : 1.0; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_faded;
};

// The large card: portrait, name, role and rating, then the quote with its highlight in serif italic.
class MainTestimonialCard : public QWidget
{
    Q_OBJECT

public:
    explicit MainTestimonialCard(const OnbTestimonial &testimonial, QWidget *parent = nullptr);
    MainTestimonialCard(TestimonialPhotoCache &cache, const OnbTestimonial &testimonial, QWidget *parent = nullptr);

    // Before, the first occurrence of the highlight (serif italic) and after; the whole quote plain when
    // there is no highlight or it does not occur (case-sensitive). Empty parts are left out.
    static QList<OnbTextRun> buildQuote(const OnbTestimonial &testimonial);
    // The shadow it casts on what is beneath it (drawn by a sibling made with the card).
    static SoftShadowLook shadowLook();

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quillstead
