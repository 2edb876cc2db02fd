// Time to parse a search reply of 12 MiB, the largest the browser accepts, and list its records as result rows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeView>

#include <string>
#include <vector>

#include "model/json.h"
#include "online/songsterr_browser.h"
#include "online/songsterr_download.h"

namespace {

using tesk::Json;

QApplication& benchApplication()
{
    static int argc = 1;
    static char name[] = "online_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *application;
}

// Records as the service writes them (song, artist and a few tracks each), or as small as a record can be.
QByteArray searchReply(bool realistic)
{
    std::string body = "[";
    for (int id = 1; static_cast<qint64>(body.size()) < tesk::online::maxReplyBytes - 400; ++id) {
        Json record{{"id", id}};
        if (realistic) {
            record["songId"] = id;
            record["title"] = "Song number " + std::to_string(id);
            record["artist"] = "Artist " + std::to_string(id % 977);
            for (int track = 0; track < 4; ++track)
                record["tracks"].push_back(Json{{"instrumentId", 25 + track}, {"name", "Guitar"}, {"tuning", {64, 59, 55, 50, 45, 40}}});
        }
        if (id > 1)
            body += ',';
        body += record.dump();
    }
    body += ']';
    body.append(static_cast<std::size_t>(tesk::online::maxReplyBytes) - body.size(), ' ');
    return QByteArray::fromStdString(body);
}

void ListTwelveMebibyteSearchReply(benchmark::State& state)
{
    benchApplication();
    const QByteArray body = searchReply(state.range(0) == 1);
    int rows = 0;
    for (auto _ : state) {
        QTreeView results;
        results.setSortingEnabled(true);
        rows = tesk::online::listSearchReply(results, body);
        benchmark::DoNotOptimize(rows);
        state.PauseTiming();
        delete results.model();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.counters["bytes"] = static_cast<double>(body.size());
}
BENCHMARK(ListTwelveMebibyteSearchReply)->Arg(1)->Arg(0)->ArgName("realistic")->Unit(benchmark::kMillisecond)->Iterations(3);

// The same replies read into records without any rows: what the result rows add to the listing.
void ParseTwelveMebibyteSearchReply(benchmark::State& state)
{
    const QByteArray body = searchReply(state.range(0) == 1);
    std::size_t records = 0;
    for (auto _ : state) {
        const auto results = tesk::online::searchResults(body);
        records = results.size();
        benchmark::DoNotOptimize(results.data());
    }
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(ParseTwelveMebibyteSearchReply)->Arg(1)->Arg(0)->ArgName("realistic")->Unit(benchmark::kMillisecond)->Iterations(3);

}
