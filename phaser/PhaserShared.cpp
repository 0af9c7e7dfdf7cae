// SPDX-License-Identifier: BSL-1.0
#include "PhaserShared.hpp"

#include "Diagnostics.hpp"
#include "ParameterRow.hpp"
#include "PhaserDsp.hpp"

#include <iterator>

namespace PhaserShared {

namespace {

using PlugKit::ParameterRanges;
namespace dsp = OrvelPhaserDsp;

constexpr uint32_t kToggle = PlugKit::kParameterIsToggle;
constexpr uint32_t kInteger = PlugKit::kParameterIsAutomatable | PlugKit::kParameterIsInteger;
constexpr uint32_t kLogarithmic =
    PlugKit::kParameterIsAutomatable | PlugKit::kParameterIsLogarithmic;

// Rows stand in DSP parameter index order, since findRow and initPhaserParameter use the index
// directly as the subscript. Ranges come from the DSP's own limits, so the two cannot drift apart;
// only the meter, which has no entry taken from there, spells out its default 0, minimum 0 and
// maximum 1.
constexpr PlugKit::ParameterRow kTable[] = {
    {"Bypass", "", "bypass", "", dsp::kParameterLimits[dsp::kBypass], kToggle},
    {"Color", "", "color", "", dsp::kParameterLimits[dsp::kColor], kToggle},
    {"Feedback depth", "", "feedback_depth", "%", dsp::kParameterLimits[dsp::kFeedbackDepth],
     kInteger},
    {"Feedback bass cut", "Fb bass cut", "feedback_hpf_cutoff", "Hz",
     dsp::kParameterLimits[dsp::kFeedbackHpfCutoff], kLogarithmic},
    {"Dry/wet mix", "", "mix", "%", dsp::kParameterLimits[dsp::kMix], kInteger},
    {"Bypass meter", "", "bypass_meter", "", {0.0f, 0.0f, 1.0f}, PlugKit::kParameterIsAutomatable},
};

constexpr uint32_t kRowCount = static_cast<uint32_t>(std::size(kTable));
// Catches a missing or extra row, but not two rows swapped. With six rows, NumActives is 5 and the
// meter sits at index 5.
static_assert(kRowCount == OrvelPhaserDsp::NumActives + 1,
              "one row per active DSP parameter, then one for the meter");

// The index is unsigned, so one comparison covers both ends. Unlike isActiveIndex, this accepts
// the meter's index.
const PlugKit::ParameterRow* findRow(uint32_t index) noexcept {
    return index < kRowCount ? &kTable[index] : nullptr;
}

// The member pointer picks the column, so the text accessors share one bounds check. Null means no
// such row; an empty string means the row leaves that text blank.
const char* text(uint32_t index, const char* PlugKit::ParameterRow::*column) noexcept {
    const PlugKit::ParameterRow* row = findRow(index);
    return row != nullptr ? row->*column : nullptr;
}

// Whether the row's hints hold every bit of hint.
bool flag(uint32_t index, uint32_t hint) noexcept {
    const PlugKit::ParameterRow* row = findRow(index);
    // Comparing with hint, not with zero, keeps a hint of several bits from matching on only some
    // of them.
    return row != nullptr && (row->hints & hint) == hint;
}

} // namespace

const char* parameterName(uint32_t index) noexcept {
    return text(index, &PlugKit::ParameterRow::name);
}

// Empty, not null, for every row except the feedback bass cut.
const char* parameterShortName(uint32_t index) noexcept {
    return text(index, &PlugKit::ParameterRow::shortName);
}

const char* parameterSymbol(uint32_t index) noexcept {
    return text(index, &PlugKit::ParameterRow::symbol);
}

const char* parameterUnit(uint32_t index) noexcept {
    return text(index, &PlugKit::ParameterRow::unit);
}

const ParameterRanges* parameterRange(uint32_t index) noexcept {
    const PlugKit::ParameterRow* row = findRow(index);
    return row != nullptr ? &row->ranges : nullptr;
}

bool parameterIsTrigger(uint32_t index) noexcept {
    return flag(index, PlugKit::kParameterIsTrigger);
}

bool parameterIsBoolean(uint32_t index) noexcept {
    return flag(index, PlugKit::kParameterIsBoolean);
}

bool parameterIsInteger(uint32_t index) noexcept {
    return flag(index, PlugKit::kParameterIsInteger);
}

bool parameterIsLogarithmic(uint32_t index) noexcept {
    return flag(index, PlugKit::kParameterIsLogarithmic);
}

void reportInactiveIndex(uint32_t index) noexcept {
    // Must stay the same condition as in isActiveIndex, or a rejected index could pass here
    // unreported.
    PLUGKIT_CHECK(index < OrvelPhaserDsp::NumActives);
}

// The meter's index 5 is turned away here although it has a row. Indices that pass are below
// kRowCount, so the table is read without findRow.
void initPhaserParameter(uint32_t index, PlugKit::Parameter& parameter) noexcept {
    if (!isActiveIndex(index))
        return;
    // The framework's own bypass record: hosts map its symbol and designation
    // to their bypass control, so the table row's texts do not apply.
    if (index == kBypassIndex)
        PlugKit::d_initParameter(PlugKit::kBypassParameterRow, parameter);
    else
        PlugKit::d_initParameter(kTable[index], parameter);
}

} // namespace PhaserShared
