#pragma once

#include <QList>

#include <utility>

namespace quillstead {

// What a view measured for the widths it was last asked about, most recent first. Layout asks a view
// about the hint's width and the real one in turn, and paint about the same width again and again;
// the owner forgets them all when what was measured changes.
template <typename Value>
class RecentWidths
{
public:
    explicit RecentWidths(qsizetype kept)
        : m_kept(kept)
    {
    }

    // The value kept for `width`, or the one `measure` makes for it (the oldest kept one then goes).
    template <typename Measure>
    const Value &at(int width, Measure measure)
    {
        for (qsizetype i = 0; i < m_values.size(); ++i) {
            if (m_values.at(i).first == width) {
                m_values.move(i, 0);
                return m_values.first().second;
            }
        }
        if (m_values.size() == m_kept)
            m_values.removeLast();
        m_values.prepend({width, measure()});
        return m_values.first().second;
    }
    void clear() { m_values.clear(); }

private:
    qsizetype m_kept;
    QList<std::pair<int, Value>> m_values;
};

} // namespace quillstead
