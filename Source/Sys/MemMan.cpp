/*
 * Backs the program's memory with a fixed set of heaps and gives debug code a view of them.
 * Macro-made creators build each static heap over a block of the run-time heap, and the allocator
 * pointers are then bound while this file's globals are initialized, in the order written. A
 * stateless adapter splits sound queries from sound allocations between two heaps. The manager
 * adds one heap of its own and maps integer kinds to allocators; its report lines, dumps, figures
 * and debug page look heaps up through that one mapping, where null means no heap.
 */
#include "Source/Sys/MemMan.h"

#include <ostream>
#include <streambuf>

#include "ClassLibrary/Core/Kernel/Heap/TLDynamicHeap.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLBackAllocator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLHeapHooks.h"
#include "ClassLibrary/Core/Kernel/Memory/TLHeapManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Platform/Win32/Win32Debug.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"

// ---- the kernel's hooks

// The engine system heap: a static block, alignment 128. It holds the run-time class and
// function registries, whose records carry pointers: on this 64-bit build they are twice
// their 32-bit size, so the block is twice the 32-bit 0x80000 bytes (at 0x80000 the
// registrations made before the program entry no longer fit).
TL_SET_SYSTEM_HEAP_SIZE(0x100000, 128)

// Every thread's temporary heap lives at the back end of heap 13.
TLKR::TLAllocator* TLTemporaryHeapParentHook() { return NS_ZARN::GetTempBackAllocator(); }

// The creators of the static heaps, their blocks from the run-time heap.
#define ZARN_STATIC_HEAP_CREATOR(n, align, line)                                                 \
  TLKR::TLGameHeap##n* TLCreateGameHeap##n() {                                                   \
    return NS_ZARN::MemManCreateStaticHeap<TLKR::TLGameHeap##n>(TLGetRuntimeHeap(), align, line); \
  }
// The last argument is only the number a failed set-up puts in its panic; it selects nothing. The
// middle one is the alignment of the backing block, not of the blocks the heap hands out.
ZARN_STATIC_HEAP_CREATOR(0, 8, 429)
ZARN_STATIC_HEAP_CREATOR(1, 2, 440)
ZARN_STATIC_HEAP_CREATOR(2, 8, 523)
ZARN_STATIC_HEAP_CREATOR(3, 8, 558)
ZARN_STATIC_HEAP_CREATOR(4, 2, 566)
ZARN_STATIC_HEAP_CREATOR(5, 2, 616)
ZARN_STATIC_HEAP_CREATOR(6, 8, 622)
ZARN_STATIC_HEAP_CREATOR(7, 8, 628)
ZARN_STATIC_HEAP_CREATOR(11, 2, 633)
ZARN_STATIC_HEAP_CREATOR(12, 2, 701)
ZARN_STATIC_HEAP_CREATOR(13, 2, 707)
ZARN_STATIC_HEAP_CREATOR(14, 2, 763)
#undef ZARN_STATIC_HEAP_CREATOR

