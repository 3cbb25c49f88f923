/*
 * Holds the storage behind the virtual layer: DynamicBitset takes whole 32-bit words from the heap
 * it is given and returns them there, and VirtualInputData clears such a bitset together with its
 * analogs.
 */
#include "ClassLibrary/Extended/UserInput/TLUserInputData.h"

#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace TLUID {

namespace {

// Zero bytes give null without touching the heap, which the callers accept as an empty array.
tl_uint32* AllocateWords(tl_uint32 byteCount, TLKR::TLAllocator* heap) {
  if (byteCount == 0) return nullptr;
  void* block = TLAllocate(byteCount, 4, heap);
  if (!block) TLKR::TLAllocationTransaction::Fail();
  return static_cast<tl_uint32*>(block);
}

}  // namespace

// Rounds up to whole words: 33 bits take 8 bytes, and GetBitCount then reports 64.
DynamicBitset::DynamicBitset(tl_uint32 bitCount, TLKR::TLAllocator* heap)
    : byteCount_(((bitCount + 31) / 32) * 4), words_(nullptr), heap_(heap) {
  words_ = AllocateWords(byteCount_, heap_);
  if (words_) std::memset(words_, 0, byteCount_);
}

DynamicBitset::DynamicBitset(const DynamicBitset& other)
    : byteCount_(other.byteCount_), words_(nullptr), heap_(other.heap_) {
  words_ = AllocateWords(byteCount_, heap_);
  if (words_) std::memcpy(words_, other.words_, byteCount_);
}

// Zeroing the source's size makes its bit accesses fall out of range, and its null pointer keeps
// the destructor from freeing the moved words.
DynamicBitset::DynamicBitset(DynamicBitset&& other) noexcept
    : byteCount_(other.byteCount_), words_(other.words_), heap_(other.heap_) {
  other.byteCount_ = 0;
  other.words_ = nullptr;
}

DynamicBitset::~DynamicBitset() {
  if (words_) TLDeallocateToHeap(words_, heap_);
}

// Never resizes: when the source is shorter, the words past its end keep their old bits.
DynamicBitset& DynamicBitset::operator=(const DynamicBitset& other) {
  if (this != &other) {
    const tl_uint32 n = byteCount_ < other.byteCount_ ? byteCount_ : other.byteCount_;
    if (n) std::memcpy(words_, other.words_, n);
  }
  return *this;
}

void DynamicBitset::ClearAll() {
  if (words_) std::memset(words_, 0, byteCount_);
}

bool DynamicBitset::operator==(const DynamicBitset& other) const {
  return byteCount_ == other.byteCount_ && (byteCount_ == 0 || std::memcmp(words_, other.words_, byteCount_) == 0);
}

VirtualInputData::VirtualInputData(TLKR::TLAllocator* heap) : analogs(heap), bits(kVirtualKeyCount, heap) {}

VirtualInputData::~VirtualInputData() {}

void VirtualInputData::Clear() {
  for (float& a : analogs) a = 0.0f;
  bits.ClearAll();
}

}  // namespace TLUID
