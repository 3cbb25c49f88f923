/*
 * Packs one input file into a compressed container. RunDcxWrite turns the arguments into options
 * and two paths, WriteContainerFile reads the whole input, and WriteContainer checks the options,
 * compresses and lays out the records in memory. The output side of the disk is touched only once
 * that container is complete. Failures travel up as false with a text in error; the exit status is
 * 2 for a bad command line, 1 for a refused or failed write and 0 for success.
 */
#include "tools/dcxwrite/DcxWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "ClassLibrary/Core/Compression/TLCompressorSPI.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace GWTools {

namespace {

const tl_uint32 kDcxHeadSize = 24;
const tl_uint32 kDcsOffset = 24;
const tl_uint32 kDcpOffset = 36;
// Each record starts where the one before it ends: 24 + 12 bytes of DCS make 36, and 36 + 32 bytes
// of DCP make 68. The head stores these as fixed numbers, so they must change together with the
// record sizes.
const tl_uint32 kDcaOffset = 68;
const tl_uint32 kDcxFormat = 0x10000;

void AppendBE32(std::vector<tl_uint8>& out, tl_uint32 v) {
  tl_uint8 b[4];
  TLCM::StoreBigEndian32(b, v);
  out.insert(out.end(), b, b + 4);
}

void AppendBytes(std::vector<tl_uint8>& out, const void* p, size_t n) {
  const tl_uint8* b = static_cast<const tl_uint8*>(p);
  out.insert(out.end(), b, b + n);
}

// The alignment is counted from base, not from the start of the vector: 44 bytes with base 0 and
// alignment 16 grow to 48. The alignment must not be zero.
void PadTo(std::vector<tl_uint8>& out, size_t base, tl_uint32 alignment) {
  while ((out.size() - base) % alignment != 0) out.push_back(0);
}

// v & (v - 1) clears the lowest set bit: 24 & 23 leaves 16, so 24 is refused. Zero would pass that
// test and is excluded first.
bool IsPowerOfTwo(tl_uint32 v) { return v != 0 && (v & (v - 1)) == 0; }

// An empty attribute means the stream supplied none; WriteContainer relies on that to tell whether
// there is a seek table.
struct StreamOutput {
  std::vector<tl_uint8> data;
  std::vector<tl_uint8> attribute;
  TLCM::TLCompressionSizeInfo sizes;
};

// Runs the data through the engine's compression stream for the record.
bool CompressWith(const TLCM::TLCompressionParameter& record, const void* data, size_t size, StreamOutput* result,
                  std::string* error) {
  TLCM::TLCompressionStream* stream = TLCM::CreateCompressionStream(&record);
  if (!stream) {
    *error = "no compression stream for these settings";
    return false;
  }
  // The stream writes into this target, so the stream is deleted below before the target goes out
  // of scope.
  TLIO::TLMemoryOutputStream target(nullptr, 65536, true, 0);
  bool ok = stream->Open(&target);
  const tl_uint8* p = static_cast<const tl_uint8*>(data);
  size_t left = size;
  while (ok && left > 0) {
    // Write takes a signed 32-bit count, so large inputs go in pieces of at most 1 GiB. Empty
    // input skips the loop but is still opened and closed.
    const tl_int32 piece = static_cast<tl_int32>(left < (1u << 30) ? left : (1u << 30));
    ok = stream->Write(p, piece) == piece;
    p += piece;
    left -= static_cast<size_t>(piece);
  }
  // Closing comes before the sizes, bytes and attribute are read, so that they describe the
  // finished stream.
  if (ok) stream->Close();
  ok = ok && stream->GetLastError() == 0 && stream->GetSizeInfo(&result->sizes);
  if (ok) {
    const tl_uint8* bytes = target.GetData();
    result->data.assign(bytes, bytes + target.Tell());
    if (const TLCM::TLCompressionAttribute* a = stream->GetAttribute()) {
      result->attribute.assign(a->GetBytes(), a->GetBytes() + a->GetSize());
    }
  } else {
    *error = "the compression stream failed";
  }
  TLDelete(stream);
  return ok;
}

}  // namespace