namespace NS_ZARN {

namespace {

// A back allocator made on first request and kept until the process ends.
template <class Heap>
TLKR::TLAllocator* StaticBackAllocator() {
  // Each Heap type gets its own static, built on the first call. That makes the pointer valid even
  // when another file's initializer asks for it before this file's globals are set.
  static TLKR::TLBackAllocator back(Heap::GetAllocator());
  return &back;
}

}  // namespace

// These are plain pointers filled in at start-up, so an initializer in another file that runs
// earlier still reads null here.
TLKR::TLAllocator* g_heapMain = TLKR::TLGameHeap0::GetAllocator();
TLKR::TLAllocator* g_heapInGame = TLKR::TLGameHeap1::GetAllocator();
TLKR::TLAllocator* g_heapHgSys = TLKR::TLGameHeap2::GetAllocator();
TLKR::TLAllocator* g_heapHavok = TLKR::TLGameHeap3::GetAllocator();
TLKR::TLAllocator* g_heapVc = TLKR::TLGameHeap4::GetAllocator();
TLKR::TLAllocator* g_heapQfx = TLKR::TLGameHeap5::GetAllocator();
TLKR::TLAllocator* g_heapMenu = TLKR::TLGameHeap6::GetAllocator();
// Four names, one heap: this pointer and the next three are equal, so what one user takes is gone
// for the other three.
TLKR::TLAllocator* g_heapZarnNet = TLKR::TLGameHeap7::GetAllocator();
TLKR::TLAllocator* g_heapServer = TLKR::TLGameHeap7::GetAllocator();
TLKR::TLAllocator* g_heapNetwork = TLKR::TLGameHeap7::GetAllocator();
TLKR::TLAllocator* g_heapWlSys = TLKR::TLGameHeap7::GetAllocator();
TLKR::TLAllocator* g_heapLua = TLKR::TLGameHeap11::GetAllocator();
TLKR::TLAllocator* g_heapCoreRes = TLKR::TLGameHeap12::GetAllocator();
TLKR::TLAllocator* g_heapTemp = TLKR::TLGameHeap13::GetAllocator();
TLKR::TLAllocator* g_heapDebug = TLKR::TLGameHeap14::GetAllocator();
TLKR::TLAllocator* g_heapMainBack = StaticBackAllocator<TLKR::TLGameHeap0>();
TLKR::TLAllocator* g_heapVcBack = StaticBackAllocator<TLKR::TLGameHeap4>();

// Stays a function because the temporary heap hook can be called before the globals above are
// bound.
TLKR::TLAllocator* GetTempBackAllocator() { return StaticBackAllocator<TLKR::TLGameHeap13>(); }

// ---- VcOrMainAllocator

namespace {

// Both helpers ask the heap class on each call instead of reading g_heapVc or g_heapMain, so the
// adapter does not depend on when those are initialized.
TLKR::TLAllocator* SoundHeap() { return TLKR::TLGameHeap4::GetAllocator(); }
TLKR::TLAllocator* MainHeap() { return TLKR::TLGameHeap0::GetAllocator(); }

// The noreturn mark is what lets the value-returning methods below end without a return statement;
// it holds only as long as TLPanic does not come back.
[[noreturn]] void Unsupported(tl_int32 line) { TLPanic(kMemManSource, line, "非対応"); }

}  // namespace

VcOrMainAllocator g_vcOrMainAllocator;

// From here to GetBlockSize the answers describe heap 4, while Allocate draws on heap 0. Free
// bytes read through the adapter therefore do not fall after an allocation made through it.
tl_int32 VcOrMainAllocator::GetHeapId() { return SoundHeap()->GetHeapId(); }
tl_int32 VcOrMainAllocator::GetReservedId() { return SoundHeap()->GetReservedId(); }
TLKR::TLAllocatorCapabilities VcOrMainAllocator::GetCapabilities(tl_uint32 backEnd) {
  return SoundHeap()->GetCapabilities(backEnd);
}
tl_uint32 VcOrMainAllocator::GetSize() { return SoundHeap()->GetSize(); }
tl_uint32 VcOrMainAllocator::GetFreeBytes() { return SoundHeap()->GetFreeBytes(); }
tl_uint32 VcOrMainAllocator::GetLargestFreeBlock() { return SoundHeap()->GetLargestFreeBlock(); }
tl_uint32 VcOrMainAllocator::CountBlocksInUse() { return SoundHeap()->CountBlocksInUse(); }
tl_uint32 VcOrMainAllocator::GetBlockSize(void* block) { return SoundHeap()->GetBlockSize(block); }
// The block belongs to heap 0, and Free of this adapter panics, so it cannot be given back through
// the adapter.
void* VcOrMainAllocator::Allocate(tl_size size) { return MainHeap()->Allocate(size); }
void* VcOrMainAllocator::AllocateAligned(tl_size size, tl_size alignment) {
  return MainHeap()->AllocateAligned(size, alignment);
}
void* VcOrMainAllocator::Reallocate(void*, tl_size) { Unsupported(590); }
void* VcOrMainAllocator::ReallocateAligned(void*, tl_size, tl_size) { Unsupported(591); }
void VcOrMainAllocator::Free(void*) { Unsupported(592); }
void VcOrMainAllocator::FreeAll() { Unsupported(593); }
void* VcOrMainAllocator::BackAllocate(tl_size size) { return Allocate(size); }
// The back aligned form goes the way of the other back forms: to its front form.
void* VcOrMainAllocator::BackAllocateAligned(tl_size size, tl_size alignment) {
  return AllocateAligned(size, alignment);
}
// Ends in the front form's panic, so the number reported is 590 here and 591 for the aligned form,
// while BackFree reports its own 598.
void* VcOrMainAllocator::BackReallocate(void* block, tl_size size) { return Reallocate(block, size); }
void* VcOrMainAllocator::BackReallocateAligned(void* block, tl_size size, tl_size alignment) {
  return ReallocateAligned(block, size, alignment);
}
void VcOrMainAllocator::BackFree(void*) { Unsupported(598); }
bool VcOrMainAllocator::CheckHeap() { Unsupported(599); }
bool VcOrMainAllocator::IsValidBlock(void*) { Unsupported(600); }
bool VcOrMainAllocator::WalkBlocks(TLKR::TLHeapBlockInfo*) { Unsupported(601); }
void VcOrMainAllocator::Lock() { Unsupported(602); }
void VcOrMainAllocator::Unlock() { Unsupported(603); }
void* VcOrMainAllocator::VerifyBlock(void*) { Unsupported(604); }
void VcOrMainAllocator::FillBlock(void*, const void*, tl_uint32) { Unsupported(605); }

// ---- ZarnCout

namespace {

// Sets no put area, so nothing is held back: single characters arrive in overflow, blocks in
// xsputn, and both reach the debugger at once.
class ZarnDebugOutStreambuf : public std::streambuf {
 protected:
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    // The debugger output takes terminated text: the block goes in pieces.
    char piece[512];
    std::streamsize done = 0;
    while (done < count) {
      std::streamsize n = count - done;
      // One byte stays free for the terminator, so a piece has at most 511 characters: 1200 go out
      // as 511, 511 and 178.
      if (n > static_cast<std::streamsize>(sizeof piece - 1)) n = sizeof piece - 1;
      for (std::streamsize i = 0; i < n; ++i) piece[i] = text[done + i];
      piece[n] = 0;
      OutputDebugStringA(piece);
      done += n;
    }
    // The debugger call reports no failure, so the whole count is returned as written and the
    // stream stays good.
    return count;
  }
  int_type overflow(int_type c) override {
    // An end-of-file argument carries no character to print; returning anything but eof tells the
    // stream that the call succeeded.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char text[2] = {traits_type::to_char_type(c), 0};
    OutputDebugStringA(text);
    return c;
  }
};

// Must stay above the stream that takes its address: it is then built first and destroyed last.
ZarnDebugOutStreambuf g_zarnDebugOut;
std::ostream g_zarnCout(&g_zarnDebugOut);

}  // namespace

