/*
 * Builds archive images in memory as little-endian byte strings and moves whole files to and from
 * disk. The binder writers check their options, append a header and zeroed records, then names and
 * data, and fill the records last, once the offsets are known. WriteAnibnd gives its parts fixed
 * ids and hands them to WriteBnd3, while the path tree is built as nested directories and then
 * flattened. A failure returns false with a text in the optional error string; the output strings
 * may then hold a partial image, so use them only after true.
 */
#include "tools/archive/ArchiveWriter.h"

#include <iconv.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <map>

#include <zlib.h>

#include "ClassLibrary/Core/Util/TLMd5.h"

namespace gwtools {

namespace {

// Returns nothing, so callers write "return Fail(...), false": the comma sets the text first and
// then yields the result.
void Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
}

void PutU8(std::string& out, std::uint8_t v) { out.push_back(static_cast<char>(v)); }
// Low byte first by shifting, so the output does not depend on the host's byte order; the wider
// Put functions build on this one.
void PutU16(std::string& out, std::uint16_t v) {
  PutU8(out, static_cast<std::uint8_t>(v));
  PutU8(out, static_cast<std::uint8_t>(v >> 8));
}
void PutU32(std::string& out, std::uint32_t v) {
  PutU16(out, static_cast<std::uint16_t>(v));
  PutU16(out, static_cast<std::uint16_t>(v >> 16));
}
void PutU64(std::string& out, std::uint64_t v) {
  PutU32(out, static_cast<std::uint32_t>(v));
  PutU32(out, static_cast<std::uint32_t>(v >> 32));
}
// Overwrites four bytes that must already exist; used to patch a node after its place was
// reserved.
void SetU32(std::string& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (8 * i));
}
// Alignment counts from the start of the string, so it holds for file offsets only while the
// string is the whole file. 13 bytes with align 8 grow to 16; an aligned size stays as it is.
void PadTo(std::string& out, std::uint32_t align) {
  if (align > 1) {
    while (out.size() % align) out.push_back('\0');
  }
}
// Zero needs its own test because 0 & (0 - 1) is also 0. For 8, 8 & 7 is 0; for 12, 12 & 11 is 8.
bool IsPowerOfTwo(std::uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }
bool FitsU32(std::size_t v) { return v <= 0xFFFFFFFFu; }

// Lossy, for error messages only: each unit outside ASCII becomes '?', so a surrogate pair gives
// two.
std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// Folds only A to Z; accented and full-width letters stay distinct in both the path hash and the
// directory match.
char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool EqualNoCase(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

}  // namespace

// ---- text ----

bool Utf8ToUtf16(const std::string& text, std::u16string& out) {
  // On a malformed sequence the function returns false and out keeps what was decoded before it.
  out.clear();
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    std::uint32_t c = p[i];
    // The lead byte's high bits give the number of continuation bytes: 110 means 1, 1110 means 2,
    // 11110 means 3. The value 4 marks a byte that cannot start a sequence, such as a stray
    // continuation byte.
    const std::size_t extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 4;
    // n - i counts the lead byte too, so extra must be smaller than it; this keeps the reads of
    // p[i + k] inside the text.
    if (extra == 4 || (extra > 0 && extra >= n - i)) return false;
    // Strips the length bits from the lead byte: the mask is 0x1F, 0x0F or 0x07 for 1, 2 or 3
    // extra bytes.
    if (extra > 0) c &= (0x3Fu >> extra);
    for (std::size_t k = 1; k <= extra; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      c = (c << 6) | (p[i + k] & 0x3F);
    }
    // The smallest value each length may encode. C0 80 decodes to 0, below 0x80, and is refused as
    // overlong; surrogate values and those above 0x10FFFF are refused too.
    static const std::uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    // Values beyond 16 bits become a surrogate pair. U+1F600 leaves 0xF600, whose top bits 0x3D
    // give D83D and whose low bits 0x200 give DE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
    i += extra + 1;
  }
  return true;
}

