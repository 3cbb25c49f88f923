/*
 * Builds a texture pack in memory, saves it to disk and drives both from a command line.
 * WriteTexturePack first turns each image into its final payload, then lays out header, records,
 * names and payloads, going back to fill in offsets once they are known. WriteTexturePackFile
 * saves that buffer through a temporary file, and RunTpfWrite maps options and image files to
 * textures and failures to exit codes. Errors travel as a false return plus a text in `error`.
 */
#include "tools/tpfwrite/TpfWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "ClassLibrary/Core/Compression/TLCompressorSPI.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "tools/dcxwrite/DcxWriter.h"

namespace GWTools {

namespace {

// Overwrites four bytes that must already exist; growing the vector is left to Append32.
void Put32(std::vector<tl_uint8>* out, size_t at, tl_uint32 v) {
  for (int i = 0; i < 4; ++i) (*out)[at + i] = static_cast<tl_uint8>(v >> (8 * i));
}

void Append32(std::vector<tl_uint8>* out, tl_uint32 v) {
  out->resize(out->size() + 4);
  Put32(out, out->size() - 4, v);
}

// The decompressed size and one zlib-format stream of the record's method.
bool PackCompress(const TLCM::TLCompressionParameter& record, const std::vector<tl_uint8>& in,
                  std::vector<tl_uint8>* out, std::string* error) {
  TLCM::TLCompressor* compressor = TLCM::CreateCompressor(&record);
  if (!compressor) {
    *error = "no compressor for the pack's method";
    return false;
  }
  // Incompressible input grows slightly when deflated, so the buffer is larger than the input:
  // 1000 bytes get 1000 + 125 + 256 = 1381.
  std::vector<tl_uint8> buffer(in.size() + in.size() / 8 + 256);
  TLCM::TLCompressionSizeInfo sizes;
  const bool ok = compressor->Compress(buffer.data(), static_cast<tl_uint32>(buffer.size()), in.data(),
                                       static_cast<tl_uint32>(in.size())) == 0 &&
                  compressor->GetSizeInfo(&sizes);
  // The sizes were copied out above, so the compressor can be released before the result is
  // tested, on success and failure alike.
  TLDelete(compressor);
  if (!ok) {
    *error = "the compression failed";
    return false;
  }
  out->clear();
  Append32(out, static_cast<tl_uint32>(in.size()));
  out->insert(out->end(), buffer.begin(), buffer.begin() + sizes.GetCompressedSize());
  return true;
}

}  // namespace

// Works with offsets that are filled in late: a record is written before its name and payload have
// a position, and recordAt remembers where to patch it.
bool WriteTexturePack(const TpfOptions& options, const std::vector<TpfTexture>& textures,
                      std::vector<tl_uint8>* out, std::string* error) {
  if (options.level < 1 || options.level > 9) {
    *error = "the level must be 1 to 9";
    return false;
  }
  TLCM::TLCompressionParameter record;
  record.InitDeflate(static_cast<tl_uint8>(options.level), 1, 0, 0);

  // Payloads as they will stand in the pack.
  std::vector<std::vector<tl_uint8>> payloads;
  // All payloads are made before `out` is touched, so a failed compression leaves the caller's
  // buffer as it was. Pack-wide compression takes precedence over a texture's own
  // streamCompressed.
  for (const TpfTexture& t : textures) {
    std::vector<tl_uint8> payload;
    if (options.packCompressed) {
      if (!PackCompress(record, t.image, &payload, error)) return false;
    } else if (t.streamCompressed) {
      ContainerOptions container;
      if (!WriteContainer(container, t.image.data(), t.image.size(), &payload, error)) return false;
    } else {
      payload = t.image;
    }
    payloads.push_back(std::move(payload));
  }

  std::vector<tl_uint8>& pack = *out;
  // Drops whatever the caller's vector held; offsets in the pack count from this first byte.
  pack.assign(16, 0);
  std::memcpy(pack.data(), "TPF", 4);
  Put32(&pack, 8, static_cast<tl_uint32>(textures.size()));
  pack[12] = options.byte12;
  pack[15] = options.packCompressed ? 1 : 0;
  if (options.packCompressed) pack.insert(pack.end(), record.bytes, record.bytes + sizeof record.bytes);

  // Offsets are kept rather than pointers, because the pack reallocates as it grows. They cannot
  // be computed from the index either, since extra blocks make the distance between records vary.
  std::vector<size_t> recordAt;
  for (const TpfTexture& t : textures) {
    recordAt.push_back(pack.size());
    pack.resize(pack.size() + 20, 0);
    const size_t r = recordAt.back();
    pack[r + 8] = t.format;
    pack[r + 9] = t.type;
    // The signed count is stored as its two's complement byte, so -3 becomes 0xFD.
    pack[r + 10] = static_cast<tl_uint8>(t.mips);
    pack[r + 11] = (!options.packCompressed && t.streamCompressed) ? 0x02 : 0x00;
    Put32(&pack, r + 16, static_cast<tl_uint32>(t.extras.size()));
    for (const TpfExtraBlock& e : t.extras) {
      Append32(&pack, e.word);
      Append32(&pack, static_cast<tl_uint32>(e.bytes.size()));
      pack.insert(pack.end(), e.bytes.begin(), e.bytes.end());
    }
  }
  for (size_t i = 0; i < textures.size(); ++i) {
    Put32(&pack, recordAt[i] + 12, static_cast<tl_uint32>(pack.size()));
    pack.insert(pack.end(), textures[i].name.begin(), textures[i].name.end());
    pack.push_back(0);
  }
  for (size_t i = 0; i < textures.size(); ++i) {
    // Rounds up to the next multiple of 16: 100 becomes 112, and 112 stays 112. The padding is not
    // part of any payload's stored size.
    pack.resize((pack.size() + 15) & ~size_t{15}, 0);
    Put32(&pack, recordAt[i], static_cast<tl_uint32>(pack.size()));
    Put32(&pack, recordAt[i] + 4, static_cast<tl_uint32>(payloads[i].size()));
    pack.insert(pack.end(), payloads[i].begin(), payloads[i].end());
  }
  // Every offset and size cast to 32 bits above is at most the final pack size, so this one test
  // covers them all.
  if (pack.size() > 0xFFFFFFFFu) {
    *error = "the pack is larger than 4 GiB";
    return false;
  }
  Put32(&pack, 4, static_cast<tl_uint32>(pack.size()));
  return true;
}

bool WriteTexturePackFile(const TpfOptions& options, const std::vector<TpfTexture>& textures,
                          const std::string& path, std::string* error) {
  std::vector<tl_uint8> pack;
  if (!WriteTexturePack(options, textures, &pack, error)) return false;
  const std::string temp = path + ".partial";
  {
    // The inner block closes the stream before the rename below. An open that failed leaves the
    // stream in a failed state, so the flush test reports it too.
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
    if (!file.flush()) {
      std::remove(temp.c_str());
      *error = "cannot write " + temp;
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    *error = "cannot rename into " + path;
    return false;
  }
  return true;
}

// Returns 2 for bad usage and 1 when reading or writing fails. Options are collected in `base`,
// which is copied for each image, so they apply to all images wherever they stand on the line.
int RunTpfWrite(int argc, const char* const* argv) {
  TpfOptions options;
  TpfTexture base;
  std::vector<std::string> files;
  auto number = [](const char* text, long low, long high, long* value) {
    char* end = nullptr;
    *value = std::strtol(text, &end, 10);
    // The whole text must be a decimal number; "12x" and an empty string are refused.
    return *text && !*end && *value >= low && *value <= high;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    long v = 0;
    if (a == "--pack-deflate") {
      options.packCompressed = true;
    } else if (a == "--stream") {
      base.streamCompressed = true;
    } else if (a == "--cube") {
      // An option whose value is absent or out of range matches no branch of its own and ends up
      // as a bad option below.
      base.type = 1;
    } else if (a == "--format" && i + 1 < argc && number(argv[i + 1], 0, 255, &v)) {
      base.format = static_cast<tl_uint8>(v);
      ++i;
    } else if (a == "--mips" && i + 1 < argc && number(argv[i + 1], -128, 127, &v)) {
      base.mips = static_cast<tl_int8>(v);
      ++i;
    } else if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "tpfwrite: bad option %s\n", a.c_str());
      return 2;
    } else {
      files.push_back(a);
    }
  }
  if (files.size() < 2) {
    std::fprintf(stderr,
                 "usage: tpfwrite [--pack-deflate] [--stream] [--format N] [--cube] [--mips N] <output> <image>...\n");
    return 2;
  }
  std::vector<TpfTexture> textures;
  // The first plain argument is the output path, so images start at index 1.
  for (size_t i = 1; i < files.size(); ++i) {
    std::ifstream file(files[i], std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "tpfwrite: cannot read %s\n", files[i].c_str());
      return 1;
    }
    TpfTexture t = base;
    t.image.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    const size_t slash = files[i].find_last_of('/');
    t.name = slash == std::string::npos ? files[i] : files[i].substr(slash + 1);
    textures.push_back(std::move(t));
  }
  std::string error;
  if (!WriteTexturePackFile(options, textures, files[0], &error)) {
    std::fprintf(stderr, "tpfwrite: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace GWTools
