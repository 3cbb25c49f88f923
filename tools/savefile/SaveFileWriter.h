// The writer of save files for tests and fuzz seeds: a save content of the game's shape
// written through the save library's rebuild, and the damaged variants of a written file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gwtools {

struct SaveFileSpec {
  std::u16string contentName = u"GLOAM";
  std::uint32_t number = 0;
  // The slot indices defined and filled (declared size = slot size), from 6 up.
  std::vector<std::uint32_t> slots = {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
  std::uint32_t slotSize = 393216;
  bool slotDigest = true;
  // 32 hex digits turn protection on; empty leaves it off.
  std::u16string key;
  std::u16string signatureText;
  std::uint32_t seed = 1;
};

// The slot bytes the writer puts in slot i (before the library's slot digest).
std::string SaveSlotBytes(const SaveFileSpec& spec, std::uint32_t index);

// Writes the file (a Windows-form path, "Z:\..." or "/...") through the library; the
// library's title record is set for the described file and left so. False with a reason.
bool WriteSaveFile(const std::u16string& path, const SaveFileSpec& spec, std::string* error);

enum class SaveVariant {
  kBadSignature,       // a different non-empty signature
  kShortHeader,        // the first 40 bytes only
  kFlippedPayload,     // one payload byte of the first entry, its MD5 made fresh
  kFlippedBlob,        // one byte of the first entry's protected digest, MD5 fresh
  kLengthPastEntry,    // the first entry's length word claims L + 20 > S, MD5 fresh
  kEntrySizePastFile,  // the last record's entry size runs past the file's end
  kPaddingPastFile,    // the last record's padding runs past the file's end
  kOffsetPastFile,     // the last record's data offset lies beyond the file
  kTruncated,          // the file cut in its last entry
  kFlippedDigest,      // one byte of the first entry's stored MD5
  kCount,
};
const char* SaveVariantName(SaveVariant variant);
// The damaged copy of a file the writer wrote (with protection on for the payload, blob
// and length variants to mean what they say).
std::string MakeSaveVariant(const std::string& file, SaveVariant variant);
// The copy of a file with one byte of the stored MD5 of the entry named `name` (such as
// "USER_DATA000", character slot 0) flipped; every other byte as it was. False (out
// untouched) when the file holds no entry of that name.
bool DamageEntryDigest(const std::string& file, const std::u16string& name, std::string* out);

}  // namespace gwtools