// Succeeds only if the whole text converts; out stays empty on failure. An empty text returns
// before iconv is opened.
bool Utf16ToCp932(const std::u16string& text, std::string& out) {
  out.clear();
  if (text.empty()) return true;
  iconv_t cd = iconv_open("CP932", "UTF-16LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string in;
  // The units are laid out as explicit little-endian bytes to match the "UTF-16LE" name given to
  // iconv_open, whatever the host order.
  for (char16_t c : text) PutU16(in, static_cast<std::uint16_t>(c));
  // Leaves four bytes for each UTF-16 unit, while code page 932 needs at most two per character,
  // so one iconv call has room for everything.
  std::string buffer(in.size() * 2 + 8, '\0');
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char* outPtr = buffer.data();
  std::size_t outLeft = buffer.size();
  const std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  // iconv returns -1 for an unmappable or cut-off character. A positive result counts irreversible
  // conversions and is accepted.
  if (r == static_cast<std::size_t>(-1) || inLeft != 0) return false;
  out.assign(buffer.data(), buffer.size() - outLeft);
  return true;
}

// ---- BHD5 ----

std::uint32_t Bhd5PathHash(const std::u16string& path) {
  // Hashes only what follows the first colon, or the whole path if there is none, so a mount name
  // does not count.
  const std::size_t colon = path.find(u':');
  std::uint32_t h = 0;
  for (std::size_t i = colon == std::u16string::npos ? 0 : colon + 1; i < path.size(); ++i) {
    // Case and slash direction are folded before hashing, and the sum wraps modulo 2^32. "x:A\b"
    // and "a/b" both give 134630: 97 * 37 + 47 = 3636, then 3636 * 37 + 98.
    char16_t u = FoldAscii(path[i]);
    if (u == u'\\') u = u'/';
    h = h * 37u + static_cast<std::uint32_t>(u);
  }
  return h;
}

bool WriteBhd5(const std::vector<Bhd5File>& files, const Bhd5Options& options, std::string& header,
               std::string& data, std::string* error) {
  header.clear();
  data.clear();
  if (!IsPowerOfTwo(options.align)) return Fail(error, "the alignment must be a power of two"), false;
  std::uint32_t buckets = options.buckets;
  if (buckets == 0) {
    // The smallest prime at least as large as the number of files.
    buckets = files.empty() ? 1 : static_cast<std::uint32_t>(files.size());
    // Counts up by trial division: 6 files give 7 buckets, 2 give 2. One bucket is let through
    // although 1 is not prime, which covers zero or one file. The count is never 0, so the modulo
    // below is defined.
    for (;; ++buckets) {
      bool prime = buckets >= 2;
      for (std::uint32_t d = 2; prime && d * d <= buckets; ++d) prime = buckets % d != 0;
      if (prime || buckets == 1) break;
    }
  }
  struct Placed {
    std::uint32_t hash;
    std::uint32_t size;
    std::uint64_t offset;
  };
  std::vector<std::vector<Placed>> table(buckets);
  // Maps each hash to the first file that had it. Since entries store the hash and no path, two
  // files with equal hashes could not be told apart; the same path given twice is refused here
  // too.
  std::map<std::uint32_t, std::size_t> seen;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const Bhd5File& f = files[i];
    const std::uint32_t hash = Bhd5PathHash(f.path);
    auto [it, fresh] = seen.emplace(hash, i);
    if (!fresh) {
      return Fail(error, "the paths " + Narrow(files[it->second].path) + " and " + Narrow(f.path) +
                             " have the same hash and would meet in one bucket"),
             false;
    }
    if (!FitsU32(f.data.size())) return Fail(error, "a file is larger than 4 GiB"), false;
    // Padding must come before data.size() is taken as the offset, and the bytes are appended only
    // afterwards.
    PadTo(data, options.align);
    table[hash % buckets].push_back(Placed{hash, static_cast<std::uint32_t>(f.data.size()), data.size()});
    data += f.data;
  }
  // A 24-byte header, 8 bytes per bucket and 16 per file: 3 files in 3 buckets take 24 + 24 + 48 =
  // 96. Once this total fits 32 bits, so does every entry offset written below.
  const std::size_t size = 24 + 8 * static_cast<std::size_t>(buckets) + 16 * files.size();
  if (!FitsU32(size)) return Fail(error, "the header is larger than 4 GiB"), false;
  header += "BHD5";
  PutU8(header, 0xFF);
  header.append(7, '\0');
  PutU32(header, static_cast<std::uint32_t>(size));
  PutU32(header, buckets);
  // The bucket table's offset, which equals the length of the header fields: 4 + 1 + 7 + 4 + 4 +
  // 4.
  PutU32(header, 24);
  std::size_t entryAt = 24 + 8 * static_cast<std::size_t>(buckets);
  // Each bucket record holds a count and the offset of its first entry. An empty bucket has count
  // 0 and the offset where the next bucket's entries start.
  for (const auto& bucket : table) {
    PutU32(header, static_cast<std::uint32_t>(bucket.size()));
    PutU32(header, static_cast<std::uint32_t>(entryAt));
    entryAt += 16 * bucket.size();
  }
  // Must walk the buckets in the same order as the loop above, or the offsets just written point
  // at the wrong entries.
  for (const auto& bucket : table) {
    for (const Placed& p : bucket) {
      PutU32(header, p.hash);
      PutU32(header, p.size);
      PutU64(header, p.offset);
    }
  }
  return true;
}

