// Not in a unity build: its small byte and text helpers share names with other field sources'.
// The object manager's debug pages and the report tags.
#include "Source/Field/ObjDebugPages.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "Math/Matrix.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Field/MapLayoutRecords.h"
#include "Source/Field/ObjAnimNetSync.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/Map/MapName.h"
#include "Source/Res/Map/MsbResCap.h"

namespace NS_ZARN {

namespace {

constexpr tl_float32 kRadToDeg = 57.29578f;

// Maps each byte to one UTF-16 unit without decoding. The cast through an unsigned byte prevents
// sign extension, so 0xE9 becomes 0x00E9 and not 0xFFE9. Null gives an empty string.
std::u16string Widen(const char* text) {
  std::u16string out;
  for (const char* p = text ? text : ""; *p; ++p) out += static_cast<char16_t>(static_cast<tl_uint8>(*p));
  return out;
}

std::u16string MapNameOf(tl_uint32 mapId) {
  tl_wchar wide[16] = {};
  MapNameFromMapId(mapId, wide);
  return std::u16string(reinterpret_cast<const char16_t*>(wide));
}

// The result points into the string's own buffer, so a pointer made from a temporary lasts only to
// the end of the full expression that created it.
const tl_wchar* W(const std::u16string& s) { return reinterpret_cast<const tl_wchar*>(s.c_str()); }

// States 1 to 5 and 7 share the double circle, because 6 is tested first; anything outside 0 to 7
// gets the cross.
const char16_t* StateMark(tl_int32 state) {
  if (state == 0) return u"○";
  if (state == 6) return u"●";
  if (state >= 1 && state <= 7) return u"◎";
  return u"×";
}

// The inputs of the pad flags word.
bool IsConfirm(const DbgMenuCbRecord& r) {
  // Kind 2 is the request for a line's text, which the callbacks answer through r.text. Other
  // kinds carry input, so a text request is never taken for a key press.
  return r.kind != 2 && r.input && r.input->IsHeldDecide();
}
bool IsReset(const DbgMenuCbRecord& r) { return r.kind != 2 && r.input && (r.input->flags & DbgMenuInput::kReset); }
// Yields +1, -1 or 0. Both directions held together cancel out, as does a record without input.
tl_int32 InputStep(const DbgMenuCbRecord& r) {
  if (r.kind == 2 || !r.input) return 0;
  const bool up = (r.input->flags & DbgMenuInput::kIncrease) != 0;
  const bool down = (r.input->flags & DbgMenuInput::kDecrease) != 0;
  return up == down ? 0 : up ? 1 : -1;
}

template <class T>
DbgMenuItemNode* AddLine(DbgMenuItemNode* parent, T* owner, tl_int32 (*callback)(T*, DbgMenuCbRecord&, tl_int32),
                         tl_int32 param) {
  // A null parent yields null, so a page that could not be created silently drops the lines meant
  // for it. The label starts empty because its callback supplies the text.
  if (!parent) return nullptr;
  return DbgMenuAddOwned(parent, new DbgMenuEzCbExStaticLabelNode<T>(u"", owner, callback, param));
}

// Empty when the object, its layout or its part is absent, so callers can print or filter the
// result without a check.
std::u16string PartNameOf(const ObjIns* obj) {
  const MsbView* layout = obj ? obj->GetLayout() : nullptr;
  const MsbEntry part = layout ? layout->GetPartByIndex(kMsbPartLinked, obj->GetPartIndex()) : MsbEntry();
  return part ? Widen(layout->GetEntryName(part)) : std::u16string();
}

// The object's position after the layout's placement transform.
Vec4 PlacedPosition(const ObjIns& obj) {
  // Without a layout the object's own position is returned unchanged. Otherwise the layout's 16
  // floats are read row by row, so element 7 lands in row 1, column 3; the w of 1 lets the
  // placement's translation take part.
  const Mtx34& m = obj.GetPosRot();
  Vec4 p = {m.m[0][3], m.m[1][3], m.m[2][3], 1.0f};
  const MsbView* layout = obj.GetLayout();
  if (!layout) return p;
  Mtx44 placement;
  const tl_float32* f = layout->GetMapOffset();
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) placement.m[r][c] = f[r * 4 + c];
  }
  Vec4 out;
  TransformVector4(&out, &p, &placement);
  return out;
}

