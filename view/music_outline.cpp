// Outlines of music-font text: made once at 256 pixels, scaled, and kept per thread.
#include "view/music_outline.h"

#include <QFont>
#include <QFontDatabase>
#include <QTransform>

#include <array>
#include <charconv>

namespace tesk::engraving {

const QPainterPath* OutlineCache::find(const QString& key)
{
    // A miss leaves the order of the entries as it was; only a hit counts as a use.
    auto it = index.find(key);
    if (it == index.end())
        return nullptr;
    // Splicing relinks the list node without copying the path, so the iterators held by the index
    // stay valid.
    entries.splice(entries.begin(), entries, it->second);
    return &it->second->second;
}

void OutlineCache::insert(const QString& key, const QPainterPath& path)
{
    if (auto it = index.find(key); it != index.end()) {
        it->second->second = path;
        entries.splice(entries.begin(), entries, it->second);
        return;
    }
    entries.emplace_front(key, path);
    index.emplace(key, entries.begin());
    while (entries.size() > capacity) {
        // The index entry goes first because its key is read from the list entry that is dropped
        // next. The newest entry stands at the front, so it is evicted only when the capacity is
        // 0.
        index.erase(entries.back().first);
        entries.pop_back();
    }
}

QString outlineKey(const QString& family, const QString& text, double size)
{
    // std::to_chars writes the same digits as "%.17g" without the locale machinery of QString::number,
    // which would cost more than the whole cached lookup.
    std::array<char, 32> digits{};
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), size,
                                       std::chars_format::general, 17);
    const qsizetype length = written.ec == std::errc() ? written.ptr - digits.data() : 0;
    QString key;
    key.reserve(family.size() + text.size() + length + 2);
    key += family;
    // The separators keep neighbouring parts apart: without them family "A1" at size 2 and family
    // "A" at size 12 would share a key.
    key += QChar(0x1F);
    key += QLatin1StringView(digits.data(), length);
    key += QChar(0x1F);
    key += text;
    return key;
}

OutlineCache& threadOutlineCache()
{
    thread_local OutlineCache cache(outlineCacheCapacity);
    return cache;
}

QPainterPath musicOutline(const QString& family, const QString& text, double size)
{
    OutlineCache& cache = threadOutlineCache();
    const QString key = outlineKey(family, text, size);
    // The hit points into the cache, where a later insert may evict it, so callers get a path of
    // their own.
    if (const QPainterPath* hit = cache.find(key))
        return *hit;
    constexpr int referencePixels = 256;
    QFont font(family);
    font.setPixelSize(referencePixels);
    QPainterPath raw;
    raw.addText(0, 0, font, text);
    // Size 24, for example, gives 24 / 256 = 0.09375.
    const double k = size / referencePixels;
    QPainterPath path = QTransform::fromScale(k, k).map(raw);
    cache.insert(key, path);
    return path;
}

QString registerMusicFont(const QString& path)
{
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0)
        return {};
    // The list may be empty, in which case value(0) gives an empty string instead of reading past
    // its end.
    return QFontDatabase::applicationFontFamilies(id).value(0);
}

}
