// SPDX-License-Identifier: BSL-1.0
// Audio in and out through libsndfile.
#pragma once

#include "AudioSource.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <sndfile.h>

namespace OrvelRender {

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

class AudioFileReader : public AudioSource {
public:
    // role names the file in messages, e.g. "input" or "LFO file".
    AudioFileReader(const std::string& path, const std::string& role);

    uint32_t channels() const override { return static_cast<uint32_t>(fInfo.channels); }
    int sampleRate() const override { return fInfo.samplerate; }
    int64_t frames() const override { return fInfo.frames; }
    int encoding() const override { return fInfo.format & SF_FORMAT_SUBMASK; }
    uint32_t read(float* interleaved, uint32_t frames) override;

private:
    SF_INFO fInfo{};
    SndfileHandle fFile;
};

// The libsndfile format for a path's extension; keeps the source's encoding
// when the container can hold it. Throws RenderError.
int outputFormatFor(const std::string& path, int encoding, uint32_t channels, int sampleRate);

// An output written under a temporary name beside its final one and renamed
// only by commit; destroyed without commit, it leaves nothing behind.
class OutputFile {
public:
    OutputFile(const std::string& path, int format, uint32_t channels, int sampleRate);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(const float* interleaved, uint32_t frames);
    void commit();

private:
    [[noreturn]] void fail(const std::string& reason) const;

    std::string fPath;
    std::string fTemporaryPath;
    SndfileHandle fFile;
    bool fCommitted = false;
};

} // namespace OrvelRender