std::ostream& ZarnCout = g_zarnCout;

// ---- MemMan

const tl_wchar* MemManKindName(tl_int32 kind) {
  // The index is the kind, so the order must match the cases of GetKindAllocator. Kinds 7 to 10
  // have separate names although they share a heap.
  static const tl_wchar* const kHeaps[] = {u"MAIN", u"INGAME", u"HGSYS",   u"HAVOK",   u"VC",
                                           u"QFX",  u"MENU",   u"ZARNNET", u"SERVER",  u"NETWORK",
                                           u"WLSYS", u"LUA",   u"CORERES", u"TEMP",    u"DEBUG"};
  if (kind >= 0 && kind <= 14) return kHeaps[kind];
  switch (kind) {
    case 1025: return u"TL_RUNTIME";
    case 4096: return u"TL_SYSTEM";
    case -100: return u"LOCAL";
    case -1: return u"VC_SYSTEM";
    case -2: return u"VC_WAVE";
    case -3: return u"VC_SOUND";
    default: return u"unknown";
  }
}

// Keeps the heap together with what is needed to undo it. The record itself comes from the default
// heap, and the 24 MiB block it manages comes from `source`.
struct MemMan::LocalHeap {
  TLKR::TLDynamicHeap<TLKR::TLBiHeapStrategy<TLKR::TLRobustHeap, TLKR::TLMultiThreadingPolicy>> heap;
  TLKR::TLBackAllocator back;
  TLKR::TLAllocator* source = nullptr;
  void* block = nullptr;
};

