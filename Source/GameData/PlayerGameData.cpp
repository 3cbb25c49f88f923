#include "Source/GameData/PlayerGameData.h"

namespace NS_ZARN {

namespace {
PlayerGameData* g_localPlayerGameData = nullptr;
}  // namespace

PlayerGameData* FindLocalPlayerGameData() { return g_localPlayerGameData; }
void RegisterLocalPlayerGameData(PlayerGameData* data) { g_localPlayerGameData = data; }

void PlayerGameData::SetSoul(tl_int32 value) {
  if (value < 0) value = 0;
  if (value > kMaxSoul) value = kMaxSoul;
  soul = value;
}

}  // namespace NS_ZARN
