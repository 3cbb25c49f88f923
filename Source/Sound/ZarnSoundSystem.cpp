/*
 * Runs the game's sound: it starts the sound library, turns requests into volume, parameter and
 * cue messages, and keeps track of which banks are held. Callers leave requests in fields; Step
 * takes them once a frame, sends what follows and clears the per-frame ones, so a lasting request
 * must be repeated before each Step. Banks go by name through VcBankMan, with the slot tables here
 * remembering what to release. When the library does not start, g_soundOff turns the play
 * functions into ones that return an invalid handle, while volumes and bank tables are still kept
 * up.
 */
#include "Source/Sound/ZarnSoundSystem.h"

#include <cstring>
#include <new>

#include "ApplicationLibrary/Vellacord_fmod/VCDebugInfo.h"
#include "ApplicationLibrary/Vellacord_fmod/VCFmodFrontEnd.h"
#include "ApplicationLibrary/Vellacord_fmod/VCListener.h"
#include "ApplicationLibrary/Vellacord_fmod/VCRuntime.h"
#include "ApplicationLibrary/Vellacord_fmod/VCSoundManager.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "ClassLibrary/Core/Text/TLTextEncoding.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Sound/VcBankMan.h"

namespace NS_ZARN {

namespace {

ZarnSoundSystem* g_instance = nullptr;
// Set from the result of the library start and read before library calls throughout. Static
// functions need it too, so it lives outside the instance.
bool g_soundOff = false;
ZarnSoundSystem::PlayObserver g_playObserver = nullptr;
// Held outside the instance, so it can be set and asked about through static functions alone.
VCSoundHandle g_awaitedCue;
ZarnSoundLinks g_defaultLinks;

constexpr tl_float32 kFadeTime = 0.5f;
constexpr tl_float32 kInGameMasterTime = 0.3f;
// The played cues and the created-only ones.
constexpr tl_int32 kGroupPlayed = 0;
constexpr tl_int32 kGroupCreated = 1;
constexpr tl_uint32 kCategoryCutscene = 4;  // "p"
constexpr tl_uint32 kCategoryArea = 11;     // "y"

// Decides both directory and name prefix of a cutscene bank. Loading and releasing each ask again,
// so the answer for an id must not change while its bank is held, or the release would form a
// different name.
const tl_int32 kDlcCutscenes[] = {120002, 120003, 120100, 120110, 120120, 120130, 120140};

struct CategoryName {
  const tl_wchar* name;
  tl_int32 channel;
};
// Maps each library category to the channel that scales it. Default, Ghost and SE all follow the
// effects channel, so one option moves three categories. The constructor copies the rows by
// position into categories_, five in all.
const CategoryName kCategoryNames[] = {
    {u"Default", ZarnSoundSystem::kSe}, {u"Ghost", ZarnSoundSystem::kSe},     {u"SE", ZarnSoundSystem::kSe},
    {u"Music", ZarnSoundSystem::kBgm},  {u"Voice", ZarnSoundSystem::kVoice},
};

// Indexed by channel number, so the order must match the channel constants; FormatDebugLabel reads
// it with index - 10.
const tl_wchar* const kChannelNames[] = {u"Master", u"InGameMaster", u"Bgm", u"Se", u"Voice"};

// The four user parameters, in the order of their numbers.
const char* const kUserParameters[] = {"sd_reverb_size", "sd_dimension", "room", "deep"};

tl_float32 Clamp01(tl_float32 v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// current moves towards target over the remaining time.
void Advance(tl_float32& current, tl_float32 target, tl_float32& remaining, tl_float32 dt) {
  // The share dt / remaining of what is left gives a straight line: from 0 to 1 with 0.5 s left, a
  // step of 0.1 s adds 0.2 and leaves 0.4 s, and the next adds 0.8 * 0.1 / 0.4 = 0.2 again. For a
  // dt of zero or more this branch needs remaining above zero, so it does not divide by zero.
  if (dt < remaining) {
    current += (target - current) * dt / remaining;
    remaining -= dt;
  } else {
    // Also the path for a remaining time of zero: setting remaining to 0 makes a target take
    // effect in the next Advance.
    current = target;
    remaining = 0.0f;
  }
}

VCSoundHandle Off() { return VCSoundHandle::kInvalid; }

// The buffer must hold at least 64 units, since 63 is passed as the capacity whatever the caller
// declared. Callers here use tl_wchar name[64].
void FormatBank(tl_wchar* out, const tl_wchar* format, tl_int32 value) {
  TLFormatWUnchecked(out, 63, format, value);
}

void DrawSoundPage(ZarnSoundSystem* system, DbgMenuDraw& draw, tl_int32) {
  tl_wchar line[256];
  // Label numbers of FormatDebugLabel: 0 to 3 are library figures, 10 to 14 the five volume
  // channels.
  const tl_int32 indexes[] = {0, 1, 2, 3, 10, 11, 12, 13, 14};
  for (tl_int32 index : indexes) {
    system->FormatDebugLabel(index, line, static_cast<tl_int32>(sizeof line / sizeof line[0]) - 1);
    draw.PrintLine(line);
  }
}

}  // namespace

// ---- links ----

bool ZarnSoundLinks::IsDlcCutsceneId(tl_int32 id) {
  for (tl_int32 dlc : kDlcCutscenes)
    if (dlc == id) return true;
  return false;
}

// No character id counts as DLC here, so banks chosen through this answer are named zarn_c and
// come from sndchr.
bool ZarnSoundLinks::IsDlcCharacterId(tl_int32) { return false; }

bool ZarnSoundLinks::StartLibrary(TLIO::TLInputStream* configuration) {
  // The factory has to be in place before the start, which needs it to make the FMOD manager.
  TLVC::VCFmodSoundManager::InstallFactory();
  return StartSoundLibrary(configuration);
}

void ZarnSoundLinks::ShutdownLibrary() {
  ShutdownSoundLibrary();
  // A manager whose start failed is not running: shutdown leaves it, and it goes here.
  TLVC::VCFmodSoundManager::DestroyInstanceIfAny();
}

// ---- life ----

void ZarnSoundSystem::Create(ZarnSoundLinks* links) {
  if (g_instance) return;
  g_instance = new (TLGetDefaultHeap()) ZarnSoundSystem(links ? links : &g_defaultLinks);
  // The registry comes second because its debug node hangs under the one the constructor has just
  // made. Bank requests before this point find no registry and do nothing.
  VcBankMan::Create(g_instance ? g_instance->debugNode_ : nullptr);
}

void ZarnSoundSystem::Destroy() {
  if (!g_instance) return;
  TLDelete(g_instance);
  g_instance = nullptr;
  VcBankMan::Destroy();
}

ZarnSoundSystem* ZarnSoundSystem::GetInstance() { return g_instance; }

void ZarnSoundSystem::Update(tl_float32 elapsed) {
  if (g_instance) g_instance->Step(elapsed);
}

bool ZarnSoundSystem::IsSoundOff() { return g_soundOff; }

// The result goes both to the caller and to g_soundOff, so a failed start leaves the game running
// silently instead of stopping it.
bool ZarnSoundSystem::TryStartSoundLibrary(ZarnSoundLinks* links, TLIO::TLInputStream* configuration) {
  const bool started = links->StartLibrary(configuration);
  g_soundOff = !started;
  return started;
}

ZarnSoundSystem::ZarnSoundSystem(ZarnSoundLinks* links) : links_(links) {
  // -1 marks a free slot in these tables; the load and release functions test for it, so it must
  // be set before any of them runs.
  for (tl_int32 i = 0; i < kMapSlotCount; ++i) mapAreas_[i] = dlcAreas_[i] = -1;
  for (tl_int32 i = 0; i < kCharacterSlotCount; ++i) characterIds_[i] = -1;
  // 1: the library's heaps.
  heap_ = links_->GetSoundHeap();
  backHeap_ = links_->GetSoundBackHeap();
  // The heaps are handed over before the library starts, so that its first allocations already
  // come from them. Persistent data goes to the back heap when there is one and shares the main
  // heap otherwise.
  if (heap_) {
    TLVC::VCRuntime* runtime = TLVC::VCRuntime::GetInstance();
    runtime->SetObjectHeap(heap_);
    runtime->SetPhysicalHeap(heap_);
    runtime->SetBankHeap(heap_);
    runtime->SetGeneralHeap(heap_);
    runtime->SetStreamFileHeap(heap_);
    runtime->SetStreamDecodeHeap(heap_);
    runtime->SetKitHeap(heap_);
    runtime->SetPersistentHeap(backHeap_ ? backHeap_ : heap_);
  }
  // 2: the library with its built-in configuration.
  TLIO::TLMemoryInputStream configuration(TLVC::VCGetSoundConfigurationText(),
                                          TLVC::VCGetSoundConfigurationTextSize());
  TryStartSoundLibrary(links_, &configuration);
  const bool on = !g_soundOff;
  // 3.
  if (on) {
    SetAsyncCueResolve(true);
    SetFileNameCallback(&DlcSoundPathHook);
    SetListenerCount(1);
  }
  // 4: the listener, posted all zero.
  listener_ = new (16, TLGetDefaultHeap()) TLVC::VCListener();
  if (on) {
    const tl_float32 zero[16] = {};
    PostListenerMatrix(zero, 0, true);
    PostListenerVelocity(zero, 0, true);
  }
  // 5: the channels start silent and rise over half a second.
  for (VolumeChannel& channel : channels_) channel = {0.0f, 1.0f, kFadeTime};
  for (tl_int32 i = 0; i < 5; ++i) {
    // 0xFFFF stands for a category the library does not know, or for sound being off; such entries
    // are skipped when volumes are posted.
    categories_[i].index = on ? GetCategoryIndexW(kCategoryNames[i].name) : 0xFFFF;
    categories_[i].channel = kCategoryNames[i].channel;
    categories_[i].lastSent = 0.0f;
  }
  // The remembered values must equal what is posted just below. Step sends only differences, so a
  // mismatch here would leave the library at a volume Step believes it has already changed.
  lastMasterVolume_ = 0.0f;
  if (on) {
    PostMasterVolume(0.0f);
    for (const Category& category : categories_)
      if (category.index != 0xFFFF) PostCategoryVolume(category.index, 0.0f);
  }
  // 6.
  speakerSent_ = speakerRequested_ = 2;
  if (on) ::SetSpeakerLayout(true, 6);
  // 7: user parameters 1000 to 1003.
  if (on)
    for (tl_uint16 i = 0; i < 4; ++i) AddUserParameter(kUserParameters[i], i);
  // 8: the tuning (the defaults while sound is off).
  if (on) {
    // Step writes these six values back every frame, so they are read from the library first;
    // otherwise the first frame would overwrite its configured tuning with the field defaults.
    drEnabled_ = IsDynamicRangeEnabled() ? 1 : 0;
    limiterEnabled_ = IsLimiterEnabled() ? 1 : 0;
    cullingMark_ = GetDynamicRangeCullingMarkLinear();
    minTop_ = GetDynamicRangeMinTopLinear();
    attack_ = GetDynamicRangeAttack();
    release_ = GetDynamicRangeRelease();
  }
  if (DbgMenuItemNode* root = links_->GetDebugRoot()) {
    DbgMenuStaticLabelNode* node = new DbgMenuStaticLabelNode(u"ZarnSoundSystem");
    // A successful AddChild leaves the node in the tree, to be taken out by ReleaseDebugNode. If
    // it fails, the node is still ours and is deleted here.
    if (node && root->AddChild(node, true)) {
      debugNode_ = node;
      node->AddChild(new DbgMenuEzCbItem<ZarnSoundSystem>(this, nullptr, &DrawSoundPage, 0), true);
    } else if (node) {
      delete node;
    }
  }
}

// Tears down in dependency order: banks are released while registry and library still exist, and
// the library is shut down last through links_. The links object must therefore outlive this one.
ZarnSoundSystem::~ZarnSoundSystem() {
  if (!g_soundOff) PostRemoveAllUserParameters();
  ReleaseMainSoundBanks();
  for (tl_int32 i = 0; i < kMapSlotCount; ++i) ReleaseMapSoundBanks(i);
  for (tl_int32 i = 0; i < kCharacterSlotCount; ++i) {
    if (characterIds_[i] < 0) continue;
    // Forces the count to one so that a single release empties the slot, however many users had
    // loaded the character.
    characterCounts_[i] = 1;
    ReleaseCharacterSoundBank(characterIds_[i]);
  }
  ReleaseCutsceneSoundBank(cutsceneId_);
  // The registry's node lives under this one: the registry goes first.
  VcBankMan::Destroy();
  ReleaseDebugNode();
  TLDelete(listener_);
  listener_ = nullptr;
  links_->ShutdownLibrary();
}

void ZarnSoundSystem::ReleaseDebugNode() {
  if (!debugNode_) return;
  // A node with a parent is removed through it, and only a loose one is deleted directly, so the
  // two paths do not both apply to one node.
  if (DbgMenuNode* parent = debugNode_->GetParent()) {
    parent->RemoveChild(debugNode_);
  } else {
    delete debugNode_;
  }
  debugNode_ = nullptr;
}

// ---- the frame step ----

void ZarnSoundSystem::Step(tl_float32 dt) {
  const bool on = !g_soundOff;
  // 1: suspension of the played cues.
  if (suspendRequested_ && !suspendActive_) {
    if (on) PostSuspendCueGroup(kGroupPlayed);
    suspendActive_ = 1;
  } else if (!suspendRequested_ && suspendActive_) {
    if (on) PostResumeCueGroup(kGroupPlayed);
    suspendActive_ = 0;
  }
  suspendRequested_ = 0;
  // 2: the player's options.
  if (const tl_uint8* options = links_->GetOptionBlock()) {
    // Option bytes 8, 9 and 10 set music, effects and voice in tenths: 7 becomes 0.7, and values
    // above 10 are held at 1. The zero remaining time makes the change audible in this same Step.
    for (tl_int32 i = 0; i < 3; ++i) {
      channels_[kBgm + i].target = Clamp01(options[8 + i] / 10.0f);
      channels_[kBgm + i].remaining = 0.0f;
    }
    // Values above 2 are ignored and the last valid layout stays.
    if (options[7] <= 2) speakerRequested_ = options[7];
  }
  // Runs after the options so that it overrides their targets. The options set them again next
  // frame, which restores the volumes once system sound is active.
  if (!links_->IsSystemSoundActive())
    for (tl_int32 i = kBgm; i <= kVoice; ++i) channels_[i].target = 0.0f;
  // 3: the in-game master.
  VolumeChannel& inGame = channels_[kInGameMaster];
  // The target itself moves by dt / 0.3, so a full fade takes 0.3 s: a frame of 0.03 s changes it
  // by 0.1. Since the request is cleared below, the volume climbs back as soon as callers stop
  // asking for the fade.
  inGame.target = Clamp01(inGame.target + (fadeOutRequested_ ? -dt : dt) / kInGameMasterTime);
  inGame.remaining = 0.0f;
  fadeOutRequested_ = 0;
  // 4.
  for (VolumeChannel& channel : channels_) Advance(channel.current, channel.target, channel.remaining, dt);
  // 5.
  if (channels_[kMaster].current != lastMasterVolume_) {
    if (on) PostMasterVolume(channels_[kMaster].current);
    lastMasterVolume_ = channels_[kMaster].current;
  }
  // 6.
  for (Category& category : categories_) {
    // The product of the category's channel and the in-game master: music at 0.8 during a fade at
    // 0.5 is sent as 0.4. A negative channel means full volume, independent of both.
    const tl_float32 volume =
        category.channel < 0 ? 1.0f : channels_[category.channel].current * channels_[kInGameMaster].current;
    if (category.index != 0xFFFF && volume != category.lastSent) {
      if (on) PostCategoryVolume(category.index, volume);
      category.lastSent = volume;
    }
  }
  // 7.
  if (speakerRequested_ != speakerSent_) {
    speakerSent_ = speakerRequested_;
    ApplySpeakerLayout(speakerSent_);
  }
  // 8: the tuning, every frame.
  if (on) {
    SetDynamicRangeCullingMarkLinear(cullingMark_);
    SetDynamicRangeMinTopLinear(minTop_);
    SetDynamicRangeAttack(attack_);
    SetDynamicRangeRelease(release_);
    SetDynamicRangeEnabled(drEnabled_ != 0);
    SetLimiterEnabled(limiterEnabled_ != 0);
  }
  // 9: the reverb room, while a transition runs.
  if (roomRemaining_ > 0.0f) {
    Advance(roomCurrent_, static_cast<tl_float32>(roomTarget_), roomRemaining_, dt);
    SetSoundParameter("sd_reverb_size", roomCurrent_);
    SetSoundParameter("room", roomCurrent_);
  }
  // 10: the area sound. A cue just asked to play reads as stopped until the sound thread
  // has taken it: the area's cue is played again once it was seen sounding and then stops
  // (else it would be played anew every frame until the thread takes the first, each copy
  // sounding over the others), when the area changes (the last one's cue stopped first)
  // and when area sound starts again after a pause.
  if (areaRequested_) {
    const bool changed = requestedPair_[0] != currentPair_[0] || requestedPair_[1] != currentPair_[1];
    // A reference into areaHandle_, so it refers to the old area's cue until the handle is
    // replaced further down; the stop and the checks must come before that.
    const TLVC::VCCueHandle& cue = areaHandle_.GetCue();
    bool fresh = false;
    if (!areaActive_) {
      areaActive_ = 1;
      fresh = true;
    } else if (changed && !cue.IsStopped()) {
      cue.Stop();
    }
    if (!cue.IsInvalid() && !cue.IsStopped()) areaSeenSounding_ = 1;
    const bool ended = cue.IsInvalid() || (areaSeenSounding_ && cue.IsStopped());
    if (fresh || changed || ended) {
      currentPair_[0] = requestedPair_[0];
      currentPair_[1] = requestedPair_[1];
      areaSeenSounding_ = 0;
      // The resting value 255 fails this test and means no sound. Area 12 with second number 0
      // gives (12 * 100 + 0) * 100000 = 120000000 in category 11.
      if (currentPair_[0] < 100 && currentPair_[1] < 100) {
        areaHandle_ = PlaySoundId(
            TLVC::FormatSoundIdName((currentPair_[0] * 100 + currentPair_[1]) * 100000, kCategoryArea));
      } else {
        areaHandle_.Reset();
      }
    }
  } else {
    areaActive_ = 0;
    if (!areaHandle_.GetCue().IsStopped()) areaHandle_.GetCue().Stop();
  }
  areaRequested_ = 0;
  // Reset to the no-sound pair so that an old area cannot carry over into a later request.
  requestedPair_[0] = requestedPair_[1] = 255;
}

void ZarnSoundSystem::ApplySpeakerLayout(tl_int32 setting) {
  if (g_soundOff) return;
  // Any setting other than 1 or 2 falls to the two-speaker layout; Step passes only 0 to 2.
  if (setting == 1) {
    ::SetSpeakerLayout(false, 6);
  } else if (setting == 2) {
    ::SetSpeakerLayout(true, 6);
  } else {
    ::SetSpeakerLayout(false, 2);
  }
}

// ---- requests ----

void ZarnSoundSystem::SetMasterFade(tl_float32 target, tl_float32 seconds) {
  channels_[kMaster].target = target;
  // A negative time jumps at once, and zero lets the next Step jump. In both cases the library
  // hears of it only in Step, which compares current with the last volume sent.
  if (seconds < 0.0f) {
    channels_[kMaster].current = target;
    channels_[kMaster].remaining = 0.0f;
  } else {
    channels_[kMaster].remaining = seconds;
  }
}

void ZarnSoundSystem::SetReverbRoom(tl_uint8 value) {
  // Callers may repeat the same room every frame; without this test each repeat would restart the
  // transition time and the value would approach its target ever more slowly.
  if (value == roomTarget_) return;
  roomTarget_ = value;
  roomRemaining_ = roomTransition_;
}

void ZarnSoundSystem::RequestAreaSound(tl_uint8 area) {
  areaRequested_ = 1;
  requestedPair_[0] = area;
  requestedPair_[1] = 0;
}

void ZarnSoundSystem::RequestFromFocusCharacter() {
  tl_uint8 room = 0, area = 255;
  if (links_->GetFocusRoomAndArea(&room, &area)) {
    SetReverbRoom(room);
  } else {
    // The call may have written to area before failing, so it is set back to 255. The request is
    // still made and keeps area sound active, but with nothing to play.
    area = 255;
  }
  RequestAreaSound(area);
}

// ---- parameters and listener ----

void ZarnSoundSystem::SetSoundParameter(const char* name, tl_float32 value) {
  if (g_soundOff || !name) return;
  const tl_uint16 id = GetParameterId(name);
  // The value goes out twice: by number when the library knows the parameter, and by name as a
  // global parameter in either case. An unknown number does not stop the second message.
  if (id != 0xFFFF) PostParameterValue(id, value, true);
  PostGlobalParameterByName(name, value, true);
}

const tl_float32* ZarnSoundSystem::GetSoundListenerMatrix() const { return listener_ ? listener_->GetMatrix() : nullptr; }

void ZarnSoundSystem::SetSoundListenerMatrix(const tl_float32* matrix) {
  if (!matrix || !listener_) return;
  const tl_float32 zero[3] = {};
  // Stored even while sound is off, so GetSoundListenerMatrix returns the latest matrix either
  // way. Velocity is set to zero with each move, so a jump of the camera is not passed on as
  // speed.
  listener_->SetMatrix(matrix);
  listener_->SetVelocity(zero);
  if (g_soundOff) return;
  PostListenerMatrix(listener_->GetMatrix(), 0, true);
  PostListenerVelocity(listener_->GetVelocity(), 0, true);
}

// ---- banks ----

namespace {

VcBankMan* Banks() { return VcBankMan::GetInstance(); }

void Request(const tl_wchar* directory, const tl_wchar* name, tl_int32 slot, bool streamed) {
  if (VcBankMan* banks = Banks()) banks->RequestSoundBank(directory, name, slot, streamed);
}

const tl_wchar* const kMainBanks[] = {u"zarn_main", u"zarn_smain", u"zdlc_main", u"zdlc_smain"};

}  // namespace

void ZarnSoundSystem::ReleaseBank(const tl_wchar* name) {
  if (VcBankMan* banks = Banks()) banks->ReleaseSoundBank(banks->Find(name));
}

void ZarnSoundSystem::LoadMainSoundBanks() {
  // Released first so that a repeated load does not add a second reference to each bank, which one
  // release could not give back.
  ReleaseMainSoundBanks();
  Request(u"sound", kMainBanks[0], 1, false);
  Request(u"sound", kMainBanks[1], 2, true);
  Request(u"sound_dlc", kMainBanks[2], 3, false);
  Request(u"sound_dlc", kMainBanks[3], 4, true);
  for (tl_uint8& flag : mainBanks_) flag = 1;
}

void ZarnSoundSystem::ReleaseMainSoundBanks() {
  // Entry 0 says whether the set was loaded at all; entries 1 to 4 belong to the four names in
  // order. Clearing them makes a second release do nothing.
  if (mainBanks_[0])
    for (tl_int32 i = 0; i < 4; ++i)
      if (mainBanks_[1 + i]) ReleaseBank(kMainBanks[i]);
  for (tl_uint8& flag : mainBanks_) flag = 0;
}

// Each kind of bank has its own run of registry slots, starting at 5, 14, 23, 32 and 41. The runs
// are nine apart, so kMapSlotCount must not exceed 9. Map slot 2 with area 12 takes slots 7, 16,
// 25, 34 and 43. A negative area only empties the map slot.
void ZarnSoundSystem::LoadMapSoundBanks(tl_int32 mapSlot, tl_int32 area) {
  if (mapSlot < 0 || mapSlot >= kMapSlotCount) return;
  ReleaseMapSoundBanks(mapSlot);
  mapAreas_[mapSlot] = area;
  tl_wchar name[64];
  if (area >= 0) {
    FormatBank(name, u"zarn_m%02d", area);
    Request(u"sndmap", name, 5 + mapSlot, false);
    FormatBank(name, u"zarn_sm%02d", area);
    Request(u"sndmap", name, 14 + mapSlot, true);
    FormatBank(name, u"zarn_xm%02d", area);
    Request(u"sndmap", name, 23 + mapSlot, true);
  }
  if (area == 12) {
    dlcAreas_[mapSlot] = area;
    FormatBank(name, u"zdlc_m%02d", area);
    Request(u"sndmap_dlc", name, 32 + mapSlot, false);
    FormatBank(name, u"zdlc_sm%02d", area);
    Request(u"sndmap_dlc", name, 41 + mapSlot, true);
  }
}

void ZarnSoundSystem::ReleaseMapSoundBanks(tl_int32 mapSlot) {
  if (mapSlot < 0 || mapSlot >= kMapSlotCount) return;
  tl_wchar name[64];
  // Names are rebuilt from the stored area, so the formats must match those used for loading. Two
  // map slots with the same area share banks by name, and each gives back only its own reference.
  if (mapAreas_[mapSlot] >= 0) {
    const tl_wchar* formats[] = {u"zarn_m%02d", u"zarn_sm%02d", u"zarn_xm%02d"};
    for (const tl_wchar* format : formats) {
      FormatBank(name, format, mapAreas_[mapSlot]);
      ReleaseBank(name);
    }
  }
  if (dlcAreas_[mapSlot] >= 0) {
    const tl_wchar* formats[] = {u"zdlc_m%02d", u"zdlc_sm%02d"};
    for (const tl_wchar* format : formats) {
      FormatBank(name, format, dlcAreas_[mapSlot]);
      ReleaseBank(name);
    }
  }
  mapAreas_[mapSlot] = dlcAreas_[mapSlot] = -1;
}

bool ZarnSoundSystem::AreMapSoundBanksSettled(tl_int32 mapSlot) const {
  if (mapSlot >= kMapSlotCount) return true;
  if (mapSlot < 0) return true;
  tl_wchar name[64];
  const tl_wchar* formats[] = {u"zarn_m%02d", u"zarn_sm%02d", u"zarn_xm%02d", u"zdlc_m%02d", u"zdlc_sm%02d"};
  for (tl_int32 i = 0; i < 5; ++i) {
    // The first three formats belong to the ordinary area, the last two to the DLC area. Either
    // may be -1, and its banks are then skipped rather than waited for.
    const tl_int32 area = i < 3 ? mapAreas_[mapSlot] : dlcAreas_[mapSlot];
    if (area < 0) continue;
    FormatBank(name, formats[i], area);
    if (!IsSoundBankSettled(name)) return false;
  }
  return true;
}

void ZarnSoundSystem::LoadCutsceneSoundBank(tl_int32 id) {
  ReleaseCutsceneSoundBank(id);
  if (id < 0 || id > 999999) return;
  tl_wchar name[64];
  const bool dlc = links_->IsDlcCutsceneId(id);
  FormatBank(name, dlc ? u"zdlc_p%06d" : u"zarn_p%06d", id);
  // Slot 50 lies between the map runs, which end at 49, and the characters, which start at 51.
  Request(dlc ? u"sndremo_dlc" : u"sndremo", name, 50, false);
  cutsceneId_ = id;
}

void ZarnSoundSystem::ReleaseCutsceneSoundBank(tl_int32 id) {
  if (id < 0 || id > 999999 || id != cutsceneId_) return;
  tl_wchar name[64];
  FormatBank(name, links_->IsDlcCutsceneId(id) ? u"zdlc_p%06d" : u"zarn_p%06d", id);
  ReleaseBank(name);
  cutsceneId_ = -1;
}

bool ZarnSoundSystem::IsCutsceneSoundBankSettled(tl_int32 id) const {
  // An id that is not the loaded one counts as settled, so a caller waiting on it does not wait
  // forever.
  if (id < 0 || id > 999999 || id != cutsceneId_) return true;
  tl_wchar name[64];
  FormatBank(name, links_->IsDlcCutsceneId(id) ? u"zdlc_p%06d" : u"zarn_p%06d", id);
  return IsSoundBankSettled(name);
}

bool ZarnSoundSystem::IsSoundBankSettled(const tl_wchar* name) {
  VcBankMan* banks = Banks();
  VcBankResCap* capsule = banks ? banks->Find(name) : nullptr;
  // A bank missing from the registry also counts as settled, because there is nothing left to wait
  // for.
  return !capsule || capsule->IsSettled();
}

// Returns the character's slot, or kCharacterSlotCount when all are taken and nothing was
// requested. Id 0 and ids from 9000 up have no bank and give id - 1. Each load that returns a slot
// needs one ReleaseCharacterSoundBank.
tl_int32 ZarnSoundSystem::LoadCharacterSoundBank(tl_int32 id) {
  if (id == 0 || id >= 9000) return id - 1;
  // All slots are searched for the id before a free one is taken. In a single pass, a free slot
  // ahead of the character's own would load it a second time.
  for (tl_int32 i = 0; i < kCharacterSlotCount; ++i) {
    if (characterIds_[i] == id) {
      ++characterCounts_[i];
      return i;
    }
  }
  for (tl_int32 i = 0; i < kCharacterSlotCount; ++i) {
    if (characterIds_[i] != -1) continue;
    tl_wchar name[64];
    const bool dlc = links_->IsDlcCharacterId(id);
    FormatBank(name, dlc ? u"zdlc_c%04d" : u"zarn_c%04d", id);
    // Characters use registry slots from 51 on. The registry has 67, numbered 0 to 66, so
    // kCharacterSlotCount can be at most 16.
    Request(dlc ? u"sndchr_dlc" : u"sndchr", name, 51 + i, false);
    characterIds_[i] = id;
    characterCounts_[i] = 1;
    return i;
  }
  return kCharacterSlotCount;
}

void ZarnSoundSystem::ReleaseCharacterSoundBank(tl_int32 id) {
  if (id < 1 || id > 8999) return;
  for (tl_int32 i = 0; i < kCharacterSlotCount; ++i) {
    if (characterIds_[i] != id) continue;
    // Only the last user releases the bank. The registry holds one reference per occupied slot,
    // however high the count here goes.
    if (--characterCounts_[i] > 0) continue;
    tl_wchar name[64];
    FormatBank(name, links_->IsDlcCharacterId(id) ? u"zdlc_c%04d" : u"zarn_c%04d", id);
    ReleaseBank(name);
    characterIds_[i] = -1;
    characterCounts_[i] = 0;
  }
}

// ---- play functions ----

VCSoundHandle ZarnSoundSystem::CreateSoundCue(const TLVC::VCSoundID& id) {
  // Created cues go into their own group, which Step's suspension leaves alone. The play functions
  // below use the played group instead.
  return g_soundOff ? Off() : CreateSound(id, -1, kGroupCreated, true);
}
VCSoundHandle ZarnSoundSystem::CreateSoundCueAtPosition(const TLVC::VCSoundID& id, const Point3& position) {
  return g_soundOff ? Off() : CreateSoundWithEmitter(id, position, -1, kGroupCreated, true);
}
VCSoundHandle ZarnSoundSystem::CreateSoundCueWithEmitter(const TLVC::VCSoundID& id, TLVC::IVCEmitter* emitter) {
  return g_soundOff ? Off() : CreateSoundAtEmitter(id, emitter, -1, kGroupCreated, true);
}
void ZarnSoundSystem::SetPlayObserver(PlayObserver observer) { g_playObserver = observer; }

namespace {
VCSoundHandle Played(const TLVC::VCSoundID& id, const VCSoundHandle& handle) {
  // The observer also hears of failed plays, with false when the cue is invalid. It is not called
  // while sound is off, since the callers return before reaching this.
  if (g_playObserver) g_playObserver(id, !handle.GetCue().IsInvalid());
  return handle;
}
}  // namespace

VCSoundHandle ZarnSoundSystem::PlaySoundCue(const TLVC::VCSoundID& id) {
  return g_soundOff ? Off() : Played(id, PlaySound(id, -1, kGroupPlayed, true));
}
VCSoundHandle ZarnSoundSystem::PlaySoundCueAtPosition(const TLVC::VCSoundID& id, const Point3& position) {
  return g_soundOff ? Off() : Played(id, PlaySoundWithEmitter(id, position, -1, kGroupPlayed, true));
}
VCSoundHandle ZarnSoundSystem::PlaySoundCueAtBox(const TLVC::VCSoundID& id, const Obb& box) {
  return g_soundOff ? Off() : Played(id, PlaySoundInBox(id, box, -1, kGroupPlayed, true));
}
VCSoundHandle ZarnSoundSystem::PlaySoundCueAtSphere(const TLVC::VCSoundID& id, const Vec4& sphere) {
  return g_soundOff ? Off() : Played(id, PlaySoundInSphere(id, sphere, -1, kGroupPlayed, true));
}

VCSoundHandle ZarnSoundSystem::CreateCutsceneSound(tl_int32 cutsceneId) {
  // Cutscene 120002 gives number 120002001 in the cutscene category.
  return CreateSoundCue(TLVC::FormatSoundIdName(cutsceneId * 1000 + 1, kCategoryCutscene));
}

VCSoundHandle ZarnSoundSystem::PlaySoundIdAtRegion(const ZarnRegion* region, const TLVC::VCSoundID& id) {
  if (!region || g_soundOff) return Off();
  // Shape 2 sounds from a sphere and shape 5 from a box; any other shape is reduced to a point at
  // the region's position.
  if (region->shape == 2) return PlaySoundIdAtSphere(id, TLVC::SphereFromRegion(*region));
  if (region->shape == 5) return PlaySoundIdAtBox(id, TLVC::BoxFromRegion(*region));
  return PlaySoundIdWithEmitter(id, region->position);
}

VCSoundHandle ZarnSoundSystem::PlayRegionSound(const ZarnRegion* region, tl_uint32 category, tl_int32 number) {
  if (!region) return Off();
  return PlaySoundIdAtRegion(region, TLVC::FormatSoundIdName(number, category));
}

VCSoundHandle ZarnSoundSystem::HandOverSoundHandle(const VCSoundHandle& handle) {
  // Only a looping cue is stopped, so a one-shot sound plays to its end. The caller gets the same
  // handle back.
  if (!handle.GetCue().IsInvalid()) handle.GetCue().StopIfLooping();
  return handle;
}

tl_int32 ZarnSoundSystem::ComposeSoundNumber(tl_int32 p1, tl_int32 p2, tl_int32 p3, tl_int32 p4, tl_int32 p5) {
  // Packs the parts into decimal digits: 12, 3, 4, 5 and 67 give 12345067. The remainders cut off
  // higher digits, so a first part of 123 counts as 23 and cannot spill into its neighbours.
  return (p1 % 100) * 1000000 + (p2 % 10) * 100000 + (p3 % 10) * 10000 + (p4 % 10) * 1000 + (p5 % 100);
}

// ---- forwarding ----

bool ZarnSoundSystem::PlayHandle(const VCSoundHandle& handle) { return handle.GetCue().Play(); }
bool ZarnSoundSystem::StopHandle(const VCSoundHandle& handle) { return handle.GetCue().Stop(); }
bool ZarnSoundSystem::SendCommand9(const VCSoundHandle& handle) { return handle.GetCue().SendCommand9(); }
bool ZarnSoundSystem::SendCommand10(const VCSoundHandle& handle) { return handle.GetCue().SendCommand10(); }
bool ZarnSoundSystem::IsHandleStopped(const VCSoundHandle& handle) { return handle.GetCue().IsStopped(); }

void ZarnSoundSystem::SetAwaitedCue(const VCSoundHandle& handle) { g_awaitedCue = handle; }

bool ZarnSoundSystem::IsAwaitedCueLive() {
  return !g_soundOff && !g_awaitedCue.GetCue().IsInvalid() && !IsHandleStopped(g_awaitedCue);
}

void ZarnSoundSystem::StopAllSoundCues() {
  if (!g_soundOff) StopAllCues();
}

void ZarnSoundSystem::DisableOctrees() {
  if (!g_soundOff) SetOctreesEnabled(false);
}

// Redirects DLC sound files to their own root: "fmod:/zdlc_m12.fsb" becomes
// "fmod_dlc:/zdlc_m12.fsb". Other paths leave out untouched. The return value is 0 in both cases,
// so the result is told only through out.
tl_uint8 ZarnSoundSystem::DlcSoundPathHook(const char* path, TLIO::TLWString& out) {
  if (!path) return 0;
  static const char kPrefix[] = "fmod:/zdlc";
  for (tl_int32 i = 0; i < 10; ++i) {
    const char c = path[i];
    if (!c) return 0;
    // The first nine characters match in either case; the tenth, the final c, must be lower case.
    const char lower = (i < 9 && c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != kPrefix[i]) return 0;
  }
  TLTX::TLBasicStringA narrow("fmod_dlc:/zdlc");
  // The ten matched characters are replaced by the new prefix, which already ends in zdlc, so
  // copying resumes right after them.
  narrow.append(path + 10);
  tl_wchar wide[512];
  tl_size length = narrow.size();
  const tl_size written = TLTextDecode(kTLTextEncodingNative, wide, 511, narrow.c_str(), &length);
  // At most 511 units are decoded into the 512, which leaves room for this terminator; a longer
  // path is cut.
  wide[written < 511 ? written : 511] = 0;
  out = wide;
  return 0;
}

void ZarnSoundSystem::FormatDebugLabel(tl_int32 index, tl_wchar* out, tl_int32 capacity) const {
  // The debug info is one shared object, filled and then read under the sound manager's lock.
  // Every case must break rather than return, or the lock would stay held.
  LockSoundManager();
  TLVC::VCDebugInfo& info = TLVC::VCGetDebugInfo();
  TLVC::VCFillDebugInfo(info);
  switch (index) {
    case 0:
      TLFormatW(out, capacity, u"Play/Regist《%04d/%04d》", static_cast<tl_int32>(info.GetCues().CountStarted()),
                static_cast<tl_int32>(info.GetCues().GetCount()));
      break;
    case 1:
      TLFormatW(out, capacity, u"UpdateTime《%0.4f/%0.4f》", static_cast<double>(info.GetFloat1()),
                static_cast<double>(info.GetFloat2()));
      break;
    case 2:
      TLFormatW(out, capacity, u"StaticEmitterNum/DynamicEmitterNum《%03d/%03d》", info.GetValue0(),
                info.GetValue1());
      break;
    case 3:
      TLFormatW(out, capacity, u"MessageBuffer Usedsize = %04d / 65536 Byte", info.GetValue2());
      break;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14: {
      const VolumeChannel& c = channels_[index - 10];
      TLFormatW(out, capacity, u"curVol[%0.2f] tarVol[%0.2f] remainTime[%0.2f]<%sVol", static_cast<double>(c.current),
                static_cast<double>(c.target), static_cast<double>(c.remaining), kChannelNames[index - 10]);
      break;
    }
    default:
      TLFormatW(out, capacity, u"unknown");
      break;
  }
  UnlockSoundManager();
}

}  // namespace NS_ZARN
