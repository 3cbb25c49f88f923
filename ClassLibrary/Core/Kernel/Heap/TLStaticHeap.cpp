/*
 * Ties each fixed-size heap type to a creator function that the program can replace. The
 * template's GetInstance calls CreateByHook, overload resolution on the pointer type picks the
 * index, and the matching global creator builds the heap. The creators defined here are weak, so
 * an ordinary definition of the same name wins at link time. The lettered getters at the end go
 * through GetInstance, so calling one may create its heap.
 */
#include "ClassLibrary/Core/Kernel/Heap/TLStaticHeap.h"

#include "ClassLibrary/Core/System/TLRuntime.h"

namespace TLKR {
namespace detail {
// The argument is never read: GetInstance passes a typed null pointer just to select the overload.
TLGameHeap0* CreateByHook(TLGameHeap0*) { return ::TLCreateGameHeap0(); }
TLGameHeap1* CreateByHook(TLGameHeap1*) { return ::TLCreateGameHeap1(); }
TLGameHeap2* CreateByHook(TLGameHeap2*) { return ::TLCreateGameHeap2(); }
TLGameHeap3* CreateByHook(TLGameHeap3*) { return ::TLCreateGameHeap3(); }
TLGameHeap4* CreateByHook(TLGameHeap4*) { return ::TLCreateGameHeap4(); }
TLGameHeap5* CreateByHook(TLGameHeap5*) { return ::TLCreateGameHeap5(); }
TLGameHeap6* CreateByHook(TLGameHeap6*) { return ::TLCreateGameHeap6(); }
TLGameHeap7* CreateByHook(TLGameHeap7*) { return ::TLCreateGameHeap7(); }
TLGameHeap11* CreateByHook(TLGameHeap11*) { return ::TLCreateGameHeap11(); }
TLGameHeap12* CreateByHook(TLGameHeap12*) { return ::TLCreateGameHeap12(); }
TLGameHeap13* CreateByHook(TLGameHeap13*) { return ::TLCreateGameHeap13(); }
TLGameHeap14* CreateByHook(TLGameHeap14*) { return ::TLCreateGameHeap14(); }
void RegisterStaticHeapExit(void (*exit)()) { TLSY::TLGetRuntime()->RegisterExitFunction(exit, 2); }
}  // namespace detail
}  // namespace TLKR

// For example, TL_WEAK_CREATOR(4, 2) defines TLCreateGameHeap4, which returns
// TLGameHeap4::Create(2): a 2686976-byte buffer aligned to 2.
#define TL_WEAK_CREATOR(n, align) \
  __attribute__((weak)) TLKR::TLGameHeap##n* TLCreateGameHeap##n() { return TLKR::TLGameHeap##n::Create(align); }
TL_WEAK_CREATOR(0, 8)
TL_WEAK_CREATOR(1, 2)
TL_WEAK_CREATOR(2, 8)
TL_WEAK_CREATOR(3, 8)
TL_WEAK_CREATOR(4, 2)
TL_WEAK_CREATOR(5, 2)
TL_WEAK_CREATOR(6, 8)
TL_WEAK_CREATOR(7, 8)
TL_WEAK_CREATOR(11, 2)
TL_WEAK_CREATOR(12, 2)
TL_WEAK_CREATOR(13, 2)
TL_WEAK_CREATOR(14, 2)
#undef TL_WEAK_CREATOR

TLKR::TLGameHeap0* TLGetGameHeapA() { return TLKR::TLGameHeap0::GetInstance(); }
// The letters do not follow the indices: B is heap 4, C is 13, D is 14, and E goes back to 1.
TLKR::TLGameHeap4* TLGetGameHeapB() { return TLKR::TLGameHeap4::GetInstance(); }
TLKR::TLGameHeap13* TLGetGameHeapC() { return TLKR::TLGameHeap13::GetInstance(); }
TLKR::TLGameHeap14* TLGetGameHeapD() { return TLKR::TLGameHeap14::GetInstance(); }
TLKR::TLGameHeap1* TLGetGameHeapE() { return TLKR::TLGameHeap1::GetInstance(); }
TLKR::TLGameHeap2* TLGetGameHeapF() { return TLKR::TLGameHeap2::GetInstance(); }
TLKR::TLGameHeap3* TLGetGameHeapG() { return TLKR::TLGameHeap3::GetInstance(); }
TLKR::TLGameHeap5* TLGetGameHeapH() { return TLKR::TLGameHeap5::GetInstance(); }
TLKR::TLGameHeap6* TLGetGameHeapI() { return TLKR::TLGameHeap6::GetInstance(); }
TLKR::TLGameHeap7* TLGetGameHeapJ() { return TLKR::TLGameHeap7::GetInstance(); }
TLKR::TLGameHeap11* TLGetGameHeapK() { return TLKR::TLGameHeap11::GetInstance(); }
TLKR::TLGameHeap12* TLGetGameHeapL() { return TLKR::TLGameHeap12::GetInstance(); }
