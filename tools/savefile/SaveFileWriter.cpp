/*
 * Builds save files through the save library and makes damaged copies of them by patching bytes
 * directly. The patching side relies on the layout read here: a 0x40-byte header with the entry
 * count at 0x0C, then 32-byte little-endian records, each pointing to an entry that starts with
 * its 16-byte MD5. Variants that damage an entry's inside store a fresh MD5 afterwards, while the
 * others leave the digests alone. The damaging functions work on a copy, so the caller's bytes
 * stay as they were.
 */
#include "tools/savefile/SaveFileWriter.h"

#include <cstring>

#include "ClassLibrary/Core/Util/TLMd5.h"
#include "Source/SaveLoad/SLCommon.h"
#include "Source/SaveLoad/SLContentFormat.h"
#include "Source/SaveLoad/SLSaveFile.h"

namespace gwtools {

namespace {

std::uint32_t Get32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  // The cast to an unsigned byte matters where char is signed: 0x80 would otherwise widen to
  // 0xFFFFFF80 and fill the higher bytes.
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + i])) << (8 * i);
  return v;
}
void Set32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}
void Set64(std::string& s, std::size_t at, std::uint64_t v) {
  Set32(s, at, static_cast<std::uint32_t>(v));
  Set32(s, at + 4, static_cast<std::uint32_t>(v >> 32));
}

// The first and last records: data offset and entry size.
struct Record {
  std::size_t at = 0;
  std::uint32_t offset = 0;
  std::uint64_t size = 0;
};
// Reads without bounds checks, so callers first make sure the whole record table is present.
// Record 2 starts at 0x40 + 64 = 0x80.
Record RecordOf(const std::string& file, std::uint32_t index) {
  Record r;
  r.at = 0x40 + 32 * static_cast<std::size_t>(index);
  r.size = Get32(file, r.at + 8) | (static_cast<std::uint64_t>(Get32(file, r.at + 12)) << 32);
  r.offset = Get32(file, r.at + 0x10);
  return r;
}

// Must run after the entry is changed, and needs a size of at least 16, since the digest does not
// cover itself. An entry at 0x300 of size 0x60 is hashed from 0x310 to 0x35F.
void Rehash(std::string& file, const Record& r) {
  TLUT::Md5Context context;
  TLUT::Md5Init(&context);
  TLUT::Md5Update(&context, file.data() + r.offset + 16, static_cast<std::size_t>(r.size - 16));
  std::uint8_t digest[16];
  TLUT::Md5Final(&context, digest);
  std::memcpy(&file[r.offset], digest, 16);
}

}  // namespace

// Depends only on seed, index and slot size, so a test can call it again to learn what a slot
// should hold.
std::string SaveSlotBytes(const SaveFileSpec& spec, std::uint32_t index) {
  std::string bytes(spec.slotSize, '\0');
  std::uint32_t x = spec.seed * 2654435761u + index * 40503u + 1;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    x = x * 1103515245u + 12345u;
    bytes[i] = static_cast<char>(x >> 16);
  }
  return bytes;
}

bool WriteSaveFile(const std::u16string& path, const SaveFileSpec& spec, std::string* error) {
  using namespace SaveLoad2;
  if (!SLSetTitleInfoForTesting(spec.signatureText.c_str(), spec.key.c_str())) {
    if (error) *error = "no title record";
    return false;
  }
  SLContentFormat format;
  format.SetName(spec.contentName.c_str());
  format.SetSlotDigest(spec.slotDigest);
  // The content is constructed from the format, so the slots are defined before it, with the same
  // size as the bytes set below.
  for (std::uint32_t index : spec.slots) format.DefineSlot(index, spec.slotSize);
  SLSaveContent content(format);
  for (std::uint32_t index : spec.slots) {
    const std::string bytes = SaveSlotBytes(spec, index);
    if (!content.SetSlotData(index, bytes.data(), static_cast<tl_uint32>(bytes.size()))) {
      if (error) *error = "slot " + std::to_string(index) + " refused";
      return false;
    }
  }
  // The path is first used here; a refused slot returns before any file is written.
  const tl_int32 code = SLBindOperation(content, path.c_str());
  if (code != kSLDone) {
    if (error) *error = "the rebuild answered " + std::to_string(code);
    return false;
  }
  return true;
}