namespace {
MemMan* g_memMan = nullptr;
}  // namespace

// Each failure undoes the steps before it and leaves local_ null. The manager still works then:
// the getters return null and the reports show the kind as having no heap.
MemMan::MemMan(TLKR::TLAllocator* source) {
  void* block = source ? source->AllocateAligned(kLocalSize, kLocalAlignment) : nullptr;
  if (!block) return;
  local_ = new (TLGetDefaultHeap()) LocalHeap();
  if (!local_) {
    source->Free(block);
    return;
  }
  // Set up, the block is a registered heap area: what is freed by address inside it
  // goes back to this heap.
  if (!local_->heap.SetupInBuffer(block, kLocalSize, kLocalSetupValue)) {
    TLDelete(local_);
    local_ = nullptr;
    source->Free(block);
    return;
  }
  // Recorded only after the set-up succeeded, so a non-null local_ means a working heap whose
  // block the destructor must return.
  local_->source = source;
  local_->block = block;
  local_->back.SetAllocator(local_->heap.GetAllocator());
}

MemMan::~MemMan() {
  // The page goes first because its items hold a raw pointer to this manager.
  DbgMenuRemoveOwned(debugNode_);
  if (!local_) return;
  // The program never deletes the memory manager; a test that does gets the block back.
  local_->heap.Shutdown();
  // Both values live inside the record, so they are copied out before it is deleted. The block is
  // freed last, once the heap laid over it has been shut down.
  TLKR::TLAllocator* source = local_->source;
  void* block = local_->block;
  TLDelete(local_);
  local_ = nullptr;
  source->Free(block);
}

// Later calls return the existing instance. The object comes from the default heap; the run-time
// heap only supplies the "LOCAL" block.
MemMan* MemMan::Create() {
  if (!g_memMan) g_memMan = new (TLGetDefaultHeap()) MemMan(TLGetRuntimeHeap());
  return g_memMan;
}

MemMan* MemMan::GetInstance() { return g_memMan; }

void MemMan::DestroyForTesting() {
  TLDelete(g_memMan);
  g_memMan = nullptr;
}

TLKR::TLAllocator* MemMan::GetLocalHeap() { return local_ ? local_->heap.GetAllocator() : nullptr; }

// Points into the manager's own record, so it dies with the manager.
TLKR::TLAllocator* MemMan::GetLocalBackAllocator() { return local_ ? &local_->back : nullptr; }

