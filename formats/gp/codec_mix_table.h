#pragma once
// Mix-table changes of Rivare Pro 3-5 beats: instrument, channel controls, tempo, wah and RSE sound.
#include "formats/gp/codec_stream.h"

#include <array>

namespace tesk::gp {

// The six channel controls in file order; the song's MIDI channel table uses the same order.
inline constexpr std::array<const char*, 6> channelControlKeys = {"volume", "balance", "chorus", "reverb", "phaser", "tremolo"};

// Works on beatEffect["mixTableChange"]; reading replaces it with a fresh "MixTableChange".
void transferMixTableChange(CodecStream& stream, Json& beatEffect);

}
