/*
 * Keeps the items lying in the world in four doubly linked lists, one per kind, together with
 * their glow, their event flags and their byte form. A key holds the kind in its low four bits and
 * a running serial above them, so lookup and removal can go straight to one list. Adding links an
 * entry in, lights it and then numbers it; RemoveItem settles the event flags before RemoveByKey
 * takes the glow down and frees the entry. Corpse and treasure items of one owner also form a
 * chain whose head is lit when it is added. Destruction still releases effects through the
 * installed links, so these must outlive the manager.
 */
#include "Source/Field/MapItemMan.h"

#include <cstring>
#include <new>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Field/MapItemLinks.h"
#include "Source/Field/WorldFeature.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {

// The float travels as the bit pattern of a little-endian word; memcpy reinterprets the bits
// without breaking the aliasing rules.
tl_float32 ReadF32(const tl_uint8* p) {
  const tl_uint32 u = static_cast<tl_uint32>(MapItemReadS32(p));
  tl_float32 f;
  std::memcpy(&f, &u, sizeof(f));
  return f;
}
void WriteF32(tl_uint8* p, tl_float32 f) {
  tl_uint32 u;
  std::memcpy(&u, &f, sizeof(u));
  MapItemWriteS32(p, static_cast<tl_int32>(u));
}

// The list index of a kind: drop, vagrant, treasure, corpse (-1 for another kind).
tl_int32 ListIndexOf(tl_int32 kind) {
  // The result indexes both lists_ and the colour table of DrawDebug, so the three must keep the
  // same order.
  switch (kind) {
    case kMapItemDrop: return 0;
    case kMapItemVagrant: return 1;
    case kMapItemTreasure: return 2;
    case kMapItemCorpse: return 3;
    default: return -1;
  }
}

const tl_int32 kSearchOrder[4] = {kMapItemDrop, kMapItemVagrant, kMapItemTreasure, kMapItemCorpse};

// Either role means that another world's host numbers the items: AssignSerial then leaves keys
// alone, and SetActive and SetEventId refuse shared items.
bool IsClientOrGuest() {
  MapItemLinks& links = GetMapItemLinks();
  return links.IsSessionClient() || links.IsGuest();
}

// The glow of a dropped or vagrant item by its first line's category.
tl_int32 DropGlowEffect(const MapItemRequest& record) {
  // Only the first line decides the glow, however many lines the item has; an item without lines
  // gets the general one.
  if (record.contents.lineCount < 1) return 99044;
  const tl_uint32 packed = static_cast<tl_uint32>(record.contents.lines[0].packedId);
  switch (packed >> 28) {
    case 0: return 99042;
    case 1: return 99041;
    case 2: return 99040;
    case 4: {
      // The low 28 bits are the row id: packed id 0x40000123 is category 4 and goods row 0x123
      // (291).
      const GoodsParamRef goods(static_cast<tl_int32>(packed & 0x0FFFFFFFu));
      switch (goods.row.U8(58, 0)) {
        case 2: return 99043;
        case 3: return 99045;
        case 4: return 99047;
        default: return 99044;
      }
    }
    default: return 99044;
  }
}

}  // namespace

// ---- records ---------------------------------------------------------------------------

tl_int32 MapItemReadS32(const tl_uint8* p) {
  // Each byte is widened to unsigned before the shift, because shifting a promoted byte of 0x80 or
  // more by 24 would overflow a signed int. The bytes 78 56 34 12 read as 0x12345678 on a machine
  // of either byte order.
  return static_cast<tl_int32>(static_cast<tl_uint32>(p[0]) | static_cast<tl_uint32>(p[1]) << 8 |
                               static_cast<tl_uint32>(p[2]) << 16 | static_cast<tl_uint32>(p[3]) << 24);
}

void MapItemWriteS32(tl_uint8* p, tl_int32 v) {
  const tl_uint32 u = static_cast<tl_uint32>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<tl_uint8>(u >> (8 * i));
}

bool MapItemContents::Read(const tl_uint8* bytes, tl_uint32 size, MapItemContents& out) {
  if (!bytes || size < kBytes) return false;
  const tl_int32 count = MapItemReadS32(bytes);
  if (count < 0 || count > static_cast<tl_int32>(kMaxLines)) return false;
  out.lineCount = count;
  for (tl_uint32 i = 0; i < kMaxLines; ++i) {
    const tl_uint8* line = bytes + 4 + 16 * i;
    out.lines[i] =
        MapItemLine{MapItemReadS32(line), MapItemReadS32(line + 4), MapItemReadS32(line + 8), MapItemReadS32(line + 12)};
  }
  return true;
}

