// Fixtures of the BND3 device tests: archives written by the archive writer in tools/
// with plain, zlib, container-wrapped and empty entries.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "ClassLibrary/Core/IO/Binder3Device/TLBinder3FileDevice.h"
#include "ClassLibrary/Core/IO/Binder3Device/TLBinder3FileOperator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "tools/archive/ArchiveWriter.h"
#include "tools/dcxwrite/DcxWriter.h"

namespace bnd3test {

// The i / 13 term keeps the text from repeating every 26 bytes, so data served from a wrong offset
// shows up in a comparison. With seed 1, byte 0 is 'b' and byte 26 is 'd' (185 % 26 = 3); the
// sequence repeats after 169 bytes.
inline std::string Pattern(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + seed + i / 13) % 26);
  return s;
}

inline std::string Zlib(const std::string& data) {
  // compressBound gives the worst-case size for the buffer; compress2 then overwrites size with
  // the length really used, and the resize below cuts the rest off.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  EXPECT_EQ(Z_OK, compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(data.data()),
                            static_cast<uLong>(data.size()), 9));
  out.resize(size);
  return out;
}

inline std::string Container(const std::string& data) {
  GWTools::ContainerOptions options;
  std::vector<tl_uint8> out;
  std::string error;
  // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function returning
  // void. On failure the test goes on with whatever out holds.
  EXPECT_TRUE(GWTools::WriteContainer(options, data.data(), data.size(), &out, &error)) << error;
  return std::string(out.begin(), out.end());
}

// The contents every fixture archive serves, by entry name.
struct Content {
  std::u16string name;
  std::string bytes;
};

inline const std::vector<Content>& Contents() {
  static const std::vector<Content> contents = {
      {u"a\\b.txt", "hello binder"},
      {u"a\\zlib.bin", Pattern(100, 1)},
      {u"a\\d\\long.bin", Pattern(2000, 2)},
      {u"c\\wrapped.dat", Pattern(700, 3)},
      {u"e\\empty.txt", ""},
  };
  return contents;
}

// Ids count up from 10 in the order of Contents, so a\zlib.bin gets 11 and c\wrapped.dat 13. For
// both compressed kinds uncompressedSize is the length served to the reader, not that of the
// stored data.
inline std::vector<gwtools::Bnd3Entry> Entries() {
  std::vector<gwtools::Bnd3Entry> entries;
  tl_uint32 id = 10;
  for (const Content& c : Contents()) {
    gwtools::Bnd3Entry e;
    e.name = c.name;
    e.id = id++;
    e.data = c.bytes;
    if (c.name == u"a\\zlib.bin") {
      e.data = Zlib(c.bytes);
      e.flags |= gwtools::kBnd3EntryCompressed;
      e.uncompressedSize = static_cast<std::int64_t>(c.bytes.size());
    } else if (c.name == u"c\\wrapped.dat") {
      e.data = Container(c.bytes);
      e.flags |= gwtools::kBnd3EntryCompressed;
      e.uncompressedSize = static_cast<std::int64_t>(c.bytes.size());
    }
    entries.push_back(e);
  }
  return entries;
}

// A combined archive (data empty) or a header file and its data file.
inline void Write(bool split, std::string& file, std::string& data, std::uint8_t formatFlags = 0x74) {
  gwtools::Bnd3Options options;
  options.formatFlags = formatFlags;
  options.headerOnly = split;
  std::string error;
  // A failed assertion leaves only this function; the caller runs on unless it checks for the
  // failure itself.
  ASSERT_TRUE(gwtools::WriteBnd3(Entries(), options, file, data, &error)) << error;
}

typedef std::vector<tl_uint8> Bytes;
inline Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline std::string ReadWhole(TLIO::TLFileOperator* op, tl_int32 piece) {
  std::string out;
  // The buffer has at least one element, even for a piece of 0 or less, while Read still gets the
  // piece as given.
  std::vector<char> buffer(piece > 0 ? piece : 1);
  // The guard ends the test if Read never reports the end. At a piece of 1 it allows 10000 bytes,
  // enough for the longest fixture of 2000. An error ends the loop just like the end of the data,
  // so callers must compare the result.
  for (int guard = 0; guard < 10000; ++guard) {
    const tl_int32 got = op->Read(buffer.data(), piece);
    if (got <= 0) break;
    out.append(buffer.data(), static_cast<size_t>(got));
  }
  return out;
}

// Opens the path of the device for reading; null (with a test failure) when it cannot.
inline TLIO::TLFileOperator* OpenOn(TLIO::TLFileDevice& device, const std::u16string& path, tl_uint32 mode = 1) {
  // The caller owns the returned operator and frees it with TLDelete.
  TLIO::TLWString text = TLIO::TLMakeWString(path.c_str(), TLGetDefaultHeap());
  TLIO::TLFileOperator* op = device.CreateOperator(text, path.c_str(), nullptr, nullptr, false);
  if (!op) {
    ADD_FAILURE() << "no operator";
    return nullptr;
  }
  if (!op->Open(mode)) {
    ADD_FAILURE() << "open failed, status " << op->GetLastError();
    TLDelete(op);
    return nullptr;
  }
  return op;
}

// Turns an entry name into a path on the mount m:, so a\d\long.bin becomes m:/a/d/long.bin.
inline std::u16string MountPath(const std::u16string& name) {
  std::u16string path = u"m:/" + name;
  for (char16_t& c : path) {
    if (c == u'\\') c = u'/';
  }
  return path;
}

}  // namespace bnd3test