TLKR::TLAllocator* MemMan::GetKindAllocator(tl_int32 kind) {
  switch (kind) {
    case 0: return TLKR::TLGameHeap0::GetAllocator();
    case 1: return TLKR::TLGameHeap1::GetAllocator();
    case 2: return TLKR::TLGameHeap2::GetAllocator();
    case 3: return TLKR::TLGameHeap3::GetAllocator();
    case 4: return TLKR::TLGameHeap4::GetAllocator();
    case 5: return TLKR::TLGameHeap5::GetAllocator();
    case 6: return TLKR::TLGameHeap6::GetAllocator();
    // The named kinds 7 to 10 all report on heap 7, so adding up figures over every kind would
    // count it four times.
    case 7:
    case 8:
    case 9:
    case 10: return TLKR::TLGameHeap7::GetAllocator();
    case 11: return TLKR::TLGameHeap11::GetAllocator();
    case 12: return TLKR::TLGameHeap12::GetAllocator();
    case 13: return TLKR::TLGameHeap13::GetAllocator();
    case 14: return TLKR::TLGameHeap14::GetAllocator();
    case 1025: return TLGetRuntimeHeap();
    case 4096: return TLKR::TLHeapManager::GetInstance()->GetSystemHeapAllocator();
    case kLocalKind: return GetLocalHeap();
    default: return nullptr;  // the sound library's heaps do not exist here
  }
}

// Builds the line in pieces, each appended at offset n. A heap of 2097152 bytes with 524288 free
// starts as "MENU> FREE:524288/2097152[25.0%]" for kind 6.
void MemMan::FormatReportLine(tl_int32 kind, tl_wchar* buffer, tl_int32 capacity) {
  const tl_wchar* name = MemManKindName(kind);
  TLKR::TLAllocator* heap = GetKindAllocator(kind);
  if (!heap) {
    TLFormatW(buffer, capacity, u"%s> ---", name);
    return;
  }
  const tl_uint32 total = heap->GetSize();
  const tl_uint32 free = heap->GetFreeBytes();
  // A size of zero gives 0.0 instead of a division by zero. The leading 100.0 makes the product a
  // double; in 32 bits, 100 times 128 MiB would overflow.
  const double share = total ? 100.0 * free / total : 0.0;
  tl_int32 n = TLFormatW(buffer, capacity, u"%s> FREE:%d/%d[%0.1f%%]", name, static_cast<tl_int32>(free),
                         static_cast<tl_int32>(total), share);
  // A negative result must not become an offset, as the next piece would land before the buffer.
  // The line then ends with what has been written so far.
  if (n < 0) return;
  tl_int32 m = TLFormatW(buffer + n, capacity - n, u"  MAX:%d", static_cast<tl_int32>(heap->GetLargestFreeBlock()));
  if (m < 0) return;
  n += m;
  m = TLFormatW(buffer + n, capacity - n, u"  NUM:%d", static_cast<tl_int32>(heap->CountBlocksInUse()));
  if (m < 0) return;
  n += m;
  TLFormatW(buffer + n, capacity - n, u"  ID:%d", heap->GetHeapId());
}

void MemMan::DumpReport(tl_int32 kind) {
  TLKR::TLAllocator* heap = GetKindAllocator(kind);
  char line[128];
  TLFormatA(line, sizeof line - 1, "[MemMan] %d heap report\n", kind);
  ZarnCout << line;
  // Tested after the title is printed, so a kind without a heap, such as -1, still leaves its
  // title in the output.
  if (!heap) return;
  TLKR::TLHeapBlockInfo info;
  while (heap->WalkBlocks(&info)) {
    TLFormatA(line, sizeof line - 1, "  %p %u %s\n", info.dataAddress, info.size, info.isFree ? "free" : "used");
    ZarnCout << line;
  }
  ZarnCout.flush();
}

tl_int32 MemMan::GetHeapFigures(MemManHeapFigures* out, tl_int32 capacity) {
  // Kinds 8 to 10 name heap 7 again.
  static constexpr tl_int32 kKinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 14, 4096, kLocalKind};
  tl_int32 count = 0;
  for (tl_int32 kind : kKinds) {
    if (count >= capacity) break;
    TLKR::TLAllocator* heap = GetKindAllocator(kind);
    // A missing heap takes no slot, so an entry's position does not tell its kind; read the kind
    // field. There are 14 kinds in the list, so a capacity of 14 always suffices.
    if (!heap) continue;
    out[count++] = {kind, MemManKindName(kind), heap->GetSize(), heap->GetFreeBytes(), heap->CountBlocksInUse()};
  }
  return count;
}

