#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace quillstead {

// A titled block of a settings panel: the upper-case heading, an optional explanation, an optional
// smaller note (above the controls, not after them) and the controls, 14 px apart, full width.
class SettingsSection final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int spacing = 14;

    SettingsSection(const QString &title, const std::optional<QString> &description = std::nullopt,
                    const std::optional<QString> &footnote = std::nullopt, QWidget *parent = nullptr);

    // Adds a control (or a row of them) under the texts; the section becomes its parent.
    void addContent(QWidget *widget);
    void addContent(QLayout *layout);

    QLabel *titleLabel() const { return m_title; }
    QLabel *descriptionLabel() const { return m_description; }
    QLabel *footnoteLabel() const { return m_footnote; }

private:
    QVBoxLayout *m_column;
    QLabel *m_title;
    QLabel *m_description = nullptr;
    QLabel *m_footnote = nullptr;
};

// The heading font of sections and of the captions inside them: mono, tracked 0.6.
QFont settingsCaptionFont(qreal size);

} // namespace quillstead
