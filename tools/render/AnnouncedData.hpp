// SPDX-License-Identifier: BSL-1.0
// Where an audio file's header says its sample data ends, for the containers
// whose header gives the data's length: WAV (RIFF and RF64), Wave64, AIFF
// and AIFF-C, CAF and AU.
#pragma once

#include <cstdint>

namespace OrvelRender {

// The byte offset just past the announced sample data of the file open on fd,
// fileSize bytes long; 0 for other formats, a header that gives no length
// (a stream written without one) or one cut before its data chunk.
int64_t announcedDataEnd(int fd, int64_t fileSize);

} // namespace OrvelRender
