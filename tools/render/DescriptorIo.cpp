// SPDX-License-Identifier: BSL-1.0
#include "DescriptorIo.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace OrvelRender {

namespace {

// user is the DescriptorIo address that openDescriptor hands to libsndfile.
DescriptorIo& io(void* user) {
    return *static_cast<DescriptorIo*>(user);
}

// Keeps the first error, since later ones may only follow from it. Call it before anything else
// can change errno.
void noteError(DescriptorIo& file) {
    if (file.error == 0) {
        file.error = errno != 0 ? errno : EIO;
    }
}

sf_count_t ioLength(void* user) {
    struct stat info {};
    if (fstat(io(user).fd, &info) != 0) {
        noteError(io(user));
        return -1;
    }
    // With 1000 bytes on disk and 4000 announced this reports 4000, so the shortfall shows up as a
    // short read.
    return std::max<sf_count_t>(info.st_size, io(user).announcedLength);
}

// Moves only the stored position, not the descriptor's own offset; a target before the start
// becomes 0.
sf_count_t ioSeek(sf_count_t offset, int whence, void* user) {
    DescriptorIo& file = io(user);
    const sf_count_t base = whence == SEEK_CUR   ? file.position
                            : whence == SEEK_END ? ioLength(user)
                                                 : 0;
    file.position = std::max<sf_count_t>(base + offset, 0);
    return file.position;
}

// Repeats partial reads, so a count below the request means the end of the file or a noted error.
sf_count_t ioRead(void* data, sf_count_t count, void* user) {
    DescriptorIo& file = io(user);
    sf_count_t done = 0;
    while (done < count) {
        const ssize_t got = pread(file.fd, static_cast<char*>(data) + done,
                                  static_cast<size_t>(count - done), file.position);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            if (got < 0) {
                noteError(file);
            }
            break;
        }
        done += got;
        file.position += got;
    }
    return done;
}

sf_count_t ioWrite(const void* data, sf_count_t count, void* user) {
    DescriptorIo& file = io(user);
    sf_count_t done = 0;
    while (done < count) {
        const ssize_t put = pwrite(file.fd, static_cast<const char*>(data) + done,
                                   static_cast<size_t>(count - done), file.position);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        // Zero bytes written also ends the loop, which would otherwise spin.
        if (put <= 0) {
            noteError(file);
            break;
        }
        done += put;
        file.position += put;
    }
    return done;
}

sf_count_t ioTell(void* user) {
    return io(user).position;
}

// The order is fixed by SF_VIRTUAL_IO: length, seek, read, write, tell.
SF_VIRTUAL_IO gDescriptorIo{ioLength, ioSeek, ioRead, ioWrite, ioTell};

} // namespace

// libsndfile keeps the address of io, so io must outlive the returned handle. Returns null when
// opening fails.
SNDFILE* openDescriptor(DescriptorIo& io, int mode, SF_INFO& info) {
    return sf_open_virtual(&gDescriptorIo, mode, &info, &io);
}

} // namespace OrvelRender
