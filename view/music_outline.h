#pragma once
// Outlines of music-font text at a size in layout units, cached per thread.
#include <QPainterPath>
#include <QString>

#include <cstddef>
#include <list>
#include <unordered_map>
#include <utility>

namespace tesk::engraving {

// A least-recently-used store of outlines with a fixed number of entries (every entry costs 1).
class OutlineCache {
public:
    explicit OutlineCache(std::size_t capacity) : capacity(capacity) {}

    // The stored path, now the most recently used, or null.
    const QPainterPath* find(const QString& key);
    // Stores a path as the most recently used, evicting the least recently used ones beyond the capacity.
    void insert(const QString& key, const QPainterPath& path);
    bool contains(const QString& key) const { return index.count(key) != 0; }
    std::size_t size() const { return entries.size(); }

private:
    using Entry = std::pair<QString, QPainterPath>;
    std::size_t capacity;
    std::list<Entry> entries;  // most recently used first
    std::unordered_map<QString, std::list<Entry>::iterator> index;
};

inline constexpr std::size_t outlineCacheCapacity = 2048;

// The cache key: family, U+001F, the size with 17 significant digits, U+001F, the text.
QString outlineKey(const QString& family, const QString& text, double size);

// The calling thread's cache, made on first use and destroyed with the thread.
OutlineCache& threadOutlineCache();

// The outline of text in the music family at a pixel size, origin at the left end of the baseline, y down.
// Always made at 256 pixels and scaled, so every size gets the same shapes.
QPainterPath musicOutline(const QString& family, const QString& text, double size);

// Registers a font file with Qt and returns its first family, or an empty string when it cannot be loaded.
QString registerMusicFont(const QString& path);

}
