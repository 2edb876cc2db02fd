// The search reply read in one pass into records, and the result rows over them: what each row shows, and how
// the columns sort with the current row following its record.
#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QLocale>

#include "model/json.h"
#include "online/search_result_model.h"
#include "online/songsterr_search.h"

namespace {

using tesk::online::SearchResult;

// Records as "id|title|artist|tracks".
QStringList recordsOf(const QByteArray& body)
{
    // Each arg call fills the lowest markers still open, so the calls must run in the order id,
    // title with artist, track count. Absent members read as empty text or 0: "4|||3" is id 4 with
    // three tracks.
    QStringList read;
    for (const SearchResult& result : tesk::online::searchResults(body))
        read << QStringLiteral("%1|%2|%3|%4").arg(result.songId).arg(result.title, result.artist).arg(result.trackCount);
    return read;
}

TEST(SearchReplyReader, ReadsMembersAsTheDocumentHoldsThem)
{
    // The track count is the number of direct elements, so [[1, 2], {"id": 5}, "x"] gives 3. Of
    // equal keys the last decides even when its type is unusable: a title of 5 leaves the title
    // empty and tracks of 2 count as 0. In the same way a last songId of "x" leaves id 6, and the
    // earlier 7 does not come back.
    const struct {
        const char* name;
        QByteArray body;
        QStringList expected;
    } cases[] = {
        {"nested values named like members are not the record's",
         R"([{"id": 4, "meta": {"id": 9, "title": "Inner", "tracks": [1]}, "tracks": [[1, 2], {"id": 5}, "x"]}])",
         {"4|||3"}},
        {"the last of equal keys wins", R"([{"id": 3, "id": 8, "title": "A", "title": 5, "tracks": [1], "tracks": 2}])",
         {"8|||0"}},
        {"a song id that is no number leaves the id", R"([{"id": 6, "songId": 7, "songId": "x"}])", {"6|||0"}},
        {"the last records array of the object",
         R"({"records": [{"id": 1}], "other": [{"id": 2}], "records": [{"id": 3, "artist": "Three"}]})",
         {"3||Three|0"}},
        {"records that are no array at the end leave none", R"({"records": [{"id": 1}], "records": {"id": 2}})", {}},
        {"records inside a record are no list", R"([{"id": 1, "records": [{"id": 2}]}])", {"1|||0"}},
        {"arrays and scalars in the list are skipped", R"([[{"id": 1}], null, 3, {"id": 2, "title": "Ünïcode ♩"}])",
         {"2|Ünïcode ♩||0"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(recordsOf(c.body), c.expected) << c.name;
}

TEST(SearchReplyReader, TextThatIsNoJsonThrowsTheParsersError)
{
    // The first body holds a whole record before it breaks off and the second a complete list
    // before the stray word, yet both throw and give no partial result.
    for (const QByteArray& body : {QByteArray("[{\"id\": 1}"), QByteArray("[] trailing"), QByteArray("")}) {
        EXPECT_THROW(tesk::online::searchResults(body), tesk::Json::parse_error) << body.toStdString();
    }
}

// Ids of the rows in the order shown.
QString shownIds(const QAbstractItemModel& model)
{
    QStringList ids;
    // The song id is read under the user role from column 1, not from the column being sorted.
    for (int row = 0; row < model.rowCount(); ++row)
        ids << model.index(row, 1).data(Qt::UserRole).toString();
    return ids.join(QLatin1Char(','));
}

TEST(SongsterrResultModel, RowsShowTheRecordsAndSortByEachColumn)
{
    // The default locale belongs to the whole process and decides how text sorts, so it is fixed
    // for this test and put back at the end.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    SongsterrResultModel model;
    // Songs 12 and 14 share title and artist, and 11 and 13 share a track count, which gives the
    // sorts below ties to settle. Mixed case shows that b comes before C.
    model.setResults({{11, QStringLiteral("b"), QStringLiteral("Zed"), 2},
                      {12, QStringLiteral("a"), QStringLiteral("Ann"), 10},
                      {13, QStringLiteral("C"), QStringLiteral("bob"), 2},
                      {14, QStringLiteral("a"), QStringLiteral("Ann"), 0}});
    ASSERT_EQ(model.rowCount(), 4);
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Artist"));
    // Column 0 shows the place in the reply counted from 1.
    EXPECT_EQ(model.index(1, 0).data().toInt(), 2);
    EXPECT_EQ(model.index(1, 1).data().toString(), QStringLiteral("a"));
    EXPECT_EQ(model.index(1, 2).data().toString(), QStringLiteral("Ann"));
    EXPECT_EQ(model.index(1, 3).data().toInt(), 10);
    EXPECT_EQ(model.index(1, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));

    // Song 13 is made current before any sort, so the model has to carry the selection's indexes
    // along each time it reorders its rows.
    QItemSelectionModel selection(&model);
    selection.setCurrentIndex(model.index(2, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The sorts run one after another on the same model. Ties go back to reply order whatever the
    // previous sort left: after the artist sort 13 stands before 11, yet sorting by tracks puts 11
    // first. Descending order keeps ties that way too, so it is not simply the ascending list
    // reversed. Compared as text, 10 tracks would come before 2.
    const struct {
        const char* name;
        int column;
        Qt::SortOrder order;
        QString ids;
    } sorts[] = {
        {"song in the user's locale, equal songs in reply order", 1, Qt::AscendingOrder, "12,14,11,13"},
        {"song descending", 1, Qt::DescendingOrder, "13,11,12,14"},
        {"artist", 2, Qt::AscendingOrder, "12,14,13,11"},
        {"tracks as numbers", 3, Qt::AscendingOrder, "14,11,13,12"},
        {"tracks descending, equal counts in reply order", 3, Qt::DescendingOrder, "12,11,13,14"},
        {"relevance descending", 0, Qt::DescendingOrder, "14,13,12,11"},
        {"relevance", 0, Qt::AscendingOrder, "11,12,13,14"},
    };
    for (const auto& s : sorts) {
        model.sort(s.column, s.order);
        EXPECT_EQ(shownIds(model), s.ids) << s.name;
        // The current index sits in column 0 while the id is read from column 1. After the first
        // sort, for example, song 13 has moved from row 2 to row 3 and must still be current and
        // selected.
        EXPECT_EQ(selection.currentIndex().siblingAtColumn(1).data(Qt::UserRole).toInt(), 13) << s.name;
        EXPECT_TRUE(selection.isRowSelected(selection.currentIndex().row())) << s.name;
    }
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    // Clearing removes the current row too, so the selection must not keep an index to it.
    EXPECT_FALSE(selection.currentIndex().isValid());
    QLocale::setDefault(before);
}

}
