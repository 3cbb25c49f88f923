/*
 * Keeps the summon signs this player can see and the summons started from them. Signs come from
 * the sign database or are placed locally; both end in Insert, and BeginSummon turns a sign into a
 * pending record that UpdatePending ends on arrival, answer or timeout. Summons of other players
 * also pass through a queue that Handshake sends one at a time once the session is hosted, while
 * AnswerOwnSign handles the opposite direction, joining a host that answered this player's sign.
 * Update drives all of it in a fixed order, and the game world is reached through the replaceable
 * SosSignLinks.
 */
#include "Source/Net/SosSignMan.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "ClassLibrary/Core/Text/TLTextCodecs.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Net/NetWorldLinks.h"
#include "Source/Net/PacketStorage.h"
#include "Source/Net/ZarnBlockPlayerList.h"
#include "Source/Net/ZarnNetInvitationDbs.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnSessionManagerImp.h"

namespace NS_ZARN {

namespace {

SosSignLinks g_baseSosLinks;
// Never null: SetSosSignLinks puts the base object back when given null, so callers use the links
// without a check.
SosSignLinks* g_sosLinks = &g_baseSosLinks;

// Folds A to Z and leaves every other character alone, so accented or full-width letters still
// compare by exact value.
tl_wchar FoldAscii(tl_wchar c) { return c >= u'A' && c <= u'Z' ? static_cast<tl_wchar>(c - u'A' + u'a') : c; }

// Stops at the shared terminator or after 17 units, so both arguments must be terminated or hold
// at least 17 units. "Ann" and "ANN" are the same name here.
bool SameNameNoCase(const tl_wchar* a, const tl_wchar* b) {
  for (tl_int32 i = 0; i < 17; ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    if (a[i] == 0) return true;
  }
  return true;
}

// Copies at most 16 characters and fills the rest with zeros, so the result is terminated whatever
// the source length. A null source gives an empty name.
void CopyName(tl_wchar dst[17], const tl_wchar* src) {
  tl_int32 i = 0;
  for (; src && i < 16 && src[i]; ++i) dst[i] = src[i];
  for (; i < 17; ++i) dst[i] = 0;
}

// The owner's name reaches a message tag and a text: marks the message system would
// read as markup are taken out.
void EscapeName(const tl_wchar* in, tl_wchar out[17]) {
  // At i = 15 the test below looks at in[16], so the input has to be a full 17-unit name. A '#' is
  // dropped alone and a "<?" as a pair: "A#B" becomes "AB", and "A<?B" becomes "AB" too.
  tl_int32 o = 0;
  for (tl_int32 i = 0; i < 16 && in[i] && o < 16; ++i) {
    if (in[i] == u'#') continue;
    if (in[i] == u'<' && in[i + 1] == u'?') {
      ++i;
      continue;
    }
    out[o++] = in[i];
  }
  while (o < 17) out[o++] = 0;
}

// Maps a party member's summon key back to its sign type; the first type with that key wins. Key 0
// matches nothing, so a member without a key gives -1, which callers must test before using it as
// an index.
tl_int32 TypeOfKey(tl_int32 key) {
  for (tl_int32 t = 0; t < kSosSignTypeCount; ++t) {
    if (GetSosSignType(t)->summonKey == key && key != 0) return t;
  }
  return -1;
}

// The type sits in the low byte of the packed word: 0x0107 gives type 7. Compare and look up types
// through this, not through the raw field.
constexpr tl_int32 kSignType(tl_int16 packed) { return packed & 0xFF; }

}  // namespace

SosSignLinks& GetSosSignLinks() { return *g_sosLinks; }
void SetSosSignLinks(SosSignLinks* links) { g_sosLinks = links ? links : &g_baseSosLinks; }

// One switch for the whole process, returned by reference so that the debug page can flip it.
// AcceptSign reads it for the types that depend on forced intrusion.
bool& SosSignMan::AcceptForcedIntrusion() {
  static bool on = true;
  return on;
}

SosSignMan::SosSignMan(ZarnNetSosDb* db) : db_(db) {}

SosSignMan::~SosSignMan() {
  // The page's items were registered with this object as their context, so they have to go before
  // it does.
  DbgMenuRemoveOwned(debugPage_);
  if (previewMade_) GetSosSignLinks().DeletePreviewGhost();
  ClearSigns();
}

// Looked up on each call when none was given to the constructor. The result can be null, and
// callers check for it.
ZarnNetSosDb* SosSignMan::Db() const { return db_ ? db_ : ZarnNetSosManImp::GetDb(); }

// ---- queries

tl_int32 SosSignMan::CountKind(tl_int32 type, tl_int32 summonKey) const {
  // Counts people, not records: a member who has arrived while the pending record still exists is
  // counted once. With "Ann" pending as this type and "ann" in the party with the same key, the
  // answer is 1.
  tl_int32 count = 0;
  for (const Pending& p : pending_) {
    if (p.signType == type) ++count;
  }
  SosPartyView party;
  GetSosSignLinks().GetParty(party);
  for (tl_int32 i = 0; i < party.count && i < 4; ++i) {
    const SosPartyView::Member& m = party.members[i];
    if (m.summonKey != summonKey) continue;
    bool named = false;
    for (const Pending& p : pending_) named = named || SameNameNoCase(p.ownerName, m.name);
    if (!named) ++count;
  }
  return count;
}

tl_int32 SosSignMan::PendingOfChrType(tl_int32 chrType) const {
  tl_int32 count = 0;
  for (const Pending& p : pending_) {
    if (GetSosSignType(p.signType) && GetSosSignType(p.signType)->chrType == chrType) ++count;
  }
  return count;
}

SosSlotTable SosSignMan::BuildSlotTable() const {
  SosSignLinks& links = GetSosSignLinks();
  // Gathers the facts for the slot rules: player state, region, session role, and the number of
  // summons of each type.
  SosSituation s;
  SosPlayerFacts player;
  // Without a player the default facts stay in place and the situation is marked unavailable;
  // regionClosed then stays false because no region is known.
  const bool hasPlayer = links.GetPlayer(player);
  s.available = hasPlayer && links.HasEventManager();
  s.regionClosed = hasPlayer && !links.IsRegionOpen(player.regionId);
  s.guest = links.IsGuest();
  s.inMultiplay = links.IsInMultiplay();
  for (tl_int32 i = 0; i < kSosStateCount; ++i) s.states[i] = player.states[i];
  for (const Pending& p : pending_) {
    if (p.signType >= 0 && p.signType < kSosSignTypeCount) ++s.typeCount[p.signType];
  }
  SosPartyView party;
  links.GetParty(party);
  for (tl_int32 i = 0; i < party.count && i < 4; ++i) {
    const tl_int32 type = TypeOfKey(party.members[i].summonKey);
    if (type < 0) continue;
    bool named = false;
    for (const Pending& p : pending_) named = named || SameNameNoCase(p.ownerName, party.members[i].name);
    // As in CountKind, a member whose name is also pending was already counted by the loop over
    // pending_.
    if (!named) ++s.typeCount[type];
  }
  return BuildSosSlotTable(s);
}

// Extra conditions on the local player, chosen by the type's sub kind. Without player facts kinds
// 2, 3 and 5 fail, while kind 1 and the unlisted kinds pass.
bool SosSignMan::SubKindOk(tl_int32 subKind, const SosPlayerFacts* p) const {
  switch (subKind) {
    case 1: return !p || (p->vowType == 6 && p->states[kSosState185]);
    case 2: return p && p->vowType != 7 && p->states[kSosState189];
    case 3: return p && p->vowType != 8 && p->states[kSosState191];
    case 5: return p && p->bountyPoints != 0;
    default: return true;
  }
}

// Decides whether a sign may be added, cheapest tests first; any failing step refuses it. With own
// set, the rate limits and the level comparison are skipped, but the session, region, party and
// type rules still hold. Nothing is changed here, so the caller does the Insert.
bool SosSignMan::AcceptSign(const ZarnNetSosSignInfo& sign, bool own) const {
  SosSignLinks& links = GetSosSignLinks();
  const tl_int32 type = kSignType(sign.signType);
  const SosSignType* rules = GetSosSignType(type);
  if (!rules) return false;
  // 1.
  if (!own && limits_.Refuses(type)) return false;
  SosPlayerFacts player;
  const bool hasPlayer = links.GetPlayer(player);
  // 2.
  if (links.HasSession() && (links.IsGuest() || !links.GetOnlineFlag())) return false;
  // A player whose chrType is not 0 takes no signs, except type 3 while being chrType 8.
  if (hasPlayer && player.chrType != 0 && !(type == 3 && player.chrType == 8)) return false;
  // 3. The owner: the local player, or the character of this world whose sign it is.
  if (links.HasEventManager()) {
    // An owner id below 0 is judged by the local player's region, one of 0 and up by the region of
    // that character. If the character cannot be found, ownerExists refuses the sign before its
    // region matters.
    tl_int32 ownerRegion = player.regionId;
    bool ownerExists = hasPlayer;
    if (sign.ownerEntityId >= 0) {
      SosNpcFacts npc;
      ownerExists = links.GetSignCharacter(sign.ownerEntityId, npc);
      ownerRegion = npc.regionId;
    }
    if (!ownerExists || !links.IsRegionOpen(ownerRegion)) return false;
    const bool sameRegionGroup = sign.regionId / 10 == ownerRegion / 10;
    // These types also need the sign and its owner in the same group of ten regions: 1023 and 1027
    // both divide to 102 and match, while 1031 gives 103 and is refused.
    if ((type == 1 || type == 6 || type == 8 || type == 9 || type >= 11) && !sameRegionGroup) return false;
  }
  // 4.
  SosPartyView party;
  links.GetParty(party);
  // Members of chrType 1, 2 and 12 fill the shared limit of three below; other members count just
  // toward the character limit.
  tl_int32 withChr = 0, whites = 0, blacks = 0, detection = 0;
  for (tl_int32 i = 0; i < party.count && i < 4; ++i) {
    const SosPartyView::Member& m = party.members[i];
    if (m.hasChr) ++withChr;
    if (m.chrType == 1) ++whites;
    if (m.chrType == 2) ++blacks;
    if (m.chrType == 12) ++detection;
  }
  if (withChr >= links.GetMemberLimit()) return false;
  // Summons on their way take up room as well: one pending, one white and one black make 3, so a
  // further sign is refused.
  if (static_cast<tl_int32>(pending_.size()) + whites + blacks + detection >= 3) return false;
  // 5.
  if (!own && hasPlayer && player.hasGameData && !SosCheckLevel(type, player.level, sign.level, false)) return false;
  // 6.
  if (rules->chrType == 1 && PendingOfChrType(1) + whites >= whiteCap_) return false;
  // The caps for each colour add pending summons to members present. With blackCap_ at 1, a single
  // pending black already closes the colour.
  if (rules->chrType == 2 && PendingOfChrType(2) + blacks >= blackCap_) return false;
  // 7.
  const bool forced = AcceptForcedIntrusion() && links.GetMultiplayerFlag();
  // Mode 1 is refused outright, mode 4 allows one summon of its type at a time, and mode 2 needs
  // forced intrusion. Types with flag 2 need it as well and respect the player's own refusal.
  if (rules->mode == 1) return false;
  if (rules->mode == 4 && CountKind(type, rules->summonKey) > 0) return false;
  if (rules->mode == 2 && !forced) return false;
  if ((rules->flags & 2) && (player.signRefusal || !forced)) return false;
  return SubKindOk(rules->subKind, hasPlayer ? &player : nullptr);
}

// ---- local signs

const SosSignMan::LocalSign* SosSignMan::GetSignAt(tl_int32 index) const {
  // The pointer goes into the vector and is good until signs_ is next changed.
  return index >= 0 && index < GetSignCount() ? &signs_[static_cast<size_t>(index)] : nullptr;
}

const SosSignMan::LocalSign* SosSignMan::FindSign(tl_int32 handle) const {
  for (const LocalSign& s : signs_) {
    if (s.info.handle == handle) return &s;
  }
  return nullptr;
}

tl_int32 SosSignMan::GetVisibleCount() const {
  tl_int32 n = 0;
  for (const LocalSign& s : signs_) n += s.visible ? 1 : 0;
  return n;
}

// Brings the effect in line with the visible flag: hidden signs stop theirs, shown ones start it
// once and are moved afterwards. An effect handle of 0 means none is playing, so it is cleared
// right after the stop to avoid stopping it twice.
void SosSignMan::UpdateEffect(LocalSign& sign) {
  SosSignLinks& links = GetSosSignLinks();
  if (!sign.visible) {
    if (sign.effect) links.StopEffect(sign.effect);
    sign.effect = 0;
    return;
  }
  const tl_int32 effect = SosSignEffect(kSignType(sign.info.signType), sign.info.vowType);
  if (effect < 0) return;
  // Raised by 0.1 over the sign's stored height; the record itself keeps the true position.
  const tl_float32 at[3] = {sign.info.position[0], sign.info.position[1] + 0.1f, sign.info.position[2]};
  if (sign.effect) {
    links.MoveEffect(sign.effect, at, sign.info.angle);
  } else {
    sign.effect = links.PlayEffect(effect, at, sign.info.angle);
  }
}

// Adds a sign or refreshes one. A database sign with a known handle is overwritten in place and
// keeps its playing effect; an own sign is always a new record with a handle taken from a
// descending counter. Adding can move the vector's contents, so pointers from FindSign or
// GetSignAt do not survive this call.
void SosSignMan::Insert(const ZarnNetSosSignInfo& info, bool own) {
  for (LocalSign& s : signs_) {
    if (!own && s.info.handle == info.handle) {
      s.info = info;
      UpdateEffect(s);
      return;
    }
  }
  LocalSign sign;
  sign.info = info;
  if (own) sign.info.handle = nextOwnHandle_--;
  sign.visible = true;
  // Must come before the push_back: the stored copy then carries the effect handle. The other way
  // round, the next update would start a second effect and nothing could stop the first.
  UpdateEffect(sign);
  signs_.push_back(sign);
  const SosSignType* rules = GetSosSignType(kSignType(info.signType));
  // Types with flag 4 start their summon without the player touching the sign. This stands last
  // because BeginSummon finds the sign by its handle in signs_.
  if (rules && ((rules->flags & 4) || GetSosSignLinks().IsAutoSummon())) BeginSummon(sign.info.handle);
}

// Stops the effect first, since its handle is lost with the record. An unknown handle does
// nothing, and a pending summon from the sign carries on because it has its own copy of the data.
void SosSignMan::RemoveSign(tl_int32 handle) {
  for (auto it = signs_.begin(); it != signs_.end(); ++it) {
    if (it->info.handle != handle) continue;
    if (it->effect) GetSosSignLinks().StopEffect(it->effect);
    signs_.erase(it);
    return;
  }
}

// Removes every sign of the owner and returns how many went. The names must match exactly, case
// included, unlike the comparisons through SameNameNoCase. Pending summons of that owner are left
// to RemovePendingByName.
tl_int32 SosSignMan::RemoveSignsOfOwner(const tl_wchar* name) {
  if (!name) return 0;
  tl_int32 removed = 0;
  for (auto it = signs_.begin(); it != signs_.end();) {
    bool same = true;
    for (int i = 0; i < 17; ++i) {
      if (it->info.ownerName[i] != name[i]) {
        same = false;
        break;
      }
      if (!name[i]) break;
    }
    if (!same) {
      ++it;
      continue;
    }
    if (it->effect) GetSosSignLinks().StopEffect(it->effect);
    // Checked before the erase, while the record's handle can still be read, so the preview does
    // not stay on a removed sign.
    if (signShown_ && shownSign_.handle == it->info.handle) ClearShownSign();
    it = signs_.erase(it);
    ++removed;
  }
  return removed;
}

void SosSignMan::ClearSigns() {
  for (LocalSign& s : signs_) {
    if (s.effect) GetSosSignLinks().StopEffect(s.effect);
  }
  signs_.clear();
}

tl_int32 SosSignMan::PlaceInvitationSign(const ZarnNetDazuInvitationDbItem& invitation) {
  ZarnNetSosSignInfo info;
  info.mapUid = invitation.mapUid;
  for (int i = 0; i < 3; ++i) info.position[i] = invitation.position[i];
  info.angle = invitation.angle;
  info.level = static_cast<tl_int16>(invitation.level);
  info.vowType = 6;
  info.signType = 7;
  // The -2 marks an invitation: BeginSummon answers it by placing the player's own sign of type 6
  // instead of fetching anybody. AcceptSign is not consulted for this sign.
  info.ownerEntityId = -2;
  CopyName(info.ownerName, u"Voruvizez");
  SosPlayerFacts player;
  if (GetSosSignLinks().GetPlayer(player)) std::memcpy(info.appearance, player.appearance, 64);
  Insert(info, true);
  // Insert appends own signs at the end, so the last record is the one just made.
  return signs_.empty() ? -1 : signs_.back().info.handle;
}

void SosSignMan::RemoveInvitationSign(tl_int32 handle) { RemoveSign(handle); }

// Picks the closest sign the player can act on: visible, with flag 1 in its type, and not already
// summoned. On equal distance the earlier sign stays. The result points into signs_, so use it
// before the list changes.
const SosSignMan::LocalSign* SosSignMan::FindNearestSign(tl_float32 distance) const {
  SosPlayerFacts player;
  if (!GetSosSignLinks().GetPlayer(player)) return nullptr;
  // A sign whose summon is under way (asked, or answered by its owner on the way here), or
  // another player's whose owner already plays in this world, offers nothing more: its
  // record stays until the owner's withdrawal reaches this player's database, but its owner
  // cannot be called a second time.
  SosPartyView party;
  GetSosSignLinks().GetParty(party);
  const ZarnNetSosDb* db = Db();
  auto summoned = [this, &party, db](const LocalSign& s) {
    if (HasPending(s.info.handle) || (db && db->IsSignAnswered(s.info.handle))) return true;
    // Past this line the party is searched for the owner's name, which makes sense just for signs
    // of other players; characters of this world and invitations are covered by the pending test
    // above.
    if (s.info.ownerEntityId != -1) return false;
    for (tl_int32 i = 0; i < party.count && i < 4; ++i) {
      if (party.members[i].name[0] && SameNameNoCase(party.members[i].name, s.info.ownerName)) return true;
    }
    return false;
  };
  const LocalSign* best = nullptr;
  tl_float32 bestD = 0.0f;
  for (const LocalSign& s : signs_) {
    const SosSignType* rules = GetSosSignType(kSignType(s.info.signType));
    if (!s.visible || !rules || !(rules->flags & 1) || summoned(s)) continue;
    // Height is tested apart from the ground distance, so the reach is an upright cylinder. With
    // distance 2, a sign 1.5 higher and 1.5 away is in reach, though the straight line to it is
    // longer than 2.
    if (std::fabs(s.info.position[1] - player.position[1]) >= distance) continue;
    const tl_float32 dx = s.info.position[0] - player.position[0];
    const tl_float32 dz = s.info.position[2] - player.position[2];
    const tl_float32 d = dx * dx + dz * dz;
    if (d >= distance * distance || (best && d >= bestD)) continue;
    best = &s;
    bestD = d;
  }
  return best;
}

bool SosSignMan::ShowSign(tl_int32 handle) {
  const LocalSign* s = FindSign(handle);
  if (!s) return false;
  // A copy, so the shown sign's data stays readable after its record has left signs_.
  shownSign_ = s->info;
  signShown_ = true;
  // The sign the player stands at shows its owner's figure.
  SetPreview(s->info);
  return true;
}

void SosSignMan::ClearShownSign() {
  signShown_ = false;
  ClearPreview();
}

// The same cylinder test as in FindNearestSign, for a given position and without looking at
// visibility or type.
bool SosSignMan::IsNearSign(tl_int32 handle, const tl_float32 position[3], tl_float32 distance) const {
  const LocalSign* s = FindSign(handle);
  if (!s) return false;
  const tl_float32 dx = s->info.position[0] - position[0];
  const tl_float32 dz = s->info.position[2] - position[2];
  return std::fabs(s->info.position[1] - position[1]) < distance && dx * dx + dz * dz < distance * distance;
}

// ---- summons

bool SosSignMan::HasPending(tl_int32 handle) const {
  for (const Pending& p : pending_) {
    if (p.handle == handle) return true;
  }
  return false;
}

const SosSignMan::Pending* SosSignMan::GetPendingAt(tl_int32 index) const {
  return index >= 0 && index < GetPendingCount() ? &pending_[static_cast<size_t>(index)] : nullptr;
}

// Keeps one pending record for each owner name: an older one is dropped without a notice. Its
// handle may still wait in requested_queue_, and Handshake discards it there because HasPending no
// longer finds it.
void SosSignMan::AddPending(const LocalSign& sign) {
  for (size_t i = 0; i < pending_.size();) {
    if (SameNameNoCase(pending_[i].ownerName, sign.info.ownerName)) {
      pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  Pending p;
  p.handle = sign.info.handle;
  p.signType = kSignType(sign.info.signType);
  CopyName(p.ownerName, sign.info.ownerName);
  p.ownerEntityId = sign.info.ownerEntityId;
  p.initFlag = sign.info.initFlag;
  p.endFlag = sign.info.endFlag;
  // The place is copied because UpdatePending removes the sign before the character arrives at it.
  for (int i = 0; i < 3; ++i) p.arrival[i] = sign.info.position[i];
  p.arrivalYaw = sign.info.angle;
  pending_.push_back(p);
}

// Clears signs that can no longer be used after a summon of this chrType. A black summon drops the
// other black signs at once; a white one drops white signs when the cap is reached, for example
// with whiteCap_ 2, one pending and one white present. Signs with a pending summon stay. Call it
// after AddPending, so that the new summon is counted.
void SosSignMan::ThinOut(tl_int32 chrType) {
  SosPartyView party;
  GetSosSignLinks().GetParty(party);
  tl_int32 whites = 0;
  for (tl_int32 i = 0; i < party.count && i < 4; ++i) whites += party.members[i].chrType == 1 ? 1 : 0;
  for (size_t i = 0; i < signs_.size();) {
    const SosSignType* rules = GetSosSignType(kSignType(signs_[i].info.signType));
    bool drop = false;
    if (chrType == 2) {
      drop = rules && rules->chrType == 2;
    } else if (chrType == 1) {
      drop = rules && rules->chrType == 1 && PendingOfChrType(1) + whites >= whiteCap_;
    }
    if (drop && !HasPending(signs_[i].info.handle)) {
      // The index stays put because the erase moves the next sign into this position.
      RemoveSign(signs_[i].info.handle);
    } else {
      ++i;
    }
  }
}

// Starts the summon of a sign, by owner id: -2 puts down the player's own sign, 0 and up calls a
// character of this world, -1 asks for a hosted session and queues the request for Handshake.
// Other ids are refused. False means that no pending record was made.
bool SosSignMan::BeginSummon(tl_int32 handle) {
  SosSignLinks& links = GetSosSignLinks();
  const LocalSign* found = FindSign(handle);
  if (!found || HasPending(handle)) return false;
  // Copied because ThinOut below may erase records from signs_ and leave the found pointer
  // dangling.
  const LocalSign sign = *found;
  SosPartyView party;
  links.GetParty(party);
  tl_int32 withChr = 0;
  for (tl_int32 i = 0; i < party.count && i < 4; ++i) withChr += party.members[i].hasChr ? 1 : 0;
  if (withChr >= links.GetMemberLimit()) return false;
  const SosSignType* rules = GetSosSignType(kSignType(sign.info.signType));
  if (!rules) return false;
  if (sign.info.ownerEntityId == -2) {
    links.PutOwnSign(6);
    return true;
  }
  if (sign.info.ownerEntityId >= 0) {
    // A character of this world: it joins the party and arrives by itself.
    AddPending(sign);
    links.AddPartyCharacter(sign.info.ownerEntityId);
    ThinOut(rules->chrType);
    return true;
  }
  if (sign.info.ownerEntityId != -1) return false;
  SosPlayerFacts player;
  const tl_int32 map = links.GetPlayer(player) ? player.mapUid : sign.info.mapUid;
  // Asked before anything is recorded, so a refused session leaves neither a queue entry nor a
  // pending record behind.
  if (!links.RequestHostSession(map, kUnansweredTimeout)) return false;
  requested_queue_.push_back(handle);
  AddPending(sign);
  ThinOut(rules->chrType);
  return true;
}

// The common end of a summon: removes the record, its queue entry and the under-way mark, so
// Handshake can go on to the next one. The index must be valid, and references into pending_ are
// stale afterwards. With notice set the player is told, except for types with flag 2.
void SosSignMan::EndPending(size_t index, bool notice) {
  const Pending p = pending_[index];
  pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(index));
  for (auto it = requested_queue_.begin(); it != requested_queue_.end(); ++it) {
    if (*it == p.handle) {
      requested_queue_.erase(it);
      break;
    }
  }
  if (summonUnderWay_ == p.handle) summonUnderWay_ = -1;
  const SosSignType* rules = GetSosSignType(p.signType);
  SosSignLinks& links = GetSosSignLinks();
  if (notice && rules && !(rules->flags & 2) && links.HasEventManager()) {
    tl_wchar escaped[17];
    EscapeName(p.ownerName, escaped);
    links.ShowNotice(escaped, p.signType == 10 ? 140058 : 140050);
  }
}

void SosSignMan::RemovePendingByName(const tl_wchar* name) {
  if (!name) return;
  for (size_t i = 0; i < pending_.size();) {
    if (SameNameNoCase(pending_[i].ownerName, name)) {
      // The same index is looked at again, since EndPending has moved the next record into it.
      EndPending(i, true);
    } else {
      ++i;
    }
  }
}

void SosSignMan::RemovePending(tl_int32 handle) {
  for (size_t i = 0; i < pending_.size(); ++i) {
    // Ends without a notice, unlike the removal by name.
    if (pending_[i].handle == handle) return EndPending(i, false);
  }
}

void SosSignMan::MarkPendingByName(const tl_wchar* name) {
  if (!name) return;
  for (Pending& p : pending_) {
    // Lifts the shorter kUnansweredTimeout for this owner; kPendingTimeout in UpdatePending still
    // applies.
    if (SameNameNoCase(p.ownerName, name)) p.stateFlag = true;
  }
}

void SosSignMan::ClearRequests() {
  // Pending records are not touched; those whose request is dropped here run on until
  // UpdatePending ends them.
  requested_queue_.clear();
  forcedTarget_ = -1;
  forcedValue_ = -1;
}

// Ages the summons and ends the ones that are due. Another player's ends when its sign is
// answered, after kUnansweredTimeout without the state flag, or after kPendingTimeout in any case.
// A character of this world ends by arriving after kNpcArrival.
void SosSignMan::UpdatePending(tl_float32 dt) {
  ZarnNetSosDb* db = Db();
  for (size_t i = 0; i < pending_.size();) {
    Pending& p = pending_[i];
    p.elapsed += dt;
    if (p.ownerEntityId == -1 &&
        ((db && db->IsSignAnswered(p.handle)) || (p.elapsed >= kUnansweredTimeout && !p.stateFlag) ||
         p.elapsed >= kPendingTimeout)) {
      EndPending(i, true);
      continue;
    }
    if (p.ownerEntityId >= 0 && p.elapsed >= kNpcArrival) {
      // EndPending erases the record behind p, so the arrival works from a copy. The sign goes
      // first, then the character arrives, and the record ends without a notice whether or not
      // ArriveNpc succeeded.
      const Pending arrived = p;
      RemoveSign(arrived.handle);
      ArriveNpc(arrived);
      EndPending(i, false);
      continue;
    }
    ++i;
  }
}

bool SosSignMan::ArriveNpc(const Pending& p) {
  const SosSignType* rules = GetSosSignType(p.signType);
  if (!rules) return false;
  SosSignLinks& links = GetSosSignLinks();
  const tl_uint32 handle = links.ArriveCharacter(p.ownerEntityId, rules->chrType, rules->summonKey, p.initFlag,
                                                 p.endFlag, rules->joinValue, p.arrival, p.arrivalYaw);
  // Handle 0 means the character could not be brought in, and the other members are then told
  // nothing.
  if (!handle) return false;
  // The party-member record of the summoned character for the other members.
  tl_uint8 record[20];
  // Five 32-bit words at offsets 0, 4, 8, 12 and 16 fill the 20 bytes exactly; a new field needs a
  // larger buffer and a matching reader on the other side.
  NetPutU32(record, handle);
  NetPutU32(record + 4, static_cast<tl_uint32>(p.initFlag));
  NetPutU32(record + 8, static_cast<tl_uint32>(p.endFlag));
  NetPutU32(record + 12, static_cast<tl_uint32>(rules->chrType));
  NetPutU32(record + 16, static_cast<tl_uint32>(rules->joinValue));
  links.SendToAll(kPartyMemberPacket, record, 20);
  return true;
}

// Puts down a sign owned by a character of this world. It fails for an unknown type or character,
// a null position, a type whose bit is missing from KindMask, or a refusal by AcceptSign. It is
// judged as an own sign, so rate limits and level do not matter.
bool SosSignMan::PlaceNpcSign(tl_int32 signType, tl_int32 entityId, const tl_float32 position[3], tl_float32 yaw,
                              tl_int32 initFlag, tl_int32 endFlag, tl_int32 mapUid) {
  SosSignLinks& links = GetSosSignLinks();
  const SosSignType* rules = GetSosSignType(signType);
  SosNpcFacts npc;
  if (!rules || !position || entityId < 0 || !links.GetSignCharacter(entityId, npc)) return false;
  ZarnNetSosSignInfo info;
  info.mapUid = mapUid;
  for (int i = 0; i < 3; ++i) info.position[i] = position[i];
  info.angle = yaw;
  info.regionId = npc.regionId;
  info.level = static_cast<tl_int16>(npc.level);
  info.vowType = static_cast<tl_int16>(npc.vowType);
  info.signType = static_cast<tl_int16>(signType);
  CopyName(info.ownerName, npc.name);
  std::memcpy(info.appearance, npc.appearance, 64);
  info.ownerEntityId = entityId;
  info.initFlag = initFlag;
  info.endFlag = endFlag;
  links.SetSummonKey(entityId, rules->summonKey);
  // The shift relies on the type lookup above having succeeded, which keeps signType to known
  // types.
  if (!(KindMask() & (1u << signType)) || !AcceptSign(info, true)) return false;
  Insert(info, true);
  return true;
}

bool SosSignMan::PlaceNpcSignAtPoint(tl_int32 signType, tl_int32 entityId, tl_int32 pointId, tl_int32 initFlag,
                                     tl_int32 endFlag, tl_int32 mapUid) {
  tl_float32 at[3] = {0.0f, 0.0f, 0.0f};
  tl_float32 yaw = 0.0f;
  // An unknown point places nothing, rather than a sign at the origin.
  if (!GetSosSignLinks().GetMapPoint(pointId, at, yaw)) return false;
  return PlaceNpcSign(signType, entityId, at, yaw, initFlag, endFlag, mapUid);
}

void SosSignMan::RemoveNpcSignsOfMap(tl_int32 mapUid) {
  for (size_t i = 0; i < signs_.size();) {
    // Signs of players and invitations have negative owner ids and stay, even on this map.
    if (signs_[i].info.ownerEntityId >= 0 && signs_[i].info.mapUid == mapUid) {
      RemoveSign(signs_[i].info.handle);
    } else {
      ++i;
    }
  }
}

// ---- the preview figure

void SosSignMan::SetPreview(const ZarnNetSosSignInfo& sign) {
  // Unpacks the 64 appearance bytes: thirteen 32-bit ids at 0 to 51, the colour at 52, the gender
  // at 56 and five scale bytes at 57 to 61. Scales are percentages, so a byte of 120 becomes 1.2.
  for (int i = 0; i < 3; ++i) preview_.position[i] = sign.position[i];
  preview_.yaw = sign.angle;
  const tl_uint8* a = sign.appearance;
  auto le32 = [](const tl_uint8* b) {
    // Put together byte by byte, so neither the alignment of the buffer nor the machine's byte
    // order matters.
    return static_cast<tl_int32>(static_cast<tl_uint32>(b[0]) | static_cast<tl_uint32>(b[1]) << 8 |
                                 static_cast<tl_uint32>(b[2]) << 16 | static_cast<tl_uint32>(b[3]) << 24);
  };
  for (int i = 0; i < 13; ++i) preview_.equipIds[i] = le32(a + 4 * i);
  preview_.colour = le32(a + 52);
  preview_.gender = a[56];
  for (int i = 0; i < 5; ++i) preview_.bodyScale[i] = static_cast<tl_float32>(a[57 + i]) / 100.0f;
  previewShown_ = true;
}

// Fades the figure in while a sign is shown and out afterwards, by dt for each call and clamped to
// 0 and 1. At a dt of 0.25 a full fade takes four calls.
void SosSignMan::UpdatePreview(tl_float32 dt) {
  SosSignLinks& links = GetSosSignLinks();
  // Made on first need; nothing moves until its character is ready.
  if (!previewShown_ && !previewMade_) return;
  // Set before the figure is known to be ready, so the destructor also deletes one that was still
  // being prepared.
  previewMade_ = true;
  // The fade waits here as well, so the figure does not appear half faded in once its character is
  // ready.
  if (!links.PreparePreviewGhost()) return;
  if (previewShown_) {
    previewFading_ = false;
    previewFade_ = previewFade_ + dt > 1.0f ? 1.0f : previewFade_ + dt;
  } else if (previewFade_ > 0.0f) {
    previewFade_ = previewFade_ - dt < 0.0f ? 0.0f : previewFade_ - dt;
    previewFading_ = previewFade_ > 0.0f;
  }
  if (previewFade_ > 0.0f) {
    links.ShowPreviewGhost(preview_, previewFade_);
  } else {
    links.HidePreviewGhost();
  }
}

// ---- the debug page

const char16_t* SosSignMan::ResultText(tl_int32 result) {
  static const char16_t* const kTexts[] = {
      u"成功", u"処理中", u"SOSサインが無い", u"すでに他のプレイヤーに召喚されている", u"別のブロックに移動した",
      u"タイムアウト", u"サーバーと接続してない", u"召喚がまだ実行されていない", u"その他のエラー"};
  // The result code is the index into the table, so the texts must keep the order of the codes.
  // Anything outside 0 to 8 gives "?".
  return result >= 0 && result <= 8 ? kTexts[result] : u"?";
}

namespace {

std::u16string Widen(const char* text) {
  // One character for each byte, which is right for plain ASCII such as formatted numbers. The
  // unsigned cast keeps bytes from 0x80 up from being sign-extended.
  std::u16string out;
  for (; *text; ++text) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
  return out;
}

// The type labels are texts of the program's narrow code page.
std::u16string FromCodePage(const char* text) {
  tl_wchar wide[64];
  tl_size length = std::strlen(text);
  const tl_size n = TLCp932Decode(wide, 63, text, &length);
  // Clamped to the 63 units the decoder was given room for, so a long label is cut and the string
  // does not run past the array.
  return std::u16string(wide, wide + (n < 63 ? n : 63));
}

std::u16string Num(tl_int32 v) { return Widen(std::to_string(v).c_str()); }

std::u16string Fixed(tl_float32 v, const char* format) {
  char b[32];
  std::snprintf(b, sizeof b, format, static_cast<double>(v));
  return Widen(b);
}

std::u16string NameText(const tl_wchar* name) {
  std::u16string out;
  for (int i = 0; i < 16 && name[i]; ++i) out.push_back(name[i]);
  return out;
}

// The label of a taken slot by the type that took it.
const char16_t* TakenSlotLabel(tl_int32 slot, tl_int32 type) {
  static const char16_t* const kArena[] = {u"【闘1B】", u"【闘2A2】", u"【闘2B1】", u"【闘2B2】",
                                           u"【闘BB】", u"【闘BC】", u"【闘BD】"};
  // Slots 6 to 12 have a label of their own whatever type took them; for lower slots the type
  // chooses the text and the slot tells apart types that can sit in more than one.
  if (slot >= 6 && slot <= 12) return kArena[slot - 6];
  switch (type) {
    case 6: return slot == 4 ? u"【侵３:ニト】" : slot == 3 ? u"【侵２:ニト】" : u"【侵１:ニト】";
    case 9: return slot == 5 ? u"【イベ:弟ア】" : u"【侵１:弟ア】";
    case 8: return slot == 5 ? u"【イベ:盗賊】" : u"【侵１:盗賊】";
    case 11: return u"【侵１:賞金】";
    case 1: return u"【侵１:吸魂】";
    case 2: return slot == 1 ? u"【召２:赤召】" : u"【召１:赤召】";
    case 0: return slot == 1 ? u"【召２:白召】" : u"【召１:白召】";
    case 10: return u"【召１:ドラ】";
    default: return u"【？】";
  }
}

}  // namespace

// Builds the whole page as text and changes nothing, so it can run on every draw.
void SosSignMan::DescribeDebugPage(std::vector<std::u16string>& lines) const {
  lines.push_back(std::u16string(u"最後の通常召喚の結果：") + ResultText(normalResult_));
  lines.push_back(std::u16string(u"最後の強制召喚の結果：") + ResultText(forcedResult_));
  lines.push_back(std::u16string(u"強制乱入を受け取るか ：【") + (AcceptForcedIntrusion() ? u"ON" : u"OFF") + u"】");
  SosPartyView party;
  GetSosSignLinks().GetParty(party);
  tl_int32 blacks = 0, whites = 0, detection = 0;
  for (tl_int32 i = 0; i < party.count && i < 4; ++i) {
    blacks += party.members[i].chrType == 2 ? 1 : 0;
    whites += party.members[i].chrType == 1 ? 1 : 0;
    detection += party.members[i].chrType == 12 ? 1 : 0;
  }
  lines.push_back(u"召喚されているブラックの数 :[" + Num(blacks) + u"]");
  lines.push_back(u"召喚されているホワイトの数 :[" + Num(whites) + u"]");
  lines.push_back(u"召喚されている探知ゴーストの数 :[" + Num(detection) + u"]");
  lines.push_back(u"制限時間係数:【" + Fixed(limits_.coefficient, "%.2f") + u"】[sec]");
  for (tl_int32 t = 0; t < kSosSignTypeCount; ++t) {
    const SosSignType* rules = GetSosSignType(t);
    // Types without a rate limit have no level or timers to print.
    if (!rules || !SosRateLimits::IsKeyed(t)) continue;
    std::u16string line = u"《";
    line += FromCodePage(rules->label) + u"》limitLv:《" + Num(limits_.Level(t)) + u"》 limitTimer:《" +
            Fixed(limits_.LimitTimer(t), "%.2f") + u"[s]》  obTimer:《" + Fixed(limits_.CoolDownTimer(t), "%.2f") +
            u"[s]》";
    lines.push_back(std::move(line));
  }
  const SosSlotTable slots = BuildSlotTable();
  std::u16string slotLine = u"|召喚枠>";
  for (tl_int32 i = 0; i < 13; ++i) slotLine += Num(slots.state[i]);
  SosPlayerFacts player;
  SosSignLinks& links = GetSosSignLinks();
  const bool hasPlayer = links.GetPlayer(player);
  bool type10 = false;
  for (const Pending& p : pending_) type10 = type10 || p.signType == 10;
  // Without a player these are the default states, so the digits are still printed.
  const bool* st = player.states;
  slotLine += u" " + Num(hasPlayer && !links.IsRegionOpen(player.regionId)) + Num(links.IsGuest()) + Num(type10) +
              Num(st[kSosState185]) + Num(st[kSosState191]) + Num(st[kSosState189]) +
              Num(st[kSosState209] || st[kSosState222]) + Num(st[kSosState211] || st[kSosState224]) +
              Num(st[kSosState215] || st[kSosState228]);
  lines.push_back(slotLine);
  std::u16string taken = u"|召喚状態>";
  for (tl_int32 i = 0; i < 13; ++i) {
    // takenBy is read just for taken slots, where it names the type that holds the slot.
    if (slots.state[i] == kSosSlotTaken) taken += TakenSlotLabel(i, slots.takenBy[i]);
  }
  taken += u"≪召喚中" + Num(GetPendingCount() + party.count) + u"人≫";
  lines.push_back(taken);
  lines.push_back(u"ローカルのSOSサイン");
  for (const LocalSign& s : signs_) {
    lines.push_back(u"SosSign「PNID:" + Num(s.info.handle) + u"」 mapUid: " + Num(s.info.mapUid));
  }
  lines.push_back(u"発動中ののSOSサイン");
  for (const Pending& p : pending_) {
    lines.push_back(u"SOSID[" + Num(p.handle) + u"] ChrName[" + NameText(p.ownerName) + u"] State[" +
                    Num(p.stateFlag ? 1 : 0) + u"] Type[" + Num(p.signType) + u"] TimeOut[" +
                    Fixed(p.elapsed, "%3.4f") + u"]");
  }
}

// Static callbacks for the menu items. The last argument is the number given when the item was
// added: the sign type for the limit rows, and unused by the others.
struct SosSignManDebugPage {
  static bool Decided(const DbgMenuInput& input) { return (input.flags & DbgMenuInput::kDecide) != 0; }
  static void DrawLines(SosSignMan* m, DbgMenuDraw& draw, tl_int32) {
    std::vector<std::u16string> lines;
    m->DescribeDebugPage(lines);
    for (const std::u16string& line : lines) draw.PrintLineF(u"%s", line.c_str());
  }
  static void UpdateForced(SosSignMan*, const DbgMenuInput& input, tl_int32) {
    if (Decided(input)) SosSignMan::AcceptForcedIntrusion() = !SosSignMan::AcceptForcedIntrusion();
  }
  static void DrawForced(SosSignMan*, DbgMenuDraw& draw, tl_int32) {
    draw.PrintLineF(u"強制乱入を受け取るか ：【%s】", SosSignMan::AcceptForcedIntrusion() ? u"ON" : u"OFF");
  }
  static void UpdateLimit(SosSignMan* m, const DbgMenuInput& input, tl_int32 type) {
    // Deciding on a limit row clears that type's rate limit, so its signs can be tried again
    // without the wait.
    if (Decided(input)) m->limits_.ClearType(type);
  }
  static void DrawLimit(SosSignMan* m, DbgMenuDraw& draw, tl_int32 type) {
    draw.PrintLineF(u"limitLv:《%d》 limitTimer:《%.2f[s]》  obTimer:《%.2f[s]》 (type %d)", m->limits_.Level(type),
                    static_cast<double>(m->limits_.LimitTimer(type)), static_cast<double>(m->limits_.CoolDownTimer(type)),
                    type);
  }
};

void SosSignMan::BuildDebugPage(DbgMenuNode* root) {
  using Page = SosSignManDebugPage;
  // A second call adds nothing while a page exists; the node is kept so that the destructor can
  // remove it.
  if (!root || debugPage_) return;
  debugPage_ = AddDbgMenuStaticLabelNode(root, u"SosSignMan");
  if (!debugPage_) return;
  AddDbgMenuCallbackItem<SosSignMan>(debugPage_, this, &Page::UpdateForced, &Page::DrawForced, 0);
  for (tl_int32 t = 0; t < kSosSignTypeCount; ++t) {
    if (SosRateLimits::IsKeyed(t)) AddDbgMenuCallbackItem<SosSignMan>(debugPage_, this, &Page::UpdateLimit, &Page::DrawLimit, t);
  }
  AddDbgMenuCallbackItem<SosSignMan>(debugPage_, this, nullptr, &Page::DrawLines, 0);
}

// Sends at most one queued summon for each call, and just while this player hosts the session.
// summonUnderWay_ holds the next one back until Update sees the current one leave or EndPending
// drops it.
void SosSignMan::Handshake() {
  SosSignLinks& links = GetSosSignLinks();
  if (links.GetSessionState() != kSessionHost) return;
  // A forced target goes before the queue: it is marked as processing, its fields are reset and
  // the room is kept open longer, while the queue waits for the next call.
  if (forcedTarget_ != -1) {
    normalResult_ = forcedResult_ = kProcessing;
    forcedTarget_ = forcedValue_ = -1;
    links.RaiseRoomTimeout(85.0f);
    return;
  }
  if (requested_queue_.empty() || summonUnderWay_ != -1) return;
  const tl_int32 handle = requested_queue_.front();
  // Taken out before the checks, so a request that fails one of them is not tried again; its
  // pending record then runs to its timeout.
  requested_queue_.erase(requested_queue_.begin());
  if (!HasPending(handle)) return;
  const LocalSign* sign = FindSign(handle);
  const SosSignType* rules = sign ? GetSosSignType(kSignType(sign->info.signType)) : nullptr;
  ZarnNetSosDb* db = Db();
  if (!rules || !db) return;
  tl_uint8 data[kMaxSummonData];
  // The message is the join value, the summon key and the session description, in that order, and
  // AnswerOwnSign reads the same layout. A description of 40 bytes makes 48 in all.
  NetPutU32(data, static_cast<tl_uint32>(rules->joinValue));
  NetPutU32(data + 4, static_cast<tl_uint32>(rules->summonKey));
  const tl_int32 described = links.WriteSessionDescription(data + 8, kMaxSummonData - 8);
  if (described < 0) return;
  db->RequestSummon(handle, data, 8 + described);
  summonUnderWay_ = handle;
  normalResult_ = kProcessing;
  ++requested_;
  links.RaiseRoomTimeout(kUnansweredTimeout);
}

// Handles a host's answer to this player's own sign: checks it, joins the host's session and sets
// the arrival at the place of the sign. The player must exist, be in a region from 0 to 999999 and
// be in no session.
void SosSignMan::AnswerOwnSign() {
  ZarnNetSosDb* db = Db();
  MySosRequest* request = db ? db->FindAnsweredRequest() : nullptr;
  if (!request) return;
  SosSignLinks& links = GetSosSignLinks();
  SosPlayerFacts player;
  const bool hasPlayer = links.GetPlayer(player);
  const tl_int32 state = links.GetSessionState();
  // A failed attempt to create or join counts as being in no session, so it does not block a later
  // summon.
  const bool idle = state == kSessionNone || state == kSessionFailedToCreate || state == kSessionFailedToJoin;
  const SosSignType* rules = GetSosSignType(request->values.signType);
  if (hasPlayer && player.regionId >= 0 && player.regionId <= 999999 && idle && answerSummons_ && rules &&
      request->summonLength >= 8 && request->summonLength <= kMaxSummonData) {
    const tl_int32 joinCode = static_cast<tl_int32>(NetGetU32(request->summonData));
    const tl_int32 key = static_cast<tl_int32>(NetGetU32(request->summonData + 4));
    // A host chooses the session; the own sign decides what the player comes as.
    if (joinCode == rules->joinValue && key == rules->summonKey &&
        links.JoinSession(request->summonData + 8, request->summonLength - 8, joinCode,
                          static_cast<tl_uint8>(key & 0xFF))) {
      // Set after the join was accepted, so a refused one leaves no arrival point behind.
      links.SetArrival(request->values.mapUid, request->values.position, request->values.angle);
      ++answered_;
    }
  }
  // Released whether the join went ahead or not, so each answer gets one attempt.
  db->ReleaseRequest(request);
}

// Runs one step of everything, in the numbered order. Without a database it stops after the
// pending summons, so signs, limits and the preview still work for local signs.
void SosSignMan::Update(tl_float32 dt) {
  SosSignLinks& links = GetSosSignLinks();
  ZarnNetSosDb* db = Db();
  // 1.
  const SosSlotTable slots = BuildSlotTable();
  const bool busy = db && db->IsBusy();
  for (LocalSign& s : signs_) {
    // While the database is busy all signs are hidden, and UpdateEffect stops their effects; the
    // records stay and reappear later.
    s.visible = !busy && IsSosKindVisible(slots, kSignType(s.info.signType));
    UpdateEffect(s);
  }
  // 2.
  bool present[kSosSignTypeCount] = {};
  // A type counts as present while a summon of it is pending or a member with its key is in the
  // party; the rate limits are advanced with this.
  for (const Pending& p : pending_) {
    if (p.signType >= 0 && p.signType < kSosSignTypeCount) present[p.signType] = true;
  }
  SosPartyView party;
  links.GetParty(party);
  for (tl_int32 i = 0; i < party.count && i < 4; ++i) {
    const tl_int32 type = TypeOfKey(party.members[i].summonKey);
    if (type >= 0) present[type] = true;
  }
  limits_.Update(dt, present);
  // 3.
  UpdatePreview(dt);
  // 4.
  UpdatePending(dt);
  if (!db) return;
  // 5.
  const tl_uint32 mask = links.GetSessionState() == kSessionTryToCreate ? 0u : SosKindMask(slots);
  const ZarnBlockPlayerList* blocks =
      ZarnSessionManagerImp::GetInstance() ? ZarnSessionManagerImp::GetInstance()->GetBlockList() : nullptr;
  while (ZarnNetSosSignInfo* info = db->TakeNewSign(mask)) {
    // The sign has been taken from the database by now, so a blocked or refused one is dropped
    // here and not looked at again in this loop.
    if (blocks && blocks->Contains(info->ownerName)) continue;
    if (AcceptSign(*info, false)) Insert(*info, false);
  }
  // 6.
  Handshake();
  // 7.
  AnswerOwnSign();
  // 8.
  for (tl_int32 handle = db->TakeRemovedSign(); handle != -1; handle = db->TakeRemovedSign()) {
    // A sign whose summon is under way stays until its summon ends.
    RemoveSign(handle);
  }
  // 9.
  if (normalResult_ == kProcessing && links.GetSessionState() == kSessionHost && summonUnderWay_ != -1 &&
      !db->HasOutgoingSummons()) {
    // Success means here that the request has left the database's outgoing list, not that the
    // player has arrived; the pending record goes on waiting for that. Clearing the mark lets
    // Handshake send the next one.
    normalResult_ = kSuccess;
    summonUnderWay_ = -1;
  }
  if (forcedResult_ == kProcessing && links.GetSessionState() == kSessionHost && !db->HasOutgoingSummons()) {
    forcedResult_ = kSuccess;
  }
}

}  // namespace NS_ZARN
