// Fuzz harness: a chunk document from outside, read in full and lazily; every lazily
// read item is then loaded, the lazy tree must equal the full one, and both are
// written back and read again.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Source/LibBin/LibBinChunk.h"
#include "Source/LibBin/LibBinStream.h"

namespace {

using QVLibBin::CChunk;
using QVLibBin::CChunkExt;
using QVLibBin::CMemoryStream;

// Loads every item of the chunk and of the chunks below it.
bool LoadTree(CChunk* chunk, CMemoryStream* stream) {
  bool ok = true;
  for (tl_int32 i = 0; i < chunk->GetListLength(); ++i) {
    ok = chunk->LoadItem(i, stream) && ok;
    QVLibBin::CItem* item = chunk->GetItem(i);
    if (auto* one = dynamic_cast<QVLibBin::CChunkItem*>(item)) {
      if (one->GetChunk() != nullptr) ok = LoadTree(one->GetChunk(), stream) && ok;
    } else if (auto* many = dynamic_cast<QVLibBin::CChunkArrayItem*>(item)) {
      for (tl_int32 k = 0; k < many->GetCount(); ++k) {
        if (many->GetChunk(k) != nullptr) ok = LoadTree(many->GetChunk(k), stream) && ok;
      }
    }
  }
  return ok;
}

std::vector<unsigned char> WriteTree(CChunk* chunk) {
  CMemoryStream out;
  unsigned char seed = 0;
  out.Open(&seed, 0);
  out.SetGrowthStep(256);
  if (!chunk->Write(&out)) std::abort();
  const unsigned char* bytes = out.GetData();
  return std::vector<unsigned char>(bytes, bytes + out.GetSize());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0x100000) return 0;
  std::vector<unsigned char> bytes(data, data + size);
  CMemoryStream stream;
  stream.Open(bytes.data(), static_cast<tl_int32>(bytes.size()));

  CChunkExt full;
  const bool fullOk = full.Read(&stream);
  if (!fullOk && (full.GetListLength() != 0 || full.GetKind() != 0)) std::abort();

  stream.Seek(0, 0);
  CChunkExt lazy;
  lazy.Reset();
  bool lazyOk = false;
  {
    tl_uint32 kind = 0;
    bool bigEndian = false;
    tl_int32 count = 0;
    lazyOk = CChunk::ReadHeader(&stream, &kind, &bigEndian, &count) && lazy.SetUp(kind, bigEndian, count) &&
             lazy.ReadItemsLazy(&stream);
  }
  std::vector<unsigned char> written;
  if (fullOk) {
    written = WriteTree(&full);
    // What was written reads again and writes the same bytes.
    std::vector<unsigned char> copy = written;
    CMemoryStream again;
    again.Open(copy.data(), static_cast<tl_int32>(copy.size()));
    CChunkExt reread;
    if (!reread.Read(&again) || WriteTree(&reread) != written) std::abort();
    CChunk* duplicate = full.Duplicate();
    if (duplicate == nullptr || WriteTree(duplicate) != written) std::abort();
    QVLibBin::Delete(duplicate);
  }
  if (lazyOk && LoadTree(&lazy, &stream) && fullOk) {
    // Loaded, the lazy tree holds the full one's values (NaN never equals itself, so
    // the bytes decide).
    if (!lazy.Equals(&full) && WriteTree(&lazy) != written) std::abort();
  }
  return 0;
}
