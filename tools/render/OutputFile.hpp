// SPDX-License-Identifier: BSL-1.0
// The rendered file: written under a temporary name in the folder of its
// final one, checked, and renamed over it only once it is complete.
#pragma once

#include "AudioFiles.hpp"
#include "DescriptorIo.hpp"
#include "StopSignals.hpp"

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace OrvelRender {

// Samples beyond full scale that an integer encoding clipped.
struct Clipping {
    int64_t samples = 0;
    float peak = 0.0f; // largest magnitude seen, clipped or not
};

// NaN and infinite samples, written as 0.
struct NonFinite {
    int64_t samples = 0;
    int64_t firstFrame = 0; // the frame holding the first of them
};

class OutputFile {
public:
    // path may name an existing file (a symbolic link is followed: its
    // target is replaced and keeps its permission bits) or a new one. Throws
    // RenderError before creating anything when the file cannot be replaced.
    OutputFile(const std::string& path, int format, uint32_t channels, int sampleRate);
    // Without commit, nothing is left behind and an existing file is untouched.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Writes NaN and infinite samples as 0, in interleaved too.
    void write(float* interleaved, uint32_t frames);
    // Finishes the file, checks that it reads back as written, makes it
    // durable and puts it in place. Throws RenderError.
    void commit();

    const Clipping& clipping() const { return fClipping; }
    const NonFinite& nonFinite() const { return fNonFinite; }

private:
    [[noreturn]] void fail(const std::string& reason) const;
    mode_t finishedFileMode() const;
    void createTemporary();
    void silenceNonFinite(float* interleaved, uint32_t frames);
    void countClipping(const float* interleaved, uint32_t frames);
    void finishEncoding();
    void verify();
    void putInPlace();

    std::string fPath;   // as the user gave it, for messages
    std::string fTarget; // the file replaced: fPath with its links followed
    mode_t fMode = 0;    // permission bits the finished file gets
    SF_INFO fInfo{};
    TemporaryFile fTemporary;
    DescriptorIo fIo;
    SndfileHandle fFile; // closed before fTemporary

    int64_t fFramesWritten = 0;
    bool fIntegerEncoding = false;
    Clipping fClipping;
    NonFinite fNonFinite;
};

} // namespace OrvelRender
