#pragma once
// The question a .gp5 save asks about mix-table changes between beats: both answers are placed beforehand, so that
// the question says what each keeps, what each bar then plays and how long the song then plays, and the save writes
// the one chosen.
#include "editing/off_beat_changes.h"
#include "model/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace tesk {
class Score;
}

namespace tesk::editing {

// One answer: the document placed so, what that keeps, and how long the song then plays.
struct OffBeatAnswer {
    Json document;
    OffBeatOutcome outcome;
    double milliseconds = 0.0;
};

struct OffBeatQuestion {
    QString text;
    QString details;          // every change, every beat start and every change left out, where the text counts
    OffBeatAnswer ownBeats;   // "Give Each a Beat"
    OffBeatAnswer ontoBeats;  // "Move to Beat Starts"
};

// None where the score holds no change between beats.
std::optional<OffBeatQuestion> offBeatQuestion(const Score& score);

// The question's text and its details: the changes listed (the first ten and how many more), what each answer does
// with them (how many keep their time, move or are left out, and what the beat starts they move to then play), and
// how long the song then plays instead of `milliseconds`.
struct OffBeatTexts {
    QString text;
    QString details;
};
OffBeatTexts offBeatQuestionTexts(const Json& document, const std::vector<OffBeatChange>& changes,
                                  const OffBeatAnswer& ownBeats, const OffBeatAnswer& ontoBeats, double milliseconds);

}
