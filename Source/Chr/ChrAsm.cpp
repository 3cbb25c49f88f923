// The CHR_TYPE tests of the equipment parts.
#include "Source/Chr/ChrAsm.h"

namespace NS_ZARN {

bool ChrTypeShowsEquipParts(tl_int32 chrType) {
  switch (chrType) {
    case 0:
    case 3:
    case 4:
    case 8:
    case 10:
    case 11:
    case 13:
      return false;
    default:
      return true;
  }
}

bool ChrTypeHidesHead(tl_int32 chrType, tl_int32 initAttribute) {
  if (chrType == 8) return true;
  return (chrType == 5 || chrType == 9) && initAttribute == 4;
}

}  // namespace NS_ZARN
