// SPDX-License-Identifier: BSL-1.0
// The framework's owning text value. An empty String shares one static empty
// buffer; a non-empty one owns a malloc'ed block. An exhausted heap never fails
// an operation: the String becomes empty instead.
#pragma once

#include <cstddef>
#include <cstdint>

namespace PlugKit {

class String {
public:
    String() noexcept;
    String(const char* text) noexcept; // NOLINT: implicit, texts convert freely
    explicit String(int32_t value) noexcept;
    explicit String(uint32_t value) noexcept;
    explicit String(float value) noexcept;
    String(const String& other) noexcept;
    String(String&& other) noexcept;
    ~String();

    String& operator=(const char* text) noexcept;
    String& operator=(const String& other) noexcept;
    String& operator=(String&& other) noexcept;

    String& operator+=(const char* text) noexcept;
    String& operator+=(const String& other) noexcept;

    String operator+(const char* text) const noexcept;
    friend String operator+(const char* text, const String& string) noexcept;

    bool operator==(const char* text) const noexcept;
    bool operator!=(const char* text) const noexcept;

    const char* buffer() const noexcept { return fBuffer; }
    size_t length() const noexcept { return fLength; }
    bool isEmpty() const noexcept { return fLength == 0; }

private:
    bool usesSharedBuffer() const noexcept;
    void releaseBlock() noexcept;
    void becomeEmpty() noexcept;
    void appendBytes(const char* text, size_t length) noexcept;
    void replaceWithJoined(const char* head, size_t headLength, const char* tail,
                           size_t tailLength) noexcept;

    char* fBuffer;
    size_t fLength;
};

} // namespace PlugKit
