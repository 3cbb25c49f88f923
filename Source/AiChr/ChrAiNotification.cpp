/*
 * Carries notifications from characters to AI thinks and plugs the AI into the link points the
 * character side calls. A Notify call packs a type, the sender's handle and an extra byte, and the
 * world AI manager is offered the result; DispatchNotification then decides for a single think
 * whether the sender concerns it and what its targeting records. The bridge functions look up
 * their manager on every call and fall back to doing nothing, false or zero when it does not
 * exist. InstallChrAiLinks must run before the hooks can reach this code, and ReleaseChrAiLinks
 * detaches them again.
 */
#include "Source/AiChr/ChrAiNotification.h"

#include <vector>

#include "Source/Ai/AiNotification.h"
#include "Source/Ai/AiThink.h"
#include "Source/Ai/AiThinkTargeting.h"
#include "Source/AiChr/ChrAiThink.h"
#include "Source/Ai/WorldAiManImpl.h"
#include "Source/AiTarget/AiPlatoon.h"
#include "Source/AiTarget/BulletTargeting.h"
#include "Source/AiTarget/TargetBankManImpl.h"
#include "Source/AiTarget/TeamHostility.h"
#include "Source/Chr/ChrActionLinks.h"
#include "Source/Chr/ObjActCandidateList.h"
#include "Source/Field/ObjActInfo.h"
#include "Source/Field/WorldObjActMan.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Combat/BulletLinks.h"
#include "Source/Task/MoveMapLinks.h"
#include "Source/Chr/ChrActionLinks.h"
#include "Source/Chr/ChrFrameLinks.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Field/WorldObjects.h"

