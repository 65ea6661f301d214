#pragma once

#include <QHash>
#include <QList>
#include <QSizeF>
#include <QString>

#include <algorithm>
#include <optional>

namespace quillstead {

namespace ThumbnailDecoder {

inline constexpr int maxPixelCeiling = 4096;

// The pixel bound to decode a thumbnail at: the point length times the screen scale (1 unless it is
// positive and finite), rounded up, clamped to 1 … 4096. A length that is not positive or not a number
// gives 1, an infinite one 4096.
int maxPixelSize(double pointDimension, double scale);

// The natural size shrunk to fit a maxDim × maxDim box (never enlarged), sides rounded half away from
// zero; a maxDim square when either side is not finite and positive.
QSizeF displaySize(QSizeF naturalSize, double maxDim);

inline int clampedPixelSize(int maxPixelSize)
{
    return std::clamp(maxPixelSize, 1, maxPixelCeiling);
}

} // namespace ThumbnailDecoder

// A local file's thumbnail at one pixel size. A rewritten file gets a new key (its time or size
// changes), so its old thumbnail simply ages out of a cache.
struct ThumbnailKey
{
    QString path;
    double modified = 0; // seconds since 1970; 0 when the file system gives none
    qint64 sizeBytes = 0;
    int maxPixelSize = 0;

    // None when the file's attributes cannot be read (missing or unreadable).
    static std::optional<ThumbnailKey> make(const QString &path, int maxPixelSize);

    friend bool operator==(const ThumbnailKey &, const ThumbnailKey &) = default;
};

size_t qHash(const ThumbnailKey &key, size_t seed = 0);

// A least-recently-used cache bounded by the sum of its values' costs. A value costlier than the whole
// budget is never stored. Not thread-safe: its owner serialises access.
template <typename Key, typename Value>
class BoundedImageCache
{
public:
    explicit BoundedImageCache(qint64 budget)
        : m_budget(std::max<qint64>(budget, 0))
    {
    }

    qint64 budget() const { return m_budget; }
    qint64 totalCost() const { return m_totalCost; }
    qsizetype count() const { return m_values.size(); }

    // Marks the key used.
    std::optional<Value> value(const Key &key)
    {
        const auto found = m_values.constFind(key);
        if (found == m_values.constEnd())
            return std::nullopt;
        touch(key);
        return *found;
    }

    // Leaves the recency order alone.
    std::optional<Value> peek(const Key &key) const
    {
        const auto found = m_values.constFind(key);
        return found == m_values.constEnd() ? std::nullopt : std::optional<Value>(*found);
    }

    // The keys evicted to make room, oldest first. A key inserted again becomes the newest.
    QList<Key> insert(Value value, qint64 cost, const Key &key)
    {
        if (m_values.contains(key))
            remove(key);
        cost = std::max<qint64>(cost, 0);
        if (cost > m_budget)
            return {};
        m_values.insert(key, std::move(value));
        m_costs.insert(key, cost);
        m_order.append(key);
        m_totalCost += cost;
        QList<Key> evicted;
        while (m_totalCost > m_budget && !m_order.isEmpty()) {
            const Key oldest = m_order.first();
            remove(oldest);
            evicted.append(oldest);
        }
        return evicted;
    }

    void removeAll()
    {
        m_values.clear();
        m_costs.clear();
        m_order.clear();
        m_totalCost = 0;
    }

private:
    void touch(const Key &key)
    {
        const qsizetype at = m_order.indexOf(key);
        if (at < 0)
            return;
        m_order.remove(at);
        m_order.append(key);
    }

    void remove(const Key &key)
    {
        const auto cost = m_costs.constFind(key);
        if (cost != m_costs.constEnd()) {
            m_totalCost -= *cost;
            m_costs.erase(cost);
        }
        m_values.remove(key);
        m_order.removeAll(key);
    }

    qint64 m_budget;
    QHash<Key, Value> m_values;
    QHash<Key, qint64> m_costs;
    QList<Key> m_order; // least recently used first
    qint64 m_totalCost = 0;
};

// What a thumbnail view does when its file changes and when a load ends.
namespace ThumbnailLoadPlan {

struct Preparation
{
    bool clearImage = false;
    bool clearFailure = false;
    friend bool operator==(const Preparation &, const Preparation &) = default;
};

enum class Outcome { show, keepExisting, fail };

// Another file (or none shown yet) clears the picture and the failure, so no image of another file
// stays on screen while the new one loads.
Preparation prepare(const std::optional<QString> &loadedPath, const QString &requestedPath);
Outcome outcome(bool decodeSucceeded, bool hasExistingImage);

} // namespace ThumbnailLoadPlan

} // namespace quillstead