// The target's transform rebuilt from a position, Euler angles and the part's scale.
void RebuildTransform(ObjIns& obj, const Vec4& position, tl_float32 x, tl_float32 y, tl_float32 z) {
  // Scale is fetched again from the part, at 0x2C, 0x30 and 0x34 past its offset, since the caller
  // passes only position and angles. It stays 1 on all axes when there is no layout or part.
  tl_float32 scale[3] = {1.0f, 1.0f, 1.0f};
  if (const MsbView* layout = obj.GetLayout()) {
    const MsbEntry part = layout->GetPartByIndex(kMsbPartLinked, obj.GetPartIndex());
    if (part) {
      for (int i = 0; i < 3; ++i) scale[i] = layout->ReadF32(part.offset + 0x2C + 4 * i);
    }
  }
  const Point3 t = {position.x, position.y, position.z};
  const Point3 e = {x, y, z};
  Mtx34 m;
  Mtx34Compose(&m, &t, &e, scale[0], scale[1], scale[2]);
  obj.SetPosRot(m);
}

tl_int32 ResLabel(ObjRes* res, DbgMenuCbRecord& r, tl_int32) {
  if (r.kind == 2) r.text->assign(W(FormatObjResLabel(*res, res->GetOwnerMapId())));
  return 0;
}

// ---- the manager's page

tl_int32 ManagerLine(WorldObjManImp* man, DbgMenuCbRecord& r, tl_int32 id) {
  if (r.kind != 2) return 0;
  const tl_int32 behave = man->GetCounter(2) + man->GetCounter(3) + man->GetCounter(4) + man->GetCounter(5) +
                          man->GetCounter(6);
  switch (id) {
    case 0:
      r.text->format(u"%04d/%04d/%04d/%04d<UPResNum/MaxResNum/UPInsNum/MaxInsNum", man->GetCounter(0), man->GetCounter(1),
                     behave, 0);
      break;
    case 10:
      r.text->format(u"%03d/%03d/%03d/%03d/%04d<BehaveType(Debris/Phys/KFR/KF/Fix)", man->GetCounter(6),
                     man->GetCounter(5), man->GetCounter(4), man->GetCounter(3), man->GetCounter(2));
      break;
    case 100:
      // A positive level shows a filled star with its number; otherwise the star is hollow and the
      // number is a fixed 0. The piece count is the manager's previous one in both cases.
      if (man->GetDebrisLevel() > 0) {
        r.text->format(u"★%d★%04d<BrokenPieceNum", man->GetDebrisLevel(), man->GetPreviousDebrisCount());
      } else {
        r.text->format(u"☆%d☆%04d<BrokenPieceNum", 0, man->GetPreviousDebrisCount());
      }
      break;
    default:
      r.text->format(u"unknown");
      break;
  }
  return 0;
}

// ---- an object's page

// The part's break term (object data byte 0x0D after the part link words).
tl_int32 BreakTermOf(const ObjIns& obj) {
  const MsbView* layout = obj.GetLayout();
  const MsbEntry part = layout ? layout->GetPartByIndex(kMsbPartLinked, obj.GetPartIndex()) : MsbEntry();
  // An offset of 0 means that there is no object data, and the term then reads as 0.
  const tl_uint32 data = part ? layout->ResolveEntryOffset(part, 0x5C, 0x10) : 0;
  // Read as signed but shown as unsigned: a stored 0xFF gives 255, not -1.
  return data ? static_cast<tl_uint8>(layout->ReadS8(data + 0x0D)) : 0;
}