void MapItemContents::Write(tl_uint8* out) const {
  MapItemWriteS32(out, lineCount);
  for (tl_uint32 i = 0; i < kMaxLines; ++i) {
    tl_uint8* line = out + 4 + 16 * i;
    MapItemWriteS32(line, lines[i].packedId);
    MapItemWriteS32(line + 4, lines[i].reserved);
    MapItemWriteS32(line + 8, lines[i].count);
    MapItemWriteS32(line + 12, lines[i].durability);
  }
}

// The record is a header of 44 bytes followed by the contents. It is read into a local first, so a
// bad line count leaves out as it was. Write must keep the same offsets.
bool MapItemRequest::Read(const tl_uint8* bytes, tl_uint32 size, MapItemRequest& out) {
  if (!bytes || size < kBytes) return false;
  MapItemRequest r;
  // The size test above has to come first, since size - 44 is unsigned and would wrap for a
  // shorter buffer.
  if (!MapItemContents::Read(bytes + 44, size - 44, r.contents)) return false;
  r.key = MapItemReadS32(bytes);
  r.eventId = MapItemReadS32(bytes + 4);
  r.takenFlag = MapItemReadS32(bytes + 8);
  r.owner = MapItemReadS32(bytes + 12);
  for (int i = 0; i < 4; ++i) r.position[i] = ReadF32(bytes + 16 + 4 * i);
  r.ground = MapItemReadS32(bytes + 32);
  r.radius = ReadF32(bytes + 36);
  r.flags = static_cast<tl_uint32>(MapItemReadS32(bytes + 40));
  out = r;
  return true;
}

void MapItemRequest::Write(tl_uint8* out) const {
  MapItemWriteS32(out, key);
  MapItemWriteS32(out + 4, eventId);
  MapItemWriteS32(out + 8, takenFlag);
  MapItemWriteS32(out + 12, owner);
  for (int i = 0; i < 4; ++i) WriteF32(out + 16 + 4 * i, position[i]);
  MapItemWriteS32(out + 32, ground);
  WriteF32(out + 36, radius);
  MapItemWriteS32(out + 40, static_cast<tl_int32>(flags));
  contents.Write(out + 44);
}

// ---- the manager -----------------------------------------------------------------------

MapItemManImpl* MapItemManImpl::instance_ = nullptr;

// A second call returns the existing manager and builds no second page. The debug page is made
// only when the game manager already exists at the first call.
MapItemManImpl* MapItemManImpl::Create() {
  if (instance_) return instance_;
  instance_ = new (TLGetDefaultHeap()) MapItemManImpl();
  GameMan* game = GameMan::GetInstance();
  if (instance_ && game) instance_->BuildDebugPage(game->GetDebugParent(0));
  return instance_;
}

void MapItemManImpl::Destroy() {
  MapItemManImpl* man = instance_;
  // The pointer is cleared before the deletion, so code that asks GetInstance while the destructor
  // runs gets null and not a half-destroyed manager.
  instance_ = nullptr;
  TLDelete(man);
}

MapItemManImpl* MapItemManImpl::GetInstance() { return instance_; }

MapItemManImpl::MapItemManImpl() = default;

MapItemManImpl::~MapItemManImpl() {
  // The entries go first, because freeing each one detaches its debug item; only then is the page
  // node removed.
  DestroyAll();
  DbgMenuRemoveOwned(debugNode_);
  if (instance_ == this) instance_ = nullptr;
}

// The kind must be one of the four, as there is no list for the index -1. Code holding an
// unchecked kind uses ListOfKind, which answers null, or tests ListIndexOf first as RemoveByKey
// does.
MapItemManImpl::List& MapItemManImpl::ListOf(tl_int32 kind) { return lists_[ListIndexOf(kind)]; }

const MapItemManImpl::List* MapItemManImpl::ListOfKind(tl_int32 kind) const {
  const tl_int32 index = ListIndexOf(kind);
  return index < 0 ? nullptr : &lists_[index];
}

MapItemEntry* MapItemManImpl::GetListHead(tl_int32 kind) const {
  const List* list = ListOfKind(kind);
  return list ? list->head : nullptr;
}