const char* SaveVariantName(SaveVariant variant) {
  // The order must follow the enum, whose value is the index.
  static const char* const kNames[] = {"bad-signature", "short-header", "flipped-payload", "flipped-blob",
                                       "length-past-entry", "entry-size-past-file", "padding-past-file",
                                       "offset-past-file", "truncated", "flipped-digest"};
  const int i = static_cast<int>(variant);
  return i >= 0 && i < static_cast<int>(SaveVariant::kCount) ? kNames[i] : "?";
}

std::string MakeSaveVariant(const std::string& file, SaveVariant variant) {
  std::string out = file;
  if (out.size() < 0x40) return out;
  const std::uint32_t count = Get32(out, 0x0C);
  // An empty or cut record table gives back an unchanged copy, as count - 1 below needs at least
  // one record.
  if (count == 0 || out.size() < 0x40 + 32 * static_cast<std::size_t>(count)) return out;
  const Record first = RecordOf(out, 0);
  const Record last = RecordOf(out, count - 1);
  switch (variant) {
    case SaveVariant::kBadSignature:
      std::memcpy(&out[0x18], "deadbeef", 8);
      break;
    case SaveVariant::kShortHeader:
      out.resize(40);
      break;
    case SaveVariant::kFlippedPayload:
      out[first.offset + 16 + 4 + 100] ^= 0x01;
      Rehash(out, first);
      break;
    case SaveVariant::kFlippedBlob:
      out[first.offset + first.size - 5] ^= 0x01;
      Rehash(out, first);
      break;
    case SaveVariant::kLengthPastEntry:
      // With a size of 136, 120 bytes follow the MD5; the length becomes 101, and 101 + 20 is one
      // too many.
      Set32(out, first.offset + 16, static_cast<std::uint32_t>(first.size - 16 - 20 + 1));
      Rehash(out, first);
      break;
    case SaveVariant::kEntrySizePastFile:
      // The entry now ends 16 bytes past the file: offset 1000 in a 1500-byte file gets size 516.
      Set64(out, last.at + 8, out.size() - last.offset + 16);
      break;
    case SaveVariant::kPaddingPastFile:
      Set32(out, last.at + 0x18, static_cast<std::uint32_t>(out.size()));
      break;
    case SaveVariant::kOffsetPastFile:
      Set32(out, last.at + 0x10, static_cast<std::uint32_t>(out.size() + 0x100));
      break;
    case SaveVariant::kTruncated:
      out.resize(last.offset + 40);
      break;
    case SaveVariant::kFlippedDigest:
      out[first.offset + 3] ^= 0x80;
      break;
    case SaveVariant::kCount:
      break;
  }
  return out;
}

bool DamageEntryDigest(const std::string& file, const std::u16string& name, std::string* out) {
  if (file.size() < 0x40 || name.empty()) return false;
  const std::uint32_t count = Get32(file, 0x0C);
  if (file.size() < 0x40 + 32 * static_cast<std::size_t>(count)) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    const Record r = RecordOf(file, i);
    const std::size_t at = Get32(file, r.at + 0x14);
    bool same = at + 2 * name.size() + 2 <= file.size();
    // Runs one step past the name to compare the terminating zero, so "USER_DATA00" does not match
    // "USER_DATA000".
    for (std::size_t k = 0; same && k <= name.size(); ++k) {
      const std::uint32_t c = static_cast<std::uint8_t>(file[at + 2 * k]) |
                              static_cast<std::uint32_t>(static_cast<std::uint8_t>(file[at + 2 * k + 1])) << 8;
      same = c == (k < name.size() ? static_cast<std::uint32_t>(name[k]) : 0u);
    }
    if (!same || r.size < 16 || r.offset + 16 > file.size()) continue;
    *out = file;
    (*out)[r.offset + 3] ^= 0x80;
    return true;
  }
  return false;
}

}  // namespace gwtools
