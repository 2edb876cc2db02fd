#pragma once
// Named string tunings: the stock list shipped in the assets, and the user's own library in the settings file.
#include "model/json.h"

#include <QString>

#include <vector>

namespace tesk::tuningLibrary {

struct StockEntry {
    std::vector<int> values; // string 1 first
    QString scoreLabel;      // legend text on the score, may be empty
    QString name;            // never empty
    int instrument = 0;      // default General MIDI program
};

// Parses stock tuning lines; malformed lines are skipped.
std::vector<StockEntry> parseStockText(const QByteArray& latin1Text);
std::vector<StockEntry> readStockFile();
const std::vector<StockEntry>& stockEntries();

Json makeStockList();
const Json& stock();

// The score label of the first stock tuning with exactly these pitches, or an empty string.
QString stockName(const std::vector<int>& pitches);

bool validPitches(const Json& values);
Json userEntries(const QString& iniPath);
// Like userLabel, with the settings file named; userLabel reads the program's own settings file.
QString userLabelIn(const QString& iniPath, const std::vector<int>& pitches);
QString userLabel(const std::vector<int>& pitches);
bool writeUserLibrary(const QString& iniPath, const Json& library);

}