namespace NS_ZARN {

namespace {

// Through the characters' links: the world character manager's bounded handle lookup.
ChrIns* ResolveChr(tl_int32 handle) { return handle == -1 ? nullptr : GetChrActionLinks().FindChrByHandle(handle); }

// Only the handle travels, not the pointer, so DispatchNotification looks the character up again
// and rejects the notification if that finds nobody.
bool Post(tl_int32 type, const ChrIns* chr, tl_uint8 extra) {
  if (!chr) return false;
  const AiNotification n = AiNotification::Make(type, chr->GetHandle(), extra);
  return PostAiNotification(&n);
}

bool PostNotice(tl_int32 type, tl_int32 handle) {
  const AiNotification n = AiNotification::Make(type, handle);
  return PostAiNotification(&n);
}

// Gives null for a null manipulator, for one that is not a ComManipulator, and for a think that is
// not a ChrAiThink.
ChrAiThink* ThinkOfManipulator(ChrManipulator* ai) {
  auto* com = dynamic_cast<ComManipulator*>(ai);
  return com ? dynamic_cast<ChrAiThink*>(com->think) : nullptr;
}

// The cast to AiThink* before the pointer becomes void* matters: the other hooks cast back to
// AiThink*, and that round trip is valid only for the same type.
void* GetThink(ChrManipulator* ai) { return static_cast<AiThink*>(ThinkOfManipulator(ai)); }

// Expects a non-null pointer obtained from GetThink, as RaiseFlag and NotifyObject do.
void SetMode(void* think, tl_uint32 mode) { static_cast<AiThink*>(think)->movePointType = static_cast<tl_int32>(mode); }

void RaiseFlag(void* think) { static_cast<AiThink*>(think)->replanOnGoal2200 = true; }

// The object must really be an ObjIns, since a cast from void* checks nothing. Its position is the
// fourth column of the 3x4 matrix.
void NotifyObject(void* think, void* object) {
  if (!object) return;
  const auto* obj = static_cast<const ObjIns*>(object);
  const Mtx34& m = obj->GetPosRot();
  const tl_float32 position[3] = {m.m[0][3], m.m[1][3], m.m[2][3]};
  static_cast<AiThink*>(think)->SetObjActTarget(obj->GetFlags(), position);
}

// Has static storage because SetChrAiThinkHooks is given its address, not a temporary.
const ChrAiThinkHooks g_hooks = [] {
  ChrAiThinkHooks h;
  h.getThink = &GetThink;
  h.setMode = &SetMode;
  h.raiseFlag = &RaiseFlag;
  h.notifyObject = &NotifyObject;
  return h;
}();

void RemoveFromTargetBank(ChrIns& chr) {
  if (TargetBankManImpl* bank = TargetBankManImpl::GetInstance()) bank->RemoveCharacter(&chr);
}

// Once a frame of 1/30 s, after the characters' update.
void UpdateTargetBank() {
  if (TargetBankManImpl* bank = TargetBankManImpl::GetInstance()) bank->Update(1.0f / 30.0f);
}

}  // namespace

// True means the notification passed the filters, not that anything changed: a think without
// targeting also returns true. Unknown types, unresolved senders, the think's own character and
// non-hostile teams give false.
bool DispatchNotification(AiThink& think, const AiNotification* notification) {
  if (!notification) return false;
  // This check is what lets the default branch below stand for type 7 alone.
  if (notification->type < 0 || notification->type > 7) return false;
  ChrIns* notifier = ResolveChr(notification->notifier);
  // A think that is no ChrAiThink, or has no character yet, leaves own null and is turned away
  // below.
  auto* chrThink = dynamic_cast<ChrAiThink*>(&think);
  const ChrIns* own = chrThink ? chrThink->GetChrIns() : nullptr;
  if (!notifier || !own || notifier == own) return false;
  if (!IsAiHostile(notifier->GetTeamType(), own->GetTeamType())) return false;
  AiThinkTargeting* targeting = think.GetTargeting();
  if (!targeting) return true;
  switch (notification->type) {
    // Types 0 and 7 pass on the sender's handle; the types between them reduce to one byte from 0
    // to 8, distinct for each type and variant.
    case 0:
      targeting->StartReaction(notification->notifier);
      break;
    case 1:
      targeting->SetNotificationByte(0);
      break;
    case 2:
      targeting->SetNotificationByte(notification->extra != 0 ? 2 : 1);
      break;
    // With both flags set extra is 3 and the byte is 5; with only the second flag extra is 1 and
    // the byte is 3; with neither it is 4.
    case 3:
      // The first flag (bit 1) takes precedence over the second (bit 0).
      targeting->SetNotificationByte((notification->extra & 0x02) ? 5 : (notification->extra & 0x01) ? 3 : 4);
      break;
    case 4:
      targeting->SetNotificationByte(6);
      break;
    case 5:
      targeting->SetNotificationByte(7);
      break;
    case 6:
      targeting->SetNotificationByte(8);
      break;
    default:
      targeting->CheckParryTiming(notification->notifier);
      break;
  }
  return true;
}

bool PostAiNotification(const AiNotification* notification) {
  WorldAiManImpl* man = WorldAiManImpl::GetInstance();
  return notification && man ? man->OfferNotification(*notification) : false;
}

// Unlike its siblings, this one drops the result, so the caller cannot tell whether the
// notification was taken.
void NotifyAi0(const ChrIns* chr) { Post(0, chr, 0); }
bool NotifyAi1(const ChrIns* chr) { return Post(1, chr, 0); }
bool NotifyAi2(const ChrIns* chr, tl_uint8 value) { return Post(2, chr, value); }
// The first flag goes to bit 1 and the second to bit 0; the type 3 case of DispatchNotification
// relies on this layout.
bool NotifyAi3(bool firstFlag, bool secondFlag, const ChrIns* chr) {
  return Post(3, chr, static_cast<tl_uint8>((secondFlag ? 0x01 : 0) | (firstFlag ? 0x02 : 0)));
}
bool NotifyAi4(const ChrIns* chr) { return Post(4, chr, 0); }
bool NotifyAi6(const ChrIns* chr) { return Post(6, chr, 0); }
bool NotifyAi7(const ChrIns* chr) { return Post(7, chr, 0); }

namespace {

// The characters' and bullets' sounds for the AI: into every block's registry.
void PostAiSoundToBlocks(tl_int32 key, tl_int32 handle, const tl_float32 position[4], tl_float32 scale,
                         tl_float32 rangeFactor, tl_float32 secondFactor) {
  if (WorldAiManImpl* man = WorldAiManImpl::GetInstance())
    man->AddSoundTarget(key, handle, position, scale, rangeFactor, secondFactor);
}

bool PostAiStimulusToBlocks(tl_int32 kind, const tl_float32 position[4], tl_int32 owner) {
  WorldAiManImpl* man = WorldAiManImpl::GetInstance();
  return man && man->AddSoundFromStateKind(kind, position, owner);
}

void OfferAiSoundsOfBlocks(AiSoundListenerBase& listener, tl_int8 type) {
  if (WorldAiManImpl* man = WorldAiManImpl::GetInstance()) man->CollectHeardSounds(&listener, type);
}

// The object actions an AI character's block offers it: the requested actions of the
// block AIs' object-action controllers, each with its reserving character and the place
// of its object.
class BlockObjActCandidateLinks : public ObjActCandidateLinks {
 public:
  // Areas here are block indices, so the same number selects the block's controller in the two
  // methods below.
  tl_int32 GetAreaCount() override {
    WorldAiManImpl* man = WorldAiManImpl::GetInstance();
    return man ? man->GetBlockCount() : 0;
  }
  // The returned pointer refers to list_ and holds only until the next call, which refills it for
  // whatever area is asked. Go by the count, not the pointer: a controller without requests gives
  // a count of 0 and a pointer that need not be null.
  const tl_int32* GetAreaObjActList(tl_int32 area, tl_int32* count) override {
    WorldAiManImpl* man = WorldAiManImpl::GetInstance();
    const ObjActCtrl* ctrl = man ? man->GetObjActCtrl(area) : nullptr;
    *count = 0;
    if (!ctrl) return nullptr;
    list_.clear();
    for (tl_int32 i = 0; i < ctrl->GetRequestCount(); ++i) list_.push_back(ctrl->GetRequest(i));
    *count = static_cast<tl_int32>(list_.size());
    return list_.data();
  }
  // Here i is a position in the list from GetAreaObjActList, not an object action's id: i = 2
  // reads the controller's third request. The controller is read afresh, so the index fits only
  // while its requests are unchanged. On false neither output has been written.
  bool GetObjAct(tl_int32 area, tl_int32 i, tl_int32* ownerHandle, tl_float32 position[4]) override {
    WorldAiManImpl* man = WorldAiManImpl::GetInstance();
    WorldObjActManImpl* acts = WorldObjActManImpl::GetInstance();
    const ObjActCtrl* ctrl = man ? man->GetObjActCtrl(area) : nullptr;
    ObjActInfo* record = ctrl && acts ? acts->GetObjActInfo(area, ctrl->GetRequest(i)) : nullptr;
    const ObjIns* obj = record ? record->GetObject() : nullptr;
    if (!obj) return false;
    const Mtx34& t = obj->GetPosRot();
    *ownerHandle = record->reservingChr;
    position[0] = t.m[0][3], position[1] = t.m[1][3], position[2] = t.m[2][3], position[3] = 1.0f;
    return true;
  }

