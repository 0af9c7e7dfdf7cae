// SPDX-License-Identifier: BSL-1.0
// libsndfile's I/O on a file descriptor at positions of its own (pread and
// pwrite), so that the renderer sees every failure and decides the length
// libsndfile is told.
#pragma once

#include <cstdint>

#include <sndfile.h>

namespace OrvelRender {

struct DescriptorIo {
    int fd = -1;
    int64_t position = 0;
    // errno of the first failed call, kept because an encoder may not report
    // a failed write (a full disk under FLAC or Ogg).
    int error = 0;
    // Told as the length when beyond the file's: a cut file's header promises
    // its data up to here, and libsndfile, given only the file's length,
    // would take the cut for the end and read less without a word.
    int64_t announcedLength = 0;
};

// nullptr when libsndfile refuses the file (sf_strerror(nullptr) says why).
SNDFILE* openDescriptor(DescriptorIo& io, int mode, SF_INFO& info);

} // namespace OrvelRender
