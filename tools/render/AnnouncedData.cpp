// SPDX-License-Identifier: BSL-1.0
#include "AnnouncedData.hpp"

#include <array>
#include <cstring>
#include <unistd.h>

namespace OrvelRender {

namespace {

// How a container lays out its chunks: each an id, a size, then its data.
struct ChunkLayout {
    const char* magic;  // the file's first four bytes
    const char* dataId; // the id of the chunk that holds the samples
    int idLength;       // Wave64 names its chunks by 16-byte GUIDs
    int sizeLength;
    bool bigEndian;
    bool sizeCountsHeader; // Wave64's sizes include the id and the size
    int alignment;         // a chunk starts at a multiple of this
    int64_t firstChunk;    // the file header's length
    // RF64 gives the data chunk a 32-bit size of all ones and puts the real
    // one (64 bits) here, in its ds64 chunk; 0: no such field.
    int64_t largeDataSize;
};

constexpr char kWave64Data[] = "data\xf3\xac\xd3\x11\x8c\xd1\x00\xc0\x4f\x8e\xdb\x8a";

constexpr std::array<ChunkLayout, 5> kLayouts{{
    {"RIFF", "data", 4, 4, false, false, 2, 12, 0},
    {"RF64", "data", 4, 4, false, false, 2, 12, 28},
    {"FORM", "SSND", 4, 4, true, false, 2, 12, 0},
    {"caff", "data", 4, 8, true, false, 1, 8, 0},
    {"riff", kWave64Data, 16, 8, false, true, 8, 40, 0},
}};

bool readAt(int fd, int64_t offset, unsigned char* bytes, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t got =
            pread(fd, bytes + done, count - done, offset + static_cast<int64_t>(done));
        if (got <= 0) {
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

uint64_t number(const unsigned char* bytes, int length, bool bigEndian) {
    uint64_t value = 0;
    for (int i = 0; i < length; ++i) {
        value = value << 8 | bytes[bigEndian ? i : length - 1 - i];
    }
    return value;
}

bool allOnes(uint64_t value, int length) {
    return value == (length == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * length)) - 1);
}

// Sizes beyond this are nonsense from a damaged header, not a length.
constexpr uint64_t kLargestSize = uint64_t{1} << 62;

// The announced size of the data chunk: its own, or the ds64 chunk's; 0 when
// there is none (all ones: written as a stream, "until the end of the file").
uint64_t dataSize(int fd, const ChunkLayout& layout, uint64_t size) {
    unsigned char bytes[8];
    if (allOnes(size, layout.sizeLength) && layout.largeDataSize != 0 &&
        readAt(fd, layout.largeDataSize, bytes, sizeof bytes)) {
        size = number(bytes, sizeof bytes, false);
    }
    return allOnes(size, layout.sizeLength) || size > kLargestSize ? 0 : size;
}

int64_t chunkedDataEnd(int fd, int64_t fileSize, const ChunkLayout& layout) {
    const int header = layout.idLength + layout.sizeLength;
    unsigned char bytes[24];
    for (int64_t at = layout.firstChunk; at + header <= fileSize;) {
        if (!readAt(fd, at, bytes, static_cast<size_t>(header))) {
            return 0;
        }
        uint64_t size = number(bytes + layout.idLength, layout.sizeLength, layout.bigEndian);
        if (std::memcmp(bytes, layout.dataId, static_cast<size_t>(layout.idLength)) == 0) {
            size = dataSize(fd, layout, size);
            const int64_t start = layout.sizeCountsHeader ? at : at + header;
            return size > 0 ? start + static_cast<int64_t>(size) : 0;
        }
        const uint64_t length = layout.sizeCountsHeader ? size : size + header;
        if (length < static_cast<uint64_t>(header) || length > kLargestSize) {
            return 0;
        }
        at += static_cast<int64_t>(length);
        at += (layout.alignment - at % layout.alignment) % layout.alignment;
    }
    return 0;
}

// AU: the magic, then the data's offset and size.
int64_t auDataEnd(const unsigned char* header) {
    const uint64_t offset = number(header + 4, 4, true);
    const uint64_t size = number(header + 8, 4, true);
    return allOnes(size, 4) ? 0 : static_cast<int64_t>(offset + size);
}

} // namespace

int64_t announcedDataEnd(int fd, int64_t fileSize) {
    unsigned char header[12];
    if (!readAt(fd, 0, header, sizeof header)) {
        return 0;
    }
    if (std::memcmp(header, ".snd", 4) == 0) {
        return auDataEnd(header);
    }
    for (const ChunkLayout& layout : kLayouts) {
        if (std::memcmp(header, layout.magic, 4) == 0) {
            return chunkedDataEnd(fd, fileSize, layout);
        }
    }
    return 0;
}

} // namespace OrvelRender