// ---- BND3 ----

std::uint32_t Bnd3Stride(std::uint8_t flags) {
  // The base covers the flag byte with its 3 padding bytes, a 32-bit size and a 32-bit offset.
  // Each addition must match a field written in WriteBnd3: ids and names alone give 12 + 4 + 4 =
  // 20.
  std::uint32_t stride = 12;
  if (flags & kBnd3LongOffsets) stride += 4;
  // Either bit, or both, adds a single name offset.
  if (flags & 0x30) stride += 4;
  if (flags & kBnd3Ids) stride += 4;
  if (flags & kBnd3UncompressedSizes) stride += 4;
  return stride;
}

bool WriteBnd3(const std::vector<Bnd3Entry>& entries, const Bnd3Options& options, std::string& file,
               std::string& data, std::string* error) {
  file.clear();
  data.clear();
  const std::uint8_t flags = options.formatFlags;
  const bool hasNames = (flags & 0x30) != 0;
  const bool hasIds = (flags & kBnd3Ids) != 0;
  const bool longOffsets = (flags & kBnd3LongOffsets) != 0;
  if (!IsPowerOfTwo(options.align)) return Fail(error, "the alignment must be a power of two"), false;
  if (options.version.size() > 8) return Fail(error, "the version text has more than 8 bytes"), false;
  // Equal neighbouring ids pass; only a falling id is refused. Without the id flag the order is
  // free.
  for (std::size_t i = 1; hasIds && i < entries.size(); ++i) {
    if (entries[i].id < entries[i - 1].id) return Fail(error, "entries with ids must be in ascending id order"), false;
  }
  const std::uint32_t stride = Bnd3Stride(flags);
  file += options.headerOnly ? "BHF3" : "BND3";
  std::string version = options.version;
  // Shorter texts are filled with zeros; a text of exactly 8 bytes is stored without a terminator.
  version.resize(8, '\0');
  file += version;
  PutU8(file, flags);
  PutU8(file, options.byteOrderMark);
  PutU8(file, options.bitOrderMark);
  PutU8(file, options.utf16Names ? 1 : 0);
  PutU32(file, static_cast<std::uint32_t>(entries.size()));
  PutU32(file, options.headerWord);
  PutU64(file, 0);
  // The records start at byte 32 and are reserved as zeros, because the name and data offsets are
  // known only after the names and data are placed.
  const std::size_t recordsAt = file.size();
  file.append(entries.size() * stride, '\0');

  // Names follow the records.
  std::vector<std::size_t> nameOffsets(entries.size(), 0);
  for (std::size_t i = 0; hasNames && i < entries.size(); ++i) {
    if (options.utf16Names) {
      // Keeps UTF-16 names on even offsets. The offset is taken after the padding and counts from
      // the start of the file.
      PadTo(file, 2);
      nameOffsets[i] = file.size();
      for (char16_t c : entries[i].name) PutU16(file, static_cast<std::uint16_t>(c));
      PutU16(file, 0);
    } else {
      std::string narrow;
      if (!Utf16ToCp932(entries[i].name, narrow)) {
        return Fail(error, "the name " + Narrow(entries[i].name) + " has no code page 932 form"), false;
      }
      nameOffsets[i] = file.size();
      file += narrow;
      PutU8(file, 0);
    }
  }
  PadTo(file, options.align);

  // Data: after the header part in a combined file, from 0 in a separate data file.
  std::string& out = options.headerOnly ? data : file;
  std::vector<std::uint64_t> dataOffsets(entries.size(), 0);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Padding goes in front of each entry, so none follows the last one. An entry without data
    // still gets a valid offset.
    PadTo(out, options.align);
    dataOffsets[i] = out.size();
    out += entries[i].data;
  }
  // The end of the data is the largest value here, so if it fits, each entry's start offset fits
  // as well.
  if (!longOffsets && !FitsU32(out.size())) return Fail(error, "offsets above 4 GiB need long offsets"), false;

  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Bnd3Entry& e = entries[i];
    std::string record;
    PutU8(record, e.flags);
    record.append(3, '\0');
    PutU32(record, static_cast<std::uint32_t>(e.data.size()));
    if (longOffsets) {
      PutU64(record, dataOffsets[i]);
    } else {
      PutU32(record, static_cast<std::uint32_t>(dataOffsets[i]));
    }
    if (hasIds) PutU32(record, e.id);
    if (hasNames) PutU32(record, static_cast<std::uint32_t>(nameOffsets[i]));
    // A negative uncompressedSize means not given, and the stored size is written in its place.
    if (flags & kBnd3UncompressedSizes) {
      PutU32(record, static_cast<std::uint32_t>(e.uncompressedSize < 0 ? e.data.size() : e.uncompressedSize));
    }
    // The record must be exactly stride bytes long: a different length would shift the names and
    // data after it and break their offsets.
    file.replace(recordsAt + i * stride, stride, record);
  }
  return true;
}

