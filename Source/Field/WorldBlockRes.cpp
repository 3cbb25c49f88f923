/*
 * Loads, activates and unloads the files of one map block through a state machine that Update
 * moves by at most one state per call. Evaluate decides whether the block is wanted, and Update
 * turns that into a target, which the area's state can veto. Loading has two stages, because the
 * texture areas and character models are known only once the layout file has arrived. Activation
 * and release run through ordered world hooks, and the block's info holds the active files only
 * between the two. Teardown does all the releasing at once, without further updates.
 */
#include <string>
#include <vector>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Field/WorldRes.h"
#include "Source/Field/WorldResSupport.h"
#include "Source/Res/File/FileCap.h"
#include "Source/ResFileKind/FileKindCaps.h"
#include "Source/Res/Map/MsbResCap.h"
#include "Source/Res/Model/AnibndResCap.h"

namespace NS_ZARN {

using worldres::Digits4;
using worldres::IsLoaded;
using worldres::IsReadyOrAbsent;
using worldres::Text;

namespace {

// The decimal number of four digit characters, or -1.
tl_int32 FourDigits(const tl_wchar* s) {
  // Stops at the first character that is not a digit, so a short terminated string is not read
  // past its end. "0123" gives 123.
  tl_int32 n = 0;
  for (int i = 0; i < 4; ++i) {
    if (s[i] < u'0' || s[i] > u'9') return -1;
    n = n * 10 + (s[i] - u'0');
  }
  return n;
}

}  // namespace

void WorldBlockRes::Init(WorldAreaRes* area, WorldBlockInfo* info, WorldRes* world) {
  info_ = info;
  world_ = world;
  area_ = area;
  for (DrawGroupMask& m : masks_) m = kGroupMaskEmpty;
  restricted_ = forceRequest_ = forced_ = wanted_ = required_ = target_ = 0;
  state_ = 0;
  countdown_ = kFirstCountdown;
  collisionRemount_ = textureRemount_ = 0;
  prepared_ = 0;
  // An area of -1 marks a texture row as unused; a texture remount skips such rows.
  for (tl_int32& a : textureArea_) a = -1;
  anibndCount_ = 0;
  debugActivation_ = false;
  keep_ = 0;
}

const MsbView* WorldBlockRes::GetLayout() const {
  // The cast also yields null for a null capsule, so callers get no layout before the file is
  // complete and must handle that.
  const MsbFileCap* cap = dynamic_cast<const MsbFileCap*>(msb_);
  return cap && cap->IsComplete() ? cap->GetResource() : nullptr;
}

bool WorldBlockRes::Hook(WorldHook hook, tl_float32 dt) { return world_->CallHook(hook, area_, this, dt); }

FileCap* WorldBlockRes::Request(WorldFileSource::Kind kind, const tl_wchar* path, tl_int32 queue, bool dcx) {
  return world_->GetFileSource().Request(kind, path, queue, dcx);
}

// Takes the member by reference and clears it, so dropping the same capsule twice does nothing the
// second time.
void WorldBlockRes::Drop(FileCap*& capsule) {
  if (capsule) world_->GetFileSource().Release(capsule);
  capsule = nullptr;
}

bool WorldBlockRes::AreaHasManyBlocks() const { return area_->GetBlockCount() > 1; }
bool WorldBlockRes::AreaIsBelow99() const { return info_->GetAreaNo() < 99; }

// Stores the wish for the next Update and returns true only for a block that is past state 0 but
// no longer wanted. A debug activation, a keep or a forced flag settles it without looking at the
// masks; otherwise one set bit in any mask is enough.
bool WorldBlockRes::Evaluate() {
  bool wanted = debugActivation_ || keep_ || forced_;
  if (!wanted) {
    // Two 64-bit halves per mask, ORed in two independent chains.
    tl_uint64 lo = 0, hi = 0;
    for (const DrawGroupMask& m : masks_) {
      tl_uint64 h[2];
      __builtin_memcpy(h, m.words, 16);
      lo |= h[0];
      hi |= h[1];
    }
    wanted = (lo | hi) != 0;
  }
  wanted_ = wanted ? 1 : 0;
  return state_ != 0 && !wanted;
}

void WorldBlockRes::Update(tl_float32 dt, bool hold) {
  // Hold only keeps an idle block from starting; one already loading or active carries on. A
  // restricted block is refused in every state.
  required_ = ((hold && state_ == 0) || restricted_) ? 0 : wanted_;
  // Until the area reaches state 6 the target stays 0, and a block already loading or active is
  // led back to unloading when the area leaves it.
  target_ = area_->GetState() == 6 ? required_ : 0;

  // An active block keeps running while its new collision files load. In any other state but 0 the
  // target is forced to 0, so the block unloads fully and can then load afresh; state 0 holds
  // nothing old and just clears the flag.
  if (collisionRemount_) {
    if (state_ == 7) {
      if (IsLoaded(hkxHigh_) && IsLoaded(hkxLow_)) collisionRemount_ = 0;
    } else if (state_ != 0) {
      target_ = 0;
    } else {
      collisionRemount_ = 0;
    }
  }
  if (textureRemount_) {
    if (state_ == 7) {
      bool loaded = true;
      for (tl_int32 row = 0; row < kTextureRows; ++row) {
        if (textureArea_[row] < 0) continue;
        // Called on every update until the row is loaded, which is harmless because packs already
        // held are skipped.
        RequestTextureRow(row);
        if (!IsTextureRowLoaded(row)) loaded = false;
      }
      if (loaded) textureRemount_ = 0;
    } else if (state_ != 0) {
      target_ = 0;
    } else {
      textureRemount_ = 0;
    }
  }

  // The usual way is 0, 1, 2, 3, 4, 6, 7 for loading and 7, 8, 9, 5, 0 for unloading. Losing the
  // target during loading leads to 5 without passing the deactivation steps, since nothing was
  // activated yet.
  switch (state_) {
    case 0:
      if (target_) state_ = 1;
      break;
    case 1:
      if (target_) {
        LoadSequence();
        state_ = 2;
      } else {
        state_ = 0;
      }
      break;
    case 2:
      if (!target_) {
        state_ = 5;
      } else if (IsReadyOrAbsent(msb_)) {
        // Without a layout (a source that gave none) the second stage finds nothing.
        SecondStage();
        state_ = 3;
      }
      break;
    case 3:
      if (!target_) {
        state_ = 5;
      } else if (IsReady(dt)) {
        state_ = 4;
      }
      break;
    case 4:
      state_ = target_ ? 6 : 5;
      break;
    case 5:
      Release();
      state_ = 0;
      break;
    case 6:
      if (target_) {
        state_ = 7;
        countdown_ = kFirstCountdown;
        Activate();
      } else {
        state_ = 9;
      }
      break;
    case 7:
      if (target_) {
        // Each update with a target refills the countdown, so a short loss does not unload the
        // block. From a count of 2, the third update in a row without a target deactivates it.
        countdown_ = kFirstCountdown;
      } else if (--countdown_ < 0) {
        DeactivatePart1();
        state_ = 8;
      }
      break;
    case 8:
      // The target is not consulted here: a block wanted again at this point still finishes its
      // release and starts over from state 0.
      if (Hook(kHookBlockChrQueueEmpty)) {
        DeactivatePart2();
        state_ = 9;
      }
      break;
    case 9:
      state_ = 5;
      break;
    default:
      break;
  }
}

void WorldBlockRes::LoadSequence() {
  TLString s;
  const std::u16string n = Text(FormatMapName(info_->GetMapId(), s));
  // The map name without its first character, which the "h" and "l" prefixes of the collision
  // files replace.
  const std::u16string n1 = n.substr(1);
  msb_ = Request(WorldFileSource::kMsb, (u"map:/MapStudio/" + n + u".msb").c_str(), 0, false);
  mcg_ = Request(WorldFileSource::kMcg, (u"map:/" + n + u"/" + n + u".mcg").c_str(), 0, false);
  mcp_ = Request(WorldFileSource::kMcp, (u"map:/" + n + u"/" + n + u".mcp").c_str(), 0, false);
  nvmbnd_ = Request(WorldFileSource::kNvmbnd, (u"map:/" + n + u"/" + n + u".nvmbnd").c_str(), 0, true);
  // From area 99 up these three capsules stay null, which Drop accepts.
  if (AreaIsBelow99()) {
    breakobj_ = Request(WorldFileSource::kBreakobj, (u"breakobj:/" + n + u".breakobj").c_str(), 0, false);
    const std::u16string talk = UsesPatchedTalkScript(info_->GetMapId()) ? u"talkscriptpatch:/" : u"talkscript:/";
    talk_ = Request(WorldFileSource::kTalkesdbnd, (talk + n + u".talkesdbnd").c_str(), 0, true);
    const std::u16string lua = UsesPatchedLuaScript(info_->GetMapId()) ? u"luascriptpatch:/" : u"luascript:/";
    lua_ = Request(WorldFileSource::kLuabnd, (lua + n + u".luabnd").c_str(), 0, true);
  }
  hkxHigh_ = Request(WorldFileSource::kHkxbhd, (u"maphkx:/" + n + u"/h" + n1 + u".hkxbhd").c_str(), 0, false);
  hkxLow_ = Request(WorldFileSource::kHkxbhd, (u"maphkx:/" + n + u"/l" + n1 + u".hkxbhd").c_str(), 0, false);
  if (AreaHasManyBlocks()) Hook(kHookBlockEffectsLoad);
  Hook(kHookBlockEventsLoad);
  Hook(kHookBlockChrPrepareCreate);
  Hook(kHookBlockNvmPrepareCreate);
  // Records that the two preparation hooks were started, so Release and Teardown undo them only
  // then, and only once.
  prepared_ = 1;
}

void WorldBlockRes::RequestTextureRow(tl_int32 row) {
  TLString s;
  // The area number sits in the top byte of a map id: area 10 becomes 0x0A000000.
  const std::u16string f = Text(FormatAreaName(static_cast<tl_uint32>(textureArea_[row]) << 24, s));
  for (tl_int32 k = 0; k < kTexturePacks; ++k) {
    // Keeps a pack that is already held. Requesting it again would overwrite the pointer and lose
    // the capsule that has to be released.
    if (textures_[row][k]) continue;
    // Packs 0 to 3 are numbered; the index above them takes the area's GI_Env pack.
    const std::u16string path = k < 4 ? u"maptpf:/" + f + u"/" + f + u"_" + Digits4(k) + u".tpfbhd"
                                      : u"maptpf:/" + f + u"/GI_Env_" + f + u".tpfbhd";
    textures_[row][k] = Request(WorldFileSource::kTpfbhd, path.c_str(), 0, false);
  }
}

bool WorldBlockRes::IsTextureRowLoaded(tl_int32 row) const {
  for (tl_int32 k = 0; k < kTexturePacks; ++k) {
    if (!IsLoaded(textures_[row][k])) return false;
  }
  return true;
}

// Needs the layout, so it runs only after state 2 has seen the layout file settle. It first
// requests texture packs for the connected areas, then the player animation binders that match the
// block's character models.
void WorldBlockRes::SecondStage() {
  const MsbView* layout = GetLayout();
  if (layout) {
    std::vector<tl_int32> areas;
    layout->CollectConnectedAreas(areas);
    for (std::size_t i = 0; i < areas.size(); ++i) {
      // Areas beyond the available rows are traced and left out, which keeps textureArea_ and
      // textures_ within bounds.
      if (i >= static_cast<std::size_t>(kTextureRows)) {
        TLString name;
        FormatMapName(info_->GetMapId(), name);
        TLTrace("WorldBlockRes: %ls names %d texture areas; the first %d are loaded", name.c_str(),
                static_cast<tl_int32>(areas.size()), static_cast<tl_int32>(kTextureRows));
        break;
      }
      textureArea_[i] = areas[i];
      RequestTextureRow(static_cast<tl_int32>(i));
    }
  }

  // The player's animation sub-binders that the block's character models use.
  AnibndMan* anibnds = AnibndMan::GetInstance();
  const AnibndResCap* player = anibnds ? anibnds->FindAnibnd(u"c0000") : nullptr;
  if (!layout || !player) return;
  std::vector<tl_int32> numbers;
  for (const AnibndLink& link : player->GetLinks()) {
    // The digits start at index 7 and end at 10, hence the minimum of 11 characters: "c0000_c1234"
    // gives 1234.
    if (link.name.size() >= 11) {
      const tl_int32 n = FourDigits(link.name.c_str() + 7);
      if (n >= 0) numbers.push_back(n);
    }
  }
  for (tl_int32 i = 0; i < layout->GetModelCount(2); ++i) {
    const char* name = layout->GetEntryName(layout->GetModelByIndex(2, i));
    // The model's number is in characters 1 to 4, so "c1234" also gives 1234 and can be compared
    // with the player's list.
    if (!name || std::char_traits<char>::length(name) < 5) continue;
    const tl_wchar wide[4] = {static_cast<tl_wchar>(static_cast<tl_uint8>(name[1])),
                              static_cast<tl_wchar>(static_cast<tl_uint8>(name[2])),
                              static_cast<tl_wchar>(static_cast<tl_uint8>(name[3])),
                              static_cast<tl_wchar>(static_cast<tl_uint8>(name[4]))};
    const tl_int32 n = FourDigits(wide);
    bool listed = false;
    for (tl_int32 m : numbers) listed = listed || m == n;
    if (n < 0 || !listed) continue;
    // Tested before the request, so no capsule is opened without a slot to hold it.
    if (anibndCount_ >= kMaxAnibnds) {
      TLTrace("WorldBlockRes: more than %d animation binders for one block; the rest are left out",
              static_cast<tl_int32>(kMaxAnibnds));
      break;
    }
    const std::u16string path = u"chranibnd:/c0000_c" + Digits4(n) + u".anibnd";
    // Only capsules that were really made are stored, so the first anibndCount_ entries have no
    // gaps.
    if (FileCap* cap = Request(WorldFileSource::kAnibnd, path.c_str(), 2, true)) anibnds_[anibndCount_++] = cap;
  }
}

bool WorldBlockRes::IsReady(tl_float32 dt) {
  bool ready = IsReadyOrAbsent(msb_) && IsReadyOrAbsent(mcg_) && IsReadyOrAbsent(mcp_) &&
               IsReadyOrAbsent(nvmbnd_) && IsReadyOrAbsent(breakobj_) && IsReadyOrAbsent(talk_) &&
               IsReadyOrAbsent(lua_) && IsReadyOrAbsent(hkxHigh_) && IsReadyOrAbsent(hkxLow_);
  // The preparation steps are advanced every frame, whatever the files say.
  ready = Hook(kHookBlockChrPrepareDone, dt) && ready;
  ready = Hook(kHookBlockNvmPrepareDone, dt) && ready;
  for (tl_int32 row = 0; row < kTextureRows; ++row) {
    for (tl_int32 k = 0; k < kTexturePacks; ++k) ready = ready && IsReadyOrAbsent(textures_[row][k]);
  }
  for (tl_int32 i = 0; i < anibndCount_; ++i) ready = ready && IsReadyOrAbsent(anibnds_[i]);
  // The opposite order from the preparation hooks: the events hook is called only once everything
  // else is ready.
  return ready && Hook(kHookBlockEventsLoaded);
}

void WorldBlockRes::Activate() {
  // The files are handed to the info before the hooks run, so the hooks find them in place.
  info_->SetActiveFiles(GetLayout(), mcg_, mcp_, nvmbnd_, breakobj_);
  info_->SetLocked(true);
  static const WorldHook kOrder[] = {
      kHookBlockNaviRecordActivate, kHookBlockPointsActivate,    kHookBlockHitsActivate,
      kHookBlockMapPartsActivate,   kHookBlockObjectsActivate,   kHookBlockAiActivate,
      kHookBlockChrActivate,        kHookBlockSfxActivate,       kHookBlockSoundActivate,
      kHookBlockPointLightActivate, kHookBlockObjActActivate,    kHookBlockTalkActivate,
      kHookBlockEventScriptsStart,  kHookBlockOnlineActivate,
  };
  for (WorldHook h : kOrder) Hook(h);
}

// Runs the later activation steps backwards, from online down to the characters. Character release
// is only started here, and state 8 waits until its queue is empty before the objects, parts and
// hits go.
void WorldBlockRes::DeactivatePart1() {
  static const WorldHook kOrder[] = {
      kHookBlockOnlineRemoveEntries, kHookBlockOnlineForget,      kHookBlockEventScriptsStop,
      kHookBlockTalkRelease,         kHookBlockObjActRelease,     kHookBlockPointLightRelease,
      kHookBlockSoundRelease,        kHookBlockSfxRelease,        kHookBlockChrStartRelease,
  };
  for (WorldHook h : kOrder) Hook(h);
  info_->SetLocked(false);
}

void WorldBlockRes::DeactivatePart2() {
  if (!msb_) return;
  static const WorldHook kOrder[] = {
      kHookBlockAiRelease,   kHookBlockObjectsRelease, kHookBlockMapPartsRelease,
      kHookBlockHitsRelease, kHookBlockNaviRelease,    kHookBlockPointsRelease,
  };
  for (WorldHook h : kOrder) Hook(h);
  // The info must let go of the files before state 5 drops their capsules, or it would keep
  // pointers to released resources.
  info_->ClearActiveFiles();
}

void WorldBlockRes::ReleaseTexturePacks() {
  for (tl_int32 row = 0; row < kTextureRows; ++row) {
    for (FileCap*& cap : textures_[row]) Drop(cap);
    // Forgets the areas as well, so the next load takes them anew from the layout.
    textureArea_[row] = -1;
  }
}

void WorldBlockRes::ReleaseAnibnds() {
  for (tl_int32 i = 0; i < anibndCount_; ++i) Drop(anibnds_[i]);
  anibndCount_ = 0;
}

// Also reached from states 2 and 3, when some files may be missing or still loading; Drop skips
// the null ones.
void WorldBlockRes::Release() {
  Drop(msb_);
  Drop(mcg_);
  Drop(mcp_);
  Drop(nvmbnd_);
  Drop(breakobj_);
  Drop(talk_);
  Drop(lua_);
  Drop(hkxHigh_);
  Drop(hkxLow_);
  if (prepared_) {
    Hook(kHookBlockChrPrepareRelease);
    Hook(kHookBlockNvmPrepareRelease);
    prepared_ = 0;
  }
  if (AreaHasManyBlocks()) Hook(kHookBlockEffectsRelease);
  ReleaseTexturePacks();
  ReleaseAnibnds();
  Hook(kHookBlockEventsRelease);
}

void WorldBlockRes::RemountCollision() {
  collisionRemount_ = 1;
  TLString s;
  const std::u16string n = Text(FormatMapName(info_->GetMapId(), s));
  const std::u16string n1 = n.substr(1);
  // Must be read before the drops, which clear both pointers. A block that held no collision
  // requests none here, but its remount flag is still set for Update to settle.
  const bool had = hkxHigh_ || hkxLow_;
  Drop(hkxHigh_);
  Drop(hkxLow_);
  if (!had) return;
  hkxHigh_ = Request(WorldFileSource::kHkxbhd, (u"maphkx:/" + n + u"/h" + n1 + u".hkxbhd").c_str(), 0, false);
  hkxLow_ = Request(WorldFileSource::kHkxbhd, (u"maphkx:/" + n + u"/l" + n1 + u".hkxbhd").c_str(), 0, false);
}

void WorldBlockRes::ReleaseTextures() {
  textureRemount_ = 1;
  // Unlike ReleaseTexturePacks, this keeps the area numbers, because Update needs them to request
  // the same rows again.
  for (tl_int32 row = 0; row < kTextureRows; ++row) {
    for (FileCap*& cap : textures_[row]) Drop(cap);
  }
}

// For ending a block without waiting on its state machine. Characters are released with the
// immediate hook in place of the started one, as no later update will wait for their queue.
void WorldBlockRes::Teardown() {
  if (!info_) return;
  if (info_->IsLocked() && msb_) {
    static const WorldHook kPart1[] = {
        kHookBlockOnlineRemoveEntries, kHookBlockOnlineForget,  kHookBlockEventScriptsStop,
        kHookBlockTalkRelease,         kHookBlockObjActRelease, kHookBlockPointLightRelease,
        kHookBlockSoundRelease,        kHookBlockSfxRelease,    kHookBlockChrReleaseNow,
    };
    for (WorldHook h : kPart1) Hook(h);
    info_->SetLocked(false);
    DeactivatePart2();
  }
  Hook(kHookBlockEventsRelease);
  Drop(hkxHigh_);
  Drop(hkxLow_);
  if (prepared_) {
    Hook(kHookBlockChrPrepareRelease);
    Hook(kHookBlockNvmPrepareRelease);
    prepared_ = 0;
  }
  Drop(lua_);
  Drop(talk_);
  Drop(breakobj_);
  Drop(nvmbnd_);
  Drop(mcp_);
  Drop(mcg_);
  Drop(msb_);
  if (AreaHasManyBlocks()) Hook(kHookBlockEffectsRelease);
  ReleaseTexturePacks();
  ReleaseAnibnds();
  state_ = 0;
  // A null info marks the block as torn down and makes a second call return at once. Init must run
  // before the block is used again.
  info_ = nullptr;
}

}  // namespace NS_ZARN
