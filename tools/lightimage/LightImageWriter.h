// Writes light-serialized images ("qVSL" / "QVSL") from records described field by
// field, for tools and tests. Every field is given with its width, so an image of
// either byte order is written value by value; nothing here knows the engine's
// registered layouts.
//
// Placement (the engine's rule): record arrays in file-type order, each at a multiple
// of its type's alignment, zero-filled between; then the pointer table and the 2-, 4-
// and 8-byte tables, each at a multiple of 4; then plain bytes. Pointers are body
// offsets, -1 for none.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace gwtools {

class LightImageWriter {
 public:
  // What a pointer word points at.
  struct Target {
    enum Kind : std::uint8_t { kNone, kRecord, kList, kTable16, kTable32, kTable64, kBytes, kOffset };
    Kind kind = kNone;
    std::uint32_t a = 0;  // record: type; others: the first element's index in its area
    std::uint32_t b = 0;  // record: index; kOffset: a raw body offset in a
  };
  struct Record {
    std::uint32_t type;
    std::uint32_t index;
  };

  // The header words; tests change them to make faulty files.
  struct Header {
    std::uint32_t revision = 1;
    std::uint32_t dataVersion = 1;
    std::uint32_t minReaderVersion = 1;
  };

  // Types in file order (type 0 is the root type).
  std::uint32_t AddType(std::uint32_t recordSize, std::uint32_t alignment = 4);
  Record AddRecord(std::uint32_t type);
  std::uint32_t RecordCount(std::uint32_t type) const;

  void SetU8(Record r, std::uint32_t offset, std::uint8_t v) { Set(r, offset, 1, v); }
  void SetU16(Record r, std::uint32_t offset, std::uint16_t v) { Set(r, offset, 2, v); }
  void SetU32(Record r, std::uint32_t offset, std::uint32_t v) { Set(r, offset, 4, v); }
  void SetU64(Record r, std::uint32_t offset, std::uint64_t v) { Set(r, offset, 8, v); }
  void SetBytes(Record r, std::uint32_t offset, const std::vector<std::uint8_t>& bytes);
  void SetPointer(Record r, std::uint32_t offset, Target target);

  static Target None() { return Target{}; }
  static Target RecordTarget(Record r) { return Target{Target::kRecord, r.type, r.index}; }
  // A raw body offset (for faulty files).
  static Target Offset(std::uint32_t offset) { return Target{Target::kOffset, offset, 0}; }
  // Appends to an area and returns its first element (None for an empty list).
  Target PointerList(const std::vector<Target>& entries);
  Target Values16(const std::vector<std::uint16_t>& values);
  Target Values32(const std::vector<std::uint32_t>& values);
  Target Values64(const std::vector<std::uint64_t>& values);
  Target Bytes(const std::vector<std::uint8_t>& bytes);

  Header& GetHeader() { return header_; }

  // The body offset a target has in the written image.
  std::uint32_t OffsetOf(Target target) const;
  // Bytes before the body (header and extended header).
  std::uint32_t BodyStart() const { return 24 + 4 * (2 * static_cast<std::uint32_t>(types_.size()) + 9); }

  // The whole file.
  std::vector<std::uint8_t> Write(bool littleEndian) const;

 private:
  struct Field {
    std::uint32_t offset;
    std::uint32_t width;
    std::uint64_t value;
    bool isPointer;
    Target target;
  };
  struct Type {
    std::uint32_t recordSize;
    std::uint32_t alignment;
    std::vector<std::vector<Field>> records;
  };
  struct Layout {
    std::vector<std::uint32_t> arrayStart;
    std::uint32_t tableStart[4];
    std::uint32_t bytesStart;
    std::uint32_t bodySize;
  };

  void Set(Record r, std::uint32_t offset, std::uint32_t width, std::uint64_t value);
  // Appends to an area; its first element, or none for no values.
  template <class T>
  static Target Append(std::vector<T>& area, const std::vector<T>& values, Target::Kind kind);
  Layout Place() const;
  std::uint32_t Resolve(const Layout& layout, Target target) const;

  std::vector<Type> types_;
  std::vector<Target> pointers_;
  std::vector<std::uint16_t> table16_;
  std::vector<std::uint32_t> table32_;
  std::vector<std::uint64_t> table64_;
  std::vector<std::uint8_t> bytes_;
  Header header_;
};

}  // namespace gwtools