// New entries go in at the head, so each list runs from newest to oldest and its tail is the
// oldest entry. The per-kind counts are left to the caller.
MapItemEntry* MapItemManImpl::NewEntry(const MapItemRequest& request, tl_int32 kind) {
  void* memory = TLAllocate(sizeof(MapItemEntry), alignof(MapItemEntry), TLGetDefaultHeap());
  if (!memory) return nullptr;
  MapItemEntry* entry = new (memory) MapItemEntry();
  entry->record = request;
  List& list = ListOf(kind);
  entry->next = list.head;
  if (list.head) list.head->prev = entry;
  list.head = entry;
  if (!list.tail) list.tail = entry;
  return entry;
}

// Takes the entry out of both its list and its owner chain, joining the neighbours on each side.
// All four pointers are cleared, so a caller that needs the chain successor must read it
// beforehand.
void MapItemManImpl::Unlink(List& list, MapItemEntry* entry) {
  if (entry->prev) entry->prev->next = entry->next;
  else list.head = entry->next;
  if (entry->next) entry->next->prev = entry->prev;
  else list.tail = entry->prev;
  entry->next = entry->prev = nullptr;
  if (entry->chainPrev) entry->chainPrev->chainNext = entry->chainNext;
  if (entry->chainNext) entry->chainNext->chainPrev = entry->chainPrev;
  entry->chainNext = entry->chainPrev = nullptr;
}

void MapItemManImpl::AssignSerial(MapItemEntry* entry) {
  if (IsClientOrGuest()) return;  // the key came complete from the host
  const tl_int32 kind = entry->record.GetKind();
  static const tl_int32 kCounterOf[5] = {-1, 0, 1, 3, 2};  // drop, vagrant, treasure, corpse counters
  tl_int32& serial = serials_[kCounterOf[kind]];
  // The serial fills the upper 28 bits and the kind the lower 4: serial 5 of kind 1 gives key
  // 0x51. The counter wraps to 0 after 0x0FFFFFFF, so that the shift never loses a bit.
  entry->record.key = static_cast<tl_int32>((static_cast<tl_uint32>(serial) << 4) | static_cast<tl_uint32>(kind));
  serial = (serial + 1) & 0x0FFFFFFF;
}

MapItemEntry* MapItemManImpl::AddItem(const MapItemRequest& request) {
  switch (request.GetKind()) {
    case kMapItemDrop: return AddDropItem(request);
    case kMapItemVagrant: return AddVagrantItem(request);
    case kMapItemCorpse: return AddCorpseItem(request);
    case kMapItemTreasure: return AddTreasureItem(request);
    default: return nullptr;
  }
}

// Makes room before adding by removing from the tail, which is the oldest drop. The removal counts
// as taken, so a marked drop pushed out this way can raise its taken flag just as a pickup would.
MapItemEntry* MapItemManImpl::AddDropItem(const MapItemRequest& request) {
  while (dropCount_ > kDropCapacity - 1 && lists_[0].tail) RemoveItem(lists_[0].tail->record.key, true);
  MapItemRequest copy = request;
  // The kind bits are forced to match the list the entry goes into, because FindEntryByKey and
  // RemoveByKey pick the list from them. The upper bits are kept, as a client or guest uses the
  // host's serial.
  copy.key = (copy.key & ~0xF) | kMapItemDrop;
  MapItemEntry* entry = NewEntry(copy, kMapItemDrop);
  if (!entry) return nullptr;
  ++dropCount_;
  CreateAppearance(entry);
  AssignSerial(entry);
  AttachDebugItem(entry);
  return entry;
}

MapItemEntry* MapItemManImpl::AddVagrantItem(const MapItemRequest& request) {
  while (vagrantCount_ > kVagrantCapacity - 1 && lists_[1].tail) RemoveItem(lists_[1].tail->record.key, true);
  MapItemRequest copy = request;
  copy.key = (copy.key & ~0xF) | kMapItemVagrant;
  MapItemEntry* entry = NewEntry(copy, kMapItemVagrant);
  if (!entry) return nullptr;
  ++vagrantCount_;
  CreateAppearance(entry);
  AssignSerial(entry);
  AttachDebugItem(entry);
  return entry;
}

// Adds a corpse or treasure item and keeps one chain per owner within the list of that kind. If A
// already belongs to the owner, adding B links A to B and only A is lit, because both would drive
// the glow of the same owner. Neither kind has a capacity limit.
MapItemEntry* MapItemManImpl::AddChained(const MapItemRequest& request, tl_int32 kind) {
  MapItemRequest copy = request;
  copy.key = (copy.key & ~0xF) | kind;
  MapItemEntry* entry = NewEntry(copy, kind);
  if (!entry) return nullptr;
  // Behind the last member of the chain of the first other item with the same owner.
  for (MapItemEntry* other = entry->next; other; other = other->next) {
    if (other->record.owner != copy.owner) continue;
    MapItemEntry* last = other;
    while (last->chainNext) last = last->chainNext;
    last->chainNext = entry;
    entry->chainPrev = last;
    break;
  }
  // Without a predecessor the entry heads its own chain and has to show the glow itself.
  if (!entry->chainPrev) CreateAppearance(entry);
  AssignSerial(entry);
  AttachDebugItem(entry);
  return entry;
}

