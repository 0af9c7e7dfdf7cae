// SPDX-License-Identifier: BSL-1.0
#include "OutputFile.hpp"

#include "DescriptorIo.hpp"
#include "RenderError.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace OrvelRender {

namespace {

// Gives the folder part of a path without touching the disk, so the temporary file and the folder
// sync both land beside the target. "out.wav" gives ".", "/out.wav" gives "/" and "a/b/out.wav"
// gives "a/b".
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links (also dangling ones: like cp, the render then
// creates the link's target). Returns errno on a loop.
std::string followLinks(const std::string& path, int& error) {
    constexpr int kMaxLinks = 40; // the kernel's own limit
    std::string current = path;
    for (int links = 0; links < kMaxLinks; ++links) {
        struct stat info {};
        // A failed lstat ends the walk too: a name that does not exist yet is a valid place for a
        // new file.
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return current;
        }
        // A link can report a size of zero or change between the two calls, so the buffer holds at
        // least PATH_MAX bytes plus a spare one.
        std::vector<char> target(static_cast<size_t>(std::max<off_t>(info.st_size, PATH_MAX)) + 1);
        const ssize_t length = readlink(current.c_str(), target.data(), target.size() - 1);
        if (length < 0) {
            error = errno;
            return current;
        }
        // readlink adds no terminating zero, so the returned length sets the end of the text.
        const std::string text(target.data(), static_cast<size_t>(length));
        // A relative link counts from the folder of the link itself, not from the working
        // directory: "/a/link" pointing to "b.wav" becomes "/a/b.wav".
        current = text.front() == '/' ? text : folderOf(current) + "/" + text;
    }
    error = ELOOP;
    return current;
}

// "<name>.tmp-XXXXXX" in the target's folder, the name shortened (at a
// character boundary) where the whole would exceed the file-name limit.
std::string temporaryTemplate(const std::string& target) {
    constexpr char kSuffix[] = ".tmp-XXXXXX";
    constexpr size_t kSuffixLength = sizeof kSuffix - 1;
    const std::string folder = folderOf(target);
    const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
    // pathconf gives -1 where it knows no limit; NAME_MAX then applies, and the subtraction below
    // cannot wrap.
    const size_t maxName =
        limit > static_cast<long>(kSuffixLength) ? static_cast<size_t>(limit) : NAME_MAX;
    std::string name = nameOf(target);
    if (name.size() + kSuffixLength > maxName) {
        // With a limit of 255 and the 11 characters of the suffix, 244 bytes of the name remain.
        size_t keep = maxName - kSuffixLength;
        // name[keep] is the first byte dropped. If it is a continuation byte (10xxxxxx), the cut
        // would fall inside a character, so the cut moves back to that character's lead byte.
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) {
            --keep; // do not cut a UTF-8 sequence
        }
        name.resize(keep);
    }
    return folder + "/" + name + kSuffix;
}

// The umask can only be read by setting it, so it is put back at once. It has to be applied here
// because the later fchmod ignores it; a mask of 022 gives 0644.
mode_t creationMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Tells whether samples beyond full scale are clipped by the encoding; write counts clipping only
// for these.
bool isIntegerEncoding(int format) {
    const int encoding = format & SF_FORMAT_SUBMASK;
    return encoding != SF_FORMAT_FLOAT && encoding != SF_FORMAT_DOUBLE &&
           encoding != SF_FORMAT_VORBIS && encoding != SF_FORMAT_OPUS;
}

// Leaves out the byte-order bits, so verify compares only container and encoding.
constexpr int kFormatMask = SF_FORMAT_TYPEMASK | SF_FORMAT_SUBMASK;

// libsndfile's own reason (file null: that of the last open), or ours where
// it has none: some encoders fail without setting an error.
std::string sndfileReason(SNDFILE* file, const std::string& ours) {
    return sf_error(file) != SF_ERR_NO_ERROR ? sf_strerror(file) : ours;
}

} // namespace

// The links are resolved first because both the permission check and the temporary file's folder
// depend on fTarget. Every check on an existing target comes before createTemporary.
OutputFile::OutputFile(const std::string& path, int format, uint32_t channels, int sampleRate)
    : fPath(path) {
    int error = 0;
    fTarget = followLinks(path, error);
    if (error != 0) {
        fail(std::strerror(error));
    }
    fMode = finishedFileMode();
    fInfo.format = format;
    fInfo.channels = static_cast<int>(channels);
    fInfo.samplerate = sampleRate;
    fIntegerEncoding = isIntegerEncoding(format);
    createTemporary();
}

// Members go in reverse order: an encoder still open is closed while fIo and the descriptor it
// writes through still exist.
OutputFile::~OutputFile() = default;

// An existing target's own permission bits, once it is known to be a file the
// user may replace; a new file's as the umask gives them.
mode_t OutputFile::finishedFileMode() const {
    struct stat info {};
    // A target that cannot be examined is treated as new; a missing folder then shows up when the
    // temporary file is created.
    if (stat(fTarget.c_str(), &info) != 0) {
        return creationMode();
    }
    if (S_ISDIR(info.st_mode)) {
        fail(std::strerror(EISDIR));
    }
    if (!S_ISREG(info.st_mode)) {
        fail("not a regular file");
    }
    // As cp: a file the user may not write is not replaced either.
    if (faccessat(AT_FDCWD, fTarget.c_str(), W_OK, AT_EACCESS) != 0) {
        fail(std::strerror(errno));
    }
    // Only the nine permission bits carry over; set-user-ID, set-group-ID and sticky bits are
    // dropped.
    return info.st_mode & 0777;
}