// These values are the parameters handed to ObjectLine, and BuildDebugPage repeats them as
// literals, so both must change together. The numbering carries meaning: 0 to 3 index the draw
// group words, and the distance from 1000 selects a switch bit.
enum ObjLine : tl_int32 {
  kObjTitle = -1,
  kObjGroups0 = 0,  // .. 3
  kObjDispInfo = 4,
  kObjBehave = 5,
  kObjHp = 100,
  kObjSync = 200,
  kObjDmyPoly = 1000,
  kObjAabb = 1001,
  kObjRigid = 1002,
};

// Null for a value outside the table, which tells the caller to print the raw number instead.
const char16_t* BehaviorName(tl_int32 b) {
  static const char16_t* const kNames[] = {u"Fix", u"Keyframe", u"KeyframeRigid", u"Physics", u"Debris"};
  return b >= 0 && b <= 4 ? kNames[b] : nullptr;
}

void AppendMaskBits(DbgMenuString& text, tl_uint32 word) {
  // Runs from the highest bit to the lowest, with a space after bits 24, 16 and 8 but none at the
  // end. A word of 1 therefore shows 31 empty squares and one filled.
  for (int bit = 31; bit >= 0; --bit) {
    text.append((word >> bit) & 1u ? u"■" : u"□");
    if (bit % 8 == 0 && bit) text.append(u" ");
  }
}