MapItemEntry* MapItemManImpl::AddCorpseItem(const MapItemRequest& request) { return AddChained(request, kMapItemCorpse); }

MapItemEntry* MapItemManImpl::AddTreasureItem(const MapItemRequest& request) {
  return AddChained(request, kMapItemTreasure);
}

// When the low bits name a kind, a miss in that list is final. The search through all four lists
// serves only keys whose low bits name none.
MapItemEntry* MapItemManImpl::FindEntryByKey(tl_int32 key) const {
  const List* list = ListOfKind(key & 0xF);
  if (list) {
    for (MapItemEntry* e = list->head; e; e = e->next) {
      if (e->record.key == key) return e;
    }
    return nullptr;
  }
  for (tl_int32 kind : kSearchOrder) {
    for (MapItemEntry* e = ListOfKind(kind)->head; e; e = e->next) {
      if (e->record.key == key) return e;
    }
  }
  return nullptr;
}

// Answers the first match in search order, drops before vagrants before treasures before corpses,
// and the newest within a list. 0 means that nothing was found.
tl_int32 MapItemManImpl::FindKeyByOwner(tl_int32 owner) const {
  for (tl_int32 kind : kSearchOrder) {
    for (MapItemEntry* e = ListOfKind(kind)->head; e; e = e->next) {
      if (e->record.owner == owner) return e->record.key;
    }
  }
  return 0;
}

tl_int32 MapItemManImpl::FindNearestItem(tl_int32 kind, tl_float32 radius, tl_float32 heightTolerance) const {
  const List* list = ListOfKind(kind);
  tl_float32 player[4];
  if (!list || !GetMapItemLinks().GetLocalPlayerPosition(player)) return 0;
  // The first qualifying item is taken within its radius plus the search radius; after
  // that the bound is the accepted item's squared radius plus its squared distance, so a
  // later item may win even when it lies a little farther.
  tl_int32 found = 0;
  tl_float32 bound = 0.0f;
  for (const MapItemEntry* e = list->head; e; e = e->next) {
    const MapItemRequest& r = e->record;
    if (!r.IsActive()) continue;
    const tl_float32 dy = r.position[1] - player[1];
    // Both signs are tested, so the item must lie strictly within the tolerance above or below the
    // player. Height plays no part in the distance that follows, which is measured on the ground
    // plane.
    if (!(dy < heightTolerance && -dy < heightTolerance)) continue;
    const tl_float32 dx = r.position[0] - player[0];
    const tl_float32 dz = r.position[2] - player[2];
    const tl_float32 d2 = dx * dx + dz * dz;
    // Squares are compared throughout, which saves the root. An accepted item of radius 1 at
    // squared distance 4 sets the bound to 5, so a later item at 4.5 replaces it; the search
    // radius no longer counts by then.
    const tl_float32 limit = found == 0 ? r.radius * r.radius + radius * radius : bound;
    if (d2 < limit) {
      found = r.key;
      bound = r.radius * r.radius + d2;
    }
  }
  return found;
}

tl_int32 MapItemManImpl::IsInChest(tl_int32 key) const {
  const MapItemEntry* e = FindEntryByKey(key);
  return e && (e->record.flags & MapItemRequest::kInChest) ? 1 : 0;
}

// An unknown key gives 0xFFFF and not 0, since 0 is a real subtype.
tl_int32 MapItemManImpl::GetSubtype(tl_int32 key) const {
  const MapItemEntry* e = FindEntryByKey(key);
  return e ? e->record.GetSubtype() : 0xFFFF;
}

// The flag is set or cleared on every member of the owner's chain, whichever member the key names.
// A client or guest cannot switch a shared item and gets false, as for an unknown key.
bool MapItemManImpl::SetActive(tl_int32 key, bool on) {
  MapItemEntry* entry = FindEntryByKey(key);
  if (!entry) return false;
  if (entry->record.IsShared() && IsClientOrGuest()) return false;
  MapItemEntry* head = entry;
  while (head->chainPrev) head = head->chainPrev;
  for (MapItemEntry* m = head; m; m = m->chainNext) {
    if (on) m->record.flags |= MapItemRequest::kActive;
    else m->record.flags &= ~MapItemRequest::kActive;
  }
  if (on) CreateAppearance(entry);
  else RemoveAppearance(entry);
  return true;
}

