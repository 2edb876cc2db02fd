/*
 * Builds the search query and reads the reply as a stream of parser events. The reader tracks how
 * many containers are open and at which depth the record list, the current record and its track
 * list began, which tells whether a value belongs to a record. Opening a record resets its fields,
 * the values inside fill them, and closing it appends a result if it has an id above 0. Handlers
 * that open a container compare depths before pushing it, and those that close one before popping.
 */
#include "online/songsterr_search.h"

#include <QUrl>

#include <stdexcept>
#include <string>

#include <cmath>

#include "online/songsterr_members.h"

namespace tesk::online {

int serviceId(const Json& value)
{
    constexpr double largest = 2147483647.0;
    if (value.is_number_integer()) {
        // Saturated, not wrapped, so a huge unsigned number stays above the limit and gives -1.
        const std::int64_t id = songsterrNative::wideInteger(value);
        return id >= 0 && id <= std::int64_t(largest) ? static_cast<int>(id) : -1;
    }
    if (value.is_number_float()) {
        const double id = value.get<double>();
        // 5.0 gives 5 and 5.5 gives -1; NaN fails the comparisons and gives -1 too.
        return id >= 0.0 && id <= largest && std::floor(id) == id ? static_cast<int>(id) : -1;
    }
    return -1;
}

QString searchQuery(const QString& pattern)
{
    return QStringLiteral("pattern=") + QString::fromLatin1(QUrl::toPercentEncoding(pattern))
           + QStringLiteral("&size=50");
}

namespace {

// Reads the records of a search reply in one pass over its text, without building the document: a reply of
// a million small records would otherwise become millions of values only to be read once. The members of a
// record are read as a document would give them (the last of equal keys wins).
class SearchReplyReader {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    std::vector<SearchResult> results;

    bool null() { return scalar(Json()); }
    bool boolean(bool value) { return scalar(Json(value)); }
    bool number_integer(number_integer_t value) { return scalar(Json(value)); }
    bool number_unsigned(number_unsigned_t value) { return scalar(Json(value)); }
    bool number_float(number_float_t value, const string_t&) { return scalar(Json(value)); }
    bool string(string_t& value)
    {
        if (memberOfRecord() && (key_ == "title" || key_ == "artist")) {
            (key_ == "title" ? title_ : artist_) = QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
            keyDepth_ = 0;
            return true;
        }
        // Passed on as null, so text in "id" clears the id, and a string among the tracks still
        // counts as one.
        return scalar(Json());
    }
    bool binary(binary_t&) { return scalar(Json()); }

    bool start_object(std::size_t)
    {
        const std::size_t depth = open_.size();
        if (depth == 0) {
            topObject_ = true;
        } else if (listDepth_ != 0 && depth == listDepth_) {
            // Depth is taken before the push, so the record's members sit one deeper. In
            // {"records":[{"tracks":[{},{}]}]} the list is at depth 2, the record at 3 and its
            // tracks at 4.
            recordDepth_ = depth + 1;
            songId_ = id_ = -1;
            hasSongId_ = false;
            title_.clear();
            artist_.clear();
            trackCount_ = 0;
        } else {
            otherValue();
        }
        open_.push_back('{');
        keyDepth_ = 0;
        return true;
    }
    bool key(string_t& name)
    {
        key_ = std::move(name);
        keyDepth_ = open_.size();
        return true;
    }
    bool end_object()
    {
        if (recordDepth_ != 0 && open_.size() == recordDepth_) {
            recordDepth_ = 0;
            // A numeric "songId" wins even when it is out of range: its -1 then drops the record
            // rather than falling back to "id".
            const int id = hasSongId_ ? songId_ : id_;
            if (id > 0)
                results.push_back({id, std::move(title_), std::move(artist_), trackCount_});
        }
        open_.pop_back();
        keyDepth_ = 0;
        return true;
    }
    bool start_array(std::size_t)
    {
        const std::size_t depth = open_.size();
        if (depth == 0) {
            listDepth_ = 1;
        } else if (topObject_ && depth == 1 && keyDepth_ == 1 && key_ == "records") {
            // A repeated "records" key starts over, so the last list wins.
            results.clear();
            listDepth_ = 2;
        } else if (memberOfRecord() && key_ == "tracks") {
            trackCount_ = 0;
            tracksDepth_ = depth + 1;
        } else {
            otherValue();
        }
        open_.push_back('[');
        keyDepth_ = 0;
        return true;
    }
    bool end_array()
    {
        if (open_.size() == listDepth_)
            listDepth_ = 0;
        if (open_.size() == tracksDepth_)
            tracksDepth_ = 0;
        open_.pop_back();
        keyDepth_ = 0;
        return true;
    }
    // The library numbers parse errors from 101 and range errors from 401; casting to the concrete
    // class before throwing lets callers catch them by type.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error)
    {
        // The same errors a parsed document would throw.
        if (error.id >= 101 && error.id < 200)
            throw static_cast<const Json::parse_error&>(error);
        if (error.id >= 401 && error.id < 500)
            throw static_cast<const Json::out_of_range&>(error);
        throw std::runtime_error(error.what());
    }

private:
    bool memberOfRecord() const
    {
        // The value must follow a key of the record itself: keys in objects nested inside it sit
        // deeper and fail this test.
        return recordDepth_ != 0 && open_.size() == recordDepth_ && keyDepth_ == recordDepth_;
    }

    void countElement()
    {
        if (tracksDepth_ != 0 && open_.size() == tracksDepth_)
            ++trackCount_;
    }

    // A value the record reads nothing from, or a record that is no object.
    void otherValue()
    {
        countElement();
        if (memberOfRecord()) {
            if (key_ == "title")
                title_.clear();
            else if (key_ == "artist")
                artist_.clear();
            else if (key_ == "tracks")
                trackCount_ = 0;
            else if (key_ == "id")
                id_ = -1;
            else if (key_ == "songId")
                hasSongId_ = false;
        }
        // A "records" that is no array also discards what an earlier one gave.
        if (topObject_ && open_.size() == 1 && keyDepth_ == 1 && key_ == "records")
            results.clear();
    }

    bool scalar(const Json& value)
    {
        if (memberOfRecord() && key_ == "id") {
            id_ = serviceId(value);
        } else if (memberOfRecord() && key_ == "songId" && value.is_number()) {
            // A "songId" that is no number goes to otherValue instead, which lets "id" count
            // again.
            songId_ = serviceId(value);
            hasSongId_ = true;
        } else {
            otherValue();
        }
        keyDepth_ = 0;
        return true;
    }

    // One bracket per open container; its size is the current depth.
    std::string open_;
    std::string key_;
    // The depth of the key whose value is awaited, or 0 once that value has been taken.
    std::size_t keyDepth_ = 0;
    bool topObject_ = false;
    std::size_t listDepth_ = 0;
    std::size_t recordDepth_ = 0;
    std::size_t tracksDepth_ = 0;
    int id_ = -1;
    int songId_ = -1;
    bool hasSongId_ = false;
    QString title_;
    QString artist_;
    int trackCount_ = 0;
};

}

std::vector<SearchResult> searchResults(const QByteArray& reply)
{
    SearchReplyReader reader;
    // The smallest record that counts, {"id":1} and a comma, takes nine bytes: room for every record at once
    // spares the list its copies as it grows.
    reader.results.reserve(static_cast<std::size_t>(reply.size() / 9));
    Json::sax_parse(reply.constData(), reply.constData() + reply.size(), &reader);
    // Moved explicitly, since returning a member of a local object would copy it.
    return std::move(reader.results);
}

}
