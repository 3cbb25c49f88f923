// The writer of material definitions (MTD). A description is text, one statement a
// line ('#' starts a comment line, tokens are separated by blanks):
//   header <byte> <byte> <byte> <byte> <number>   the header chunk's four bytes and number
//   shader <text>                                  the rest of the line
//   description <text>                             the rest of the line
//   dataset [<text>]                               starts a data set
//   param <name> <type> <values> [<v> ...]         a parameter of the current data set;
//                                                  values: u8, s32, f32 (a value chunk of
//                                                  that kind) or none (no value chunk)
//   texmap <name> <int> <int>                      a texture map of the current data set
// Numbers are decimal or 0x hexadecimal. The document is written little-endian by the
// chunk library itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace GWTools {

struct MtdParam {
  enum class Values { kNone, kU8, kS32, kF32 };
  std::string name;
  std::string type;
  Values values = Values::kNone;
  std::vector<double> numbers;
};

struct MtdTexmap {
  std::string name;
  std::int32_t first = 0;
  std::int32_t second = 0;
};

struct MtdDataSet {
  std::string text;
  std::vector<MtdParam> params;
  std::vector<MtdTexmap> texmaps;
};

struct MtdDescription {
  std::uint8_t headerBytes[4] = {0, 0, 0, 0};
  std::uint32_t number = 0;
  std::string shader;
  std::string description;
  std::vector<MtdDataSet> dataSets;
};

// False with a message naming the line when the text is no description.
bool ParseMtdDescription(const std::string& text, MtdDescription* out, std::string* error);
// The document's bytes; false when the library cannot write it.
bool WriteMtd(const MtdDescription& description, std::vector<std::uint8_t>* bytes);
// Parse and write in one step (tests).
std::vector<std::uint8_t> MtdFromText(const std::string& text);

// The program: mtdwrite <description file> <output file>.
int RunMtdWrite(int argc, char** argv);

}  // namespace GWTools