bool MapItemManImpl::SetEventId(tl_int32 value, tl_int32 key) {
  MapItemEntry* entry = FindEntryByKey(key);
  if (!entry) return false;
  if (entry->record.IsShared() && IsClientOrGuest()) return false;
  entry->record.eventId = value;
  return true;
}

// Carries the drops inside one box over to the matching place in another, scaled per axis; the
// other kinds stay where they are. The first three frame rows serve as the box axes and row 3 as
// its centre.
void MapItemManImpl::MoveItemsBetweenBoxes(const Obb& from, const Obb& to) {
  for (MapItemEntry* e = lists_[0].head; e; e = e->next) {
    tl_float32* p = e->record.position;
    const Vec4 point = {p[0], p[1], p[2], 1.0f};
    if (!from.ObbContainsPoint(&point)) continue;
    const tl_float32 d[3] = {p[0] - from.frame.m[3][0], p[1] - from.frame.m[3][1], p[2] - from.frame.m[3][2]};
    const tl_float32 halfFrom[3] = {from.halfExtents.x, from.halfExtents.y, from.halfExtents.z};
    const tl_float32 halfTo[3] = {to.halfExtents.x, to.halfExtents.y, to.halfExtents.z};
    tl_float32 moved[3] = {to.frame.m[3][0], to.frame.m[3][1], to.frame.m[3][2]};
    for (int axis = 0; axis < 3; ++axis) {
      // The dot product gives the offset along this axis, which holds as a length only for unit
      // axes. With a half extent of 2 in the source and 4 in the target, an offset of 1 becomes 2.
      tl_float32 local = d[0] * from.frame.m[axis][0] + d[1] * from.frame.m[axis][1] + d[2] * from.frame.m[axis][2];
      // A source box flat along this axis puts the item at the target's centre there, avoiding a
      // division by zero.
      local = halfFrom[axis] != 0.0f ? local * (halfTo[axis] / halfFrom[axis]) : 0.0f;
      for (int c = 0; c < 3; ++c) moved[c] += local * to.frame.m[axis][c];
    }
    p[0] = moved[0];
    p[1] = moved[1];
    p[2] = moved[2];
    // The effect keeps its own position, so it has to be moved along with the item.
    if (e->effectHandle >= 0) GetMapItemLinks().MoveEffect(e->effectHandle, e->record.position);
  }
}

// ---- glow --------------------------------------------------------------------------------

void MapItemManImpl::CreateAppearance(MapItemEntry* entry) {
  MapItemLinks& links = GetMapItemLinks();
  const MapItemRequest& r = entry->record;
  // Drops and vagrants own a free-standing effect, a corpse of subtype 0 and a treasure light
  // their owner instead, and a corpse of subtype 1 has an effect attached to its owner. glowOn
  // records whether the links managed it, and RemoveAppearance relies on that.
  switch (r.GetKind()) {
    case kMapItemDrop:
    case kMapItemVagrant:
      // An effect left from an earlier call is released first, otherwise its handle would be
      // overwritten and the effect could no longer be stopped.
      if (entry->effectHandle >= 0) {
        links.ReleaseEffect(entry->effectHandle);
        entry->effectHandle = -1;
      }
      entry->effectHandle = links.SpawnEffect(DropGlowEffect(r), r.position, -1);
      entry->glowOn = entry->effectHandle >= 0 ? 1 : 0;
      break;
    case kMapItemCorpse:
      if (r.GetSubtype() == 0) {
        entry->glowOn = links.SetCorpseShine(r.owner, 99000 + r.GetRarity(), true) ? 1 : 0;
      } else if (r.GetSubtype() == 1) {
        if (entry->effectHandle >= 0) links.ReleaseEffect(entry->effectHandle);
        entry->effectHandle = links.SpawnEffect(99046, r.position, r.owner);
        entry->glowOn = entry->effectHandle >= 0 ? 1 : 0;
      }
      break;
    case kMapItemTreasure:
      // Rarity picks the effect and raises the intensity: 0 gives 0.1, 5 gives 0.55 and 10 gives
      // 1.0.
      entry->glowOn =
          links.SetObjectShine(r.owner, 99000 + r.GetRarity(), 0.1f + 0.09f * static_cast<tl_float32>(r.GetRarity()))
              ? 1
              : 0;
      break;
    default: break;
  }
}

