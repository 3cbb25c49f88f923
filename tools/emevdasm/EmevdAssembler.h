// The event-file assembler: a small text form of an event script, from which the writer
// (EmevdWriter.h) makes the EMEVD, its EMELD (event and layer names) and the EMEDF
// (categories and instructions of the row table below).
//
//   # a comment; blank lines are skipped
//   link m10_00_00_00                    a linked file, by name
//   layername 1 "Room" 2 "North"         layer names: a first key and its text, then
//                                        second keys with their texts
//   event 11000 restart=1 name="Door"    starts an event (restart behaviour, EMELD name)
//   3[0] g=1 mode=1 r=0 flag=500         an instruction: bank[index], then its fields
//   2000[0] slot=0 event=50 ints=5,6     ints= appends int32 values, raw= hex bytes
//   7[3] raw=0100ff00 layer=1:2          a row outside the table takes raw bytes only
//   4[2] g=0 chr=5000 size=3             size= cuts (or pads with zeros) the arguments
//                                        to that many bytes, after everything else
//   param 1 4 0 4                        a parameter record: instruction, target,
//                                        source, byte count
//
// Each table row names its fields with their offsets and widths; the row's arguments are
// that record, zero where a field is not given. Later rows extend the table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/emevdasm/EmevdWriter.h"

namespace gwtools {

struct EmevdRowField {
  const char* name;
  char type;  // 'b' signed byte, 'B' byte, 'h' int16, 'i' int32, 'f' float
  std::uint32_t offset;
};

struct EmevdRowLayout {
  std::int32_t bank;
  std::int32_t index;
  const char* name;  // the instruction's name in the definitions file
  std::vector<EmevdRowField> fields;
};

// The rows the assembler knows, by bank and index; and the banks' names.
const std::vector<EmevdRowLayout>& EmevdRowTable();
const char* EmevdBankName(std::int32_t bank);

// Assembles the text; false with a message naming the line on a fault.
bool AssembleEmevd(const std::string& text, EmevdFileDesc* out, std::string* error);
// The definitions file of the row table.
EmedfDesc EmevdRowDefinitions();

}  // namespace gwtools
