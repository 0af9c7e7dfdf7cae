// SPDX-License-Identifier: BSL-1.0
#include "ParameterRow.hpp"

namespace PlugKit {

// Copies one constant table row into a parameter record: the plain fields are overwritten
// unconditionally, the designation and scale points only when the row carries them.
void d_initParameter(const ParameterRow& row, Parameter& parameter) {
    parameter.hints = row.hints;
    parameter.name = row.name;
    parameter.shortName = row.shortName;
    parameter.symbol = row.symbol;
    parameter.unit = row.unit;
    parameter.ranges = row.ranges;
    if (row.designation != kParameterDesignationNull)
        parameter.designation = row.designation;
    if (row.scalePointCount == 0)
        return;
    // Filled as a local and moved in last, so an array allocation that throws leaves the record's
    // earlier enumeration untouched.
    ParameterEnumeration enumeration;
    enumeration.points = std::make_unique<ParameterScalePoint[]>(row.scalePointCount);
    for (uint8_t i = 0; i < row.scalePointCount; ++i)
        enumeration.points[i] = {row.scalePoints[i].value, String(row.scalePoints[i].label)};
    enumeration.count = row.scalePointCount;
    parameter.enumeration = std::move(enumeration);
}

} // namespace PlugKit
