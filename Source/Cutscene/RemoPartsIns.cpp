/*
 * Ties each root bone of a cut's skeleton to a thing placed in the world and to the models drawn
 * for it. RemoMdlIns splits a skeleton into trees and makes one RemoPartsIns per root, whose name
 * says what it stands for. ResolveArea settles the place, BindToWorld finds the layout part there,
 * Ready loads its files and CreateModels builds its models; an unbound part gets neither files nor
 * a model. After that UpdatePose turns the pose into world matrices, ResetStep and SetBlend set
 * the step's draw state, and Push sends it out. The services are borrowed and must outlive the
 * part, whose destructor calls them.
 */
#include "Source/Cutscene/RemoPartsIns.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "Platform/Physics/hkaAnimation.h"
#include "Source/Cutscene/RemoCutIns.h"

namespace NS_ZARN {

namespace {
bool Digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

// Splits an optional place prefix of seven characters off the name: "a10_01_c0000_0000" gives area
// 10, block 1 and "c0000_0000". A name without the prefix is kept whole, and area and block keep
// their defaults. proper points into boneName, so that string must live as long as the result.
RemoPartName RemoSplitPartName(const char* boneName) {
  RemoPartName r;
  r.proper = boneName ? boneName : "";
  const char* n = r.proper;
  // The length test comes first, so the digit tests stay inside the string, and at least one
  // character remains after the prefix.
  if ((n[0] == 'a' || n[0] == 'A') && std::strlen(n) >= 8 && Digit(n[1]) && Digit(n[2]) && Digit(n[4]) &&
      Digit(n[5])) {
    r.areaNo = (n[1] - '0') * 10 + (n[2] - '0');
    r.blockNo = (n[4] - '0') * 10 + (n[5] - '0');
    r.proper = n + 7;
  }
  return r;
}

// The record is three 16-bit numbers followed by two signed bytes, block before area. The signs
// matter later: a negative instance or block means it isn't given.
bool RemoReadTarget(const tl_uint8* bytes, tl_uint32 size, RemoTarget* out) {
  if (!bytes || size < kRemoTargetSize) return false;
  std::memcpy(&out->kind, bytes, 2);
  std::memcpy(&out->model, bytes + 2, 2);
  std::memcpy(&out->instance, bytes + 4, 2);
  out->block = static_cast<tl_int8>(bytes[6]);
  out->area = static_cast<tl_int8>(bytes[7]);
  return true;
}

// Builds the name a part must have to match. Kind 0, model 100, instance 2 gives "c0100_0002";
// kind 2, model 1000, block 1, instance 2 gives "m1000b1_0002". A name that doesn't fit returns
// false, though out may already hold its beginning.
bool RemoTargetName(const RemoTarget& t, char* out, tl_uint32 capacity) {
  static const char kLetters[] = "comhd";
  if (t.kind < 0 || t.kind > 4 || capacity == 0) return false;
  int n = std::snprintf(out, capacity, "%c%04d", kLetters[t.kind], static_cast<int>(t.model));
  if (n < 0 || static_cast<tl_uint32>(n) >= capacity) return false;
  // The names of kinds 2 and 3 ('m' and 'h') also carry the block number.
  if (t.kind == 2 || t.kind == 3) {
    const int m = std::snprintf(out + n, capacity - n, "b%d", static_cast<int>(t.block));
    if (m < 0 || static_cast<tl_uint32>(n + m) >= capacity) return false;
    n += m;
  }
  if (t.instance >= 0) {
    const int m = std::snprintf(out + n, capacity - n, "_%04d", static_cast<int>(t.instance));
    if (m < 0 || static_cast<tl_uint32>(n + m) >= capacity) return false;
  }
  return true;
}

// Area 0 stands for the cut's own area, but block 0 is a block of its own; a negative block alone
// falls back to the cut's.
void RemoTargetPlace(const RemoTarget& t, tl_int32 cutAreaNo, tl_int32 cutBlockNo, tl_int32* areaNo,
                     tl_int32* blockNo) {
  *areaNo = t.area <= 0 ? cutAreaNo : t.area;
  *blockNo = t.block < 0 ? cutBlockNo : t.block;
}

// Gives the name a model bone must have to be driven by this skeleton bone. A root maps to a fixed
// name by the part's first letter: "master" for c, the area such as "a10" for m, the first five
// characters such as "o0100" for o. Other bones lose the part's name and the separator:
// "c0000_0000_spine" becomes "spine". False means the bone drives nothing.
bool RemoModelBoneName(const RemoPartName& part, const char* boneName, bool isRoot, char* out, tl_uint32 capacity) {
  if (!out || capacity == 0 || !part.proper) return false;
  const char first = part.proper[0];
  if (isRoot) {
    int n = -1;
    if (first == 'c') {
      n = std::snprintf(out, capacity, "master");
    } else if (first == 'm') {
      n = std::snprintf(out, capacity, "a%02d", static_cast<int>(part.areaNo));
    } else if (first == 'o') {
      n = std::snprintf(out, capacity, "%.5s", part.proper);
    }
    return n >= 0 && static_cast<tl_uint32>(n) < capacity;
  }
  if (!boneName) return false;
  // Setting bit 0x20 folds an upper-case letter to lower case.
  const char b = static_cast<char>(boneName[0] | 0x20);
  if (b != 'c' && b != 'm' && b != 'o') return false;
  const std::size_t skip = std::strlen(part.proper) + 1;
  // A bone no longer than the part's name and separator has nothing left to look for.
  if (std::strlen(boneName) <= skip) return false;
  const int n = std::snprintf(out, capacity, "%s", boneName + skip);
  return n >= 0 && static_cast<tl_uint32>(n) < capacity;
}

namespace {
Mtx44 IdentityMatrix() {
  Mtx44 m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = r == c ? 1.0f : 0.0f;
  return m;
}
}  // namespace

// Neither the bone name nor name_, which points into it, is a copy, so the skeleton's strings must
// outlive the part. Both matrices start as identity until ResolveArea runs.
RemoPartsIns::RemoPartsIns(const char* rootBoneName, tl_int32 rootBoneIndex)
    : rootBoneName_(rootBoneName ? rootBoneName : ""), name_(RemoSplitPartName(rootBoneName_)),
      rootBoneIndex_(rootBoneIndex), world_(IdentityMatrix()), block_(IdentityMatrix()) {}

RemoPartsIns::~RemoPartsIns() {
  // The world's own instance is visible again when the part goes mid-cut.
  if (shown_ || inDrawGroup_) Hide(groupDraw_);
  // The models are released before the equipment resource and the files they were built from. A
  // non-null model implies modelService_ is set, because CreateModels sets both or neither.
  if (asmModel_) modelService_->Release(asmModel_);
  if (mapModel_) modelService_->Release(mapModel_);
  if (asmResource_ && asmService_) asmService_->ReleaseAsmResource(asmResource_);
  if (file_ && bindWorld_) bindWorld_->ReleaseFile(file_);
  if (ownModelFile_ && bindWorld_) bindWorld_->ReleaseFile(ownModelFile_);
}

// Without a model, or when the model lacks the dummy polygon, an effect or sound lands on the root
// bone's own place.
Mtx44 RemoPartsIns::GetPlacement(tl_int32 dummyPoly) const {
  Mtx44 m;
  if (mapModel_ && modelService_->GetDummyPolyMatrix(mapModel_, dummyPoly, &m)) return m;
  return world_;
}

// Runs its work once: a part that has a model returns at the start. Ready should have finished
// first, because the equipment resource used below is made there. When no model can be made the
// part stays without one, and the pose and push code check for that.
void RemoPartsIns::CreateModels(RemoModelService* models) {
  if (!models || mapModel_ || !IsBound()) return;
  const tl_int32 kind = layout_.kind;
  const bool character = kind == 2 || kind == 4 || kind == 10;
  if (kind != 0 && kind != 1 && kind != 9 && !character) return;
  char model[sizeof(layout_.modelName) + 1] = {};
  std::memcpy(model, layout_.modelName, sizeof(layout_.modelName));
  char name[sizeof(model)];
  // A short map piece name is replaced by one made from the area, "A10" for area 10, matching the
  // file name RemoPartFilePath builds.
  if (kind == 0 && std::strlen(model) < 8) {
    std::snprintf(name, sizeof(name), "A%02d", static_cast<int>(areaNo_ % 100));
  } else {
    std::memcpy(name, model, sizeof(name));
  }
  tl_uint8 preset[4] = {};
  models->GetDrawFlagPreset(kind == 0, preset);
  tl_uint8 flags[4];
  RemoDrawFlags(kind, preset, layout_.drawBytes, flags);
  const tl_uint32 mask = kind == 0 ? 16u : 64u;
  // The player's form wears its equipment: the body "c0000" and an assembled model over
  // the parts its resource loaded.
  if (character && bound_ && bindWorld_ && bindWorld_->HasAssembledAppearance(bound_)) {
    mapModel_ = models->Create("c0000", flags, mask);
    if (mapModel_) {
      if (boundChrHandle_ < 0) boundChrHandle_ = bindWorld_->GetCharacterHandle(bound_);
      asmModel_ = models->CreateAsmModel(asmResource_, bound_, flags, equipDisplayMode);
    }
  }
  // Also the fallback when the player's body could not be created.
  if (!mapModel_) mapModel_ = models->Create(name, flags, mask);
  if (!mapModel_) return;
  // Set only once a model exists, so the other methods can test mapModel_ alone before using the
  // service.
  modelService_ = models;
  const tl_int32 area = areaIndex_ == kUnresolved ? -1 : areaIndex_;
  // A character standing on a hit of its block takes the hit's ids.
  const tl_uint8* idBytes = layout_.drawBytes;
  RemoLayoutPart hit;
  if ((kind == 2 || kind == 10) && layout_.hitRef >= 0 && bindWorld_ &&
      bindWorld_->GetLayoutPartAt(areaNo_, blockNo_, layout_.hitRef, &hit) && hit.kind == 5) {
    idBytes = hit.drawBytes;
  }
  // The layout's id bytes are signed: -1 names no entry.
  for (tl_int32 i = 0; i < kBlendSlots; ++i)
    defaultIds_[i] = RemoDrawParamId(area, static_cast<tl_int8>(idBytes[4 + i]));
  // Has to follow the default ids, which it copies into the blend slots.
  ResetStep();
  tl_uint8 low[kBlendSlots];
  for (tl_int32 i = 0; i < kBlendSlots; ++i)
    low[i] = defaultIds_[i] < 0 ? 255 : static_cast<tl_uint8>(defaultIds_[i] & 0xFF);
  // Splits the ids again: 2563 becomes area 10 and low byte 3. A missing id goes out as 255, and
  // the area is taken from the first slot alone.
  models->SetDrawParams(mapModel_, defaultIds_[0] < 0 ? -1 : defaultIds_[0] >> 8, low);
  models->SetVisible(mapModel_, shown_);
  if (asmModel_) {
    models->SetDrawParams(asmModel_, defaultIds_[0] < 0 ? -1 : defaultIds_[0] >> 8, low);
    models->SetVisible(asmModel_, shown_);
  }
  const tl_int32 bones = models->GetBoneCount(mapModel_);
  // -1 marks a model bone that no skeleton bone drives; BindBone fills in the others.
  modelBones_.assign(bones > 0 ? bones : 0, -1);
}

// Records which skeleton bone drives which model bone. boneName arrives in lower case from
// BindBones. The first model bone with the wanted name takes the index, and a skeleton bone
// without a match is left out.
void RemoPartsIns::BindBone(const char* boneName, tl_int32 boneIndex, bool isRoot) {
  if (isRoot) rootBoneIndex_ = boneIndex;
  if (!mapModel_) return;
  char want[64];
  // Compared lower-cased; a map piece's root drives the bone of its resolved area.
  RemoPartName placed = isRoot ? RemoSplitPartName(boneName) : name_;
  // A name without a place prefix carries no area, so the resolved one is put in; for area 10 a
  // map piece's root then looks for "a10".
  if (areaNo_ != kUnresolved) placed.areaNo = areaNo_;
  if (!RemoModelBoneName(placed, boneName, isRoot, want, sizeof(want))) return;
  for (tl_int32 b = 0; b < static_cast<tl_int32>(modelBones_.size()); ++b) {
    const char* have = modelService_->GetBoneName(mapModel_, b);
    if (!have) continue;
    bool same = std::strlen(have) == std::strlen(want);
    for (std::size_t i = 0; same && have[i]; ++i) same = std::tolower(static_cast<unsigned char>(have[i])) ==
                                                     std::tolower(static_cast<unsigned char>(want[i]));
    if (same) {
      modelBones_[b] = boneIndex;
      return;
    }
  }
}

// Sends opacity and effect to the models only when they changed since the last push. The
// comparison is done once up front, so the body and the equipment model get the same answer.
void RemoPartsIns::Push(RemoDrawService* draw) {
  if (!mapModel_) return;
  const bool opacityChanged = opacity != modelOpacity_;
  const bool effectChanged = effectMode != modelEffectMode_ || effectIntensity != modelEffectIntensity_;
  modelOpacity_ = opacity;
  modelEffectMode_ = effectMode;
  modelEffectIntensity_ = effectIntensity;
  PushModel(mapModel_, draw, opacityChanged, effectChanged);
  if (asmModel_) PushModel(asmModel_, draw, opacityChanged, effectChanged);
}

// The model is updated on each push, changed or not. The draw commands need an entity, so a model
// without one, or a push without a draw service, ends after the update.
void RemoPartsIns::PushModel(void* model, RemoDrawService* draw, bool opacityChanged, bool effectChanged) {
  if (opacityChanged) modelService_->SetOpacity(model, opacity);
  if (effectChanged) modelService_->SetEffectMode(model, effectMode, effectIntensity);
  modelService_->Update(model);
  const tl_uint32 entity = modelService_->GetDrawEntity(model);
  if (!entity || !draw) return;
  // Packed by hand so that no struct padding gets in: the entity in bytes 0 to 3, then 16 bytes
  // per slot with two 16-bit ids and three floats. Slot 1 therefore begins at byte 20.
  tl_uint8 blends[4 + kBlendSlots * 16];
  std::memcpy(blends, &entity, 4);
  for (tl_int32 i = 0; i < kBlendSlots; ++i) {
    tl_uint8* at = blends + 4 + i * 16;
    std::memcpy(at, &blend_[i].idA, 2);
    std::memcpy(at + 2, &blend_[i].idB, 2);
    std::memcpy(at + 4, &blend_[i].progress, 4);
    std::memcpy(at + 8, &blend_[i].length, 4);
    std::memcpy(at + 12, &blend_[i].elapsed, 4);
  }
  draw->PostCommand(kDrawParamCommand, blends, sizeof(blends));
  // Ten packed bytes: the entity, a float of -1 and the group cut down to 16 bits.
  tl_uint8 own[10];
  const tl_float32 none = -1.0f;
  const tl_int16 group = static_cast<tl_int16>(drawParamGroup);
  std::memcpy(own, &entity, 4);
  std::memcpy(own + 4, &none, 4);
  std::memcpy(own + 8, &group, 2);
  draw->PostCommand(kOwnBlendCommand, own, sizeof(own));
}

namespace {
// Only ASCII letters, digits and underscores pass, so a name from the layout can't add a
// separator, a drive or an extension to the path built from it.
bool PlainFileName(const char* name) {
  if (!name || !name[0]) return false;
  for (const char* c = name; *c; ++c) {
    const bool ok = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '_';
    if (!ok) return false;
  }
  return true;
}
}  // namespace

// A kind 1 part "o0100" loads "obj:/o0100.objbnd". A map piece needs its map's name too, and with
// a model name shorter than eight characters loads the area's file, such as A10.flver. Kinds
// without a file of their own, 9 among them, return false.
bool RemoPartFilePath(tl_int32 kind, const char* mapName, const char* modelName, tl_int32 areaNo, char* out,
                      tl_uint32 capacity) {
  if (!out || capacity == 0 || !PlainFileName(modelName)) return false;
  int n = -1;
  if (kind == 0) {
    if (!PlainFileName(mapName)) return false;
    if (std::strlen(modelName) < 8) {
      n = std::snprintf(out, capacity, "map:/%s/A%02d.flver", mapName, static_cast<int>(areaNo));
    } else {
      n = std::snprintf(out, capacity, "map:/%s/%s.flver", mapName, modelName);
    }
  } else if (kind == 1) {
    n = std::snprintf(out, capacity, "obj:/%s.objbnd", modelName);
  } else if (kind == 2 || kind == 4 || kind == 10) {
    n = std::snprintf(out, capacity, "chr:/%s.chrbnd", modelName);
  }
  return n >= 0 && static_cast<tl_uint32>(n) < capacity;
}

// Polled until it returns true: the first calls place the requests, later ones just check them. An
// unbound part answers true at once so it doesn't hold up the cut.
bool RemoPartsIns::Ready(tl_int32 cutAreaNo, tl_int32 cutBlockNo, RemoModelService* models) {
  if (!bindWorld_ || !IsBound()) return true;
  // A part from another block than the cut's has to wait for that block before its own files are
  // requested.
  if ((areaNo_ != cutAreaNo || blockNo_ != cutBlockNo) && !bindWorld_->RequestBlock(areaNo_, blockNo_)) return false;
  const tl_int32 kind = layout_.kind;
  // fileRequested_ is shared by both loading routes, so a part takes either the equipment route or
  // the file route and stays on it.
  if (!fileRequested_ && (kind == 2 || kind == 4 || kind == 10) && bound_ &&
      bindWorld_->HasAssembledAppearance(bound_)) {
    // The player's form loads the parts of its equipment rather than a binder.
    fileRequested_ = true;
    wearsEquipment_ = true;
    boundChrHandle_ = bindWorld_->GetCharacterHandle(bound_);
    asmService_ = models;
    asmResource_ = models ? models->CreateAsmResource(bound_) : nullptr;
  }
  if (wearsEquipment_) {
    // Asked every poll; a character that has gone waits for nothing.
    void* chr = boundChrHandle_ >= 0 ? bindWorld_->FindPlayer(boundChrHandle_) : bound_;
    return !asmResource_ || !chr || asmService_->RequestAsmParts(asmResource_, chr);
  }
  if (!fileRequested_) {
    fileRequested_ = true;
    char path[96];
    // The layout's strings need not end inside their fields.
    char model[sizeof(layout_.modelName) + 1] = {};
    char map[sizeof(layout_.mapName) + 1] = {};
    std::memcpy(model, layout_.modelName, sizeof(layout_.modelName));
    std::memcpy(map, layout_.mapName, sizeof(layout_.mapName));
    if (RemoPartFilePath(layout_.kind, map, model, areaNo_, path, sizeof(path))) file_ = bindWorld_->RequestFile(path);
    // The bound character may use another model than the layout names, so that model's file is
    // requested as well. The upper limit keeps the number within the four digits of the file name.
    const tl_int32 own = (kind == 2 || kind == 10) && bound_ ? bindWorld_->GetCharacterModelNumber(bound_) : -1;
    if (own >= 0 && own <= 9999) {
      std::snprintf(path, sizeof(path), "chr:/c%04d.chrbnd", static_cast<int>(own));
      ownModelFile_ = bindWorld_->RequestFile(path);
    }
  }
  // A missing handle counts as loaded, so a part without a file path doesn't wait forever.
  return (!file_ || bindWorld_->IsFileLoaded(file_)) && (!ownModelFile_ || bindWorld_->IsFileLoaded(ownModelFile_));
}

// Packs the layout's draw bytes into four flag bytes. Characters ignore the preset: with bytes 15
// and 17 set and 16 clear, out[0] is 0x60 + 8 + 2 = 0x6A. Other kinds keep bits 4 and 5 of the
// first preset byte and take the rest from the layout. For both, byte 20 controls bit 6 of out[1]
// and byte 21 clears out[2].
void RemoDrawFlags(tl_int32 kind, const tl_uint8 preset[4], const tl_uint8 b[22], tl_uint8 out[4]) {
  auto set = [&](int i) { return b[i] != 0 ? 1 : 0; };
  if (kind == 2 || kind == 4 || kind == 10) {
    out[0] = static_cast<tl_uint8>(0x60 | (set(17) << 3) | (set(16) << 2) | (set(15) << 1));
    out[1] = set(20) ? 0x73 : 0x33;
    out[2] = set(21) ? 0 : 15;
    out[3] = 63;
    return;
  }
  out[0] = static_cast<tl_uint8>((set(15) << 1) | (set(16) << 2) | (set(17) << 3) | (preset[0] & 0x30) |
                                 (set(18) << 6) | (set(19) << 7));
  out[1] = static_cast<tl_uint8>((preset[1] & ~0x40) | (set(20) << 6));
  out[2] = set(21) ? 0 : preset[2];
  out[3] = b[13] >= 1 ? b[13] : 0;
}

// Looks the part up once by its name without the prefix; after success further calls do nothing.
// It needs the area and block from ResolveArea, and names beginning with d are left unbound.
void RemoPartsIns::BindToWorld(RemoWorldService* world, tl_int32 playerChrHandle, const RemoScnOwner* owner) {
  if (!world || IsBound()) return;
  const char* proper = name_.proper ? name_.proper : "";
  if (proper[0] == 'D' || proper[0] == 'd') return;
  if (areaNo_ == kUnresolved || blockNo_ == kUnresolved) return;
  RemoLayoutPart found;
  if (!world->FindLayoutPart(areaNo_, blockNo_, proper, &found)) return;
  bindWorld_ = world;
  layout_ = found;
  // Map pieces and kinds 9 and 10 join the owner's draw group; for other kinds drawGroup_ is
  // untouched and ShowModel skips the group commands.
  if (owner && (found.kind == 0 || found.kind == 9 || found.kind == 10)) drawGroup_ = owner->GetDrawGroup();
  switch (found.kind) {
    case 0:
      membership_ = 1;
      bound_ = found.instance;
      break;
    case 1:
    case 2:
      bound_ = found.instance;
      break;
    case 4:
      // Kind 4 stands for the player, so it takes the character behind the handle rather than the
      // instance in the layout.
      bound_ = world->FindPlayer(playerChrHandle);
      break;
    case 5:
      membership_ = 2;
      bound_ = found.instance;
      break;
    // Kinds 9 and 10 end up here with a layout but no world instance, which is why later code
    // tests bound_ separately from IsBound.
    default:
      break;
  }
}

// With a null draw only the visibility changes. Show and Hide use that to leave the group
// membership as it is.
void RemoPartsIns::ShowModel(void* model, RemoDrawService* draw, bool shown) {
  modelService_->SetVisible(model, shown);
  const tl_uint32 entity = modelService_->GetDrawEntity(model);
  if (!drawGroup_ || !draw || !entity) return;
  if (shown) {
    draw->AddToDrawGroup(drawGroup_, entity);
  } else {
    draw->RemoveFromDrawGroup(drawGroup_, entity);
  }
}

// Hides the world's own map piece or object while the cut's copy is drawn, so the two don't appear
// together. That happens even when the part has no model.
void RemoPartsIns::Show(RemoDrawService* draw) {
  shown_ = true;
  if (bindWorld_ && bound_ && (layout_.kind == 0 || layout_.kind == 1))
    bindWorld_->SetPlacedVisible(layout_.kind, bound_, false);
  if (!mapModel_) return;
  // Into the draw group once, however often the part is shown.
  RemoDrawService* group = inDrawGroup_ ? nullptr : draw;
  ShowModel(mapModel_, group, true);
  if (asmModel_) ShowModel(asmModel_, group, true);
  // The service is remembered so that the destructor, which has none to pass, can still leave the
  // group.
  if (group && drawGroup_) {
    inDrawGroup_ = true;
    groupDraw_ = draw;
  }
}

// Undoes Show and may be called more than once: the group is left only if it was joined, through
// the given service or else the remembered one.
void RemoPartsIns::Hide(RemoDrawService* draw) {
  shown_ = false;
  if (mapModel_) {
    RemoDrawService* group = inDrawGroup_ ? (draw ? draw : groupDraw_) : nullptr;
    ShowModel(mapModel_, group, false);
    if (asmModel_) ShowModel(asmModel_, group, false);
    inDrawGroup_ = false;
  }
  if (bindWorld_ && bound_ && (layout_.kind == 0 || layout_.kind == 1))
    bindWorld_->SetPlacedVisible(layout_.kind, bound_, true);
}

// The character is looked up by its handle at each call, so one that has left the world is skipped
// rather than used through an old pointer.
void RemoPartsIns::ReapplyEquipment() {
  if (!asmModel_ || boundChrHandle_ < 0 || !bindWorld_) return;
  if (void* chr = bindWorld_->FindPlayer(boundChrHandle_))
    modelService_->ApplyAsmEquipment(asmModel_, chr, equipDisplayMode);
}

// A place in the bone's name wins over the cut's, so a cut can use parts of neighbouring blocks.
// The block matrix is the cut's in both cases, and it serves as the part's own place until the
// first pose.
void RemoPartsIns::ResolveArea(tl_int32 cutAreaIndex, tl_int32 cutAreaNo, tl_int32 cutBlockNo,
                               const Mtx44& blockMatrix, const RemoWorldService* world) {
  block_ = blockMatrix;
  world_ = blockMatrix;
  // Values outside 0 to 254 become kUnresolved, which keeps BindToWorld from searching for them.
  auto byte = [](tl_int32 v) { return v < 0 || v > 254 ? kUnresolved : static_cast<tl_uint8>(v); };
  if (name_.areaNo >= 0) {
    areaNo_ = byte(name_.areaNo);
    blockNo_ = byte(name_.blockNo);
    // The cut's own index is reused when the areas match; otherwise the world is asked, and
    // without an answer the index is unresolved.
    tl_int32 index = name_.areaNo == cutAreaNo ? cutAreaIndex : -1;
    if (index < 0 && world) index = world->FindAreaIndex(name_.areaNo);
    areaIndex_ = byte(index);
  } else {
    areaNo_ = byte(cutAreaNo);
    blockNo_ = byte(cutBlockNo);
    areaIndex_ = byte(cutAreaIndex);
  }
}

// Multiplies each driving bone's matrix by the block's: with unrotated axes, a bone at (1, 0, 0)
// in a block at (10, 0, 5) lands at (11, 0, 5). The root's result becomes the part's place even
// without a model. A null pose or a root index outside the skeleton changes nothing.
void RemoPartsIns::UpdatePose(hkaPose* pose) {
  const hkaSkeleton* skeleton = pose ? pose->getSkeleton() : nullptr;
  if (!skeleton || rootBoneIndex_ < 0 || rootBoneIndex_ >= skeleton->m_numBones) return;
  hkReal columns[16];
  pose->getBoneModelSpace(rootBoneIndex_).get4x4ColumnMajor(columns);
  // Row vectors: a column-major matrix read row by row gives the axes and the position
  // as rows.
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      tl_float32 sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += columns[r * 4 + k] * block_.m[k][c];
      world_.m[r][c] = sum;
    }
  }
  if (!mapModel_) return;
  const tl_int32 count = static_cast<tl_int32>(modelBones_.size());
  if (asmModel_) asmBones_.resize(count);
  for (tl_int32 b = 0; b < count; ++b) {
    const tl_int32 driver = modelBones_[b];
    // Undriven model bones get no matrix this step. modelBones_ goes to PoseAsmModel along with
    // the matrices, and its -1 entries mark them.
    if (driver < 0 || driver >= skeleton->m_numBones) continue;
    pose->getBoneModelSpace(driver).get4x4ColumnMajor(columns);
    Mtx44 m;
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) {
        tl_float32 sum = 0.0f;
        for (int k = 0; k < 4; ++k) sum += columns[r * 4 + k] * block_.m[k][c];
        m.m[r][c] = sum;
      }
    }
    modelService_->SetBoneMatrix(mapModel_, b, m);
    if (asmModel_) asmBones_[b] = m;
  }
  if (asmModel_) {
    // The character may have gone mid-cut: it is found again by its handle.
    void* chr = boundChrHandle_ >= 0 && bindWorld_ ? bindWorld_->FindPlayer(boundChrHandle_) : nullptr;
    modelService_->PoseAsmModel(asmModel_, chr, asmBones_.data(), modelBones_.data(), count, equipDisplayMode,
                                kAsmStep);
  }
}