// An owner's shine is stopped only if this entry lit it. Without the glowOn test, removing an
// unlit chain member would put out the glow that the head still shows.
void MapItemManImpl::RemoveAppearance(MapItemEntry* entry) {
  MapItemLinks& links = GetMapItemLinks();
  const MapItemRequest& r = entry->record;
  if (r.GetKind() == kMapItemCorpse && r.GetSubtype() == 0) {
    if (entry->glowOn) links.SetCorpseShine(r.owner, 99000 + r.GetRarity(), false);
  } else if (r.GetKind() == kMapItemTreasure) {
    if (entry->glowOn) links.StopObjectShine(r.owner);
  }
  if (entry->effectHandle >= 0) {
    links.ReleaseEffect(entry->effectHandle);
    entry->effectHandle = -1;
  }
  entry->glowOn = 0;
}

// ---- removal -----------------------------------------------------------------------------

void MapItemManImpl::FreeEntry(MapItemEntry* entry) {
  // The debug item is detached while the entry is still alive. The destructor is called by hand
  // because NewEntry built the object in memory from TLAllocate.
  DetachDebugItem(entry);
  entry->~MapItemEntry();
  TLDeallocate(entry);
}

// The plain removal: it touches no event flag and offers nothing to the vagrant store. Callers
// that need either do it beforehand, while the entry still exists.
bool MapItemManImpl::RemoveByKey(tl_int32 key) {
  const tl_int32 kind = key & 0xF;
  if (ListIndexOf(kind) < 0) return false;
  List& list = ListOf(kind);
  MapItemEntry* entry = list.head;
  while (entry && entry->record.key != key) entry = entry->next;
  if (!entry) return false;
  const bool head = entry->chainPrev == nullptr;
  // Read now, because Unlink clears the chain pointers.
  MapItemEntry* following = entry->chainNext;
  RemoveAppearance(entry);
  Unlink(list, entry);
  // The glow passes to the next member once the old head's is gone. The order matters for a shared
  // owner: stopping the shine after relighting it would leave the chain dark.
  if (head && following) CreateAppearance(following);
  if (kind == kMapItemDrop) --dropCount_;
  if (kind == kMapItemVagrant) {
    --vagrantCount_;
    if (GetMapItemLinks().IsOnline()) GetMapItemLinks().MarkVagrantStoreChanged();
  }
  // The focus must not keep the key of a freed item.
  if (focusedKey == key) focusedKey = 0;
  FreeEntry(entry);
  return true;
}

// Settles the events of an item and then removes it. Flags change only when an observer exists and
// this is no session client, and vagrants raise none. An unknown key does nothing.
void MapItemManImpl::RemoveItem(tl_int32 key, bool taken) {
  MapItemEntry* entry = FindEntryByKey(key);
  MapItemLinks& links = GetMapItemLinks();
  if (entry) {
    const MapItemRequest& r = entry->record;
    // A client still removes its own entry but leaves the event state alone.
    const bool observed = links.HasEventObserver() && !links.IsSessionClient();
    const bool markedDrop = r.GetKind() == kMapItemDrop && r.IsMarked();
    const bool owned = r.GetKind() == kMapItemCorpse || r.GetKind() == kMapItemTreasure;
    if (observed && r.eventId >= 0) {
      // No flag of the marker group equals -1, so this clears the whole group.
      if (markedDrop) SetMarkerGroupFlag(-1);
      else if (owned) links.NotifyOwnerItemLost(r.owner);
    }
    if (observed && taken && r.takenFlag >= 0 && (markedDrop || owned)) {
      ZarnEventFlagManImp::SetEventFlagOfStore(r.takenFlag, true);
      if (markedDrop) SetMarkerGroupFlag(-1);
    }
  }
  RemoveByKey(key);
}

void MapItemManImpl::RemoveChain(tl_int32 key, bool taken) {
  MapItemEntry* entry = FindEntryByKey(key);
  // Shared items are left in place here; ClearSharedItems is the way to remove those in bulk.
  if (!entry || entry->record.IsShared()) return;
  while (entry->chainPrev) entry = entry->chainPrev;
  // The keys are collected first, since each RemoveItem frees its entry and changes the links this
  // walk would follow. Going from head to tail also passes the glow along until the last member is
  // gone.
  std::vector<tl_int32> keys;
  for (MapItemEntry* m = entry; m; m = m->chainNext) keys.push_back(m->record.key);
  for (tl_int32 member : keys) RemoveItem(member, taken);
}

