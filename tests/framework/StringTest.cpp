// SPDX-License-Identifier: BSL-1.0
#include "String.hpp"

#include "AllocationCounter.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

using PlugKit::String;
using TestSupport::AllocationCounter;
using TestSupport::FailingAllocations;

namespace {

// Finds the address of the buffer that empty strings share by asking a default-constructed one.
// The static string keeps that address available to all tests.
const char* sharedBuffer() {
    static const String kEmpty;
    return kEmpty.buffer();
}

// Stricter than a check for empty text: a string that holds a block of its own with nothing in it
// fails the address comparison.
void expectEmptyShared(const String& string) {
    EXPECT_EQ(string.length(), 0u);
    EXPECT_STREQ(string.buffer(), "");
    EXPECT_EQ(string.buffer(), sharedBuffer());
}

// Compares the stored length with the actual text, so a length that wasn't updated after a change
// is caught.
void expectText(const String& string, const char* text) {
    EXPECT_STREQ(string.buffer(), text);
    EXPECT_EQ(string.length(), std::strlen(text));
}

// The malloc'ed blocks of a String's changes, as the allocator saw them.
struct HeapTraffic {
    size_t allocations;
    size_t releases;
    bool operator==(const HeapTraffic& other) const {
        return allocations == other.allocations && releases == other.releases;
    }
};

// GoogleTest finds this function through the type's namespace and uses it in failure messages,
// which would otherwise show the raw bytes.
void PrintTo(const HeapTraffic& traffic, std::ostream* stream) {
    *stream << traffic.allocations << " allocations, " << traffic.releases << " releases";
}

// Counts what happens while the action runs. An object created and destroyed inside it adds both
// its allocation and its release, while one declared outside adds just what the action changes.
template <typename Action>
HeapTraffic heapTrafficOf(Action&& action) {
    const AllocationCounter counter;
    action();
    return {counter.allocations(), counter.releases()};
}

TEST(StringTest, DefaultStringUsesTheSharedBufferWithoutAllocating) {
    // The empty optionals let the strings be constructed inside the measured action and still be
    // examined afterwards.
    std::optional<String> a;
    std::optional<String> b;
    EXPECT_EQ(heapTrafficOf([&] {
                  a.emplace();
                  b.emplace();
              }),
              (HeapTraffic{0, 0}));
    EXPECT_EQ(a->buffer(), b->buffer());
    EXPECT_TRUE(a->isEmpty());
    expectEmptyShared(*a);
}

TEST(StringTest, NullTextConstructsAnEmptyString) {
    expectEmptyShared(String(static_cast<const char*>(nullptr)));
}

TEST(StringTest, AssigningTheSameTextTwiceKeepsTheBlock) {
    String string("abc");
    const char* const block = string.buffer();
    char sameText[] = "abc"; // equal content at another address
    // The text has to be compared before anything is replaced, since the pointers differ although
    // the contents match.
    EXPECT_EQ(heapTrafficOf([&] { string = sameText; }), (HeapTraffic{0, 0}));
    EXPECT_EQ(string.buffer(), block);
    expectText(string, "abc");
}

TEST(StringTest, AssigningADifferentTextReplacesTheBlock) {
    String string("abc");
    EXPECT_EQ(heapTrafficOf([&] { string = "longer text"; }), (HeapTraffic{1, 1}));
    expectText(string, "longer text");
}

TEST(StringTest, AssigningEmptyTextToAnEmptyStringChangesNothing) {
    String string;
    EXPECT_EQ(heapTrafficOf([&] { string = ""; }), (HeapTraffic{0, 0}));
    expectEmptyShared(string);
    // Covers the destructor as well: a string built from empty text has no block, and the shared
    // buffer must not be freed.
    EXPECT_EQ(heapTrafficOf([] { const String destroyed(""); }), (HeapTraffic{0, 0}));
}

TEST(StringTest, AssigningEmptyTextToANonEmptyStringOwnsAFreshOneByteBlock) {
    std::optional<String> string("abc");
    // Empty text isn't handled like null here. The old block goes and a new one with just the
    // terminator takes its place, where null would lead back to the shared buffer.
    EXPECT_EQ(heapTrafficOf([&] { *string = ""; }), (HeapTraffic{1, 1}));
    EXPECT_EQ(string->length(), 0u);
    EXPECT_STREQ(string->buffer(), "");
    EXPECT_NE(string->buffer(), sharedBuffer());
    // The one-byte block belongs to the string, so its destructor has to free it.
    EXPECT_EQ(heapTrafficOf([&] { string.reset(); }), (HeapTraffic{0, 1}));
}

TEST(StringTest, AssigningNullEmptiesAndReleasesTheBlock) {
    String string("abc");
    EXPECT_EQ(heapTrafficOf([&] { string = static_cast<const char*>(nullptr); }),
              (HeapTraffic{0, 1}));
    expectEmptyShared(string);
    // The string now points at the shared buffer, so emptying it again must release nothing.
    EXPECT_EQ(heapTrafficOf([&] { string = static_cast<const char*>(nullptr); }),
              (HeapTraffic{0, 0}));
    expectEmptyShared(string);
}

TEST(StringTest, AppendingEmptyOrNullTextChangesNothing) {
    // The two starts differ in ownership: the first string uses the shared buffer, the second a
    // block of its own.
    for (const char* initial : {"", "abc"}) {
        SCOPED_TRACE(initial);
        String string(initial);
        const char* const block = string.buffer();
        const String empty;
        EXPECT_EQ(heapTrafficOf([&] {
                      string += "";
                      string += static_cast<const char*>(nullptr);
                      string += empty;
                  }),
                  (HeapTraffic{0, 0}));
        EXPECT_EQ(string.buffer(), block);
        expectText(string, initial);
    }
}

TEST(StringTest, AppendingCostsOneAllocationAndReleasesTheOldBlock) {
    String string("ab");
    EXPECT_EQ(heapTrafficOf([&] { string += "cd"; }), (HeapTraffic{1, 1}));
    expectText(string, "abcd");
    const String tail("ef");
    EXPECT_EQ(heapTrafficOf([&] { string += tail; }), (HeapTraffic{1, 1}));
    expectText(string, "abcdef");

    String fromEmpty;
    // There is one allocation but no release, because the old buffer was the shared one.
    EXPECT_EQ(heapTrafficOf([&] { fromEmpty += "x"; }), (HeapTraffic{1, 0}));
    expectText(fromEmpty, "x");
}

TEST(StringTest, AppendingAStringToItselfDoublesIt) {
    String string("ab");
    // The appended text lies in the block that is about to be replaced, so it must be copied
    // before that block is released.
    string += string;
    expectText(string, "abab");
    // Points into the middle of its own text: "abab" from position 1 is "bab", which gives
    // "ababbab".
    string += string.buffer() + 1;
    expectText(string, "abab"
                       "bab");
}

TEST(StringTest, AssigningAPartOfItsOwnTextWorks) {
    String string("prefix-rest");
    // "prefix-" takes 7 characters, so the pointer is to "rest" inside the string's own block.
    // Releasing that block before copying would destroy the source.
    string = string.buffer() + 7;
    expectText(string, "rest");
}

TEST(StringTest, AppendingAVeryLongTextWorks) {
    // 8 << 20 is 8388608 characters, so the length after appending to "ab" must be 8388610.
    const std::string longText(8u << 20, 'x');
    String string("ab");
    string += longText.c_str();
    ASSERT_EQ(string.length(), longText.size() + 2);
    EXPECT_EQ(std::string(string.buffer()), "ab" + longText);

    const String joined = longText.c_str() + String("cd");
    ASSERT_EQ(joined.length(), longText.size() + 2);
    EXPECT_EQ(std::string(joined.buffer()), longText + "cd");
}

TEST(StringTest, NumbersAreFormattedLikeSnprintf) {
    // Floats get six decimals. The integer rows include both extremes, and 1e10 is exact in a
    // float, so its digits show no rounding.
    const struct {
        String string;
        const char* text;
    } cases[] = {
        {String(uint32_t{7}), "7"},         {String(int32_t{-3}), "-3"},
        {String(0.5f), "0.500000"},         {String(int32_t{0}), "0"},
        {String(INT32_MIN), "-2147483648"}, {String(UINT32_MAX), "4294967295"},
        {String(-1.25f), "-1.250000"},      {String(1e10f), "10000000000.000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        expectText(c.string, c.text);
    }
}

TEST(StringTest, NumberConstructionAllocatesOnlyTheStringsBlock) {
    // The one allocation is the string's own block, freed when it is destroyed. Formatting the
    // digits must not use the heap.
    EXPECT_EQ(heapTrafficOf([] { const String number(uint32_t{12}); }), (HeapTraffic{1, 1}));
}

TEST(StringTest, StringPlusNullIsACopy) {
    const String original("abc");
    String copy;
    // The sum allocates one block and copy takes it over. Nothing is released, because copy used
    // the shared buffer until then.
    const HeapTraffic traffic =
        heapTrafficOf([&] { copy = original + static_cast<const char*>(nullptr); });
    expectText(copy, "abc");
    EXPECT_NE(copy.buffer(), original.buffer());
    EXPECT_EQ(traffic, (HeapTraffic{1, 0}));
    expectEmptyShared(String() + static_cast<const char*>(nullptr));
}

TEST(StringTest, ConcatenationJoinsBothTexts) {
    const String string("mid");
    expectText(string + "dle", "middle");
    expectText("a " + string, "a mid");
    expectText(string + "", "mid");
    expectText("" + string, "mid");
    // The joined text is built in a single block. A temporary string for either part would add to
    // the counts.
    EXPECT_EQ(heapTrafficOf([&] { const String joined = "pre" + string; }), (HeapTraffic{1, 1}));
}

TEST(StringTest, EmptyConcatenationUsesTheSharedBuffer) {
    const String empty;
    std::optional<String> textFirst;
    std::optional<String> stringFirst;
    EXPECT_EQ(heapTrafficOf([&] {
                  textFirst.emplace("" + empty);
                  stringFirst.emplace(empty + "");
              }),
              (HeapTraffic{0, 0}));
    expectEmptyShared(*textFirst);
    expectEmptyShared(*stringFirst);
}

TEST(StringTest, ComparisonIsByContent) {
    const String string("abc");
    char sameText[] = "abc";
    EXPECT_TRUE(string == sameText);
    EXPECT_FALSE(string != sameText);
    // The three rows differ in the last character, in being shorter and in being longer, so a
    // comparison that stops at the shorter length would fail.
    EXPECT_TRUE(string != "abd");
    EXPECT_TRUE(string != "ab");
    EXPECT_TRUE(string != "abcd");
    EXPECT_TRUE(String() == "");
    EXPECT_TRUE(String() != "a");
}

TEST(StringTest, CopyDuplicatesTheText) {
    const String original("abc");
    String copy(original);
    expectText(copy, "abc");
    EXPECT_NE(copy.buffer(), original.buffer());

    String assigned("xyz");
    EXPECT_EQ(heapTrafficOf([&] { assigned = original; }), (HeapTraffic{1, 1}));
    expectText(assigned, "abc");
    EXPECT_NE(assigned.buffer(), original.buffer());

    const String& self = assigned;
    // Going through a reference makes this a self-assignment. Releasing the old block before
    // copying would lose the text, so nothing may be allocated or freed.
    EXPECT_EQ(heapTrafficOf([&] { assigned = self; }), (HeapTraffic{0, 0}));
    expectText(assigned, "abc");

    expectEmptyShared(String(String()));
}

TEST(StringTest, MoveTakesTheBlockAndLeavesTheSourceEmpty) {
    String source("abc");
    const char* const block = source.buffer();
    std::optional<String> moved;
    EXPECT_EQ(heapTrafficOf([&] { moved.emplace(std::move(source)); }), (HeapTraffic{0, 0}));
    EXPECT_EQ(moved->buffer(), block);
    expectText(*moved, "abc");
    // The standard leaves a moved-from object's state to its type. This class promises an empty
    // string on the shared buffer, so the source doesn't free the block that it gave away.
    expectEmptyShared(source);

    String target("old");
    // The single release is the block of "old". The text "abc" changes owner without being copied.
    EXPECT_EQ(heapTrafficOf([&] { target = std::move(*moved); }), (HeapTraffic{0, 1}));
    EXPECT_EQ(target.buffer(), block);
    expectText(target, "abc");
    expectEmptyShared(*moved);
}

TEST(StringTest, ExhaustedHeapLeavesAnEmptyStringThatStillWorks) {
    if (!TestSupport::canFailAllocations())
        GTEST_SKIP() << "this allocator cannot be made to fail";
    std::optional<String> constructed;
    String assigned("abc");
    String appended("abc");
    String joined;
    String number;
    HeapTraffic traffic{};
    {
        // The strings holding "abc" were made before this point, so their blocks exist. The scope
        // ends before the checks, which may need the heap themselves.
        const FailingAllocations failing;
        const AllocationCounter counter;
        constructed.emplace("text");
        assigned = "other";
        appended += "def";
        joined = String("x") + "y";
        number = String(uint32_t{5});
        // Read while the counter still exists and before anything outside the block can add to it.
        traffic = {counter.allocations(), counter.releases()};
    }
    EXPECT_EQ(traffic.releases, 2u); // the blocks of "abc": nothing else was ever held
    for (const String* string : {&*constructed, &assigned, &appended, &joined, &number})
        expectEmptyShared(*string);

    // A failed allocation leaves no lasting error state: with the heap back, appending starts from
    // empty, so the result is "xy" and not "abcxy".
    appended += "xy";
    expectText(appended, "xy");
    assigned = "back";
    expectText(assigned, "back");
}

} // namespace
