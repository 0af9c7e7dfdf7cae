// SPDX-License-Identifier: BSL-1.0
// Audio in and out through libsndfile.
#pragma once

#include "AudioSource.hpp"
#include "DescriptorIo.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <sndfile.h>
#include <sys/types.h>

namespace OrvelRender {

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

class AudioFileReader : public AudioSource {
public:
    // role names the file in messages, e.g. "input" or "LFO file". Only a
    // regular file is read: a pipe or a device is refused before it can
    // block. Throws RenderError.
    AudioFileReader(const std::string& path, const std::string& role);
    ~AudioFileReader() override;
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    uint32_t channels() const override { return static_cast<uint32_t>(fInfo.channels); }
    int sampleRate() const override { return fInfo.samplerate; }
    int64_t frames() const override { return fInfo.frames; }
    int encoding() const override { return fInfo.format & SF_FORMAT_SUBMASK; }
    // Throws RenderError when the file ends before the frames its header
    // declares (a damaged or cut file: libsndfile is told the length the
    // header announces, so a cut in the samples ends the reading too) or
    // when reading fails.
    uint32_t read(float* interleaved, uint32_t frames) override;

    // Whether path names this very file (through any link or other name).
    bool isFile(const std::string& path) const override;

private:
    std::string readFailure() const;

    std::string fDescription; // e.g. "input 'x.wav'"
    int fFd = -1;
    dev_t fDevice = 0;
    ino_t fInode = 0;
    SF_INFO fInfo{};
    DescriptorIo fIo;
    SndfileHandle fFile; // closed before fFd
    int64_t fPosition = 0;
};

// The libsndfile format for a path's extension; keeps the source's encoding
// when the container can hold it. Throws RenderError.
int outputFormatFor(const std::string& path, int encoding, uint32_t channels, int sampleRate);

} // namespace OrvelRender