// ---- BND4 ----

std::uint32_t Bnd4LayoutSize(std::uint8_t flags) {
  // 0x10 is the flag byte, 7 padding bytes and a 64-bit stored size; the unpacked size adds 8.
  // With long offsets, ids and names as well, a record takes 24 + 8 + 4 + 4 = 40 bytes.
  std::uint32_t size = (flags & kBnd4UnpackedSizes) ? 0x18 : 0x10;
  size += (flags & kBnd4LongOffsets) ? 8 : 4;
  if (flags & kBnd4Ids) size += 4;
  if (flags & 0x30) size += 4;
  return size;
}

namespace {

bool Deflate(const std::string& in, std::string& out) {
  // compressBound gives the worst-case length, so the buffer is large enough; compress2 then sets
  // size to the real length, and out is cut to it.
  uLongf size = compressBound(static_cast<uLong>(in.size()));
  out.assign(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(in.data()),
                static_cast<uLong>(in.size()), 9) != Z_OK) {
    return false;
  }
  out.resize(size);
  return true;
}

// The bytes an entry occupies in its data source.
bool StoredBytes(const Bnd4Entry& e, std::string& stored, std::string* error) {
  // The order matters: compress first, then digest the compressed bytes, then put the digest in
  // front. 100 deflated bytes become 116 stored ones, and the digest does not cover itself.
  stored = e.data;
  if ((e.flags & kBnd4EntryCompressed) && !Deflate(e.data, stored)) return Fail(error, "zlib failed"), false;
  if (e.flags & kBnd4EntryDigest) {
    TLUT::Md5Context context;
    TLUT::Md5Init(&context);
    TLUT::Md5Update(&context, stored.data(), stored.size());
    std::uint8_t digest[16];
    TLUT::Md5Final(&context, digest);
    stored.insert(0, reinterpret_cast<const char*>(digest), 16);
  }
  return true;
}

}  // namespace

