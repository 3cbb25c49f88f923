#include "Source/Game/Chr/ChrAttachSys.h"

#include "Source/Game/Chr/ChrIns.h"
#include "Source/Game/Chr/ChrRules.h"

namespace NS_ZARN {

bool ChrAttachSys::PreUpdate(const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) {
  ChrIns* chr = arg.chr;
  if (!chr) return false;
  // The model's draw classification is refreshed by the model layer once characters
  // carry draw instances; nothing to do without one.
  chr->alphaScale = 1.0f;
  chr->stateFlags4 = static_cast<tl_uint8>(chr->stateFlags4 & ~0x80);
  return true;
}

CHR_ATTACHSYS_SLOT_UPDATE_ARG ChrAttachSys::MakeArg(ChrIns& chr) {
  CHR_ATTACHSYS_SLOT_UPDATE_ARG arg;
  arg.chr = &chr;
  arg.model = chr.model;
  arg.player = chr.IsPlayerIns() ? &chr : nullptr;
  return arg;
}

bool ChrAttachSys::IsOwnerShown(const ChrIns& chr) {
  return IsChrVisibleAndActive(chr) && (chr.stateFlags & 0x08) != 0;
}

}  // namespace NS_ZARN
