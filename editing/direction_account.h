#pragma once
// The status bar's account of what a bar edit did to the score's direction signs: which signs went, which jumps it
// left with no sign to go to and which pasted signs it left out. The line says as much as the bar shows whole,
// where the music no longer jumps first, down to a few words that fit beside the bar's fields in any window wide
// enough to show those; its tool tip names every sign and jump with its bar, counted from 1 as the page shows them.
#include "editing/direction_changes.h"
#include "editing/status_account.h"

#include <QStringList>

namespace tesk::editing {

// The bar edits that tell what they did to the signs, each named as the account's subject: "The paste", "The cut",
// "Deleting the bar", "Placing Coda" (Bar ▸ Musical Directions, naming the sign placed or taken off).
enum class DirectionEdit { Paste, Cut, DeleteBar, PlaceSign };

// The account, its lines from "The paste took off Coda: Da Coda jumps nowhere; left out Segno, which the score has."
// to "A jump goes nowhere."; no lines for nothing to tell. `sign` names the sign of a PlaceSign edit.
StatusAccount directionAccount(const DirectionChanges& changes, DirectionEdit edit, const QString& sign = {});

// The shortest lines an account ends with, at their widest: the room a message needs beside the status bar's fields
// to be read whole.
QStringList shortestDirectionLines();

}