bool WriteBnd4(const std::vector<Bnd4Entry>& entries, const Bnd4Options& options, std::string& file,
               std::string& data, std::string* error) {
  file.clear();
  data.clear();
  const std::uint8_t flags = options.formatFlags;
  const bool hasNames = (flags & 0x30) != 0;
  const bool hasIds = (flags & kBnd4Ids) != 0;
  const bool longOffsets = (flags & kBnd4LongOffsets) != 0;
  const bool unpacked = (flags & kBnd4UnpackedSizes) != 0;
  const std::uint32_t layout = Bnd4LayoutSize(flags);
  // A stride of 0 means tightly packed. A larger one leaves zeros after each record's fields, a
  // smaller one is refused below.
  const std::uint32_t stride = options.stride ? options.stride : layout;
  if (!IsPowerOfTwo(options.align)) return Fail(error, "the alignment must be a power of two"), false;
  if (options.version.size() > 8) return Fail(error, "the version text has more than 8 bytes"), false;
  if (stride < layout) return Fail(error, "the stride is smaller than the record's fields"), false;
  for (std::size_t i = 1; hasIds && i < entries.size(); ++i) {
    if (entries[i].id < entries[i - 1].id) return Fail(error, "entries with ids must be in ascending id order"), false;
  }
  // The stored form is made for all entries before anything is written, since records, offsets and
  // data all need its final size.
  std::vector<std::string> stored(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Without that field the record has nowhere to keep the original length of a deflated entry.
    if ((entries[i].flags & kBnd4EntryCompressed) && !unpacked) {
      return Fail(error, "compressed entries need the unpacked-size field (format 0x04)"), false;
    }
    if (!StoredBytes(entries[i], stored[i], error)) return false;
  }

  file += options.headerOnly ? "BHF4" : "BND4";
  PutU8(file, options.statusA);
  PutU8(file, options.statusB);
  file.append(6, '\0');
  PutU32(file, static_cast<std::uint32_t>(entries.size()));
  PutU64(file, 0);
  std::string version = options.version;
  version.resize(8, '\0');
  file += version;
  PutU64(file, stride);
  // Remembers where the block size goes; the zero is replaced once names, inline entries and
  // padding are in.
  const std::size_t blockSizeAt = file.size();
  PutU64(file, 0);
  PutU8(file, options.utf16Names ? 1 : 0);
  PutU8(file, flags);
  // The fields end at byte 50, so 14 zeros bring the header to 0x40, where the records begin.
  file.append(0x40 - file.size(), '\0');
  const std::size_t recordsAt = file.size();
  file.append(entries.size() * static_cast<std::size_t>(stride), '\0');

  std::vector<std::size_t> nameOffsets(entries.size(), 0);
  for (std::size_t i = 0; hasNames && i < entries.size(); ++i) {
    if (options.utf16Names) {
      PadTo(file, 2);
      nameOffsets[i] = file.size();
      for (char16_t c : entries[i].name) PutU16(file, static_cast<std::uint16_t>(c));
      PutU16(file, 0);
    } else {
      std::string narrow;
      if (!Utf16ToCp932(entries[i].name, narrow)) {
        return Fail(error, "the name " + Narrow(entries[i].name) + " has no code page 932 form"), false;
      }
      nameOffsets[i] = file.size();
      file += narrow;
      PutU8(file, 0);
    }
  }
  // Inline entries lie inside the header block, after the names.
  std::vector<std::uint64_t> dataOffsets(entries.size(), 0);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Inline entries go into the header file even when data is separate, so their offsets count
    // from that file's start. They are aligned to 8, not to options.align.
    if (!(entries[i].flags & kBnd4EntryInline)) continue;
    PadTo(file, 8);
    dataOffsets[i] = file.size();
    file += stored[i];
  }
  // Pads before measuring, so the block size includes the padding and, in a combined file, is also
  // where the first entry outside the block starts.
  PadTo(file, options.align);
  const std::size_t blockSize = file.size();
  for (int k = 0; k < 8; ++k) file[blockSizeAt + k] = static_cast<char>(static_cast<std::uint64_t>(blockSize) >> (8 * k));

  std::string& out = options.headerOnly ? data : file;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].flags & kBnd4EntryInline) continue;
    PadTo(out, options.align);
    dataOffsets[i] = out.size();
    out += stored[i];
  }
  if (!longOffsets && !FitsU32(out.size())) return Fail(error, "offsets above 4 GiB need long offsets"), false;

  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Bnd4Entry& e = entries[i];
    std::string record;
    PutU8(record, e.flags);
    record.append(7, '\0');
    PutU64(record, stored[i].size());
    // An entry that is not compressed gets 0 here rather than its size.
    if (unpacked) PutU64(record, (e.flags & kBnd4EntryCompressed) ? e.data.size() : 0);
    if (longOffsets) {
      PutU64(record, dataOffsets[i]);
    } else {
      PutU32(record, static_cast<std::uint32_t>(dataOffsets[i]));
    }
    if (hasIds) PutU32(record, e.id);
    if (hasNames) PutU32(record, static_cast<std::uint32_t>(nameOffsets[i]));
    // Replaces only the bytes the fields fill; with a wider stride the rest of the slot keeps its
    // zeros.
    file.replace(recordsAt + i * static_cast<std::size_t>(stride), record.size(), record);
  }
  return true;
}

