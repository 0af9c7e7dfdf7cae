// SPDX-License-Identifier: BSL-1.0
// Audio in and out through libsndfile, and the synthesised demo signal.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <sndfile.h>

namespace OrvelRender {

// Where the samples to be rendered come from, in interleaved frames.
class AudioSource {
public:
    virtual ~AudioSource() = default;
    virtual uint32_t channels() const = 0;
    virtual int sampleRate() const = 0;
    virtual int64_t frames() const = 0;
    // The libsndfile sample encoding (SF_FORMAT_SUBMASK part).
    virtual int encoding() const = 0;
    // Returns the number of frames read; 0 at the end.
    virtual uint32_t read(float* interleaved, uint32_t frames) = 0;
};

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

// A few seconds of a mono test signal rich enough to show the sweep: a
// sawtooth chord with bursts of noise.
class DemoSource : public AudioSource {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kSeconds = 8;

    DemoSource();

    uint32_t channels() const override { return 1; }
    int sampleRate() const override { return kSampleRate; }
    int64_t frames() const override { return static_cast<int64_t>(fSamples.size()); }
    int encoding() const override { return SF_FORMAT_FLOAT; }
    uint32_t read(float* interleaved, uint32_t frames) override;

private:
    std::vector<float> fSamples;
    size_t fPosition = 0;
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
