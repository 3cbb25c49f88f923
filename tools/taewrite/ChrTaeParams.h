// The parameter layouts of the character time-act event types, so that tests and sample
// data write events field by field: i int32, h int16, b byte, f float, x a padding byte;
// the block is padded to whole words.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/taewrite/TaeWriter.h"

namespace gwtools {

// The layout of a type, null when the type has none.
const char* ChrTaeLayout(std::int32_t type);
// The parameter words of an event of the type from its fields in order (missing fields
// are 0). Throws std::invalid_argument for a type without a layout or too many fields.
std::vector<std::uint32_t> ChrTaeParams(std::int32_t type, std::initializer_list<double> fields);
std::vector<std::uint32_t> ChrTaeParams(std::int32_t type, const std::vector<double>& fields);
TaeEventDesc ChrTaeEvent(float start, float end, std::int32_t type, std::initializer_list<double> fields);

}  // namespace gwtools
