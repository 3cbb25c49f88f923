// Writes a stored parameter block of the effects library from a text description, one
// item a line ('#' starts a comment):
//
//   block KIND [word4=W] [size=N]   the header; size pads the block to at least N bytes
//   record TYPE KEY... [base=B range=R] [external=I]
//                                   an entry of the record table
//   embedded OFFSET TYPE KEY... [base=B range=R] [external=I]
//                                   the embedded record at that byte offset
//   word OFFSET VALUE               a 32-bit word of the fixed fields (integer or float)
//   offset FIELD VALUE              overwrite a stored offset: FIELD is "data", "table",
//                                   or "record N" (its data offset), for damaged blocks
//
// A KEY is "time:value" (step and linear types), "time:value:start:end" (eased types) or,
// for the constant types, the one value; type 28 takes none. Offsets in the stored block
// are bytes from its start: the fixed fields (up to the kind's last embedded record or
// run-time word), then the record table, then the data area with every record's words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace GWTools {

bool WriteParamBlock(const std::string& description, std::vector<std::uint8_t>* bytes, std::string* error);

}  // namespace GWTools
