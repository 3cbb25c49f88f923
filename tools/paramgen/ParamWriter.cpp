/*
 * Builds each parameter file as one in-memory byte vector. The three binary writers reserve the
 * header and fixed-size tables first, append variable-length data at the end and patch its offset
 * back into the reserved slot, so the file size can only be filled in last. RowBuilder assembles
 * single rows through the same little-endian store, while the list writer just joins text lines.
 * Any value that does not fit throws ParamWriteError before a result is returned, so a caller
 * never receives a partial image.
 */
#include "tools/paramgen/ParamWriter.h"

#include <algorithm>
#include <cstring>

#include "ClassLibrary/Core/Text/TLTextCodecs.h"

namespace paramgen {

namespace {

// Stores the low width bytes of v, lowest first: 0x1234 with width 2 becomes 34 12. Higher bits
// are dropped silently, so callers check ranges beforehand. The buffer grows when the slot lies
// past its end, which lets callers append this way too.
void PutAt(Bytes& out, std::size_t offset, std::uint32_t v, int width) {
  if (out.size() < offset + width) out.resize(offset + width);
  for (int i = 0; i < width; ++i) out[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void PutText(Bytes& out, std::size_t offset, const std::string& text, std::size_t room, const char* what) {
  // The terminating zero counts against room: a 0x20-byte field takes at most 31 bytes of text,
  // measured after conversion to code page 932.
  if (text.size() + 1 > room) throw ParamWriteError(std::string(what) + " too long: \"" + text + "\"");
  if (out.size() < offset + room) out.resize(offset + room);
  std::memcpy(out.data() + offset, text.data(), text.size());
  out[offset + text.size()] = 0;
}

std::size_t Append(Bytes& out, const void* bytes, std::size_t count) {
  const std::size_t at = out.size();
  out.insert(out.end(), static_cast<const std::uint8_t*>(bytes), static_cast<const std::uint8_t*>(bytes) + count);
  return at;
}

std::size_t AppendText(Bytes& out, const std::string& text) {
  const std::size_t at = Append(out, text.data(), text.size());
  out.push_back(0);
  return at;
}

// Copies the bit pattern instead of converting the value, so 1.0f gives 0x3F800000 and can be
// stored like any 32-bit integer.
std::uint32_t FloatBits(float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return bits;
}

}  // namespace

// Moving back keeps the bytes already written, and later values overwrite them; moving past the
// end fills the gap with zeros.
RowBuilder& RowBuilder::At(std::size_t offset) {
  pos_ = offset;
  if (bytes_.size() < pos_) bytes_.resize(pos_);
  return *this;
}

RowBuilder& RowBuilder::F32(float v) { return Little(FloatBits(v), 4); }

RowBuilder& RowBuilder::Pad(std::size_t count) { return At(pos_ + count); }

RowBuilder& RowBuilder::Raw(const void* bytes, std::size_t count) {
  if (bytes_.size() < pos_ + count) bytes_.resize(pos_ + count);
  std::memcpy(bytes_.data() + pos_, bytes, count);
  pos_ += count;
  return *this;
}

RowBuilder& RowBuilder::Size(std::size_t size) {
  if (bytes_.size() < size) bytes_.resize(size);
  return *this;
}

RowBuilder& RowBuilder::Little(std::uint32_t v, int width) {
  PutAt(bytes_, pos_, v, width);
  pos_ += width;
  return *this;
}

std::int32_t ParamTypeWidth(const std::string& t) {
  if (t == "s8" || t == "u8" || t == "dummy8") return 1;
  if (t == "s16" || t == "u16") return 2;
  return 4;
}

std::string ToCodePage932(const std::string& utf8) {
  // One UTF-16 unit per input byte is enough, since even a four-byte UTF-8 sequence yields only
  // two units.
  std::vector<tl_wchar> wide(utf8.size() + 1);
  tl_size consumed = utf8.size();
  const tl_size units = TLUtf8Decode(wide.data(), wide.size(), utf8.data(), &consumed);
  if (consumed != utf8.size()) throw ParamWriteError("not UTF-8: \"" + utf8 + "\"");
  std::string out(units * 2, '\0');
  // The encoder reports through taken how many units it converted; fewer than given means a
  // character has no code.
  tl_size taken = units;
  const tl_size written = TLCp932Encode(out.data(), out.size(), wide.data(), &taken);
  if (taken != units) throw ParamWriteError("no code page 932 form: \"" + utf8 + "\"");
  out.resize(written);
  return out;
}

Bytes WriteParamTable(const ParamTable& table) {
  if (table.rows.size() > 0xFFFF) throw ParamWriteError("more than 65535 rows");
  Bytes out(0x30, 0);
  PutAt(out, 0x08, table.version, 2);
  PutAt(out, 0x0A, static_cast<std::uint32_t>(table.rows.size()), 2);
  PutText(out, 0x0C, ToCodePage932(table.typeName), 0x30 - 0x0C, "type name");
  // The whole row table must exist before any data is appended, because appended data starts at
  // the current end. With two 4-byte rows the table ends at 0x48, the data lands at 0x48 and 0x4C,
  // and the names start at 0x50.
  out.resize(0x30 + 12 * table.rows.size(), 0);
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    // A row without data gets the current end as its offset, the same one the next row's data will
    // have.
    const std::size_t at = table.rows[i].data.empty() ? out.size() : Append(out, table.rows[i].data.data(), table.rows[i].data.size());
    PutAt(out, 0x30 + 12 * i, table.rows[i].id, 4);
    PutAt(out, 0x30 + 12 * i + 4, static_cast<std::uint32_t>(at), 4);
  }
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    const std::size_t at = AppendText(out, ToCodePage932(table.rows[i].name));
    PutAt(out, 0x30 + 12 * i + 8, static_cast<std::uint32_t>(at), 4);
  }
  PutAt(out, 0x00, static_cast<std::uint32_t>(out.size()), 4);
  return out;
}

Bytes WriteParamdef(const Paramdef& def) {
  const std::int32_t distance = def.descriptorDistance >= 0 ? def.descriptorDistance : (def.version >= 104 ? 176 : 172);
  // Only the stored number is reduced; descriptors are still placed by distance. A default
  // version-103 file stores 172 - 64 = 108, and an explicit distance below 64 is rejected there as
  // negative.
  const std::int32_t stored = def.version == 103 ? distance - 64 : distance;
  if (stored < 0 || stored > 0xFFFF) throw ParamWriteError("descriptor size out of range");
  if (def.fields.size() > 0xFFFF) throw ParamWriteError("more than 65535 fields");
  if (def.firstDescriptorOffset < 0x30) throw ParamWriteError("first descriptor inside the header");
  Bytes out(def.firstDescriptorOffset, 0);
  PutAt(out, 0x04, def.firstDescriptorOffset, 2);
  PutAt(out, 0x08, static_cast<std::uint32_t>(def.fields.size()), 2);
  PutAt(out, 0x0A, static_cast<std::uint32_t>(stored), 2);
  PutText(out, 0x0C, ToCodePage932(def.typeName), 0x2E - 0x0C, "type name");
  PutAt(out, 0x2E, static_cast<std::uint16_t>(def.version), 2);
  // A distance shorter than a descriptor makes the next one overwrite its tail, as the
  // reader will see them.
  std::vector<std::size_t> at(def.fields.size());
  for (std::size_t i = 0; i < def.fields.size(); ++i) {
    const ParamdefField& f = def.fields[i];
    const std::size_t d = def.firstDescriptorOffset + i * static_cast<std::size_t>(distance);
    at[i] = d;
    Bytes desc(176, 0);
    PutText(desc, 0x00, ToCodePage932(f.displayName), 0x40, "display name");
    PutText(desc, 0x40, f.displayType, 0x08, "display type");
    PutText(desc, 0x48, ToCodePage932(f.format), 0x0C, "display format");
    for (int k = 0; k < 3; ++k) PutAt(desc, 0x54 + 4 * k, FloatBits(f.editorValues[k]), 4);
    PutAt(desc, 0x60, f.editFlags, 4);
    PutAt(desc, 0x64, static_cast<std::uint32_t>(f.byteSize >= 0 ? f.byteSize : ParamTypeWidth(f.displayType)), 4);
    PutText(desc, 0x8C, ToCodePage932(f.internalName), 0x20, "internal name");
    PutAt(desc, 0xAC, static_cast<std::uint32_t>(f.sortId), 4);
    // The sort id sits at 0xAC, which is 172, so files below version 104 end each descriptor just
    // before it and the value is not written.
    const std::size_t used = def.version >= 104 ? 176 : 172;
    if (out.size() < d + used) out.resize(d + used, 0);
    std::memcpy(out.data() + d, desc.data(), used);
  }
  // Runs after every descriptor is placed, so the descriptions follow them all and no later
  // descriptor copy can overwrite a patched offset.
  for (std::size_t i = 0; i < def.fields.size(); ++i) {
    if (def.fields[i].description.empty()) continue;
    const std::size_t text = AppendText(out, ToCodePage932(def.fields[i].description));
    PutAt(out, at[i] + 0x68, static_cast<std::uint32_t>(text), 4);
  }
  PutAt(out, 0x00, static_cast<std::uint32_t>(out.size()), 4);
  return out;
}

namespace {
std::string TdfToken(const std::string& utf8) {
  // The line format has no escaping, so a separator inside a token would split the entry.
  if (utf8.empty() || utf8.find_first_of("\r\n,\"") != std::string::npos)
    throw ParamWriteError("a list token must be non-empty and hold no separator: \"" + utf8 + "\"");
  return ToCodePage932(utf8);
}
}  // namespace

Bytes WriteParamtdf(const Paramtdf& list) {
  std::string text;
  text += TdfToken(list.listName);
  text += "\r\n";
  text += TdfToken(list.typeName);
  text += "\r\n";
  for (const ParamtdfEntry& e : list.entries) {
    text += '"';
    text += TdfToken(e.name);
    text += "\",";
    text += TdfToken(e.value);
    text += "\r\n";
  }
  return Bytes(text.begin(), text.end());
}

Bytes WriteMsgBank(const MsgBankFile& bank) {
  std::vector<MsgEntry> entries = bank.entries;
  std::sort(entries.begin(), entries.end(), [](const MsgEntry& a, const MsgEntry& b) { return a.id < b.id; });
  // Sorting has put equal ids side by side, so comparing neighbours finds every duplicate.
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (entries[i].id == entries[i - 1].id) throw ParamWriteError("message id " + std::to_string(entries[i].id) + " twice");
  }
  // Groups of consecutive ids: {first entry index, first id, last id}.
  std::vector<std::uint32_t> groups;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Ids 5, 6, 9 give the groups {0, 5, 6} and {2, 9, 9}: a gap opens a new group, otherwise only
    // the last id moves on.
    if (i == 0 || entries[i].id != entries[i - 1].id + 1) {
      groups.push_back(static_cast<std::uint32_t>(i));
      groups.push_back(entries[i].id);
      groups.push_back(entries[i].id);
    } else {
      groups.back() = entries[i].id;
    }
  }
  const std::size_t table = 0x1C + 4 * groups.size();
  Bytes out(table + 4 * entries.size(), 0);
  PutAt(out, 0x08, 1, 4);
  PutAt(out, 0x0C, static_cast<std::uint32_t>(groups.size() / 3), 4);
  PutAt(out, 0x10, static_cast<std::uint32_t>(entries.size()), 4);
  PutAt(out, 0x14, static_cast<std::uint32_t>(table), 4);
  for (std::size_t i = 0; i < groups.size(); ++i) PutAt(out, 0x1C + 4 * i, groups[i], 4);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The offset stays 0 here, whereas an entry with empty text still gets an offset, to a lone
    // terminator.
    if (!entries[i].hasText) continue;
    std::vector<tl_wchar> wide(entries[i].text.size() + 1);
    tl_size consumed = entries[i].text.size();
    const tl_size units = TLUtf8Decode(wide.data(), wide.size(), entries[i].text.data(), &consumed);
    if (consumed != entries[i].text.size()) throw ParamWriteError("not UTF-8: \"" + entries[i].text + "\"");
    const std::size_t at = out.size();
    // The extra pass at u == units writes the terminating zero. The start is saved in at
    // beforehand because each PutAt grows the buffer.
    for (tl_size u = 0; u <= units; ++u) PutAt(out, at + 2 * u, u < units ? wide[u] : 0, 2);
    PutAt(out, table + 4 * i, static_cast<std::uint32_t>(at), 4);
  }
  PutAt(out, 0x04, static_cast<std::uint32_t>(out.size()), 4);
  return out;
}

}  // namespace paramgen
