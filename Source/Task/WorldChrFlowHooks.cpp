// The in-world step's character answers over the character family's hooks: without
// them there is no player and every character call does nothing.
#include "Source/Task/WorldChrFlowHooks.h"

#include "Source/Task/MoveMapLinks.h"

namespace NS_ZARN {

namespace {
// Only the pointer is kept, so the registered table must stay alive until it is replaced or
// removed with null.
const WorldChrFlowHooks* g_chrHooks = nullptr;
}  // namespace

void SetWorldChrFlowHooks(const WorldChrFlowHooks* hooks) { g_chrHooks = hooks; }
const WorldChrFlowHooks* GetWorldChrFlowHooks() { return g_chrHooks; }

// The entry itself is not tested here, unlike getHp and the later optional ones: a registered
// table must fill in the entries that are called after a check of g_chrHooks alone.
ChrIns* MoveMapLinks::GetPlayer() { return g_chrHooks ? g_chrHooks->getPlayer() : nullptr; }
ChrIns* MoveMapLinks::GetFocusCharacter() { return g_chrHooks ? g_chrHooks->getFocus() : nullptr; }
ChrIns* MoveMapLinks::CreatePlayer() {
  // Stays null without hooks, and then the session gate is not asked for. The hook may return a
  // player that already exists, so a repeated call enters the same one into the party again.
  ChrIns* player = g_chrHooks ? g_chrHooks->createPlayer() : nullptr;
  // The party record takes the player as its local member.
  if (GameSessionGate* g = player ? GetGameSessionGate() : nullptr) g->PartyPlayerEnters(player);
  return player;
}

void MoveMapLinks::PlaceCharacter(ChrIns* chr, const Vec4& position, const Vec4& angles) {
  if (g_chrHooks && chr) g_chrHooks->place(chr, position, angles);
}

Vec4 MoveMapLinks::GetPosition(ChrIns* chr) {
  if (g_chrHooks && chr) return g_chrHooks->getPosition(chr);
  // The origin with w 1, as for a point; GetOrientation falls back to w 0.
  return {0.0f, 0.0f, 0.0f, 1.0f};
}

void MoveMapLinks::SetCharacterMapId(ChrIns* chr, tl_int32 mapId) {
  if (g_chrHooks && chr) g_chrHooks->setMapId(chr, mapId);
}

tl_int32 MoveMapLinks::GetCharacterMapId(ChrIns* chr) { return g_chrHooks && chr ? g_chrHooks->getMapId(chr) : -1; }

void MoveMapLinks::StepPlayer(ChrIns* chr, tl_float32 dt) {
  if (g_chrHooks && chr) g_chrHooks->stepPlayer(chr, dt);
}

void MoveMapLinks::UpdateCharactersMain(tl_float32 dt, ChrCam* camera) {
  if (g_chrHooks) g_chrHooks->update(dt, camera);
}

void MoveMapLinks::UpdateCharactersIdle(tl_float32 dt, ChrCam* camera) {
  if (g_chrHooks) g_chrHooks->updateIdle(dt, camera);
}

// 0 also stands for a missing character or hook, so it does not by itself mean a dead one.
tl_int32 MoveMapLinks::GetHp(ChrIns* chr) { return g_chrHooks && g_chrHooks->getHp && chr ? g_chrHooks->getHp(chr) : 0; }

void MoveMapLinks::SetHp(ChrIns* chr, tl_int32 hp) {
  if (g_chrHooks && g_chrHooks->setHp && chr) g_chrHooks->setHp(chr, hp);
}

// False when the question cannot be answered, so a missing hook never puts a character out of
// bounds.
bool MoveMapLinks::IsDrawGroupCombinationEmpty(ChrIns* chr) {
  return g_chrHooks && g_chrHooks->isDrawGroupCombinationEmpty && chr && g_chrHooks->isDrawGroupCombinationEmpty(chr);
}

bool MoveMapLinks::IsGrounded(ChrIns* chr) {
  return g_chrHooks && g_chrHooks->isGrounded && chr && g_chrHooks->isGrounded(chr);
}

Vec4 MoveMapLinks::GetOrientation(ChrIns* chr) {
  if (g_chrHooks && g_chrHooks->getAngles && chr) return g_chrHooks->getAngles(chr);
  return {0.0f, 0.0f, 0.0f, 0.0f};
}

// The fallback -1 is the value the hook itself uses for no floor part.
tl_int32 MoveMapLinks::GetGroundValue(ChrIns* chr) {
  return g_chrHooks && g_chrHooks->getGroundValue && chr ? g_chrHooks->getGroundValue(chr) : -1;
}

tl_int32 MoveMapLinks::GetCharacterPartMapId(ChrIns* chr) {
  return g_chrHooks && g_chrHooks->getPartMapId && chr ? g_chrHooks->getPartMapId(chr) : -1;
}

void MoveMapLinks::UpdateCharacterBlocks(tl_float32 dt) {
  if (g_chrHooks) g_chrHooks->updateBlocks(dt);
}

}  // namespace NS_ZARN
