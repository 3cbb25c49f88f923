// Writers of the three parameter file kinds, byte for byte as the game reads them
// (little-endian):
//   table     header (0x00 file size, 0x04 zero, 0x08 u16 data version, 0x0A u16 row
//             count, 0x0C type name up to 0x30), row table of {id, data offset, name
//             offset} at 0x30, the row bytes, then the row names;
//   paramdef  header (0x00 file size, 0x04 u16 first descriptor offset, 0x08 u16 field
//             count, 0x0A u16 descriptor size as stored, 0x0C type name, 0x2E s16
//             version), the field descriptors, then the descriptions;
//   paramtdf  text lines: list name, value type, then "name,value" per entry;
//   message bank  header (0x00 zero, 0x04 file size, 0x08 u32 1, 0x0C group count, 0x10
//             entry count, 0x14 offset of the text-offset table, 0x18 zero), the id
//             groups of {first entry index, first id, last id} at 0x1C (consecutive ids
//             share a group), the text-offset table (0: no text), then the texts.
// Texts are given in UTF-8 and written in code page 932 (message texts in UTF-16). A description the format
// cannot hold (a text too long for its field, a character without a code page 932
// code) throws ParamWriteError.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace paramgen {

typedef std::vector<std::uint8_t> Bytes;

struct ParamWriteError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The bytes of one row, built value by value from a position that only moves forward
// unless set with At.
class RowBuilder {
 public:
  RowBuilder& At(std::size_t offset);
  RowBuilder& S8(std::int8_t v) { return Raw(&v, 1); }
  RowBuilder& U8(std::uint8_t v) { return Raw(&v, 1); }
  RowBuilder& S16(std::int16_t v) { return Little(static_cast<std::uint16_t>(v), 2); }
  RowBuilder& U16(std::uint16_t v) { return Little(v, 2); }
  RowBuilder& S32(std::int32_t v) { return Little(static_cast<std::uint32_t>(v), 4); }
  RowBuilder& U32(std::uint32_t v) { return Little(v, 4); }
  RowBuilder& F32(float v);
  RowBuilder& Pad(std::size_t count);
  RowBuilder& Raw(const void* bytes, std::size_t count);
  // Grows the row with zero bytes to at least size bytes.
  RowBuilder& Size(std::size_t size);
  const Bytes& Get() const { return bytes_; }

 private:
  RowBuilder& Little(std::uint32_t v, int width);
  Bytes bytes_;
  std::size_t pos_ = 0;
};

struct ParamRow {
  std::uint32_t id = 0;
  std::string name;  // UTF-8
  Bytes data;
};

struct ParamTable {
  std::string typeName;  // at most 35 bytes in code page 932
  std::uint16_t version = 1;
  std::vector<ParamRow> rows;  // written in this order
};

struct ParamdefField {
  std::string displayName;         // at most 63 bytes
  std::string displayType = "s32";  // at most 7 bytes
  std::string format = "%d";        // at most 11 bytes
  std::string internalName;         // at most 31 bytes; ":n" makes a bit field of n bits
  std::string description;          // empty: none
  std::int32_t byteSize = -1;       // -1: the display type's width
  std::uint32_t editFlags = 0;
  float editorValues[3] = {0, 0, 0};
  std::int32_t sortId = 0;
};

struct Paramdef {
  std::string typeName;  // at most 33 bytes
  std::int16_t version = 104;
  std::uint16_t firstDescriptorOffset = 0x30;
  // Distance between descriptors; -1: 176 (version 104 and above) or 172 (below). The
  // stored value of a version-103 file is 64 less.
  std::int32_t descriptorDistance = -1;
  std::vector<ParamdefField> fields;
};

struct ParamtdfEntry {
  std::string name;
  std::string value;
};

struct Paramtdf {
  std::string listName;
  std::string typeName;
  std::vector<ParamtdfEntry> entries;
};

struct MsgEntry {
  std::uint32_t id = 0;
  bool hasText = true;  // false: the entry's offset is 0
  std::string text;     // UTF-8
};

struct MsgBankFile {
  std::vector<MsgEntry> entries;  // any order; ids must differ
};

// The byte width of a display type ("s8" 1 ... "f32" 4; "dummy8" 1; others 4).
std::int32_t ParamTypeWidth(const std::string& displayType);
// UTF-8 to code page 932; throws for text without a code.
std::string ToCodePage932(const std::string& utf8);

Bytes WriteParamTable(const ParamTable& table);
Bytes WriteParamdef(const Paramdef& def);
Bytes WriteParamtdf(const Paramtdf& list);
Bytes WriteMsgBank(const MsgBankFile& bank);

}  // namespace paramgen