// One callback serves the object's title and all its lines, with id choosing the branch. An id
// that matches no earlier branch reaches the switch code at the end, so a new line needs its own
// branch before that.
tl_int32 ObjectLine(ObjIns* obj, DbgMenuCbRecord& r, tl_int32 id) {
  // Every action marks the object for its bounding box this frame.
  if (r.kind != 2) obj->SetByteE(static_cast<tl_uint8>(obj->GetByteE() | 0x08));
  // The top byte is the A number and the next one the B number: 0x0A010000 shows as A10B1. An
  // object without a layout shows 255 for both.
  const tl_uint32 blockMap = obj->GetLayout() ? obj->GetLayout()->GetMapId() : 0xFFFFFFFFu;
  if (id == kObjTitle) {
    if (r.kind == 2) {
      r.text->format(u"[%sA%02dB%d:%s](*)", obj->IsBusy() ? u"●" : u"○", static_cast<tl_int32>(blockMap >> 24),
                     static_cast<tl_int32>((blockMap >> 16) & 0xFF), W(PartNameOf(obj)));
    }
    return 0;
  }
  if (id >= kObjGroups0 && id < kObjGroups0 + 4) {
    if (r.kind != 2) return 0;
    r.text->format(u"DrawGroup>");
    AppendMaskBits(*r.text, obj->GetDrawGroups().words[id]);
    return 0;
  }
  if (id == kObjDispInfo) {
    if (r.kind != 2) return 0;
    // The three ids stay at -1 when the layout or part is missing; otherwise they come from entity
    // bytes 4, 5 and 6.
    tl_int32 ids[3] = {-1, -1, -1};
    if (const MsbView* layout = obj->GetLayout()) {
      const MsbEntry part = layout->GetPartByIndex(kMsbPartLinked, obj->GetPartIndex());
      for (int i = 0; i < 3 && part; ++i) ids[i] = ReadMapPartEntityByte(*layout, part.index, 4 + i);
    }
    r.text->format(u"DispInfo> LightId:%02d FogId:%02d ScatId:%02d", ids[0], ids[1], ids[2]);
    return 0;
  }
  if (id == kObjBehave) {
    if (r.kind != 2) return 0;
    const char16_t* name = BehaviorName(obj->GetBehavior());
    DbgMenuString tail;
    tail.format(u"SlotIdx:%d AnimId:%02d AnimIsValid(%d), BreakTerm:%02d", obj->GetVariant(), obj->GetAnimId(),
                obj->GetAnimSlot() >= 0 ? 1 : 0, BreakTermOf(*obj));
    if (name) {
      r.text->format(u"objBehaveType> %s", W(name));
    } else {
      r.text->format(u"objBehaveType> %d", obj->GetBehavior());
    }
    r.text->append(tail.c_str());
    return 0;
  }
  if (id == kObjHp) {
    if (r.kind == 2) {
      r.text->format(u"HP【%d】", obj->GetHp());
      // The position is added only while a model instance exists; without one the line shows hit
      // points alone.
      if (obj->GetInstances().model) {
        const Mtx34& m = obj->GetPosRot();
        DbgMenuString at;
        at.format(u" (%0.3f, %0.3f, %0.3f)", static_cast<tl_float64>(m.m[0][3]), static_cast<tl_float64>(m.m[1][3]),
                  static_cast<tl_float64>(m.m[2][3]));
        r.text->append(at.c_str());
      }
      return 0;
    }
    // Reset takes priority over a step. It returns to the row's value, or to -1 without a row.
    if (IsReset(r)) {
      obj->SetDebugHp(obj->GetRow() ? obj->GetRow().S16(0, -1) : -1);
    } else if (const tl_int32 step = InputStep(r)) {
      const tl_int32 hp = obj->GetHp() + step;
      // Stepping is held within 0 to 9999, so an object at -1 goes to 0 in either direction and
      // only a reset can bring -1 back.
      obj->SetDebugHp(hp < 0 ? 0 : hp > 9999 ? 9999 : hp);
    }
    return 0;
  }
  if (id == kObjSync) {
    const ObjAnimNetSync* s = obj->GetAnimSync();
    // An object without a sync gets no text here and the line ignores input.
    if (r.kind != 2 || !s) return 0;
    const tl_wchar* mark = W(s->IsProvisional() ? u"仮" : u"実");
    if (s->IsAuthority()) {
      r.text->format(u"アニメ同期送信側>%s)ID:%d dT:%0.3f Rtime:%0.3f Ptime:%0.3f", mark, s->GetCurrentId(),
                     static_cast<tl_float64>(s->GetStep()), static_cast<tl_float64>(s->GetCurrentTime()),
                     static_cast<tl_float64>(s->GetCurrentElapsed()));
    } else {
      r.text->format(u"アニメ同期受信側>%s)ID:%d dT:%0.3f Rtime:%0.3f Ptime:%0.3f", mark, s->GetCurrentId(),
                     static_cast<tl_float64>(s->GetStep()), static_cast<tl_float64>(s->GetCurrentTime()),
                     static_cast<tl_float64>(s->GetCurrentElapsed()));
    }
    return 0;
  }
  // The three debug-draw switches.
  const tl_uint8 bit = static_cast<tl_uint8>(1u << (id - kObjDmyPoly));
  if (r.kind == 2) {
    const tl_int32 on = (obj->GetByteE() & bit) ? 1 : 0;
    if (id == kObjDmyPoly) {
      r.text->format(u"【%d】<IsDispDmyPly", on);
    } else if (id == kObjAabb) {
      r.text->format(u"【%d】<IsDispAabb", on);
    } else {
      r.text->format(u"【%d】<IsDispRigid", on);
    }
    return 0;
  }
  if (IsReset(r)) {
    obj->SetByteE(static_cast<tl_uint8>(obj->GetByteE() & ~bit));
  } else if (InputStep(r)) {
    // Either direction flips the switch, so the sign of the step does not matter; only reset
    // forces it off.
    obj->SetByteE(static_cast<tl_uint8>(obj->GetByteE() ^ bit));
  }
  return 0;
}

// ---- a block's page

enum BlockLine : tl_int32 { kBlockOutput = 0, kBlockTarget = 100, kBlockCoord = 200, kBlockAngle = 300 };