// Puts the layout's own ids back in the blends, so an event's blend lasts only for steps in which
// it is delivered. Opacity and effect mode aren't touched and carry over.
void RemoPartsIns::ResetStep() {
  for (tl_int32 i = 0; i < kBlendSlots; ++i) {
    blend_[i] = RemoDrawParamBlend();
    blend_[i].idA = defaultIds_[i];
    blend_[i].idB = defaultIds_[i];
  }
  drawParamGroup = defaultDrawParamGroup;
  equipDisplayMode = 0;
}

// A negative id selects the slot's default from the layout, so an event can blend from or to the
// normal look. In area 10, ids 3 and -1 give 2563 and the default. A slot outside the range is
// ignored.
void RemoPartsIns::SetBlend(tl_int32 slot, tl_int16 idA, tl_int16 idB, tl_float32 progress, tl_float32 length,
                            tl_float32 elapsed) {
  if (slot < 0 || slot >= kBlendSlots) return;
  RemoDrawParamBlend& b = blend_[slot];
  const tl_int32 area = areaIndex_ == kUnresolved ? -1 : areaIndex_;
  b.idA = idA < 0 ? defaultIds_[slot] : RemoDrawParamId(area, idA);
  b.idB = idB < 0 ? defaultIds_[slot] : RemoDrawParamId(area, idB);
  b.progress = progress;
  b.length = length;
  b.elapsed = elapsed;
}

