/*
 * Turns event descriptions into three little-endian binary layouts. Each writer reserves a zeroed
 * header, appends its tables of fixed-size records, gathers texts in a separate string block that
 * goes last, and finally patches counts and table positions into the header. Positions in the
 * header count from the start of the output, while those inside records count from the start of
 * the table or block they refer to. Records are tied together by order alone, so passes over the
 * same list must visit and skip the same items. EmevdArgs builds argument bytes in the same byte
 * order, in a buffer of its own.
 */
#include "tools/emevdasm/EmevdWriter.h"

#include <cstring>

namespace gwtools {
namespace {

// Growing output buffer. Values are split by shifts, so the byte order is little-endian whatever
// the host's is.
class Out {
 public:
  std::vector<std::uint8_t> bytes;
  std::size_t Size() const { return bytes.size(); }
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void Zeros(std::size_t n) { bytes.insert(bytes.end(), n, 0); }
  void Align(std::size_t a) {
    while (bytes.size() % a) bytes.push_back(0);
  }
  // Overwrites four bytes in place and never grows the buffer, so at + 3 must already lie inside
  // it. The writers meet this by reserving the header first.
  void PatchU32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  void PatchI32(std::size_t at, std::int32_t v) { PatchU32(at, static_cast<std::uint32_t>(v)); }
};

// A string block of zero-terminated UTF-16 texts; Add answers the text's byte offset.
class Strings {
 public:
  // The offset is in bytes, not characters: after "AB" at 0 the next text starts at 6, four bytes
  // of text plus two of terminator. Equal texts are stored again each time, and an empty text
  // still takes its terminator, so Empty() is false after any Add.
  std::int32_t Add(const std::u16string& text) {
    const std::int32_t at = static_cast<std::int32_t>(bytes_.size());
    for (char16_t c : text) {
      bytes_.push_back(static_cast<std::uint8_t>(c & 0xFF));
      bytes_.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    bytes_.push_back(0);
    bytes_.push_back(0);
    return at;
  }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  bool Empty() const { return bytes_.empty(); }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace

std::vector<std::uint8_t> WriteEmevd(const EmevdFileDesc& file) {
  constexpr std::size_t kHeader = 80;
  Out out;
  // Reserving the header before anything else makes out.Size() a position from the start of the
  // output.
  out.Zeros(kHeader);
  std::memcpy(out.bytes.data(), "EVD\0", 4);

  std::size_t instructionCount = 0, parameterCount = 0, layerCount = 0;
  bool anyArgs = false;
  for (const EmevdEventDesc& e : file.events) {
    instructionCount += e.instructions.size();
    parameterCount += e.parameters.size();
    for (const EmevdInstructionDesc& i : e.instructions) {
      if (i.hasLayer) ++layerCount;
      if (!i.args.empty()) anyArgs = true;
    }
  }
  Strings strings;
  std::vector<std::int32_t> linkNames;
  for (const std::u16string& link : file.links) linkNames.push_back(strings.Add(link));

  // The argument block: each instruction's bytes at a 4-byte aligned offset.
  std::vector<std::uint8_t> argBlock;
  // One entry per instruction in walk order, read back by the running index n below. Arguments of
  // 5 and then 4 bytes get offsets 0 and 8; the padding is not counted in the size the instruction
  // record stores.
  std::vector<std::int32_t> argOffsets;
  for (const EmevdEventDesc& e : file.events) {
    for (const EmevdInstructionDesc& i : e.instructions) {
      while (argBlock.size() % 4) argBlock.push_back(0);
      argOffsets.push_back(static_cast<std::int32_t>(argBlock.size()));
      argBlock.insert(argBlock.end(), i.args.begin(), i.args.end());
    }
  }
  while (argBlock.size() % 4) argBlock.push_back(0);

  // The positions are worked out before the tables are written, so each factor must equal the
  // bytes its loop emits per record. With 2 events and 3 instructions the tables start at 80, 80 +
  // 56 = 136 and 136 + 72 = 208. A field added to a record needs its factor changed too, here and
  // in the relative offsets below.
  const std::size_t eventTable = out.Size();
  const std::size_t instructionTable = eventTable + 28 * file.events.size();
  const std::size_t parameterTable = instructionTable + 24 * instructionCount;
  const std::size_t layerTable = parameterTable + 20 * parameterCount;
  const std::size_t linkTable = layerTable + 8 * layerCount;
  const std::size_t argumentBlock = linkTable + 4 * file.links.size();
  const std::size_t stringBlock = argumentBlock + (anyArgs ? argBlock.size() : 0);

  // Records written by earlier events. If the first event has 2 instructions, the second one's
  // start at 24 * 2 = 48 within the instruction table; an event with none stores -1.
  std::size_t firstInstruction = 0, firstParameter = 0;
  for (const EmevdEventDesc& e : file.events) {
    out.U32(e.id);
    out.U32(static_cast<std::uint32_t>(e.instructions.size()));
    out.I32(e.instructions.empty() ? -1 : static_cast<std::int32_t>(24 * firstInstruction));
    out.U32(static_cast<std::uint32_t>(e.parameters.size()));
    out.I32(e.parameters.empty() ? -1 : static_cast<std::int32_t>(20 * firstParameter));
    out.I32(e.restart);
    out.U32(0);
    firstInstruction += e.instructions.size();
    firstParameter += e.parameters.size();
  }
  std::size_t n = 0, layer = 0;
  for (const EmevdEventDesc& e : file.events) {
    for (const EmevdInstructionDesc& i : e.instructions) {
      out.I32(i.bank);
      out.I32(i.index);
      out.U32(static_cast<std::uint32_t>(i.args.size()));
      out.I32(anyArgs ? argOffsets[n] : 0);
      // The counter moves only for instructions with a layer, which matches the skip in the layer
      // loop below. If only the first and third have one, they store 0, -1 and 8.
      out.I32(i.hasLayer ? static_cast<std::int32_t>(8 * layer++) : -1);
      out.U32(0);
      ++n;
    }
  }
  for (const EmevdEventDesc& e : file.events) {
    for (const EmevdParameterDesc& p : e.parameters) {
      out.I32(p.instruction);
      out.U32(p.target);
      out.U32(p.source);
      out.U32(p.count);
      out.U32(0);
    }
  }
  for (const EmevdEventDesc& e : file.events) {
    for (const EmevdInstructionDesc& i : e.instructions) {
      if (!i.hasLayer) continue;
      out.I32(i.layer[0]);
      out.I32(i.layer[1]);
    }
  }
  // Each link entry is the byte offset of its name in the string block.
  for (std::int32_t name : linkNames) out.I32(name);
  if (anyArgs) out.bytes.insert(out.bytes.end(), argBlock.begin(), argBlock.end());
  out.bytes.insert(out.bytes.end(), strings.Bytes().begin(), strings.Bytes().end());

  // The total size is known only once the string block has been appended.
  out.PatchU32(0x0C, static_cast<std::uint32_t>(out.Size()));
  out.PatchU32(0x10, static_cast<std::uint32_t>(file.events.size()));
  out.PatchU32(0x14, static_cast<std::uint32_t>(eventTable));
  out.PatchU32(0x18, static_cast<std::uint32_t>(instructionCount));
  out.PatchU32(0x1C, static_cast<std::uint32_t>(instructionTable));
  out.PatchU32(0x28, static_cast<std::uint32_t>(layerCount));
  out.PatchU32(0x2C, static_cast<std::uint32_t>(layerTable));
  out.PatchU32(0x30, static_cast<std::uint32_t>(parameterCount));
  out.PatchU32(0x34, static_cast<std::uint32_t>(parameterTable));
  out.PatchU32(0x38, static_cast<std::uint32_t>(file.links.size()));
  out.PatchU32(0x3C, static_cast<std::uint32_t>(linkTable));
  // A missing argument or string block is marked by -1, whereas the table positions above are
  // stored even when their count is zero.
  out.PatchI32(0x44, anyArgs ? static_cast<std::int32_t>(argumentBlock) : -1);
  out.PatchU32(0x48, static_cast<std::uint32_t>(strings.Bytes().size()));
  out.PatchI32(0x4C, strings.Empty() ? -1 : static_cast<std::int32_t>(stringBlock));
  return out.bytes;
}

// Tables are measured with out.Size() as they are reached, so no sizes are computed ahead. Texts
// are added while the records are written, which puts event names first in the string block, then
// layer texts, then the texts of the second keys.
std::vector<std::uint8_t> WriteEmeld(const EmevdFileDesc& file) {
  constexpr std::size_t kHeader = 0x30;
  Out out;
  out.Zeros(kHeader);
  std::memcpy(out.bytes.data(), "ELD\0", 4);
  Strings strings;
  std::size_t named = 0, subCount = 0;
  // Must use the same test as the skip in the event loop, or the header count would differ from
  // the records written.
  for (const EmevdEventDesc& e : file.events) named += e.name.empty() ? 0 : 1;
  for (const EmevdFileDesc::LayerName& l : file.layerNames) subCount += l.subs.size();

  const std::size_t eventTable = out.Size();
  for (const EmevdEventDesc& e : file.events) {
    if (e.name.empty()) continue;
    out.U32(e.id);
    out.I32(strings.Add(e.name));
    out.U32(0);
  }
  const std::size_t layerTable = out.Size();
  std::size_t sub = 0;
  for (const EmevdFileDesc::LayerName& l : file.layerNames) {
    out.I32(l.first);
    out.U32(static_cast<std::uint32_t>(l.subs.size()));
    // Byte offset into the table of second keys, which is written later in the same layer order.
    // Layers with 2 and 1 of them store 0 and 24.
    out.I32(l.subs.empty() ? -1 : static_cast<std::int32_t>(12 * sub));
    out.I32(strings.Add(l.text));
    out.U32(0);
    sub += l.subs.size();
  }
  const std::size_t subTable = out.Size();
  for (const EmevdFileDesc::LayerName& l : file.layerNames) {
    for (const auto& s : l.subs) {
      out.I32(s.first);
      out.I32(strings.Add(s.second));
      out.U32(0);
    }
  }
  const std::size_t stringBlock = out.Size();
  out.bytes.insert(out.bytes.end(), strings.Bytes().begin(), strings.Bytes().end());
  out.PatchU32(0x10, static_cast<std::uint32_t>(named));
  // An absent table or string block has position 0 in this header, while an empty list inside a
  // record is marked by -1.
  out.PatchU32(0x14, named ? static_cast<std::uint32_t>(eventTable) : 0);
  out.PatchU32(0x18, static_cast<std::uint32_t>(file.layerNames.size()));
  out.PatchU32(0x1C, file.layerNames.empty() ? 0 : static_cast<std::uint32_t>(layerTable));
  out.PatchU32(0x20, static_cast<std::uint32_t>(subCount));
  out.PatchU32(0x24, subCount ? static_cast<std::uint32_t>(subTable) : 0);
  out.PatchU32(0x2C, strings.Empty() ? 0 : static_cast<std::uint32_t>(stringBlock));
  return out.bytes;
}

std::vector<std::uint8_t> WriteEmedf(const EmedfDesc& defs) {
  constexpr std::size_t kHeader = 0x5C;
  Out out;
  out.Zeros(kHeader);
  std::memcpy(out.bytes.data(), "EDF\0", 4);
  Strings strings;
  std::size_t instructions = 0;
  for (const EmedfDesc::Category& c : defs.categories) instructions += c.instructions.size();
  const std::size_t categoryTable = out.Size();
  std::size_t first = 0;
  for (const EmedfDesc::Category& c : defs.categories) {
    out.I32(c.bank);
    out.U32(static_cast<std::uint32_t>(c.instructions.size()));
    // Categories with 3, 0 and 2 instructions store 0, -1 and 60, as an instruction record is 20
    // bytes long.
    out.I32(c.instructions.empty() ? -1 : static_cast<std::int32_t>(20 * first));
    out.I32(strings.Add(c.name));
    out.U32(0);
    first += c.instructions.size();
  }
  const std::size_t instructionTable = out.Size();
  for (const EmedfDesc::Category& c : defs.categories) {
    for (const EmedfDesc::Instruction& i : c.instructions) {
      out.I32(i.index);
      out.U32(0);
      out.I32(-1);
      out.I32(strings.Add(i.name));
      out.U32(0);
    }
  }
  const std::size_t stringBlock = out.Size();
  out.bytes.insert(out.bytes.end(), strings.Bytes().begin(), strings.Bytes().end());
  out.PatchU32(0x10, static_cast<std::uint32_t>(defs.categories.size()));
  out.PatchU32(0x14, defs.categories.empty() ? 0 : static_cast<std::uint32_t>(categoryTable));
  out.PatchU32(0x18, static_cast<std::uint32_t>(instructions));
  out.PatchU32(0x1C, instructions ? static_cast<std::uint32_t>(instructionTable) : 0);
  out.PatchU32(0x54, strings.Empty() ? 0 : static_cast<std::uint32_t>(stringBlock));
  out.PatchI32(0x58, -1);
  return out.bytes;
}

// Appends the low width bytes, lowest first: 500 with width 2 gives F4 01, and higher bits are
// dropped. The width must not exceed 4, since shifting a 32-bit value by 32 or more is undefined.
EmevdArgs& EmevdArgs::Put(std::uint32_t v, int width) {
  for (int i = 0; i < width; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  return *this;
}

// Copying the bits keeps the float's exact representation, where a cast would convert its value:
// 1.0f gives 00 00 80 3F.
EmevdArgs& EmevdArgs::F32(float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return Put(bits, 4);
}

// Pads with zeros up to the next multiple, so 5 bytes become 8 for an alignment of 4 and 8 stay 8.
// The first test keeps an alignment of 0 from dividing by zero and makes it a no-op.
EmevdArgs& EmevdArgs::Pad(std::size_t alignment) {
  while (alignment && bytes_.size() % alignment) bytes_.push_back(0);
  return *this;
}

}  // namespace gwtools
