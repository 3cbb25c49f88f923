// Writers of the game's archive formats, for tests, fixtures and sample data:
//   - BHD5 header and data file pairs (the game archives "dvdbnd0" to "dvdbnd3"),
//   - BND3 binders (one combined file) and BHF3 header files with a separate data file,
//     with any format flags and narrow (code page 932) or UTF-16 names,
//   - BND4 binders (one combined file) and BHF4 header files with a separate data file,
//     with zlib-compressed, digest-carrying and inline entries and any record stride,
//   - path-tree images (".bnd3fat") over a list of entry names.
// Everything is written little-endian, field by field. A plain host library: no engine
// code apart from the MD5 digest, so that the engine's readers are checked against an
// independent writer; zlib compresses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gwtools {

// ---- text ----
// UTF-8 to UTF-16; false for malformed input.
bool Utf8ToUtf16(const std::string& text, std::u16string& out);
// UTF-16 to code page 932 (through the C library's iconv); false when a character has no code.
bool Utf16ToCp932(const std::u16string& text, std::string& out);

// ---- BHD5 ----
// The path hash of a stored file: the characters after the first colon (the whole path
// when there is none), A-Z folded to lower case and "\" read as "/", h = h * 37 + unit.
std::uint32_t Bhd5PathHash(const std::u16string& path);

struct Bhd5File {
  std::u16string path;  // e.g. u"/chr/c0000.chrbnd" or u"dvdbnd0:/chr/c0000.chrbnd"
  std::string data;
};

struct Bhd5Options {
  std::uint32_t buckets = 0;  // 0: chosen from the number of files
  std::uint32_t align = 16;   // alignment of every file in the data file (a power of two)
};

// The header and data file images. Refuses (false, with a reason) two paths whose hashes
// are equal, since they would meet in one bucket and the reader could serve only one.
bool WriteBhd5(const std::vector<Bhd5File>& files, const Bhd5Options& options, std::string& header,
               std::string& data, std::string* error);

// ---- BND3 / BHF3 ----
enum : std::uint8_t {
  kBnd3UncompressedSizes = 0x04,
  kBnd3LongOffsets = 0x08,
  kBnd3Names = 0x20,  // either of 0x10 and 0x20 means names; (flags >> 4) & 3 is the name mode
  kBnd3Ids = 0x40,
  kBnd3EntryCompressed = 0x80,
  kBnd3EntryPresent = 0x40,
};

struct Bnd3Entry {
  std::u16string name;
  std::string data;
  std::uint32_t id = 0;
  std::uint8_t flags = kBnd3EntryPresent;
  std::int64_t uncompressedSize = -1;  // -1: the data's size
};

struct Bnd3Options {
  std::uint8_t formatFlags = kBnd3Ids | kBnd3Names | 0x10 | kBnd3UncompressedSizes;
  bool utf16Names = false;
  bool headerOnly = false;  // "BHF3": the data goes to a separate data file
  std::string version = "07D7R6";  // at most 8 bytes
  std::uint32_t headerWord = 0;
  std::uint8_t byteOrderMark = 0;  // header byte 13
  std::uint8_t bitOrderMark = 0;   // header byte 14
  std::uint32_t align = 16;        // alignment of the header part's end and of every entry's data
};

// The record stride for the format flags.
std::uint32_t Bnd3Stride(std::uint8_t formatFlags);

// A combined archive (all in `file`, `data` empty) or a header-only file with its data
// file. Entries are written in the order given; with ids they must be in ascending order.
bool WriteBnd3(const std::vector<Bnd3Entry>& entries, const Bnd3Options& options, std::string& file,
               std::string& data, std::string* error);