// Numbers the trees of the skeleton in bone order. A bone joins its parent's part when the parent
// comes earlier; otherwise it starts a new part. Parents -1, 0, 1, -1, 3 give parts 0, 0, 0, 1, 1.
// An empty skeleton leaves the model without parts.
RemoMdlIns::RemoMdlIns(const hkaSkeleton* skeleton) {
  if (!skeleton || skeleton->m_numBones <= 0 || !skeleton->m_bones) return;
  boneCount_ = skeleton->m_numBones;
  bonePart_ = new tl_int32[boneCount_];
  for (tl_int32 i = 0; i < boneCount_; ++i) {
    const tl_int32 parent = skeleton->m_parentIndices ? skeleton->m_parentIndices[i] : -1;
    if (parent >= 0 && parent < i) {
      bonePart_[i] = bonePart_[parent];
    } else {
      bonePart_[i] = partCount_++;
    }
  }
  parts_ = new RemoPartsIns*[partCount_ > 0 ? partCount_ : 1];
  // Uses the same root test as the first pass, so parts_[k] is the part that bonePart_ numbered k.
  for (tl_int32 i = 0, k = 0; i < boneCount_; ++i) {
    const tl_int32 parent = skeleton->m_parentIndices ? skeleton->m_parentIndices[i] : -1;
    if (!(parent >= 0 && parent < i)) parts_[k++] = new RemoPartsIns(skeleton->m_bones[i].m_name, i);
  }
}