namespace {

// The order here is the order of the lines on the page.
constexpr tl_int32 kPageKinds[] = {-100, 3, 1, 12, 2, 4, 5, 6, 11, 14, 1025};
constexpr tl_int32 kOtherKinds[] = {13, 4096, 7, -1, -2, -3};
constexpr tl_int32 kDumpKinds[] = {3, 14, 4096, -100, -1, -2, -3};
// Highest value of each report setting, by index; the lowest is 0. The starting values in the
// header must stay within these limits.
constexpr tl_int32 kConfigMax[MemMan::kReportConfigCount] = {3, 4, 1, 6};

bool IsDumpKind(tl_int32 kind) {
  for (tl_int32 k : kDumpKinds)
    if (k == kind) return true;
  return false;
}

}  // namespace

// Runs as a menu callback, hence static with the manager passed in. A decide press on a kind
// outside the dump list does nothing.
void MemMan::UpdateReportItem(MemMan* self, const DbgMenuInput& input, tl_int32 kind) {
  if ((input.flags & DbgMenuInput::kDecide) && IsDumpKind(kind)) self->DumpReport(kind);
}

void MemMan::DrawReportItem(MemMan* self, DbgMenuDraw& draw, tl_int32 kind) {
  tl_wchar line[160];
  self->FormatReportLine(kind, line, 160 - 1);
  draw.PrintLine(line);
}

void MemMan::UpdateConfigItem(MemMan* self, const DbgMenuInput& input, tl_int32 id) {
  // Item ids are the index times ten, so id 20 changes setting 2.
  const tl_int32 n = id / 10;
  tl_int32& value = self->reportConfig_[n];
  // Values stop at the limits and do not wrap. With both flags set, setting 0 goes from 1 to 2 and
  // back to 1, but from its maximum 3 it drops to 2.
  if ((input.flags & DbgMenuInput::kIncrease) && value < kConfigMax[n]) ++value;
  if ((input.flags & DbgMenuInput::kDecrease) && value > 0) --value;
}

void MemMan::DrawConfigItem(MemMan* self, DbgMenuDraw& draw, tl_int32 id) {
  draw.PrintLineF(u"ReportConfig%d:%d", id / 10, self->reportConfig_[id / 10]);
}

void MemMan::BuildDebugPage(DbgMenuNode* root) {
  // A page that already exists makes a second call do nothing. If the page cannot be created,
  // debugNode_ stays null and a later call may try again.
  if (!root || debugNode_) return;
  DbgMenuStaticLabelNode* page = AddDbgMenuStaticLabelNode(root, u"MEM MAN");
  if (!page) return;
  debugNode_ = page;
  for (tl_int32 kind : kPageKinds) AddDbgMenuCallbackItem<MemMan>(page, this, &UpdateReportItem, &DrawReportItem, kind);
  // Each group is optional: if its node cannot be made, only its items are left out.
  if (DbgMenuStaticLabelNode* other = AddDbgMenuStaticLabelNode(page, u"Other")) {
    for (tl_int32 kind : kOtherKinds)
      AddDbgMenuCallbackItem<MemMan>(other, this, &UpdateReportItem, &DrawReportItem, kind);
  }
  if (DbgMenuStaticLabelNode* config = AddDbgMenuStaticLabelNode(page, u"ReportConfig")) {
    // The factor of ten must match the division in UpdateConfigItem and DrawConfigItem.
    for (tl_int32 n = 0; n < kReportConfigCount; ++n)
      AddDbgMenuCallbackItem<MemMan>(config, this, &UpdateConfigItem, &DrawConfigItem, n * 10);
  }
}

}  // namespace NS_ZARN