 private:
  // One buffer serves every area and caller, which saves allocating a list for each query.
  std::vector<tl_int32> list_;
};
BlockObjActCandidateLinks g_candidateLinks;

}  // namespace

// The target bank is created before the remover and updater that look it up are installed. The
// candidate links and think hooks are handed over by address, so both objects must outlive the
// installation.
void InstallChrAiLinks() {
  TargetBankManImpl::Create();
  SetChrTargetingRemover(&RemoveFromTargetBank);
  SetAiTargetBankUpdater(&UpdateTargetBank);
  SetAiHostilityTable(&GetTeamHostilityTable());
  SetAiNoticePoster(&PostNotice);
  SetAiSoundPoster(&PostAiSoundToBlocks);
  SetAiStimulusPoster(&PostAiStimulusToBlocks);
  SetAiSoundOfferer(&OfferAiSoundsOfBlocks);
  InstallAiPlatoons();
  SetObjActCandidateLinks(&g_candidateLinks);
  SetChrAiThinkHooks(&g_hooks);
  InstallBulletTargeting();
}

// Every hook set here goes back to null before the target bank is destroyed, so no removal or
// update arrives through them during or after its teardown.
void ReleaseChrAiLinks() {
  ReleaseAiPlatoons();
  SetObjActCandidateLinks(nullptr);
  ReleaseBulletTargeting();
  SetAiTargetBankUpdater(nullptr);
  SetChrTargetingRemover(nullptr);
  SetAiNoticePoster(nullptr);
  SetAiSoundPoster(nullptr);
  SetAiStimulusPoster(nullptr);
  SetAiSoundOfferer(nullptr);
  SetChrAiThinkHooks(nullptr);
  SetAiHostilityTable(nullptr);
  TargetBankManImpl::Destroy();
}

}  // namespace NS_ZARN
