/*
 * Registers an accessibility factory that gives symbol-holding labels an interface of their own,
 * named by the label's text without private-use characters. An accessible name set on the label
 * wins over those words. For other objects the factory answers null, which leaves them to Qt's
 * usual interfaces.
 */
#include "ui/SymbolAccessibility.h"

#include "ui/SymbolGlyphs.h"

#include <QAccessibleWidget>
#include <QLabel>

#include <algorithm>

namespace quillstead::SymbolAccessibility {

namespace {

bool isPrivateUse(QChar c)
{
    return c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF;
}

bool holdsSymbols(const QLabel *label)
{
    // The font test also catches a label that is empty when its interface is made and gets its
    // glyph later.
    return label->font().family() == QLatin1String(SymbolGlyphs::fontFamily)
        || std::any_of(label->text().cbegin(), label->text().cend(), isPrivateUse);
}

// A label's text is read at each question, so a glyph swapped for another (or for words) stays right.
class SymbolLabelAccessible final : public QAccessibleWidget
{
public:
    explicit SymbolLabelAccessible(QLabel *label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }

    QAccessible::Role role() const override
    {
        // Nothing to hear: read as a plain container, which screen readers pass over.
        return words().isEmpty() && widget()->accessibleName().isEmpty() ? QAccessible::Client
                                                                         : QAccessible::StaticText;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return words();
        return QAccessibleWidget::text(kind);
    }

private:
    QString words() const { return spokenText(static_cast<const QLabel *>(widget())->text()); }
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // Qt asks again with each base class name, so subclasses of QLabel get here too.
    if (className != QLatin1String("QLabel"))
        return nullptr;
    auto *label = qobject_cast<QLabel *>(object);
    return label && holdsSymbols(label) ? new SymbolLabelAccessible(label) : nullptr;
}

} // namespace

QString spokenText(const QString &text)
{
    QString spoken;
    spoken.reserve(text.size());
    for (QChar c : text) {
        if (!isPrivateUse(c))
            spoken.append(c);
    }
    // Closes the gaps that removed glyphs leave: a glyph, a space and "Saved" give "Saved".
    return spoken.simplified();
}

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace quillstead::SymbolAccessibility
