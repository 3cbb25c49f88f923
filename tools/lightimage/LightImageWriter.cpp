#include "tools/lightimage/LightImageWriter.h"

#include <stdexcept>

namespace gwtools {

namespace {

std::uint32_t AlignUp(std::uint32_t v, std::uint32_t a) { return (v + a - 1) / a * a; }

// Appends the value's width bytes in the chosen order.
void Emit(std::vector<std::uint8_t>& out, std::uint64_t value, std::uint32_t width, bool littleEndian) {
  for (std::uint32_t i = 0; i < width; ++i) {
    const std::uint32_t shift = 8 * (littleEndian ? i : width - 1 - i);
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

void Store(std::vector<std::uint8_t>& out, std::size_t at, std::uint64_t value, std::uint32_t width,
           bool littleEndian) {
  for (std::uint32_t i = 0; i < width; ++i) {
    const std::uint32_t shift = 8 * (littleEndian ? i : width - 1 - i);
    out.at(at + i) = static_cast<std::uint8_t>(value >> shift);
  }
}

}  // namespace

template <class T>
LightImageWriter::Target LightImageWriter::Append(std::vector<T>& area, const std::vector<T>& values,
                                                  Target::Kind kind) {
  if (values.empty()) return None();
  const Target first{kind, static_cast<std::uint32_t>(area.size()), 0};
  area.insert(area.end(), values.begin(), values.end());
  return first;
}

std::uint32_t LightImageWriter::AddType(std::uint32_t recordSize, std::uint32_t alignment) {
  types_.push_back(Type{recordSize, alignment ? alignment : 4, {}});
  return static_cast<std::uint32_t>(types_.size() - 1);
}

LightImageWriter::Record LightImageWriter::AddRecord(std::uint32_t type) {
  types_.at(type).records.emplace_back();
  return Record{type, static_cast<std::uint32_t>(types_[type].records.size() - 1)};
}

std::uint32_t LightImageWriter::RecordCount(std::uint32_t type) const {
  return static_cast<std::uint32_t>(types_.at(type).records.size());
}

void LightImageWriter::Set(Record r, std::uint32_t offset, std::uint32_t width, std::uint64_t value) {
  Type& t = types_.at(r.type);
  if (offset + width > t.recordSize) throw std::out_of_range("field outside its record");
  t.records.at(r.index).push_back(Field{offset, width, value, false, {}});
}

void LightImageWriter::SetBytes(Record r, std::uint32_t offset, const std::vector<std::uint8_t>& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) SetU8(r, offset + static_cast<std::uint32_t>(i), bytes[i]);
}

void LightImageWriter::SetPointer(Record r, std::uint32_t offset, Target target) {
  Type& t = types_.at(r.type);
  if (offset + 4 > t.recordSize) throw std::out_of_range("pointer outside its record");
  t.records.at(r.index).push_back(Field{offset, 4, 0, true, target});
}

LightImageWriter::Target LightImageWriter::PointerList(const std::vector<Target>& entries) {
  return Append(pointers_, entries, Target::kList);
}
LightImageWriter::Target LightImageWriter::Values16(const std::vector<std::uint16_t>& values) {
  return Append(table16_, values, Target::kTable16);
}
LightImageWriter::Target LightImageWriter::Values32(const std::vector<std::uint32_t>& values) {
  return Append(table32_, values, Target::kTable32);
}
LightImageWriter::Target LightImageWriter::Values64(const std::vector<std::uint64_t>& values) {
  return Append(table64_, values, Target::kTable64);
}
LightImageWriter::Target LightImageWriter::Bytes(const std::vector<std::uint8_t>& bytes) {
  return Append(bytes_, bytes, Target::kBytes);
}

LightImageWriter::Layout LightImageWriter::Place() const {
  Layout layout;
  std::uint32_t cursor = 0;
  for (const Type& t : types_) {
    cursor = AlignUp(cursor, t.alignment);
    layout.arrayStart.push_back(cursor);
    cursor += t.recordSize * static_cast<std::uint32_t>(t.records.size());
  }
  const std::size_t counts[4] = {pointers_.size(), table16_.size(), table32_.size(), table64_.size()};
  const std::uint32_t widths[4] = {4, 2, 4, 8};
  for (int k = 0; k < 4; ++k) {
    cursor = AlignUp(cursor, 4);
    layout.tableStart[k] = cursor;
    cursor += widths[k] * static_cast<std::uint32_t>(counts[k]);
  }
  layout.bytesStart = cursor;
  layout.bodySize = cursor + static_cast<std::uint32_t>(bytes_.size());
  return layout;
}

std::uint32_t LightImageWriter::Resolve(const Layout& layout, Target target) const {
  switch (target.kind) {
    case Target::kNone: return 0xFFFFFFFFu;
    case Target::kRecord: return layout.arrayStart.at(target.a) + types_.at(target.a).recordSize * target.b;
    case Target::kList: return layout.tableStart[0] + 4 * target.a;
    case Target::kTable16: return layout.tableStart[1] + 2 * target.a;
    case Target::kTable32: return layout.tableStart[2] + 4 * target.a;
    case Target::kTable64: return layout.tableStart[3] + 8 * target.a;
    case Target::kBytes: return layout.bytesStart + target.a;
    case Target::kOffset: return target.a;
  }
  return 0xFFFFFFFFu;
}

std::uint32_t LightImageWriter::OffsetOf(Target target) const { return Resolve(Place(), target); }

std::vector<std::uint8_t> LightImageWriter::Write(bool littleEndian) const {
  const Layout layout = Place();
  const char* magic = littleEndian ? "qVSL" : "QVSL";
  std::vector<std::uint8_t> out(magic, magic + 4);
  const std::uint32_t typeCount = static_cast<std::uint32_t>(types_.size());
  Emit(out, header_.revision, 4, littleEndian);
  Emit(out, header_.dataVersion, 4, littleEndian);
  Emit(out, header_.minReaderVersion, 4, littleEndian);
  Emit(out, 4 * (2 * typeCount + 9), 4, littleEndian);
  Emit(out, layout.bodySize, 4, littleEndian);
  // Extended header.
  Emit(out, typeCount, 4, littleEndian);
  for (const Type& t : types_) {
    Emit(out, t.recordSize, 4, littleEndian);
    Emit(out, t.records.size(), 4, littleEndian);
  }
  const std::size_t counts[4] = {pointers_.size(), table16_.size(), table32_.size(), table64_.size()};
  for (int k = 0; k < 4; ++k) {
    Emit(out, layout.tableStart[k], 4, littleEndian);
    Emit(out, counts[k], 4, littleEndian);
  }
  // Body, zero-filled, then every value in place.
  const std::size_t body = out.size();
  out.resize(body + layout.bodySize, 0);
  for (std::size_t t = 0; t < types_.size(); ++t) {
    for (std::size_t r = 0; r < types_[t].records.size(); ++r) {
      const std::size_t at = body + layout.arrayStart[t] + types_[t].recordSize * r;
      for (const Field& f : types_[t].records[r]) {
        Store(out, at + f.offset, f.isPointer ? Resolve(layout, f.target) : f.value, f.width, littleEndian);
      }
    }
  }
  for (std::size_t i = 0; i < pointers_.size(); ++i) {
    Store(out, body + layout.tableStart[0] + 4 * i, Resolve(layout, pointers_[i]), 4, littleEndian);
  }
  for (std::size_t i = 0; i < table16_.size(); ++i) Store(out, body + layout.tableStart[1] + 2 * i, table16_[i], 2, littleEndian);
  for (std::size_t i = 0; i < table32_.size(); ++i) Store(out, body + layout.tableStart[2] + 4 * i, table32_[i], 4, littleEndian);
  for (std::size_t i = 0; i < table64_.size(); ++i) Store(out, body + layout.tableStart[3] + 8 * i, table64_[i], 8, littleEndian);
  for (std::size_t i = 0; i < bytes_.size(); ++i) out[body + layout.bytesStart + i] = bytes_[i];
  return out;
}

}  // namespace gwtools