// ---- path tree ----

namespace {

// A leaf of the tree; index is the position of the path in the list given to WritePathTree.
struct TreeFile {
  std::u16string name;
  std::uint32_t index;
};

// One directory level that owns its children by value. Files and subdirectories keep the order in
// which they first appear.
struct TreeDirectory {
  std::u16string name;
  std::vector<TreeFile> files;
  std::vector<TreeDirectory> subdirectories;

  // Components are cut at backslashes; empty ones are skipped.
  bool Insert(const std::u16string& path, std::uint32_t index) {
    // Finds the first component and the start of the second, passing npos along when the path
    // ends. In "N:\a\b.hkx" they start at 0 and 3, so "N:" becomes a directory and "a\b.hkx" goes
    // on to it.
    std::size_t first = path.find_first_not_of(u'\\');
    std::size_t firstEnd = first == std::u16string::npos ? first : path.find(u'\\', first);
    std::size_t second = firstEnd == std::u16string::npos ? firstEnd : path.find_first_not_of(u'\\', firstEnd);
    if (second != std::u16string::npos) {
      const std::u16string component = path.substr(first, firstEnd - first);
      TreeDirectory* target = nullptr;
      for (TreeDirectory& d : subdirectories) {
        // Paths that differ only in ASCII case share a directory, which keeps the spelling seen
        // first.
        if (EqualNoCase(d.name, component)) {
          target = &d;
          break;
        }
      }
      if (!target) {
        subdirectories.push_back(TreeDirectory{component, {}, {}});
        // Taken after push_back, which may move the vector's elements. The recursion changes only
        // the target's own lists, so the pointer stays valid.
        target = &subdirectories.back();
      }
      return target->Insert(path.substr(second), index);
    }
    // No further component is left, so this is the file name, less one leading backslash. An empty
    // path or a lone backslash fails.
    std::u16string name = !path.empty() && path[0] == u'\\' ? path.substr(1) : path;
    if (name.empty()) return false;
    files.push_back(TreeFile{name, index});
    return true;
  }
};

// Flattens the tree depth first: a 32-byte directory node, its 16-byte file nodes, then its
// subdirectories. Node links count from the start of the node block and name offsets from the
// start of the name block.
class TreeWriter {
 public:
  void Emit(const TreeDirectory& d, bool siblingFollows) {
    const std::uint32_t at = static_cast<std::uint32_t>(nodes_.size());
    // Reserves the node and fills it last by offset; a pointer into nodes_ would not survive the
    // appends of the recursion.
    nodes_.append(32, '\0');
    const std::uint32_t nameOffset = Queue(d.name);
    const std::uint32_t fileCount = static_cast<std::uint32_t>(d.files.size());
    const std::uint32_t subCount = static_cast<std::uint32_t>(d.subdirectories.size());
    // 0 can stand for "none" because the root occupies offset 0 and is nobody's child. For a root
    // with two files the first file is at 32 and the first subdirectory at 64.
    const std::uint32_t firstFile = fileCount ? at + 32 : 0;
    const std::uint32_t firstSub = subCount ? at + 32 + 16 * fileCount : 0;
    for (std::uint32_t i = 0; i < fileCount; ++i) {
      const std::uint32_t fileAt = static_cast<std::uint32_t>(nodes_.size());
      PutU32(nodes_, 0);
      PutU32(nodes_, Queue(d.files[i].name));
      PutU32(nodes_, d.files[i].index);
      // Links to the next file; the last one leads on to the first subdirectory, or holds 0 if
      // there is none.
      PutU32(nodes_, i + 1 < fileCount ? fileAt + 16 : firstSub);
    }
    for (std::uint32_t j = 0; j < subCount; ++j) Emit(d.subdirectories[j], j + 1 < subCount);
    // Right only after the children are out: the caller emits the sibling next, so it starts at
    // the present end of nodes_.
    const std::uint32_t sibling = siblingFollows ? static_cast<std::uint32_t>(nodes_.size()) : 0;
    const std::uint32_t words[8] = {1, nameOffset, sibling, firstFile, fileCount, firstSub, subCount, 0};
    for (int k = 0; k < 8; ++k) SetU32(nodes_, at + 4 * k, words[k]);
  }

