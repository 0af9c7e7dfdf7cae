// SPDX-License-Identifier: BSL-1.0
#include "Controls.hpp"

#include "RenderError.hpp"

#include <algorithm>
#include <cmath>

namespace OrvelRender {

namespace {

using OrvelHost::PortInfo;
using OrvelHost::PortKind;

bool accepts(const PortInfo& port, float value) {
    if (port.toggled) {
        return value == port.minimum || value == port.maximum;
    }
    const bool whole = !port.integer || value == std::floor(value);
    return whole && value >= port.minimum && value <= port.maximum;
}

std::string controlList(const std::vector<PortInfo>& ports) {
    std::string list;
    for (const PortInfo& port : ports) {
        if (port.kind == PortKind::ControlInput) {
            list += (list.empty() ? "" : ", ") + port.symbol + " (" + describeRange(port) + ")";
        }
    }
    return list;
}

} // namespace

std::string describeRange(const PortInfo& port) {
    if (port.toggled) {
        return numberText(port.minimum) + " or " + numberText(port.maximum);
    }
    return std::string(port.integer ? "a whole number" : "a number") + " from " +
           numberText(port.minimum) + " to " + numberText(port.maximum);
}

std::vector<float> controlValues(const std::vector<PortInfo>& ports,
                                 const std::vector<ControlSetting>& requests) {
    std::vector<float> values(ports.size(), 0.0f);
    for (const PortInfo& port : ports) {
        values[port.index] = port.defaultValue;
    }
    for (const ControlSetting& request : requests) {
        const auto port = std::find_if(ports.begin(), ports.end(), [&](const PortInfo& p) {
            return p.kind == PortKind::ControlInput && p.symbol == request.symbol;
        });
        if (port == ports.end()) {
            throw UsageError("unknown control '" + request.symbol +
                             "'; the controls are: " + controlList(ports));
        }
        if (!accepts(*port, request.value)) {
            throw UsageError("control '" + request.symbol + "' takes " + describeRange(*port) +
                             ", got " + numberText(request.value));
        }
        values[port->index] = request.value;
    }
    return values;
}

std::string controlTable(const std::vector<PortInfo>& ports) {
    std::string table;
    for (const PortInfo& port : ports) {
        if (port.kind != PortKind::ControlInput) {
            continue;
        }
        std::string symbol = port.symbol;
        symbol.resize(std::max<size_t>(symbol.size() + 2, 22), ' ');
        std::string range = describeRange(port);
        range.resize(std::max<size_t>(range.size() + 2, 34), ' ');
        table += symbol + range + "default " + numberText(port.defaultValue) + "\n";
    }
    return table;
}

} // namespace OrvelRender