// The target is looked up afresh on each call, so every line follows the index chosen on the
// target line. Any input marks that object with 0x08, even input that changes nothing.
tl_int32 BlockLineCb(WorldBlockObj* block, DbgMenuCbRecord& r, tl_int32 id) {
  ObjIns* target = block->GetObjIns(block->GetExportTarget());
  if (r.kind != 2 && target) target->SetByteE(static_cast<tl_uint8>(target->GetByteE() | 0x08));
  if (id == kBlockOutput) {
    if (r.kind == 2) {
      const std::u16string name = Widen(block->GetExportName().c_str());
      r.text->format(u"【%s】<出力ファイル名(□+○:出力, △:リセット)", W(name.empty() ? u"-未定-" : name));
    } else if (IsReset(r)) {
      block->ClearExportName();
    } else if (IsConfirm(r)) {
      block->ExportTarget();
    }
    return 0;
  }
  if (id == kBlockTarget) {
    if (r.kind == 2) {
      const std::u16string name = target ? PartNameOf(target) : std::u16string(u"-なし-");
      r.text->format(u"【%04d:%s】<ターゲット", block->GetExportTarget(), W(name));
      return 0;
    }
    const tl_int32 n = block->GetObjCount();
    if (n <= 0) {
      block->SetExportTarget(-1);
    } else if (const tl_int32 step = InputStep(r)) {
      tl_int32 i = block->GetExportTarget() + step;
      // The index stops at the ends and does not wrap: with 5 objects, stepping up from 4 gives 5,
      // which is pulled back to 4.
      block->SetExportTarget(i < 0 ? 0 : i >= n ? n - 1 : i);
    } else if (IsReset(r)) {
      block->SetExportTarget(0);
    }
    return 0;
  }
  // The coordinate and angle lines below read the target's transform, so without one they show a
  // dash and ignore input.
  if (!target) {
    if (r.kind == 2) r.text->format(u"-");
    return 0;
  }
  const Mtx34& m = target->GetPosRot();
  Vec4 position = {m.m[0][3], m.m[1][3], m.m[2][3], 1.0f};
  tl_float32 angles[3];
  // The angles are recovered from the matrix on each call, since a step on one axis has to rebuild
  // the transform from all three angles and the position.
  ObjEulerFromTransform(m, &angles[0], &angles[1], &angles[2]);
  if (id >= kBlockCoord && id < kBlockCoord + 3) {
    const tl_int32 axis = id - kBlockCoord;
    tl_float32* coord = axis == 0 ? &position.x : axis == 1 ? &position.y : &position.z;
    if (r.kind == 2) {
      const Vec4 placed = PlacedPosition(*target);
      const tl_float32 shown = axis == 0 ? placed.x : axis == 1 ? placed.y : placed.z;
      // The first number is the object's own coordinate, which the steps change; the one in
      // parentheses is the same point after the layout's placement.
      const tl_float64 a = *coord, b = shown;
      if (axis == 0) {
        r.text->format(u"【%0.3f】[m]<座標X (%0.3f)", a, b);
      } else if (axis == 1) {
        r.text->format(u"【%0.3f】[m]<座標Y (%0.3f)", a, b);
      } else {
        r.text->format(u"【%0.3f】[m]<座標Z (%0.3f)", a, b);
      }
      return 0;
    }
    const tl_int32 step = InputStep(r);
    if (!step) return 0;
    // One step is 0.01, which the label shows as metres. The steps act on the unplaced coordinate.
    tl_float32 v = *coord + 0.01f * static_cast<tl_float32>(step);
    v = v < -99999.0f ? -99999.0f : v > 99999.0f ? 99999.0f : v;
    // A step pushed back by the clamp changes nothing, so the transform is not rebuilt.
    if (v == *coord) return 0;
    *coord = v;
    RebuildTransform(*target, position, angles[0], angles[1], angles[2]);
    return 0;
  }
  if (id >= kBlockAngle && id < kBlockAngle + 3) {
    const tl_int32 axis = id - kBlockAngle;
    if (r.kind == 2) {
      // Angles are held in radians and converted only for display.
      const tl_float64 deg = angles[axis] * kRadToDeg;
      if (axis == 0) {
        r.text->format(u"【%0.3f】[deg]<角度X", deg);
      } else if (axis == 1) {
        r.text->format(u"【%0.3f】[deg]<角度Y", deg);
      } else {
        r.text->format(u"【%0.3f】[deg]<角度Z", deg);
      }
      return 0;
    }
    const tl_int32 step = InputStep(r);
    if (!step) return 0;
    const tl_float32 pi = 3.14159265f;
    // One step is 0.1 degree expressed in radians. The result stops at plus or minus pi and does
    // not wrap round.
    tl_float32 v = angles[axis] + 0.0017453292f * static_cast<tl_float32>(step);
    v = v < -pi ? -pi : v > pi ? pi : v;
    if (v == angles[axis]) return 0;
    angles[axis] = v;
    RebuildTransform(*target, position, angles[0], angles[1], angles[2]);
  }
  return 0;
}

