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

struct TableRow {
    const char* name;
    const char* shortName;
    const char* symbol;
    const char* unit;
    ParameterRanges range;
    bool isBoolean;
    bool isInteger;
    bool isLogarithmic;
    bool isTrigger;
};

constexpr TableRow kTable[] = {
    {"Bypass", "", "bypass", "", dsp::kParameterLimits[dsp::kBypass], true, true, false, false},
    {"Color", "", "color", "", dsp::kParameterLimits[dsp::kColor], true, true, false, false},
    {"Feedback depth", "", "feedback_depth", "%", dsp::kParameterLimits[dsp::kFeedbackDepth], false,
     true, false, false},
    {"Feedback bass cut", "Fb bass cut", "feedback_hpf_cutoff", "Hz",
     dsp::kParameterLimits[dsp::kFeedbackHpfCutoff], false, false, true, false},
    {"Dry/wet mix", "", "mix", "%", dsp::kParameterLimits[dsp::kMix], false, true, false, false},
    {"Bypass meter", "", "bypass_meter", "", {0.0f, 0.0f, 1.0f}, false, false, false, false},
};

constexpr uint32_t kRowCount = static_cast<uint32_t>(std::size(kTable));
static_assert(kRowCount == OrvelPhaserDsp::NumActives + 1,
              "one row per active DSP parameter, then one for the meter");

const TableRow* findRow(uint32_t index) noexcept {
    return index < kRowCount ? &kTable[index] : nullptr;
}

const char* text(uint32_t index, const char* TableRow::*column) noexcept {
    const TableRow* row = findRow(index);
    return row != nullptr ? row->*column : nullptr;
}

bool flag(uint32_t index, bool TableRow::*column) noexcept {
    const TableRow* row = findRow(index);
    return row != nullptr && row->*column;
}

void initTableParameter(uint32_t index, PlugKit::Parameter& parameter) noexcept {
    parameter.name = parameterName(index);
    parameter.shortName = parameterShortName(index);
    parameter.symbol = parameterSymbol(index);
    parameter.unit = parameterUnit(index);
    parameter.hints = PlugKit::kParameterIsAutomatable;
    parameter.ranges = *parameterRange(index);
    if (parameterIsTrigger(index))
        parameter.hints |= PlugKit::kParameterIsTrigger;
    if (parameterIsBoolean(index))
        parameter.hints |= PlugKit::kParameterIsBoolean;
    if (parameterIsInteger(index))
        parameter.hints |= PlugKit::kParameterIsInteger;
    if (parameterIsLogarithmic(index))
        parameter.hints |= PlugKit::kParameterIsLogarithmic;
}

} // namespace

const char* parameterName(uint32_t index) noexcept {
    return text(index, &TableRow::name);
}

const char* parameterShortName(uint32_t index) noexcept {
    return text(index, &TableRow::shortName);
}

const char* parameterSymbol(uint32_t index) noexcept {
    return text(index, &TableRow::symbol);
}

const char* parameterUnit(uint32_t index) noexcept {
    return text(index, &TableRow::unit);
}

const ParameterRanges* parameterRange(uint32_t index) noexcept {
    const TableRow* row = findRow(index);
    return row != nullptr ? &row->range : nullptr;
}

bool parameterIsTrigger(uint32_t index) noexcept {
    return flag(index, &TableRow::isTrigger);
}

bool parameterIsBoolean(uint32_t index) noexcept {
    return flag(index, &TableRow::isBoolean);
}

bool parameterIsInteger(uint32_t index) noexcept {
    return flag(index, &TableRow::isInteger);
}

bool parameterIsLogarithmic(uint32_t index) noexcept {
    return flag(index, &TableRow::isLogarithmic);
}

void reportInactiveIndex(uint32_t index) noexcept {
    PLUGKIT_CHECK(index < OrvelPhaserDsp::NumActives);
}

void initPhaserParameter(uint32_t index, PlugKit::Parameter& parameter) noexcept {
    if (!isActiveIndex(index))
        return;
    // The framework's own bypass record: hosts map its symbol and designation
    // to their bypass control, so the table row's texts do not apply.
    if (index == kBypassIndex)
        PlugKit::d_initParameter(PlugKit::kBypassParameterRow, parameter);
    else
        initTableParameter(index, parameter);
}

} // namespace PhaserShared
