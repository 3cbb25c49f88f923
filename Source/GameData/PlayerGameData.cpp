#include "Source/GameData/PlayerGameData.h"

namespace NS_ZARN {

void PlayerGameData::SetSoul(tl_int32 value) {
  if (value < 0) value = 0;
  if (value > kMaxSoul) value = kMaxSoul;
  soul = value;
}

}  // namespace NS_ZARN