tl_int32 BlockTitle(WorldBlockObj* block, DbgMenuCbRecord& r, tl_int32) {
  if (r.kind == 2) r.text->format(u"%s_MsbExp", W(MapNameOf(block->GetMapId())));
  return 0;
}

// Only letters, digits and "_".
std::string KeepNameChars(const std::string& name) {
  std::string out;
  for (char ch : name) {
    // isalnum needs a value that fits an unsigned char, and a plain char may be negative, hence
    // the cast. "a-b c_1" becomes "abc_1".
    if (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_') out += ch;
  }
  return out;
}

}  // namespace

// ---- labels and tags

std::u16string FormatObjResLabel(const ObjRes& res, tl_int32 mapId) {
  char count[16];
  std::snprintf(count, sizeof count, " x%03d", res.GetUseCount());
  std::u16string out = StateMark(res.GetState());
  // A map id of -1 leaves the map prefix out. Otherwise 0x0A020000 adds "A10B2:", so the label
  // reads mark, map, model name and use count, the count padded to three digits as in " x005".
  if (mapId != -1) {
    char where[24];
    const tl_uint32 id = static_cast<tl_uint32>(mapId);
    std::snprintf(where, sizeof where, "A%02dB%d:", static_cast<int>(id >> 24), static_cast<int>((id >> 16) & 0xFF));
    out += Widen(where);
  }
  out += Widen(res.GetModelName().c_str());
  out += Widen(count);
  return out;
}

// The position in the table is the key number: the map tag relies on 8 and the user tag on 0, so
// new keys must not shift them. Index 16 and any index out of range read alike.
const char16_t* ReportTagKeyName(tl_int32 index) {
  static const char16_t* const kKeys[] = {u"user",  u"entityid", u"mapsfx", u"mapsound", u"hkx",    u"mapparts",
                                          u"objparts", u"model", u"map",    u"chrid",    u"animid", u"qfx",
                                          u"textur", u"dmypoly", u"rigid",  u"flver",    u"unknown"};
  return index >= 0 && index < 17 ? kKeys[index] : u"unknown";
}

const char16_t* ReportUserName(tl_int32 index) {
  // Role names only; the entries the roles do not fill, entry 26 among them, read "unknown".
  static const char16_t* const kRoles[] = {u"pg", u"gd", u"plan", u"sound"};
  if (index >= 0 && index < 4) return kRoles[index];
  return u"unknown";
}

const char16_t* ReportUserForMap(tl_int32 mapId) {
  // The third number is an index for ReportUserName. Only the top two bytes of the map id are
  // compared: 0x0A020000 is area 10, block 2, which gives 1 and so "gd". A pair missing from the
  // table reads "unknown".
  static const struct {
    tl_int32 area, block, user;
  } kTable[16] = {{10, 0, 2}, {10, 1, 2}, {10, 2, 1}, {11, 0, 1}, {12, 0, 2}, {12, 1, 1}, {13, 0, 2}, {13, 1, 1},
                  {13, 2, 2}, {14, 0, 1}, {14, 1, 2}, {15, 0, 1}, {15, 1, 2}, {16, 0, 1}, {17, 0, 2}, {18, 0, 1}};
  const tl_uint32 id = static_cast<tl_uint32>(mapId);
  for (const auto& e : kTable) {
    if (static_cast<tl_int32>(id >> 24) == e.area && static_cast<tl_int32>((id >> 16) & 0xFF) == e.block) {
      return ReportUserName(e.user);
    }
  }
  return u"unknown";
}