// ---- BND4 / BHF4 ----
enum : std::uint8_t {
  kBnd4UnpackedSizes = 0x04,
  kBnd4LongOffsets = 0x08,
  kBnd4Names = 0x20,  // either of 0x10 and 0x20 means names
  kBnd4Ids = 0x40,
  kBnd4EntryCompressed = 0x80,  // the writer deflates the data (zlib format)
  kBnd4EntryInline = 0x40,      // the stored bytes go into the header block
  kBnd4EntryEnciphered = 0x20,  // flag only: the data is stored as given
  kBnd4EntryDigest = 0x10,      // the stored bytes begin with the MD5 digest of the rest
};

struct Bnd4Entry {
  std::u16string name;
  std::string data;  // the bytes a reader gets back
  std::uint32_t id = 0;
  std::uint8_t flags = 0;
};

struct Bnd4Options {
  std::uint8_t formatFlags = kBnd4UnpackedSizes | kBnd4LongOffsets | kBnd4Names | kBnd4Ids;
  bool utf16Names = true;
  bool headerOnly = false;  // "BHF4": the data goes to a separate data file
  std::string version = "07D7R6";  // at most 8 bytes
  std::uint32_t stride = 0;        // 0: the layout's own size; else at least that
  std::uint8_t statusA = 0;        // header bytes 4 and 5
  std::uint8_t statusB = 0;
  std::uint32_t align = 16;  // alignment of the header block's end and of every entry's data
};

// The size of the fields of a record for the format flags.
std::uint32_t Bnd4LayoutSize(std::uint8_t formatFlags);

// A combined archive (all in `file`, `data` empty) or a header-only file with its data
// file. Entries are written in the order given; with ids they must be in ascending order.
bool WriteBnd4(const std::vector<Bnd4Entry>& entries, const Bnd4Options& options, std::string& file,
               std::string& data, std::string* error);

// ---- animation binders (".anibnd") ----
// A BND3 binder with every role of the animation binder's entry ids:
//   role                          normal layout            extended layout (last id 9999999)
//   animation file                below 1000000, or        below 4000000
//                                 2000000..2999999
//   package data file (skeleton)  1000000                  4000000
//   time-act file of slot s       3000000 + s              5000000 + s
//   tag entry ("div_data")        4000000                  6000000
//   parent name ("delay_...")     6000000                  6000000
//   shared-package names          4000000 + i (i < 100)    6000000 + i (i < 100)
//   shared name                   6100000                  6100000
//   linked package names          6200000 + i (i < 100)    6200000 + i (i < 100)
// Names are file names; each entry is stored as "N:\FRPG\data\Model\chr\<name>".
struct AnibndDesc {
  bool extended = false;
  std::vector<std::pair<std::uint32_t, std::string>> animations;  // id, packfile bytes
  std::string skeleton;                                           // empty: none
  std::vector<std::pair<std::uint32_t, std::string>> timeActs;    // slot, time-act bytes
  std::u16string tag;                                             // e.g. u"div_data.anibnd"
  std::u16string parent;                                          // e.g. u"delay_c1000.anibnd"
  std::vector<std::u16string> sharedPackages;                     // e.g. u"c0000_shared.anibnd"
  std::u16string sharedName;
  std::vector<std::u16string> links;
};

// False (with a reason) when two roles take one id, an id leaves its role's range, or
// the binder cannot be written.
bool WriteAnibnd(const AnibndDesc& desc, std::string& file, std::string* error);

// ---- path tree ----
// The path-tree image of a binder whose entry i has names[i] (backslash-separated).
// False for an empty file name.
bool WritePathTree(const std::vector<std::u16string>& names, std::string& image, std::string* error);

// ---- split archives ----
// The data file beside a split archive's header: ".bhd" -> ".bdt", ".tpfbhd" ->
// ".tpfbdt", ".hkxbhd" -> ".hkxbdt", ".chrtpfbhd" -> ".chrtpfbdt" (the extension is
// everything after the first "." of the file name; any other one gets ".bdt" in its
// place).
std::string SplitDataPath(const std::string& headerPath);

// ---- files ----
bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string* error);
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* error);

}  // namespace gwtools
