#pragma once

#include <QString>
#include <QWidget>

class QVariantAnimation;

namespace quillstead {

// The practice card's big keycap: "HOLD ME", "LISTENING…" while the key is held, "GOT IT" with a
// check once the practice succeeded. Held, it sinks (scale 0.98, 2 points down) with an accent
// ring. No state of its own.
class HoldKeycap : public QWidget
{
    Q_OBJECT
public:
    static constexpr int capWidth = 76;
    static constexpr int capMinHeight = 84;

    HoldKeycap(const QString &glyph, bool holding, bool done, QWidget *parent = nullptr);

    void setState(const QString &glyph, bool holding, bool done);
    QString keyText() const;
    QString caption() const;
    bool holding() const { return m_holding; }
    bool done() const { return m_done; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_glyph;
    bool m_holding;
    bool m_done;
    // The drawn looks, eased towards the flags: pressed over 0.12 s, success over 0.25 s.
    qreal m_pressed;
    qreal m_success;
    QVariantAnimation *m_pressAnimation;   // parent: this
    QVariantAnimation *m_successAnimation; // parent: this
};

} // namespace quillstead
