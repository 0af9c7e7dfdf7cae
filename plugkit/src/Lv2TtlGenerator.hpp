// SPDX-License-Identifier: BSL-1.0
// The description generator's entry point, exported by the plug-in library
// beside lv2_descriptor.
#pragma once

#include "String.hpp"

extern "C" {

// Writes manifest.ttl and basename + ".ttl" into the current directory and
// reports both on standard output. basename is the library's file name
// without ".so"; null counts as "". It creates a plug-in instance, holding
// the creation values for it as instantiation does, so it may run beside
// instantiations on other threads.
void lv2_generate_ttl(const char* basename);
}

namespace PlugKit {

// Appends one multi-valued property of the plug-in: the keyword, then the
// null-terminated entries lined up under the first, each a URI in angle
// brackets or, without "://" and not a URN, a prefixed name as it stands.
void appendTtlEntryList(String& ttl, const char* keyword, const char* const* entries) noexcept;

} // namespace PlugKit
