// The plain text description that paramgen turns into files. One description holds
// any number of blocks; each block names the file it makes and ends with "end".
// Tokens are separated by blanks; "..." is one token (\" and \\ inside); "#" starts
// a comment outside quotes. Numbers are decimal or 0x hexadecimal, with a sign;
// floats are decimal.
//
//   param <file>                    a parameter table
//     type <type name>
//     version <n>                   data version (default 1)
//     row <id> "<name>" <values>    one row; values, each from the row's current
//                                   position: s8|u8|s16|u16|s32|u32|f32 <number>,
//                                   pad <count>, @<offset>, size <bytes>, hex <digits>
//   end
//
//   paramdef <file>                 a row definition
//     type <type name>
//     version <n>                   default 104
//     distance <bytes>              descriptor distance (default 176, 172 below 104)
//     first <offset>                first descriptor (default 0x30)
//     field <display type> <internal name[:bits]> [name "<text>"] [format "<text>"]
//           [desc "<text>"] [size <bytes>] [sort <id>] [flags <bits>]
//           [values <min> <max> <step>]
//   end
//
//   paramtdf <file>                 a list of named values
//     list <list name>
//     type <value type>
//     entry "<name>" <value>
//   end
//
//   msgbank <file>                  a message bank
//     text <id> "<text>"            the text of an id
//     empty <id>                    an id whose entry holds no text
//   end
#pragma once

#include <string>
#include <vector>

#include "tools/paramgen/ParamWriter.h"

namespace paramgen {

struct OutputFile {
  std::string name;
  Bytes bytes;
};

// Throws ParamWriteError with the line number for a description it cannot follow.
std::vector<OutputFile> BuildFromDescription(const std::string& text);

}  // namespace paramgen