  std::string Image() const {
    std::string image;
    PutU32(image, 0x00010100);
    // The nodes follow this 20-byte header; the next two words are the start of the names and the
    // total size.
    PutU32(image, 20);
    PutU32(image, static_cast<std::uint32_t>(20 + nodes_.size()));
    PutU32(image, static_cast<std::uint32_t>(20 + nodes_.size() + names_.size()));
    PutU32(image, 0);
    return image + nodes_ + names_;
  }

 private:
  // Appends a zero-terminated UTF-16 name and returns its byte offset. Equal names are stored
  // again, not shared.
  std::uint32_t Queue(const std::u16string& name) {
    const std::uint32_t at = static_cast<std::uint32_t>(names_.size());
    for (char16_t c : name) PutU16(names_, static_cast<std::uint16_t>(c));
    PutU16(names_, 0);
    return at;
  }

  std::string nodes_;
  std::string names_;
};

}  // namespace

bool WritePathTree(const std::vector<std::u16string>& names, std::string& image, std::string* error) {
  image.clear();
  // The root has an empty name and is written even for an empty list, giving 20 + 32 + 2 = 54
  // bytes.
  TreeDirectory root;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!root.Insert(names[i], static_cast<std::uint32_t>(i))) {
      return Fail(error, "entry " + std::to_string(i) + " has an empty file name"), false;
    }
  }
  TreeWriter writer;
  writer.Emit(root, false);
  image = writer.Image();
  return true;
}

// ---- files ----

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing before the test flushes the buffer, so a late write error shows up along with a failed
  // open.
  out.close();
  if (!out) return Fail(error, "cannot write " + path), false;
  return true;
}

// If the file cannot be opened, bytes keeps its old content.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, "cannot read " + path), false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

std::string SplitDataPath(const std::string& headerPath) {
  // The extension runs from the first dot of the file name; dots in directory names are ignored.
  // "a.b/c.tpfbhd" gives "a.b/c.tpfbdt".
  const std::size_t slash = headerPath.find_last_of("/\\");
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = headerPath.find('.', nameStart);
  const std::string stem = headerPath.substr(0, dot);
  const std::string ext = dot == std::string::npos ? std::string() : headerPath.substr(dot + 1);
  static const char* const kPairs[][2] = {
      {"bhd", "bdt"}, {"tpfbhd", "tpfbdt"}, {"hkxbhd", "hkxbdt"}, {"chrtpfbhd", "chrtpfbdt"}};
  for (const auto& pair : kPairs) {
    if (ext == pair[0]) return stem + "." + pair[1];
  }
  // An unlisted extension, or none, ends up as ".bdt"; the comparison above is case-sensitive.
  return stem + ".bdt";
}