bool ParseContainerKind(const std::string& name, ContainerKind* kind) {
  if (name == "dflt") {
    *kind = ContainerKind::kDeflate;
  } else if (name == "dflt-table") {
    *kind = ContainerKind::kDeflateTable;
  } else if (name == "edge") {
    *kind = ContainerKind::kEdge;
  } else if (name == "dcp") {
    *kind = ContainerKind::kBareDcp;
  } else {
    return false;
  }
  return true;
}

bool WriteContainer(const ContainerOptions& options, const void* data, size_t size, std::vector<tl_uint8>* out,
                    std::string* error) {
  if (options.level < 1 || options.level > 9) {
    *error = "the level must be 1 to 9";
    return false;
  }
  const bool edge = options.kind == ContainerKind::kEdge;
  const tl_uint32 alignment = options.alignment ? options.alignment : (edge ? 16 : 1);
  // 0x8000 is the largest power of two that survives the cast to 16 bits below.
  if (!IsPowerOfTwo(alignment) || alignment > 0x8000) {
    *error = "the alignment must be a power of two up to 32768";
    return false;
  }
  const bool table = options.kind == ContainerKind::kDeflateTable || edge;
  if (table && (options.blockSize == 0 || options.blockSize > (1u << 26))) {
    *error = "the block size must be 1 to 67108864";
    return false;
  }
  // A null pointer is accepted with size 0, because an empty vector may return one from data().
  if (size > 0xFFFFFFFFu || (size > 0 && !data)) {
    *error = "the input must hold less than 4 GiB";
    return false;
  }
  const tl_uint8 level = static_cast<tl_uint8>(options.level);
  const tl_uint16 align16 = static_cast<tl_uint16>(alignment);
  // This record both selects the compression stream and is copied into the container as its DCP
  // record, so the header matches the settings used.
  TLCM::TLCompressionParameter record;
  if (edge) {
    record.InitEdge(level, align16, 1, options.blockSize);
  } else {
    record.InitDeflate(level, align16, table ? 1 : 0, table ? options.blockSize : 0);
  }
  StreamOutput compressed;
  if (!CompressWith(record, data, size, &compressed, error)) return false;
  if (table && compressed.attribute.empty()) {
    *error = "the compression stream made no seek table";
    return false;
  }

  // Until here a refusal leaves the caller's vector as it was.
  out->clear();
  if (options.kind == ContainerKind::kBareDcp) {
    AppendBytes(*out, record.bytes, sizeof record.bytes);
    AppendBytes(*out, compressed.sizes.bytes, sizeof compressed.sizes.bytes);
    // The DCP and DCS records take 32 + 12 = 44 bytes, so alignment 16 puts the data at 48.
    PadTo(*out, 0, alignment);
    const size_t dataStart = out->size();
    out->insert(out->end(), compressed.data.begin(), compressed.data.end());
    PadTo(*out, dataStart, alignment);
    return true;
  }

  std::vector<tl_uint8> dca = compressed.attribute;
  // Without a seek table the DCA record is just its own 8-byte head.
  if (dca.empty()) {
    AppendBytes(dca, "DCA\0", 4);
    AppendBE32(dca, TLCM::TLCompressionAttribute::kHeadSize);
  }
  size_t dataOffset = kDcaOffset + dca.size();
  // The outer modulo gives no padding when the offset is already aligned. For 76 and alignment 16
  // it adds 16 - 12 = 4, giving 80.
  dataOffset += (alignment - dataOffset % alignment) % alignment;
  if (dataOffset > 0xFFFFFFFFu) {
    *error = "the seek table is too large";
    return false;
  }
  AppendBytes(*out, "DCX\0", 4);
  AppendBE32(*out, kDcxFormat);
  AppendBE32(*out, kDcsOffset);
  AppendBE32(*out, kDcpOffset);
  AppendBE32(*out, kDcaOffset);
  AppendBE32(*out, static_cast<tl_uint32>(dataOffset));
  AppendBytes(*out, compressed.sizes.bytes, sizeof compressed.sizes.bytes);
  AppendBytes(*out, record.bytes, sizeof record.bytes);
  out->insert(out->end(), dca.begin(), dca.end());
  out->resize(dataOffset, 0);
  out->insert(out->end(), compressed.data.begin(), compressed.data.end());
  static_assert(kDcxHeadSize == kDcsOffset, "the DCS record follows the DCX head");
  return true;
}

