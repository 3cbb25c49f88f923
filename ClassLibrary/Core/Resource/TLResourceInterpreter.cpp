/*
 * Plans the reading of a compressed container in two steps: PlanHeaderRead asks for the first 44
 * bytes only, then InspectHeader turns those bytes into the full range and the output size. Bit 0
 * of headerPass links the two: the first sets it, and the second clears it only when it accepts
 * the header. The interpreter keeps no state between the calls. FitsBytesPresent checks the
 * header's claims against the bytes at hand, which InspectHeader does not do itself.
 */
#include "ClassLibrary/Core/Resource/TLResourceInterpreter.h"

#include <cstring>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Resource/TLResource.h"
#include "ClassLibrary/Core/Resource/TLResourceManagerImpl.h"

namespace {

tl_uint32 ReadBig32(const tl_uint8* at) {
  return (tl_uint32(at[0]) << 24) | (tl_uint32(at[1]) << 16) | (tl_uint32(at[2]) << 8) | tl_uint32(at[3]);
}

tl_uint32 ReadBig16(const tl_uint8* at) { return (tl_uint32(at[0]) << 8) | tl_uint32(at[1]); }

// x rounded up to a multiple of alignment (below 2 counts as 1).
tl_uint64 AlignUp(tl_uint64 x, tl_uint32 alignment) {
  // Also keeps an alignment of 0, which a header can hold, from dividing by zero below.
  if (alignment < 2) return x;
  return (x + alignment - 1) / alignment * alignment;
}

}  // namespace

bool TLRSD::DCXFileInterpreter::PlanHeaderRead(TLResourceReadPlan* plan, const TLResourceRequest& request) {
  // A begin whose header would end past the largest offset is refused, as the
  // container's own plan refuses one.
  if (request.begin < 0 || request.begin > INT64_MAX - static_cast<tl_int64>(kTLResourceHeaderSize)) return false;
  plan->begin = request.begin;
  plan->end = request.begin + kTLResourceHeaderSize;
  plan->outputSize = kTLResourceHeaderSize;
  plan->headerPass |= 1;
  return true;
}

bool TLRSD::DCXFileInterpreter::InspectHeader(TLResourceReadPlan* plan, const TLResourceRequest& request,
                                              const tl_uint8* header) {
  // The request's own range is kept for DCX; only the output size comes from the header.
  if (std::memcmp(header, "DCX\0", 4) == 0 && ReadBig32(header + 0x04) <= 0x10000u &&
      std::memcmp(header + 0x18, "DCS\0", 4) == 0) {
    plan->begin = request.begin;
    plan->end = request.end;
    plan->repeatCount = 0;
    plan->outputSize = ReadBig32(header + 0x1C);
    plan->headerPass &= static_cast<tl_uint8>(~1u);
    return true;
  }
  if (std::memcmp(header, "DCP\0", 4) == 0 && std::memcmp(header + 0x20, "DCS\0", 4) == 0) {
    const tl_uint32 alignment = ReadBig16(header + 0x1C);
    const tl_uint64 record = ReadBig32(header + 0x08);
    const tl_uint64 compressed = ReadBig32(header + 0x28);
    // With record 32, alignment 16 and compressed size 100, this is 48 + 112 = 160. The sum can
    // pass 32 bits, hence the wide operands.
    const tl_uint64 length = AlignUp(record + 12, alignment) + AlignUp(compressed, alignment);
    // The negative test must come first, since the cast would turn such a begin into a huge value.
    // A refusal leaves the plan untouched.
    if (request.begin < 0 || static_cast<tl_uint64>(INT64_MAX) - static_cast<tl_uint64>(request.begin) < length) {
      return false;
    }
    plan->begin = request.begin;
    plan->end = request.begin + static_cast<tl_int64>(length);
    plan->repeatCount = 0;
    plan->outputSize = ReadBig32(header + 0x24);
    plan->headerPass &= static_cast<tl_uint8>(~1u);
    return true;
  }
  return false;
}

bool TLRSD::DCXFileInterpreter::FitsBytesPresent(const tl_uint8* header, tl_uint64 present) {
  tl_uint64 needed;
  tl_uint64 compressed;
  tl_uint64 promised;
  if (std::memcmp(header, "DCX\0", 4) == 0) {
    compressed = ReadBig32(header + 0x20);
    promised = ReadBig32(header + 0x1C);
    needed = kDcxRecordsMinimum + compressed;
  } else if (std::memcmp(header, "DCP\0", 4) == 0) {
    const tl_uint32 alignment = ReadBig16(header + 0x1C);
    compressed = ReadBig32(header + 0x28);
    promised = ReadBig32(header + 0x24);
    needed = AlignUp(static_cast<tl_uint64>(ReadBig32(header + 0x08)) + 12, alignment) + AlignUp(compressed, alignment);
  } else {
    return false;
  }
  // A container that would end inside its 44 header bytes holds no compressed data.
  if (needed <= kTLResourceHeaderSize || needed > present) return false;
  // For 100 compressed bytes the limit is 101 * 1032 = 104232; the product is taken in 64 bits, so
  // it cannot wrap.
  return promised <= kMaxOutputSize && promised <= (compressed + 1) * kInflateRatio;
}

TLResourceInterpreter* DefaultInterpreterFactory::CreateInterpreter(tl_uint8 kind) {
  // Interpreters come from the manager's back allocator, which is empty until set-up.
  TLResourceManagerImpl* manager = TLResourceManagerImpl::GetInstance();
  if (!manager->CheckSetUp(0)) return nullptr;
  // 0xFF has bit 7 set as well, so it needs its own test.
  if (kind == kTLResourceKindPlain || (kind & kTLResourceKindContainer) == 0) return nullptr;
  TLKR::TLAllocator* heap = manager->GetBackAllocator();
  void* block = TLAllocate(sizeof(TLRSD::DCXFileInterpreter), alignof(TLRSD::DCXFileInterpreter), heap);
  if (!block) return nullptr;
  // Built in place in heap memory, so a plain delete must not be used on it.
  return new (block) TLRSD::DCXFileInterpreter();
}
