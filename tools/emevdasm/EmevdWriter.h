// The writer of the event files: event scripts (EMEVD), their event names (EMELD) and
// the instruction definitions (EMEDF), all little-endian, from plain descriptions. Tests,
// fuzz seeds, the sample data and the assembler (EmevdAssembler.h) all write through it.
//
// EMEVD layout written: the 80-byte header, the event records, the instruction records,
// the parameter records, the layer entries, the linked-file table, the argument block
// (each instruction's arguments at a 4-byte aligned offset) and the UTF-16 string block.
// A file with no arguments has argument block offset -1, one without strings -1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gwtools {

struct EmevdInstructionDesc {
  std::int32_t bank = 0;
  std::int32_t index = 0;
  std::vector<std::uint8_t> args;
  bool hasLayer = false;
  std::int32_t layer[2] = {0, 0};
};

struct EmevdParameterDesc {
  std::int32_t instruction = 0;  // within the event
  std::uint32_t target = 0;      // byte offset in the instruction's arguments
  std::uint32_t source = 0;      // byte offset in the instance's parameter block
  std::uint32_t count = 0;
};

struct EmevdEventDesc {
  std::uint32_t id = 0;
  std::int32_t restart = 0;  // the restart-behaviour field (digit 0: 0 none, 1 restart, 2 end)
  std::u16string name;       // for the names file; empty: no entry
  std::vector<EmevdInstructionDesc> instructions;
  std::vector<EmevdParameterDesc> parameters;
};

struct EmevdFileDesc {
  std::vector<EmevdEventDesc> events;
  std::vector<std::u16string> links;  // linked files, by name
  // Layer names for the names file: (first key, text) and (first key, second key, text).
  struct LayerName {
    std::int32_t first = 0;
    std::u16string text;
    std::vector<std::pair<std::int32_t, std::u16string>> subs;
  };
  std::vector<LayerName> layerNames;
};

// The instruction definitions: categories (banks) with their instructions' names.
struct EmedfDesc {
  struct Instruction {
    std::int32_t index = 0;
    std::u16string name;
  };
  struct Category {
    std::int32_t bank = 0;
    std::u16string name;
    std::vector<Instruction> instructions;
  };
  std::vector<Category> categories;
};

std::vector<std::uint8_t> WriteEmevd(const EmevdFileDesc& file);
std::vector<std::uint8_t> WriteEmeld(const EmevdFileDesc& file);
std::vector<std::uint8_t> WriteEmedf(const EmedfDesc& defs);

// Little-endian argument packing for descriptions written in code.
class EmevdArgs {
 public:
  EmevdArgs& I8(std::int32_t v) { return Put(static_cast<std::uint32_t>(v), 1); }
  EmevdArgs& U8(std::uint32_t v) { return Put(v, 1); }
  EmevdArgs& I16(std::int32_t v) { return Put(static_cast<std::uint32_t>(v), 2); }
  EmevdArgs& I32(std::int32_t v) { return Put(static_cast<std::uint32_t>(v), 4); }
  EmevdArgs& U32(std::uint32_t v) { return Put(v, 4); }
  EmevdArgs& F32(float v);
  EmevdArgs& Pad(std::size_t alignment);
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  EmevdArgs& Put(std::uint32_t v, int width);
  std::vector<std::uint8_t> bytes_;
};

}  // namespace gwtools
