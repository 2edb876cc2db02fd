#pragma once
// Rivare Pro 6 ".gpx" containers: the bit-level "BCFZ" decompressor and the "BCFS" sector file system,
// from which the one "score.gpif" is taken.
#include <QByteArray>

#include <cstdint>
#include <stdexcept>

namespace tesk::gp::gpx {

class EndOfBits : public std::runtime_error {
public:
    EndOfBits();
};

class BitReader {
public:
    explicit BitReader(const QByteArray& source);
    // The next count bits (at most 15); reversed puts the first bit read in the lowest place.
    std::uint32_t read(unsigned count, bool reversed);
    std::uint64_t position() const { return position_; }

private:
    const QByteArray& source_;
    std::uint64_t position_ = 64;
};

void require(bool condition, const char* message);
QByteArray unpackFileSystem(const QByteArray& bytes);
QByteArray extractScore(const QByteArray& bytes);

}