void OutputFile::createTemporary() {
    if (!fTemporary.create(temporaryTemplate(fTarget))) {
        fail(std::strerror(errno));
    }
    fIo.fd = fTemporary.fd();
    fFile.reset(openDescriptor(fIo, SFM_WRITE, fInfo));
    if (!fFile) {
        fail(fIo.error != 0 ? std::strerror(fIo.error)
                            : sndfileReason(nullptr, "libsndfile cannot create it"));
    }
    // Out-of-range samples saturate in integer encodings instead of wrapping.
    sf_command(fFile.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

void OutputFile::write(float* interleaved, uint32_t frames) {
    silenceNonFinite(interleaved, frames);
    if (fIntegerEncoding) {
        countClipping(interleaved, frames);
    }
    const sf_count_t written = sf_writef_float(fFile.get(), interleaved, frames);
    if (fIo.error != 0) {
        fail(std::strerror(fIo.error));
    }
    if (written != static_cast<sf_count_t>(frames)) {
        fail(sndfileReason(fFile.get(),
                           "libsndfile wrote " + std::to_string(std::max<sf_count_t>(written, 0)) +
                               " of " + std::to_string(frames) + " frames and gave no reason"));
    }
    fFramesWritten += frames;
}

// No encoding holds NaN or infinity as sound: the integer ones turn them into
// full-scale clicks or fail, Vorbis into silence around them, and a float
// file passes them on to whatever plays it.
void OutputFile::silenceNonFinite(float* interleaved, uint32_t frames) {
    const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(fInfo.channels);
    for (size_t i = 0; i < count; ++i) {
        if (!std::isfinite(interleaved[i])) {
            if (fNonFinite.samples++ == 0) {
                fNonFinite.firstFrame =
                    fFramesWritten + static_cast<int64_t>(i / static_cast<size_t>(fInfo.channels));
            }
            interleaved[i] = 0.0f;
        }
    }
}

void OutputFile::countClipping(const float* interleaved, uint32_t frames) {
    const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(fInfo.channels);
    for (size_t i = 0; i < count; ++i) {
        const float magnitude = std::fabs(interleaved[i]);
        // Exactly 1.0 is not counted as clipped, while -1.2 is and raises the peak to 1.2. A NaN
        // fails both comparisons and changes neither value.
        fClipping.samples += magnitude > 1.0f ? 1 : 0;
        fClipping.peak = std::max(fClipping.peak, magnitude);
    }
}

// The order matters: the encoder must be closed before the file can be read back, and only a
// verified file may replace the target. The encoder is gone afterwards, so neither write nor
// commit may follow.
void OutputFile::commit() {
    finishEncoding();
    verify();
    putInPlace();
}

// libsndfile's close can report success after its final flush failed, so
// the descriptor's own record of errors decides.
void OutputFile::finishEncoding() {
    sf_write_sync(fFile.get());
    const bool failed = sf_error(fFile.get()) != SF_ERR_NO_ERROR;
    const std::string reason = sf_strerror(fFile.get());
    const int closeError = sf_close(fFile.release());
    if (fIo.error != 0) {
        fail(std::strerror(fIo.error));
    }
    if (failed) {
        fail(reason);
    }
    if (closeError != SF_ERR_NO_ERROR) {
        fail(sf_error_number(closeError));
    }
    if (fsync(fTemporary.fd()) != 0) {
        fail(std::strerror(errno));
    }
}

// Reads the finished file back through the same descriptor: its header must
// describe what was written, and its last frame must decode.
void OutputFile::verify() {
    DescriptorIo reader{};
    reader.fd = fTemporary.fd();
    SF_INFO info{};
    const SndfileHandle file(openDescriptor(reader, SFM_READ, info));
    if (!file) {
        fail(std::string("the finished file does not read back: ") +
             sndfileReason(nullptr, "libsndfile gives no reason"));
    }
    if ((info.format & kFormatMask) != (fInfo.format & kFormatMask) ||
        info.channels != fInfo.channels || info.samplerate != fInfo.samplerate) {
        fail("the finished file does not read back in the format it was written in");
    }
    // An Ogg stream whose end is lost has no length (SF_COUNT_MAX).
    if (info.frames == SF_COUNT_MAX) {
        fail("the finished file is cut short");
    }
    if (info.frames != fFramesWritten) {
        fail("the finished file reads back as " + std::to_string(info.frames) + " frames, " +
             std::to_string(fFramesWritten) + " were written");
    }
    std::vector<float> last(static_cast<size_t>(info.channels));
    if (fFramesWritten > 0 && (sf_seek(file.get(), fFramesWritten - 1, SEEK_SET) < 0 ||
                               sf_readf_float(file.get(), last.data(), 1) != 1)) {
        fail("the finished file is cut short");
    }
}

void OutputFile::putInPlace() {
    // fchmod needs the open descriptor, and a close that reports an error must still prevent the
    // rename. The chain stops at the first failure, so errno belongs to that step.
    if (fchmod(fTemporary.fd(), fMode) != 0 || fTemporary.close() != 0 ||
        fTemporary.publish(fTarget) != 0) {
        fail(std::strerror(errno));
    }
    // The rename itself must survive a crash right after the render.
    const int folder = open(folderOf(fTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Some file systems cannot sync a folder and answer EINVAL, which is accepted.
    const bool synced = folder >= 0 && (fsync(folder) == 0 || errno == EINVAL);
    // Saved before close can overwrite it.
    const int error = errno;
    if (folder >= 0) {
        close(folder);
    }
    if (!synced) {
        // Not reported through fail, whose message would claim that the output was not written.
        throw RenderError(
            "output '" + fPath +
            "' is in place, but its folder could not be synced: " + std::strerror(error));
    }
}

void OutputFile::fail(const std::string& reason) const {
    throw RenderError("cannot write output '" + fPath + "': " + reason);
}

} // namespace OrvelRender
