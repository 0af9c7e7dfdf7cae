// SPDX-License-Identifier: BSL-1.0
#include "String.hpp"

#include "Diagnostics.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace PlugKit {

namespace {

// Zero-initialised static storage: Strings built by other static initialisers
// may point here before any constructor of this unit has run. Never written.
char sSharedEmptyBuffer[1];

constexpr size_t kNumberScratchSize = 256;

// A number's text in a fixed scratch buffer, so that building a String from a
// number allocates nothing but the String's own block.
struct NumberText {
    char text[kNumberScratchSize];

    template <typename Number>
    NumberText(const char* format, Number value) noexcept {
        std::snprintf(text, kNumberScratchSize - 1, format, value);
        text[kNumberScratchSize - 1] = '\0';
    }
};

} // namespace

String::String() noexcept : fBuffer(sSharedEmptyBuffer), fLength(0) {}

String::String(const char* text) noexcept : String() {
    *this = text;
}

String::String(int32_t value) noexcept : String(NumberText("%d", value).text) {}

String::String(uint32_t value) noexcept : String(NumberText("%u", value).text) {}

String::String(float value) noexcept : String(NumberText("%f", static_cast<double>(value)).text) {}

String::String(const String& other) noexcept : String(other.fBuffer) {}

String::String(String&& other) noexcept : fBuffer(other.fBuffer), fLength(other.fLength) {
    other.becomeEmpty();
}

String::~String() {
    if (!PLUGKIT_CHECK(fBuffer != nullptr))
        return;
    releaseBlock();
}

String& String::operator=(const char* text) noexcept {
    if (text == nullptr) {
        if (usesSharedBuffer())
            return *this;
        PLUGKIT_CHECK(fBuffer != nullptr);
        std::free(fBuffer);
        becomeEmpty();
        return *this;
    }
    // The same text keeps its block: re-assigning costs nothing.
    if (std::strcmp(fBuffer, text) == 0)
        return *this;
    // Even "" gets a block of its own here; only the empty String shares.
    replaceWithJoined(text, std::strlen(text), "", 0);
    return *this;
}

String& String::operator=(const String& other) noexcept {
    return *this = other.fBuffer;
}

String& String::operator=(String&& other) noexcept {
    if (this != &other) {
        releaseBlock();
        fBuffer = other.fBuffer;
        fLength = other.fLength;
        other.becomeEmpty();
    }
    return *this;
}

String& String::operator+=(const char* text) noexcept {
    if (text != nullptr)
        appendBytes(text, std::strlen(text));
    return *this;
}

String& String::operator+=(const String& other) noexcept {
    appendBytes(other.fBuffer, other.fLength);
    return *this;
}

String String::operator+(const char* text) const noexcept {
    if (text == nullptr)
        return *this;
    String result;
    const size_t textLength = std::strlen(text);
    if (fLength + textLength != 0)
        result.replaceWithJoined(fBuffer, fLength, text, textLength);
    return result;
}

String operator+(const char* text, const String& string) noexcept {
    String result;
    const size_t textLength = std::strlen(text);
    if (textLength + string.fLength != 0)
        result.replaceWithJoined(text, textLength, string.fBuffer, string.fLength);
    return result;
}

bool String::operator==(const char* text) const noexcept {
    return std::strcmp(fBuffer, text) == 0;
}

bool String::operator!=(const char* text) const noexcept {
    return !(*this == text);
}

bool String::usesSharedBuffer() const noexcept {
    return fBuffer == sSharedEmptyBuffer;
}

void String::releaseBlock() noexcept {
    if (!usesSharedBuffer())
        std::free(fBuffer);
}

void String::becomeEmpty() noexcept {
    fBuffer = sSharedEmptyBuffer;
    fLength = 0;
}

void String::appendBytes(const char* text, size_t length) noexcept {
    if (length == 0)
        return;
    replaceWithJoined(fBuffer, fLength, text, length);
}

// The text is assembled directly in its one new block, never in a scratch
// buffer sized by the text (a long text would overflow the stack). The old
// block goes only after the copy, so either part may be this String's own text.
void String::replaceWithJoined(const char* head, size_t headLength, const char* tail,
                               size_t tailLength) noexcept {
    const size_t length = headLength + tailLength;
    char* const block = static_cast<char*>(std::malloc(length + 1));
    if (block != nullptr) {
        std::memcpy(block, head, headLength);
        std::memcpy(block + headLength, tail, tailLength);
        block[length] = '\0';
    }
    releaseBlock();
    if (block == nullptr) {
        becomeEmpty();
        return;
    }
    fBuffer = block;
    fLength = length;
}

} // namespace PlugKit
