// SPDX-License-Identifier: BSL-1.0
#include "AudioFiles.hpp"

#include "AnnouncedData.hpp"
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

// Opens without blocking (a FIFO without a writer would block in open) and
// refuses anything but a regular file, so that libsndfile's complaint is
// left for real format trouble.
int openRegularFile(const std::string& path, const std::string& role, struct stat& info) {
    const std::string prefix = "cannot open " + role + " '" + path + "': ";
    // O_CLOEXEC keeps the descriptor out of programs this process may start.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        throw RenderError(prefix + std::strerror(errno));
    }
    // Opening a directory for reading succeeds, so it is given the error number it would have had.
    // Zero means the system has no complaint, and then a pipe or device gets the longer message
    // below.
    const int error = fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
    if (error != 0 || !S_ISREG(info.st_mode)) {
        // The error number is already saved, as close may change errno.
        close(fd);
        throw RenderError(error != 0 ? prefix + std::strerror(error)
                                     : role + " '" + path +
                                           "' is not a regular file (a pipe or device cannot be "
                                           "rendered; save it to a file first)");
    }
    // Non-blocking mode was wanted for the open alone; the reads that follow use the descriptor in
    // the ordinary way.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// The result includes the dot: "Mix.WAV" gives ".wav". A dot before the last slash belongs to a
// directory, so "out.d/take" gives an empty text.
std::string lowerExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return {};
    }
    std::string extension = path.substr(dot);
    // tolower is undefined for negative values, which plain char can have for bytes outside ASCII;
    // hence unsigned char.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// One accepted extension, in lower case with its dot to match lowerExtension, and the encoding
// used when the requested one does not fit the container.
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

} // namespace

// The destructor does not run when a constructor throws, so each failure after the open closes the
// descriptor itself.
AudioFileReader::AudioFileReader(const std::string& path, const std::string& role)
    : fDescription(role + " '" + path + "'") {
    struct stat info {};
    fFd = openRegularFile(path, role, info);
    fDevice = info.st_dev;
    fInode = info.st_ino;
    // Caught before libsndfile sees the file, which would otherwise be reported as an unknown
    // format.
    if (info.st_size == 0) {
        close(fFd);
        throw RenderError(fDescription + " holds no audio");
    }
    fIo.fd = fFd;
    // Set before the file is opened through fIo; 0 stands for a header that announces no length.
    fIo.announcedLength = announcedDataEnd(fFd, info.st_size);
    fFile.reset(openDescriptor(fIo, SFM_READ, fInfo));
    if (!fFile || fInfo.frames <= 0 || fInfo.channels <= 0) {
        // Chosen before fFile is reset, because the choice depends on whether libsndfile opened
        // the file at all.
        const char* problem =
            fFile ? " holds no audio" : " is not in an audio format libsndfile reads";
        fFile.reset();
        close(fFd);
        throw RenderError(fDescription + problem);
    }
}

AudioFileReader::~AudioFileReader() {
    // The libsndfile handle works on the descriptor, so it is closed first.
    fFile.reset();
    close(fFd);
}

// Fills interleaved, which needs room for frames times the channel count. The request is cut to
// what is left: at frame 900 of 1000, asking for 256 gives 100, and the next call gives 0, the
// normal end.
uint32_t AudioFileReader::read(float* interleaved, uint32_t frames) {
    const int64_t wanted = std::min<int64_t>(frames, fInfo.frames - fPosition);
    sf_count_t got = 0;
    // One call may deliver less than asked, so reading goes on until all is there or nothing more
    // comes.
    while (got < wanted) {
        const sf_count_t more =
            sf_readf_float(fFile.get(), interleaved + got * fInfo.channels, wanted - got);
        if (more <= 0) {
            break;
        }
        got += more;
    }
    // Advanced before the check, so that the message names the frame where the data stopped.
    fPosition += got;
    // Too few frames or an error from either layer throws, even if the count is complete; the
    // buffer may then be partly filled.
    if (got < wanted || fIo.error != 0 || sf_error(fFile.get()) != SF_ERR_NO_ERROR) {
        throw RenderError(fDescription + " is damaged: reading stopped at frame " +
                          std::to_string(fPosition) + " of " + std::to_string(fInfo.frames) +
                          readFailure());
    }
    return static_cast<uint32_t>(got);
}

// Why reading stopped when the system or libsndfile says; nothing when the
// data simply ends early.
std::string AudioFileReader::readFailure() const {
    // The system's error goes first, as the more direct cause when libsndfile reports one as well.
    if (fIo.error != 0) {
        return std::string(": ") + std::strerror(fIo.error);
    }
    if (sf_error(fFile.get()) != SF_ERR_NO_ERROR) {
        return std::string(": ") + sf_strerror(fFile.get());
    }
    return {};
}

// Compares device and inode, not names, so another spelling, a hard link or a symbolic link to the
// same file counts too. A path that does not exist gives false.
bool AudioFileReader::isFile(const std::string& path) const {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && info.st_dev == fDevice && info.st_ino == fInode;
}

// Keeps the given encoding if the container takes it, otherwise uses the container's default:
// float samples for ".flac" become 24-bit PCM, while 16-bit PCM for ".wav" stays.
int outputFormatFor(const std::string& path, int encoding, uint32_t channels, int sampleRate) {
    const std::string extension = lowerExtension(path);
    const auto match = std::find_if(kContainers.begin(), kContainers.end(),
                                    [&](const auto& c) { return extension == c.extension; });
    if (match == kContainers.end()) {
        throw RenderError("output '" + path + "': unknown format extension '" + extension +
                          "' (use .wav, .flac, .aiff, .aif, .ogg or .oga)");
    }
    // libsndfile keeps container and encoding in separate bits of one number, so encoding must
    // come without container bits of its own.
    const int kept = match->container | encoding;
    if (formatFits(kept, channels, sampleRate)) {
        return kept;
    }
    const int fallback = match->container | match->defaultEncoding;
    // Here the channels or the rate are the obstacle: FLAC takes at most 8 channels, so 12 of them
    // end in this error.
    if (!formatFits(fallback, channels, sampleRate)) {
        throw RenderError("output '" + path + "': " + extension.substr(1) + " cannot hold " +
                          std::to_string(channels) + " channels at " + std::to_string(sampleRate) +
                          " Hz");
    }
    return fallback;
}

} // namespace OrvelRender