std::u16string FormatReportTag(tl_int32 key, const std::u16string& value) {
  std::u16string tag(1, u'[');
  tag += ReportTagKeyName(key);
  tag += u'=';
  tag += value;
  tag += u']';
  return tag;
}

std::u16string ReportMapTag(tl_int32 mapId) { return FormatReportTag(8, MapNameOf(static_cast<tl_uint32>(mapId))); }
std::u16string ReportUserTag(tl_int32 mapId) { return FormatReportTag(0, ReportUserForMap(mapId)); }
// The user tag comes first, so 0x0A020000 starts with "[user=gd][map=".
std::u16string ReportTagsForMap(tl_int32 mapId) { return ReportUserTag(mapId) + ReportMapTag(mapId); }

// z comes back within -90 to 90 degrees, while x and y cover the full turn. Close to either end of
// z the cosine shared by the atan2 arguments vanishes, and x and y are no longer well determined.
void ObjEulerFromTransform(const Mtx34& m, tl_float32* x, tl_float32* y, tl_float32* z) {
  // R = Ry Rz Rx: R10 = sin z, R11 = cos z cos x, R12 = -cos z sin x, R00 = cos y cos z,
  // R20 = -sin y cos z.
  tl_float32 s = m.m[1][0];
  // Rounding can carry the sine slightly past 1, where asin would return NaN.
  s = s > 1.0f ? 1.0f : s < -1.0f ? -1.0f : s;
  // (+ 0.0f: no negative zero in the texts.)
  *z = std::asin(s) + 0.0f;
  *x = std::atan2(-m.m[1][2], m.m[1][1]) + 0.0f;
  *y = std::atan2(-m.m[2][0], m.m[0][0]) + 0.0f;
}

// The returned handle is what RemoveObjResLabel takes. It is null while the manager or its page
// does not exist. The label's callback reads the resource whenever text is requested, so the label
// has to go before the resource does.
void* AddObjResActiveLabel(ObjRes& res) {
  WorldObjManImp* man = WorldObjManImp::GetInstance();
  DbgMenuItemNode* active = man ? man->GetActiveResNode() : nullptr;
  return active ? AddLine(active, &res, &ResLabel, 0) : nullptr;
}

void RemoveObjResLabel(void* label) { DbgMenuDeleteEntry(static_cast<DbgMenuItem*>(label)); }

// ---- the manager's and blocks' pages

void WorldObjManImp::BuildDebugPage(DbgMenuItemNode* root) {
  // A second call while the page exists does nothing, so lines are not doubled.
  if (debugNode_ || !root) return;
  debugNode_ = DbgMenuAddOwned(root, new DbgMenuStaticLabelNode(u"WORLD OBJ MAN"));
  if (!debugNode_) return;
  for (tl_int32 id : {0, 10, 100}) AddLine(debugNode_, this, &ManagerLine, id);
  // Block pages and active resource labels hang their lines under these two nodes, so this page
  // has to be built before them; otherwise their resource lines are skipped.
  areaResNode_ = AddDbgMenuStaticLabelNode(debugNode_, u"Area OBJ RES");
  activeResNode_ = AddDbgMenuStaticLabelNode(debugNode_, u"Active OBJ RES");
}

void WorldObjManImp::RemoveDebugPage() {
  // Cleared so that AddObjResActiveLabel and the block pages find no parent here once the page is
  // gone.
  areaResNode_ = nullptr;
  activeResNode_ = nullptr;
  DbgMenuRemoveOwned(debugNode_);
}