bool WriteContainerFile(const ContainerOptions& options, const std::string& input, const std::string& output,
                        std::string* error) {
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    *error = "cannot read " + input;
    return false;
  }
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    *error = "cannot read " + input;
    return false;
  }
  std::vector<tl_uint8> container;
  if (!WriteContainer(options, bytes.data(), bytes.size(), &container, error)) return false;

  // The temporary file shares the output's folder, so the rename stays within one file system and
  // swaps the finished file in as a single step.
  std::string temporary = output + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    *error = "cannot create a file beside " + output + ": " + std::strerror(errno);
    return false;
  }
  // The finished file gets the usual permissions, not the private ones of a
  // temporary file.
  const mode_t mask = umask(0);
  // The mask can only be read by setting it, so the old value is put back at once. With a mask of
  // 022 the file gets 0666 & ~022 = 0644.
  umask(mask);
  size_t done = 0;
  bool ok = fchmod(fd, 0666 & ~mask) == 0;
  while (ok && done < container.size()) {
    // write may take fewer bytes than offered, so the loop goes on from done.
    const ssize_t n = write(fd, container.data() + done, container.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // The data is flushed to disk before the rename gives it the final name.
  ok = ok && fsync(fd) == 0;
  // close stands on the left so that it runs even after an earlier failure.
  ok = (close(fd) == 0) && ok;
  if (ok) ok = std::rename(temporary.c_str(), output.c_str()) == 0;
  if (!ok) {
    *error = "cannot write " + output + ": " + std::strerror(errno);
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

namespace {

bool ParseNumber(const char* text, tl_uint32* value) {
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(text, &end, 10);
  // strtoull accepts "-1" and wraps it to a huge number, hence the test for a minus sign. Overflow
  // shows only in errno, which is why it is cleared beforehand.
  if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFull || text[0] == '-') return false;
  *value = static_cast<tl_uint32>(v);
  return true;
}

int Usage() {
  std::fprintf(stderr,
               "usage: dcxwrite [--kind dflt|dflt-table|edge|dcp] [--level 1-9] [--block-size N] "
               "[--alignment N] <input> <output>\n");
  return 2;
}

}  // namespace

int RunDcxWrite(int argc, const char* const* argv) {
  ContainerOptions options;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option given as the last argument has no value; it then falls through to the branch for a
    // leading dash and ends in the usage text.
    const bool hasValue = i + 1 < argc;
    if (arg == "--kind" && hasValue) {
      if (!ParseContainerKind(argv[++i], &options.kind)) return Usage();
    } else if (arg == "--level" && hasValue) {
      if (!ParseNumber(argv[++i], &options.level)) return Usage();
    } else if (arg == "--block-size" && hasValue) {
      if (!ParseNumber(argv[++i], &options.blockSize)) return Usage();
    } else if (arg == "--alignment" && hasValue) {
      if (!ParseNumber(argv[++i], &options.alignment)) return Usage();
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else {
      paths.push_back(arg);
    }
  }
  if (paths.size() != 2) return Usage();
  std::string error;
  if (!WriteContainerFile(options, paths[0], paths[1], &error)) {
    std::fprintf(stderr, "dcxwrite: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace GWTools