void MapItemManImpl::RemoveCorpseChainOfOwner(tl_int32 owner) {
  for (MapItemEntry* e = lists_[3].head; e; e = e->next) {
    if (e->record.owner == owner) {
      RemoveChain(e->record.key, false);
      // The walk has to end here, because the removal may have freed both this entry and its
      // successor.
      return;
    }
  }
}

// Decides what becomes of a drop or vagrant that leaves the world without being picked up. A
// marked one raises its event flag and goes no further; the others are offered to the vagrant
// store, one record per line.
void MapItemManImpl::ApplyLeavingRule(const MapItemEntry* entry) {
  MapItemLinks& links = GetMapItemLinks();
  if (links.IsSessionClient()) return;
  const MapItemRequest& r = entry->record;
  if (r.IsMarked()) {
    if (r.eventId >= 0) ZarnEventFlagManImp::SetEventFlagOfStore(r.eventId, true);
    return;
  }
  for (tl_int32 i = 0; i < r.contents.lineCount && i < static_cast<tl_int32>(MapItemContents::kMaxLines); ++i) {
    const MapItemLine& line = r.contents.lines[i];
    MapItemLinks::VagrantRecord record;
    for (int c = 0; c < 4; ++c) record.position[c] = r.position[c];
    record.ground = r.ground;
    record.packedId = line.packedId;
    record.reserved = line.reserved;
    // Three fields of 10 bits each: count 3, durability 500 and generation 1 pack to 0x17D003. A
    // durability of -1 is stored as 1023.
    record.packed = (static_cast<tl_uint32>(line.count) & 0x3FFu) |
                    (static_cast<tl_uint32>(line.durability) & 0x3FFu) << 10 |
                    (static_cast<tl_uint32>(r.GetGeneration()) & 0x3FFu) << 20;
    links.OfferVagrantRecord(record);
  }
}

void MapItemManImpl::RemoveBlockItems(tl_int32 block, bool vagrantOnly) {
  // The block slot of a ground handle (bits 20-27) and of an owner handle (bits 14-19).
  auto groundIn = [block](const MapItemEntry* e) {
    // A negative block matches everything, while an item without a ground handle matches only
    // then. Ground 0x00500000, for example, lies in block 5.
    return block < 0 || (e->record.ground >= 0 && ((e->record.ground >> 20) & 0xFF) == block);
  };
  // The successor is read before the removal frees the entry, and the leaving rule runs first
  // because it reads the record. With all false the walk ends after the first match.
  auto removeLeaving = [this](tl_int32 kind, auto&& match, bool all) {
    for (MapItemEntry* e = ListOf(kind).head; e;) {
      MapItemEntry* next = e->next;
      if (match(e)) {
        ApplyLeavingRule(e);
        RemoveByKey(e->record.key);
        if (!all) return;
      }
      e = next;
    }
  };
  if (vagrantOnly) {
    removeLeaving(kMapItemVagrant, groundIn, block < 0);
    return;
  }
  removeLeaving(kMapItemDrop, groundIn, block < 0);
  removeLeaving(kMapItemVagrant, groundIn, block < 0);
  for (MapItemEntry* e = lists_[3].head; e;) {
    MapItemEntry* next = e->next;
    // Corpses are matched by their owner's handle, not by the ground: owner 0x14000 gives block 5.
    // They go without the leaving rule, and treasures are not touched at all.
    if (block < 0 || (e->record.owner >= 0 && ((e->record.owner >> 14) & 0x3F) == block)) {
      // Removing a chain head moves the glow on to a member still to be visited.
      RemoveByKey(e->record.key);
    }
    e = next;
  }
}

// -1 clears the shared items of all four kinds. RemoveByKey is used directly, so no event flag is
// raised and nothing is offered to the store.
void MapItemManImpl::ClearSharedItems(tl_int32 kind) {
  for (tl_int32 k : kSearchOrder) {
    if (kind != -1 && kind != k) continue;
    for (MapItemEntry* e = ListOf(k).head; e;) {
      MapItemEntry* next = e->next;
      if (e->record.IsShared()) RemoveByKey(e->record.key);
      e = next;
    }
  }
}

void MapItemManImpl::DestroyAll() {
  for (tl_int32 k : kSearchOrder) {
    List& list = ListOf(k);
    // Takes the head until the list is empty, so no successor has to be remembered. The glow is
    // not passed along a chain, since all its members are about to go.
    while (MapItemEntry* e = list.head) {
      if (k == kMapItemDrop || k == kMapItemVagrant) ApplyLeavingRule(e);
      RemoveAppearance(e);
      Unlink(list, e);
      FreeEntry(e);
    }
  }
  dropCount_ = 0;
  vagrantCount_ = 0;
  focusedKey = 0;
}

