// SPDX-License-Identifier: BSL-1.0
#include "AudioFiles.hpp"

#include "RenderError.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OrvelRender {

namespace {

// Fails early with the system's reason when the path cannot be read as a
// plain file, so that libsndfile's complaint is left for real format trouble.
void checkReadable(const std::string& path, const std::string& role) {
    const std::string prefix = "cannot open " + role + " '" + path + "': ";
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        throw RenderError(prefix + std::strerror(errno));
    }
    if (S_ISDIR(info.st_mode)) {
        throw RenderError(prefix + std::strerror(EISDIR));
    }
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        throw RenderError(prefix + std::strerror(errno));
    }
    close(fd);
    if (S_ISREG(info.st_mode) && info.st_size == 0) {
        throw RenderError(role + " '" + path + "' holds no audio");
    }
}

std::string lowerExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return {};
    }
    std::string extension = path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

struct ContainerFormat {
    const char* extension;
    int container;
    int defaultEncoding;
};

constexpr std::array<ContainerFormat, 6> kContainers{{
    {".wav", SF_FORMAT_WAV, SF_FORMAT_FLOAT},
    {".flac", SF_FORMAT_FLAC, SF_FORMAT_PCM_24},
    {".aiff", SF_FORMAT_AIFF, SF_FORMAT_FLOAT},
    {".aif", SF_FORMAT_AIFF, SF_FORMAT_FLOAT},
    {".ogg", SF_FORMAT_OGG, SF_FORMAT_VORBIS},
    {".oga", SF_FORMAT_OGG, SF_FORMAT_VORBIS},
}};

bool formatFits(int format, uint32_t channels, int sampleRate) {
    SF_INFO info{};
    info.format = format;
    info.channels = static_cast<int>(channels);
    info.samplerate = sampleRate;
    return sf_format_check(&info) != 0;
}

// The temporary file gets the permissions a newly created output would get.
void applyCreationMode(int fd) {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
}

} // namespace

AudioFileReader::AudioFileReader(const std::string& path, const std::string& role) {
    checkReadable(path, role);
    fFile.reset(sf_open(path.c_str(), SFM_READ, &fInfo));
    if (!fFile) {
        throw RenderError(role + " '" + path + "' is not in an audio format libsndfile reads");
    }
    if (fInfo.frames <= 0 || fInfo.channels <= 0) {
        throw RenderError(role + " '" + path + "' holds no audio");
    }
}

uint32_t AudioFileReader::read(float* interleaved, uint32_t frames) {
    const sf_count_t got = sf_readf_float(fFile.get(), interleaved, frames);
    return got > 0 ? static_cast<uint32_t>(got) : 0;
}

int outputFormatFor(const std::string& path, int encoding, uint32_t channels, int sampleRate) {
    const std::string extension = lowerExtension(path);
    const auto match = std::find_if(kContainers.begin(), kContainers.end(),
                                    [&](const auto& c) { return extension == c.extension; });
    if (match == kContainers.end()) {
        throw RenderError("output '" + path + "': unknown format extension '" + extension +
                          "' (use .wav, .flac, .aiff, .aif, .ogg or .oga)");
    }
    const int kept = match->container | encoding;
    if (formatFits(kept, channels, sampleRate)) {
        return kept;
    }
    const int fallback = match->container | match->defaultEncoding;
    if (!formatFits(fallback, channels, sampleRate)) {
        throw RenderError("output '" + path + "': " + extension.substr(1) + " cannot hold " +
                          std::to_string(channels) + " channels at " + std::to_string(sampleRate) +
                          " Hz");
    }
    return fallback;
}

OutputFile::OutputFile(const std::string& path, int format, uint32_t channels, int sampleRate)
    : fPath(path), fTemporaryPath(path + ".tmp-XXXXXX") {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        fail(std::strerror(EISDIR));
    }
    const int fd = mkstemp(fTemporaryPath.data());
    if (fd < 0) {
        const std::string reason = std::strerror(errno);
        fTemporaryPath.clear();
        fail(reason);
    }
    applyCreationMode(fd);
    SF_INFO fileInfo{};
    fileInfo.format = format;
    fileInfo.channels = static_cast<int>(channels);
    fileInfo.samplerate = sampleRate;
    fFile.reset(sf_open_fd(fd, SFM_WRITE, &fileInfo, SF_TRUE));
    if (!fFile) {
        const std::string reason = sf_strerror(nullptr);
        unlink(fTemporaryPath.c_str());
        fTemporaryPath.clear();
        fail(reason);
    }
    // Out-of-range samples saturate in integer encodings instead of wrapping.
    sf_command(fFile.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

OutputFile::~OutputFile() {
    if (!fCommitted && !fTemporaryPath.empty()) {
        fFile.reset();
        unlink(fTemporaryPath.c_str());
    }
}

void OutputFile::write(const float* interleaved, uint32_t frames) {
    if (sf_writef_float(fFile.get(), interleaved, frames) != static_cast<sf_count_t>(frames)) {
        fail(sf_strerror(fFile.get()));
    }
}

void OutputFile::commit() {
    if (sf_close(fFile.release()) != 0) {
        fail("writing failed");
    }
    if (std::rename(fTemporaryPath.c_str(), fPath.c_str()) != 0) {
        fail(std::strerror(errno));
    }
    fCommitted = true;
}

void OutputFile::fail(const std::string& reason) const {
    throw RenderError("cannot write output '" + fPath + "': " + reason);
}

} // namespace OrvelRender
