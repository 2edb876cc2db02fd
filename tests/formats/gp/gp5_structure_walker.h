#pragma once
// A second, deliberately separate reading of the version 5 layout, as another program would follow it:
// it walks a file record by record without the codec and notes which form each record takes (the chord
// record's layout, the beat status written, how many beats a voice holds, ...) together with the bytes of
// the small records whose exact shape other readers depend on. Comparing the forms of our written files
// with those of real files shows a form no real file uses, which our own read-back cannot.
#include <QByteArray>

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace tesk::gp::structure {

struct Gp5Forms {
    // Each form met, with how often.
    std::map<std::string, long long> counts;
    // The bytes of whole records of some kinds: "empty voice" (count to last display byte), "chord".
    std::map<std::string, std::set<QByteArray>> records;
    // The second flag byte of every note, in file order (0x02: accidentals swapped).
    std::vector<int> noteSecondFlags;

    void note(const std::string& form) { ++counts[form]; }
    void merge(const Gp5Forms& other)
    {
        for (const auto& [form, count] : other.counts)
            counts[form] += count;
        for (const auto& [kind, bytes] : other.records)
            records[kind].insert(bytes.begin(), bytes.end());
        noteSecondFlags.insert(noteSecondFlags.end(), other.noteSecondFlags.begin(), other.noteSecondFlags.end());
    }
};

class Gp5Walker {
public:
    explicit Gp5Walker(const QByteArray& bytes)
        : data_(bytes)
    {
    }

    Gp5Forms walk()
    {
        const std::string version = padded(30);
        if (version == "FICHIER RIVARE PRO v5.10")
            v510_ = true;
        else if (version != "FICHIER RIVARE PRO v5.00")
            fail("not a version 5 header");
        forms_.note(v510_ ? "version 5.10" : "version 5.00");
        songHeader();
        skip(64 * 12);  // channel table
        skip(19 * 2);   // direction signs
        int32();        // master reverb
        const int bars = int32();
        const int tracks = int32();
        if (bars < 1 || tracks < 1 || bars > 100000 || tracks > 256)
            fail("bar or track count");
        for (int bar = 0; bar < bars; ++bar)
            measureHeader(bar == 0);
        strings_.assign(std::size_t(tracks), 0);
        for (int track = 0; track < tracks; ++track)
            trackRecord(track);
        skip(v510_ ? 1 : 2);
        for (int bar = 0; bar < bars; ++bar) {
            for (int track = 0; track < tracks; ++track) {
                voice(track, 0);
                voice(track, 1);
                if (bar == bars - 1 && track == tracks - 1 && position_ == data_.size())
                    forms_.note("final line-break byte left out");
                else
                    uint8();
            }
        }
        if (position_ != data_.size())
            forms_.note("bytes after the last bar");
        return forms_;
    }

private:
    [[noreturn]] void fail(const char* what) const
    {
        throw std::runtime_error(std::string("Version 5 layout broken at byte ") + std::to_string(position_) + ": " + what);
    }

    void need(qsizetype count) const
    {
        if (count < 0 || data_.size() - position_ < count)
            const_cast<Gp5Walker*>(this)->fail("data ends inside a record");
    }

    void skip(qsizetype count)
    {
        need(count);
        position_ += count;
    }

    int uint8()
    {
        need(1);
        return static_cast<unsigned char>(data_[position_++]);
    }

    int int8() { return static_cast<signed char>(uint8()); }

    int int16()
    {
        need(2);
        std::int16_t value = 0;
        std::memcpy(&value, data_.constData() + position_, 2);
        position_ += 2;
        return value;
    }

    int int32()
    {
        need(4);
        std::int32_t value = 0;
        std::memcpy(&value, data_.constData() + position_, 4);
        position_ += 4;
        return value;
    }

    // Length byte, then a field of fixed width.
    std::string padded(int width)
    {
        const int length = uint8();
        if (length > width)
            fail("padded text longer than its field");
        need(width);
        std::string text(data_.constData() + position_, std::size_t(length));
        position_ += width;
        return text;
    }

    // Field size plus one, then the length byte, then the field.
    void prefixed()
    {
        const int field = int32() - 1;
        const int length = uint8();
        if (field < 0 || length > field)
            fail("prefixed text length");
        skip(field);
    }

    void songHeader()
    {
        for (int i = 0; i < 9; ++i)
            prefixed();  // title, subtitle, artist, album, words, music, copyright, tab, instructions
        const int notice = int32();
        if (notice < 0 || notice > 10000)
            fail("notice count");
        for (int i = 0; i < notice; ++i)
            prefixed();
        int32();  // lyrics track
        for (int i = 0; i < 5; ++i) {
            int32();
            const int length = int32();
            if (length < 0)
                fail("lyrics length");
            skip(length);
        }
        if (v510_)
            skip(4 + 4 + 11);  // master volume, unused, equalizer
        skip(7 * 4 + 2);       // page size, margins, proportion, header and footer flags
        for (int i = 0; i < 10; ++i)
            prefixed();  // page texts, the copyright in two lines, page number
        prefixed();      // tempo name
        int32();         // tempo
        if (v510_)
            uint8();  // hide tempo
        int8();       // key
        int32();      // octave
    }

    void measureHeader(bool first)
    {
        if (!first)
            skip(1);
        const int flags = uint8();
        if (first && (flags & 0x03) != 0x03)
            fail("first bar without time signature");
        if (flags & 0x01)
            int8();
        if (flags & 0x02)
            int8();
        if (flags & 0x08)
            int8();
        if (flags & 0x20) {
            prefixed();
            skip(4);
        }
        if (flags & 0x40)
            skip(2);
        if (flags & 0x10)
            uint8();
        if (flags & 0x03)
            skip(4);
        if (!(flags & 0x10))
            skip(1);
        uint8();  // triplet feel
    }

    void trackRecord(int track)
    {
        if (track == 0 || !v510_)
            skip(1);
        uint8();  // flags
        padded(40);
        const int strings = int32();
        if (strings < 1 || strings > 7)
            fail("string count");
        strings_[std::size_t(track)] = strings;
        skip(7 * 4);      // tunings
        skip(4 * 5);      // port, channel, effect channel, frets, capo
        skip(4);          // colour
        skip(2 + 1 + 1 + 1);  // settings, auto accentuation, bank, humanize
        skip(4 * 3 + 12);     // clef transpositions, 100, reserved
        skip(4 * 3);          // RSE instrument, unknown, sound bank
        if (v510_) {
            skip(4 + 4);  // effect number, equalizer
            prefixed();
            prefixed();
        } else {
            skip(2 + 1);
        }
    }

    void voice(int track, int voiceIndex)
    {
        const qsizetype start = position_;
        const int count = int32();
        if (count < 0 || count > 4096)
            fail("beat count");
        const std::string which = voiceIndex == 0 ? "first voice" : "second voice";
        forms_.note(which + (count == 0 ? " holding no beats" : count == 1 ? " holding one beat" : " holding several beats"));
        bool lonelyEmpty = false;
        for (int i = 0; i < count; ++i) {
            const int status = beat(strings_[std::size_t(track)]);
            if (status == 0) {
                if (count > 1)
                    forms_.note("empty beat beside other beats");
                else
                    lonelyEmpty = true;
            }
        }
        if (lonelyEmpty)
            forms_.records["empty voice"].insert(data_.mid(start, position_ - start));
    }

    // Returns the beat's status.
    int beat(int strings)
    {
        const int flags = uint8();
        if (flags & 0x80)
            forms_.note("beat flag 0x80");
        int status = 1;
        if (flags & 0x40) {
            status = uint8();
            forms_.note("beat status byte " + std::to_string(status));
        }
        const int duration = int8();
        if (duration < -2 || duration > 5)
            fail("duration");
        if (flags & 0x20)
            int32();  // tuplet
        if (flags & 0x02)
            chord();
        if (flags & 0x04)
            prefixed();
        if (flags & 0x08)
            beatEffects();
        if (flags & 0x10)
            mixTableChange();
        const int stringFlags = uint8();
        if (stringFlags & 0x80)
            forms_.note("string flag 0x80");
        int notes = 0;
        for (int s = 1; s <= 7; ++s) {
            if (stringFlags & (1 << (7 - s))) {
                if (s > strings)
                    forms_.note("note beyond the track's strings");
                note();
                ++notes;
            }
        }
        if (status == 0 && notes > 0)
            forms_.note("empty beat holding notes");
        const int display = int16();
        if (display & 0x0800)
            uint8();
        return status;
    }

    void chord()
    {
        const qsizetype start = position_;
        const int newFormat = uint8();
        if (newFormat == 0) {
            forms_.note("chord in the old layout");
            prefixed();
            if (int32() != 0)
                skip(6 * 4);
        } else {
            forms_.note("chord in the version 5 layout");
            skip(1 + 3 + 1 + 1 + 1 + 4 + 4 + 1);  // sharp, reserved, root, type, extension, bass, tonality, add
            padded(22);
            skip(3 + 4 + 7 * 4);  // alterations, first fret, frets
            const int barres = uint8();
            if (barres > 5)
                fail("barre count");
            skip(15 + 7 + 1 + 7 + 1);  // barres, omissions, reserved, fingerings, show
        }
        forms_.note("chord record of " + std::to_string(position_ - start) + " bytes");
        forms_.records["chord"].insert(data_.mid(start, position_ - start));
    }

    void bend()
    {
        skip(1 + 4);
        const int points = int32();
        if (points < 0 || points > 4096)
            fail("bend point count");
        skip(qsizetype(points) * 9);
    }

    void beatEffects()
    {
        const int flags1 = uint8();
        const int flags2 = uint8();
        if (flags1 & 0x20)
            int8();
        if (flags2 & 0x04)
            bend();
        if (flags1 & 0x40)
            skip(2);
        if (flags2 & 0x02)
            int8();
    }

    void mixTableChange()
    {
        int8();           // instrument
        skip(16);         // RSE numbers (and 5.00's reserved bytes)
        int changed[6];
        for (int& value : changed)
            value = int8();
        prefixed();  // tempo name
        const int tempo = int32();
        for (const int value : changed)
            if (value >= 0)
                int8();
        if (tempo >= 0) {
            int8();
            if (v510_)
                uint8();
        }
        uint8();  // all-tracks flags
        int8();   // wah
        if (v510_) {
            prefixed();
            prefixed();
        }
    }

    void note()
    {
        const int flags = uint8();
        if (flags & 0x20)
            uint8();
        if (flags & 0x10)
            int8();
        if (flags & 0x20)
            int8();
        if (flags & 0x80)
            skip(2);
        if (flags & 0x01)
            skip(8);
        forms_.noteSecondFlags.push_back(uint8());
        if (flags & 0x08)
            noteEffects();
    }

    void noteEffects()
    {
        const int flags1 = uint8();
        const int flags2 = uint8();
        if (flags1 & 0x01)
            bend();
        if (flags1 & 0x10)
            skip(5);
        if (flags2 & 0x04)
            int8();
        if (flags2 & 0x08)
            uint8();
        if (flags2 & 0x10) {
            const int type = int8();
            if (type < 1 || type > 5)
                fail("harmonic type");
            if (type == 2)
                skip(3);
            else if (type == 3)
                uint8();
        }
        if (flags2 & 0x20)
            skip(2);
    }

    const QByteArray& data_;
    qsizetype position_ = 0;
    bool v510_ = false;
    std::vector<int> strings_;
    Gp5Forms forms_;
};

inline Gp5Forms walkGp5(const QByteArray& bytes)
{
    return Gp5Walker(bytes).walk();
}

}