// ---- the marker group ----------------------------------------------------------------------

void MapItemManImpl::SetMarkerGroupFlag(tl_int32 flag) {
  // Writes every flag of the group, so at most one of them is on afterwards.
  for (tl_int32 f = kMarkerFirst; f <= kMarkerLast; ++f) ZarnEventFlagManImp::SetEventFlagOfStore(f, f == flag);
}

// Keeps at most one drop marked. All old marks are cleared before the key is looked up, so an
// unknown key leaves no drop marked and the whole group off.
void MapItemManImpl::SelectMarker(tl_int32 flag, tl_int32 key) {
  for (MapItemEntry* e = lists_[0].head; e; e = e->next) {
    if (!e->record.IsMarked()) continue;
    e->record.flags &= ~MapItemRequest::kMarked;
    e->record.eventId = 0;
  }
  MapItemEntry* chosen = nullptr;
  for (MapItemEntry* e = lists_[0].head; e; e = e->next) {
    if (e->record.key == key) chosen = e;
  }
  if (chosen) {
    chosen->record.flags |= MapItemRequest::kMarked;
    chosen->record.eventId = flag;
  }
  SetMarkerGroupFlag(chosen ? flag : -1);
}

bool MapItemManImpl::HasMarkedTakenDrop() const {
  for (const MapItemEntry* e = lists_[0].head; e; e = e->next) {
    if (e->record.IsMarked() && e->record.takenFlag > 0) return true;
  }
  return false;
}

// ---- per frame -------------------------------------------------------------------------

void MapItemManImpl::Update() {
  // The session's packets, then what waited for a save.
  ReceiveHeroPointPackets();
  ReceiveItemPackets();
  ReleaseDeferred();
  MapItemLinks& links = GetMapItemLinks();
  // Corpse items follow their owners.
  for (MapItemEntry* e = lists_[3].head; e; e = e->next) {
    MapItemRequest& r = e->record;
    // Only subtype 0 takes its owner's position. The others keep their stored one, and their
    // effect, if there is one, is put back there on each update.
    if (r.GetSubtype() != 0) {
      if (e->effectHandle >= 0) links.MoveEffect(e->effectHandle, r.position);
      continue;
    }
    tl_float32 at[4];
    // If the owner no longer exists, the item stays at the last position it was given.
    if (links.GetChrPosition(r.owner, at)) {
      r.position[0] = at[0];
      r.position[1] = at[1];
      r.position[2] = at[2];
    }
  }
  if (dbgDispDropItem) DrawDebug();
}

void MapItemManImpl::DrawDebug() const {
  EzDraw* draw = GetWorldDebugEzDraw();
  if (!draw) return;
  static const tl_float32 kListColours[4][4] = {
      {1.0f, 0.9f, 0.4f, 0.9f}, {0.6f, 0.5f, 1.0f, 0.9f}, {1.0f, 0.6f, 0.4f, 0.9f}, {0.5f, 1.0f, 0.6f, 0.9f}};
  static const tl_float32 kHighlight[4] = {0.205f, 0.93f, 0.996f, 0.9f};
  MapItemLinks& links = GetMapItemLinks();
  for (tl_int32 i = 0; i < 4; ++i) {
    for (const MapItemEntry* e = lists_[i].head; e; e = e->next) {
      const MapItemRequest& r = e->record;
      // Starts from the stored position, which remains in use when the base links know no better
      // one.
      tl_float32 at[4] = {r.position[0], r.position[1], r.position[2], 1.0f};
      if (r.GetKind() == kMapItemTreasure) links.GetObjectPosition(r.owner, at);
      if (r.GetKind() == kMapItemCorpse && r.GetSubtype() == 0) links.GetChrPosition(r.owner, at);
      tl_float32 colour[4];
      const tl_float32* base = r.key == focusedKey ? kHighlight : kListColours[i];
      for (int c = 0; c < 4; ++c) colour[c] = base[c];
      // Inactive items are drawn fainter, with an alpha of 0.3 in place of 0.9.
      if (!r.IsActive()) colour[3] -= 0.6f;
      draw->GetState()->SetPrimaryColor(colour);
      EzDrawSphere(Vec4{at[0], at[1], at[2], 1.0f}, draw, 0.2f);
    }
  }
}

}  // namespace NS_ZARN
