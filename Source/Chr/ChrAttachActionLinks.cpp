// The time-act events' effect and sound requests reach the character's attach system.
#include "Source/Chr/ChrActionLinks.h"
#include "Source/Chr/ChrAttachSlots.h"
#include "Source/Chr/ChrIns.h"

namespace NS_ZARN {

void ChrActionLinks::StartSingleEffect(ChrIns& chr, tl_int32 key, tl_int32 modeA, tl_int32 modeB, tl_int32 effectId,
                                       tl_int32 value, tl_int32 dummyPoly) {
  // The slot for this key is requested first and configured after; when no slot can be had the
  // pointer is null and the request is dropped.
  if (ChrSingleSfxSlot* slot = chr.attachSys.RequestSingleSfxSlot(key)) {
    // Nonzero counts as on, so a mode of 2 acts like 1.
    slot->Configure(modeA != 0, modeB != 0, effectId, value, dummyPoly);
  }
}

void ChrActionLinks::UpdateMultiEffect(ChrIns& chr, tl_int32 key, tl_int32 mode, tl_int32 effectId,
                                       tl_int32 dummyPoly) {
  if (ChrMultiSfxSlot* slot = chr.attachSys.RequestMultiSfxSlot(key)) slot->Configure(mode != 0, effectId, dummyPoly);
}

void ChrActionLinks::StartFootEffect(ChrIns& chr, tl_int32 baseEffectId, tl_int32 dummyPoly) {
  // No key is passed: each start that goes through adds a foot slot of its own.
  chr.attachSys.StartFootEffect(chr, baseEffectId, dummyPoly);
}

void ChrActionLinks::RequestTraceEffect(ChrIns& chr, tl_int32 key, tl_int32 effectId, tl_int32 kind,
                                        tl_int32 dummyPolyA, tl_int32 dummyPolyB) {
  chr.attachSys.RequestSingleTraceSfx(key, effectId, kind, dummyPolyA, dummyPolyB);
}

void ChrActionLinks::UpdateSingleSound(ChrIns& chr, tl_int32 key, tl_int32 dummyPoly, tl_int32 type,
                                       tl_int32 number) {
  // The order changes here: type goes ahead of key, and number ahead of dummyPoly. All four are
  // tl_int32, so a swapped pair would still compile.
  chr.attachSys.RequestSingleSe(type, key, number, dummyPoly);
}

}  // namespace NS_ZARN