void WorldBlockObj::BuildDebugPage(DbgMenuItemNode* parent) {
  // A block without objects gets no page, and therefore adds no resource lines to the manager's
  // list either.
  if (debugNode_ || !parent || count_ <= 0) return;
  debugNode_ = AddLine(parent, this, &BlockTitle, 0);
  if (!debugNode_) return;
  exportTarget_ = count_ > 0 ? 0 : -1;
  for (tl_int32 id : {0, 100, 200, 201, 202, 300, 301, 302}) AddLine(debugNode_, this, &BlockLineCb, id);
  for (tl_int32 i = 0; i < count_; ++i) {
    // Each line keeps a pointer into the object array, so the array must stay in place while the
    // page exists.
    DbgMenuItemNode* page = AddLine(debugNode_, &objects_[i], &ObjectLine, kObjTitle);
    for (tl_int32 id : {0, 1, 2, 3, 4, 5, 100}) AddLine(page, &objects_[i], &ObjectLine, id);
    // Decided once, at build time: an object that gains a sync later has no such line until the
    // page is rebuilt.
    if (objects_[i].GetAnimSync()) AddLine(page, &objects_[i], &ObjectLine, kObjSync);
    for (tl_int32 id : {1000, 1001, 1002}) AddLine(page, &objects_[i], &ObjectLine, id);
  }
  // The block's resources join the manager's "Area OBJ RES" list.
  WorldObjManImp* man = WorldObjManImp::GetInstance();
  DbgMenuItemNode* resources = man ? man->GetAreaResNode() : nullptr;
  for (tl_int32 i = 0; i < resCount_ && resources; ++i) {
    // These lines sit under the manager's node and not the block's, so they are remembered for
    // RemoveDebugPage to delete one by one.
    if (resources_[i]) resNodes_.push_back(AddLine(resources, resources_[i], &ResLabel, 0));
  }
}

void WorldBlockObj::RemoveDebugPage() {
  for (DbgMenuItemNode* node : resNodes_) DbgMenuDeleteEntry(node);
  resNodes_.clear();
  DbgMenuRemoveOwned(debugNode_);
}

// Returns false without a target, and otherwise the result of the write. The new export name is
// stored before writing, so it shows on the output line even if the write fails.
bool WorldBlockObj::ExportTarget() {
  ObjIns* target = GetObjIns(exportTarget_);
  if (!target) return false;
  tl_int32 t[6] = {};
  ObjLinks& links = GetObjLinks();
  links.GetLocalDateTime(t);
  std::string mapName;
  for (char16_t c : MapNameOf(GetMapId())) mapName += static_cast<char>(c);
  std::string partName;
  for (char16_t c : PartNameOf(target)) partName += static_cast<char>(c);
  char stamp[32];
  // Six two-digit fields, with the first reduced modulo 100, so 2031 is written as 31.
  std::snprintf(stamp, sizeof stamp, "_%02d%02d%02d_%02d%02d%02d", t[0] % 100, t[1], t[2], t[3], t[4], t[5]);
  // The filter applies only to the file name; the PARTS_NAME entry in the text keeps the part name
  // as it was read.
  exportName_ = KeepNameChars(mapName) + "_" + KeepNameChars(partName) + stamp;
  // The exported position includes the layout's placement, whereas the angles below come from the
  // object's own transform alone.
  const Vec4 p = PlacedPosition(*target);
  tl_float32 a[3];
  ObjEulerFromTransform(target->GetPosRot(), &a[0], &a[1], &a[2]);
  char text[512];
  std::snprintf(text, sizeof text,
                "PARTS_NAME, \"%s\"\nparts_position, \"%0.3f,%0.3f,%0.3f\"\nparts_angle, \"%0.3f,%0.3f,%0.3f\"\n",
                partName.c_str(), static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z),
                static_cast<double>(a[0] * kRadToDeg), static_cast<double>(a[1] * kRadToDeg),
                static_cast<double>(a[2] * kRadToDeg));
  return links.WriteWholeFile(("cap_mapstudio:/" + exportName_ + ".txt").c_str(), text);
}

}  // namespace NS_ZARN