// ---- animation binders ----

bool WriteAnibnd(const AnibndDesc& desc, std::string& file, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // The ordered map both reveals an id used twice and yields the ascending order that WriteBnd3
  // demands when ids are stored.
  std::map<std::uint32_t, Bnd3Entry> byId;
  auto add = [&](std::uint32_t id, const std::u16string& name, const std::string& data) {
    if (byId.count(id)) return false;
    Bnd3Entry e;
    e.id = id;
    // Every entry gets this prefix, including those without data whose name is all they carry.
    e.name = u"N:\\FRPG\\data\\Model\\chr\\" + name;
    e.data = data;
    byId[id] = e;
    return true;
  };
  // Picks between two id layouts; the bases below change with it, so their ranges must be kept
  // apart in both.
  const bool x = desc.extended;
  for (const auto& a : desc.animations) {
    // Extended ids run from 0 to 3999999. The plain layout leaves out 1000000 to 1999999, where
    // the skeleton sits, and ends before the time acts at 3000000.
    const bool inRange = x ? a.first < 4000000u : (a.first < 1000000u || (a.first >= 2000000u && a.first < 3000000u));
    if (!inRange) return fail("animation id " + std::to_string(a.first) + " outside the animation ids");
    std::u16string name = u"a";
    // The decimal digits are used without leading zeros, so id 3000 is named "a3000.hkx".
    for (char ch : std::to_string(a.first)) name.push_back(static_cast<char16_t>(ch));
    if (!add(a.first, name + u".hkx", a.second))
      return fail("two entries for id " + std::to_string(a.first));
  }
  if (!desc.skeleton.empty() && !add(x ? 4000000u : 1000000u, u"Skeleton.hkx", desc.skeleton))
    return fail("the skeleton's id is taken");
  for (const auto& t : desc.timeActs) {
    // The limit keeps a slot below the next role's base: slot 12 becomes 5000012 or 3000012, and
    // the highest possible id is 5999999 or 3999999.
    if (t.first >= 1000000u) return fail("time-act slot out of range");
    std::u16string name = u"a";
    for (char ch : std::to_string(t.first)) name.push_back(static_cast<char16_t>(ch));
    if (!add((x ? 5000000u : 3000000u) + t.first, name + u".tae", t.second))
      return fail("two time-act files for one slot");
  }
  // The tag shares its id with the first shared package, so giving both fails. In the extended
  // layout the parent has that id too; in the plain one it stands apart.
  if (!desc.tag.empty() && !add(x ? 6000000u : 4000000u, desc.tag, "")) return fail("the tag entry's id is taken");
  if (!desc.parent.empty() && !add(6000000u, desc.parent, "")) return fail("the parent entry's id is taken");
  // At most 100 packages end at base + 99, well below the shared name at 6100000.
  if (desc.sharedPackages.size() > 100) return fail("more than 100 shared packages");
  for (std::size_t i = 0; i < desc.sharedPackages.size(); ++i) {
    if (!add((x ? 6000000u : 4000000u) + static_cast<std::uint32_t>(i), desc.sharedPackages[i], ""))
      return fail("a shared package's id is taken");
  }
  if (!desc.sharedName.empty() && !add(6100000u, desc.sharedName, "")) return fail("the shared name's id is taken");
  if (desc.links.size() > 100) return fail("more than 100 links");
  // The result of add can be ignored: ids from 6200000 to 6200099 are used by no other role and
  // differ from each other.
  for (std::size_t i = 0; i < desc.links.size(); ++i) add(6200000u + static_cast<std::uint32_t>(i), desc.links[i], "");
  if (x && !add(9999999u, u"extended", "")) return fail("the extended mark's id is taken");
  std::vector<Bnd3Entry> entries;
  for (auto& kv : byId) entries.push_back(kv.second);
  std::string data;
  return WriteBnd3(entries, Bnd3Options(), file, data, error);
}

}  // namespace gwtools
