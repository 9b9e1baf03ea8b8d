// Running a simulation in a test and reading its transcript.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "table/TableSceneSimulation.h"

namespace varnok {

// Runs a simulation into a string stream and returns its result, passing on the written text,
// which Lines splits at newlines. The output pointer may be null when only the result matters.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline SimulationResult Simulate(const SimulationOptions& options, std::string* output = nullptr) {
    std::ostringstream out;
    SimulationResult result = RunSimulation(options, out);
    if (output) *output = out.str();
    return result;
}

}  // namespace varnok