// Models are made first because BindBone can match names only against an existing model. A
// skeleton with another bone count than the one split in the constructor is refused, as bonePart_
// wouldn't fit it.
void RemoMdlIns::BindBones(const hkaSkeleton* skeleton, RemoModelService* models) {
  for (tl_int32 i = 0; i < partCount_; ++i) parts_[i]->CreateModels(models);
  if (!skeleton || !skeleton->m_bones || skeleton->m_numBones != boneCount_) return;
  for (tl_int32 i = 0; i < boneCount_; ++i) {
    char lower[64];
    const char* name = skeleton->m_bones[i].m_name ? skeleton->m_bones[i].m_name : "";
    std::size_t n = 0;
    // Lowers the name for the comparison and cuts it at 63 characters.
    for (; name[n] && n + 1 < sizeof(lower); ++n) lower[n] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[n])));
    lower[n] = 0;
    RemoPartsIns* part = GetPart(bonePart_[i]);
    if (part) part->BindBone(lower, i, part->GetRootBoneIndex() == i);
  }
}

// Deleting a part also hides it and releases its models and files, so the services have to be
// alive at this point.
RemoMdlIns::~RemoMdlIns() {
  for (tl_int32 i = 0; i < partCount_; ++i) delete parts_[i];
  delete[] parts_;
  delete[] bonePart_;
}

}  // namespace NS_ZARN
