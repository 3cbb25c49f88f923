// The in-world step's end of play, in-game saving and loading, network-error events,
// frame-rate watch and the status tags of the menus: the routines the frame update
// calls near its end.
#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Task/FlowDialog.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/MoveMapLinks.h"
#include "Source/Task/MoveMapShared.h"
#include "Source/Task/MoveMapStep.h"

namespace NS_ZARN {

namespace {

constexpr tl_int32 kNoSpace = 7;
constexpr tl_int32 kStorageLost = 8;
// The in-play notices of a save that failed: the title's "not enough free space" notice,
// and the save-failed notice, as the in-play box with one button ("OK", 3).
constexpr tl_int32 kNoSpaceMessage = 45100;
constexpr tl_int32 kSaveFailedMessage = 45110;
constexpr tl_int32 kOkCaption = 3;
constexpr tl_int32 kInPlayNoticeType = 7;
constexpr tl_int32 kReturnTitleFlag = 4047;
constexpr tl_int32 kEndingFlagA = 20;
constexpr tl_int32 kEndingFlagB = 21;
constexpr tl_int32 kEndingMapId = 0x12010000;
constexpr tl_int32 kEndingPlaceName = 1810;
constexpr tl_int32 kFailedBlockLimit = 3;
constexpr tl_float32 kEndFadeTime = 0.5f;

// The covenant's rank from its counter: covenants 3 to 9 only.
tl_int32 CovenantRank(tl_int32 covenant, tl_int32 counter) {
  if (covenant < 3 || covenant > 9) return 0;
  if (counter >= 80) return 3;
  if (counter >= 30) return 2;
  if (counter >= 10) return 1;
  return 0;
}

// A tracked number is written only when its value record exists and holds another value
// or is not tracked yet; the record then takes the value and the mark.
void WriteTracked(MoveMapLinks& links, tl_int32 tag, tl_float32 value, bool asFloat) {
  tl_float32 held = 0.0f;
  bool tracked = false;
  if (!links.GetValueRecord(tag, &held, &tracked)) return;
  if (tracked && held == value) return;
  if (asFloat) {
    links.SetTagFloat(tag, value);
  } else {
    links.SetTagInt(tag, static_cast<tl_int32>(value));
  }
  links.SetValueRecord(tag, value);
}

}  // namespace

// ---- the frame-rate watch

void FrameRateWatch::Update(tl_int64 now, tl_int64 frequency, bool counted) {
  if (hasLast_ && counted) Feed(now - lastTime_, 1.0f, frequency);
  lastTime_ = now;
  hasLast_ = true;
}

void FrameRateWatch::Feed(tl_int64 ticks, tl_float32 weight, tl_int64 frequency) {
  if (frequency <= 0 || ticks <= 0) return;
  for (;;) {
    if (!buckets_ || buckets_->ticks >= frequency) {
      Bucket* bucket = new (TLGetDefaultHeap()) Bucket{buckets_, 0, 0.0f};
      if (!bucket) return;
      buckets_ = bucket;
    }
    buckets_->ticks += ticks;
    if (buckets_->ticks <= frequency) {
      buckets_->frames += weight;
      return;
    }
    // The part of this frame beyond the second goes to the next bucket.
    const tl_int64 excess = buckets_->ticks - frequency;
    const tl_int64 q = excess * 1000 / ticks;
    const tl_float32 carried = static_cast<tl_float32>(q) * weight / 1000.0f;
    buckets_->frames += weight - carried;
    buckets_->ticks = frequency;
    tl_float32 sum = 0.0f;
    tl_int32 count = 0;
    for (Bucket* bucket = buckets_; bucket; bucket = bucket->next) {
      sum += bucket->frames;
      if (++count == kBucketCount) {
        for (Bucket* dropped = bucket->next; dropped;) {
          Bucket* next = dropped->next;
          TLDelete(dropped);
          dropped = next;
        }
        bucket->next = nullptr;
        break;
      }
    }
    if (count == kBucketCount) {
      average_ = sum / static_cast<tl_float32>(kBucketCount);
      if (average_ <= kLowAverage) low_ = 1;
    }
    ticks = excess;
    weight = carried;
  }
}

void FrameRateWatch::Clear() {
  while (buckets_) {
    Bucket* next = buckets_->next;
    TLDelete(buckets_);
    buckets_ = next;
  }
}

tl_int32 FrameRateWatch::GetBucketCount() const {
  tl_int32 count = 0;
  for (const Bucket* bucket = buckets_; bucket; bucket = bucket->next) ++count;
  return count;
}

// ---- saving and loading in play

void MoveMapStep::PollSaveLoad() {
  GameMan* game = GameMan::GetInstance();
  if (!game) return;
  MoveMapLinks& links = WorldLinks();
  GameFlowLinks& flow = FlowLinks();
  // A save in play that failed is said once, as soon as no dialog is up, until a later save
  // works; the lost storage has its own road back to the title.
  if (game->playSaveFailure != 0 && !game->playSaveFailureShown && !finishing_ && !IsFlowDialogUp()) {
    if (game->playSaveFailure == kNoSpace) {
      ShowFlowMessage(kNoSpaceMessage, kOkCaption, 0, kInPlayNoticeType);
    } else {
      ShowFlowMessage(kSaveFailedMessage, kOkCaption, 0, kInPlayNoticeType);
    }
    game->playSaveFailureShown = 1;
  }
  if (game->saveLoadState == 1) {
    const tl_int32 status = game->PollSaveDefault();
    flow.SetMenuState(139, 0);
    if (status == 1 && !finishing_) flow.SetMenuState(139, 1);
    if (status != 1) game->NotePlaySaveResult(status);
    if (status == kStorageLost) {
      // The storage is gone: back to the title through the event script.
      if (!links.GetEventFlag(kReturnTitleFlag) && links.HasEventProxy()) {
        links.ResetPlayerHidden();
        // The event hook registers only while leaving is not yet under way; it raises the
        // flag itself.
        links.RunReturnTitleWait();
        links.SetEventFlag(kReturnTitleFlag, true);
      }
      game->returnToTitleRequested = 1;
      game->saveSlotIndex = -1;
    }
    return;
  }
  if (game->saveLoadState != 2) return;
  const tl_int32 status = game->PollLoad(0, 0);
  flow.SetMenuState(139, 0);
  if (status != 0) return;
  const tl_int32 slot = inGameLoadSlot_;
  void* buffer = TLGetDefaultHeap()->Allocate(GameMan::kSlotImageSize);
  if (!buffer) {
    // Collected but not applied.
    game->saveLoadState = 0;
  } else {
    if (game->FinishSaveLoadJob(buffer)) {
      game->mapUid = links.GetSlotMapId(slot);
      game->startEntityId = -1;
      game->warpRequested = 1;
      game->saveSlotIndex = slot;
      game->tutorial = movemap::AreaNumberOf(game->mapUid) == 8 ? 1 : 0;
      game->DeserializeSaveSlot(buffer);
      links.TakePlayTimeFromImage(buffer);
      links.DropMemberRecords();
    }
    TLGetDefaultHeap()->Free(buffer);
  }
  inGameLoadSlot_ = -1;
  links.ClearEventLoadPending();
}

void MoveMapStep::ServiceSaveRequests() {
  GameMan* game = GameMan::GetInstance();
  if (!game || game->saveLoadState != 0) return;
  if (!game->profileSaveRequested && !game->optionSaveRequested) return;
  if (game->profileSaveRequested) {
    game->RequestSlotSave(-1, 0, 0);
  } else {
    game->RequestOptionSave(0, game->optionSaveArg);
  }
  saveTimer_ = 0.0f;
}

// ---- the end of play

void MoveMapStep::CheckEndOfPlay() {
  GameMan* game = GameMan::GetInstance();
  if (!game) return;
  MoveMapLinks& links = WorldLinks();
  GameFlowLinks& flow = FlowLinks();

  // 1: the ending flags.
  const bool endingA = links.GetEventFlag(kEndingFlagA);
  const bool endingB = links.GetEventFlag(kEndingFlagB);
  if ((endingA || endingB) && !debugStart_) {
    game->endingRequested = 1;
    links.SetEnding(endingB ? 2 : 1);
    links.ClearBloodStains();
    game->resumeMapUid = kEndingMapId;
    game->resumePos = {0.0f, 0.0f, 0.0f, 0.0f};
    game->resumeDir = {0.0f, 0.0f, 0.0f, 0.0f};
    game->hasResume = 1;
    game->oneShotFlag = 1;
    links.SetPlaceNameId(kEndingPlaceName);
    if (links.HasGameData()) links.RemoveCycleItems();
    links.ClearFlagsForNewCycle();
    links.ResetAreaChangeRecord();
    game->SaveRequest(1);
  }
  if (links.IsEventFlagManReady()) {
    links.SetEventFlag(kEndingFlagA, false);
    links.SetEventFlag(kEndingFlagB, false);
  }

  // The next stage the event scripts ask for (the return to the return point after a
  // death or a session's end) is a map change to the destination they have set.
  if (game->nextStageRequested) {
    game->nextStageRequested = 0;
    game->warpRequested = 1;
  }

  // 2: the end triggers; a return-to-title request word is used up here.
  bool end = false;
  if (game->debugSwitch[10] && links.IsWorldObjectEndRequested()) end = true;
  if (flow.GetSessionVisitPhase() == movemap::kGuestVisitPhase &&
      (links.GetSessionState() == movemap::kSessionClient || links.PartyHoldsGuestRole())) {
    end = true;
  }
  const bool titleRequest = links.GetRequestWord() == 2;
  if (titleRequest) {
    links.SetRequestWord(0);
    end = true;
  }
  const bool quitToTitle = flow.GetMenuState(135) != 0;
  if (quitToTitle || game->warpRequested || game->endingRequested) end = true;
  flow.SetMenuState(250, end ? 1 : 0);
  if (end) {
    // 3: sound and screen go out.
    if (!finishing_) {
      flow.SetSoundMasterAndFade(0.0f, kEndFadeTime);
      if (game->endingRequested) {
        flow.SetFadeLayerColour(5, kFlowOpaqueBlack);
      } else {
        flow.RequestFade(2, kFlowOpaqueBlack, kEndFadeTime);
        flow.StartLoadingScreen(0);
      }
    }
    // 4: how play ends.
    if (quitToTitle || game->endingRequested) {
      returnToTitle_ = 1;
      if (!game->profileSaveRequested && !game->optionSaveRequested && game->profileLoadRequestIndex == -1) {
        finishing_ = 1;
        flow.SetMenuState(135, 0);
      }
    } else if (!finishing_) {
      const bool keepStates = titleRequest || game->summoned || game->HasSpecialStart() || game->startAtKeptPos;
      game->discardWorldStates = (game->startAtReturnPoint || !keepStates) ? 1 : 0;
      game->SaveRequestProfile();
      finishing_ = 1;
    }
    // 5
    if (firstFadePending_) {
      firstFadePending_ = 0;
      links.ClearEventMessagePending();
    }
  }

  // 6: completion once the fade has run and nothing is left to save.
  if (!finishing_ || flow.GetFadeRemaining(2) > 0.0f || game->saveLoadState != 0 || game->profileSaveRequested ||
      game->optionSaveRequested) {
    return;
  }
  if (game->warpRequested) {
    game->warpRequested = 0;
  } else {
    links.SetRequestWord(0);
  }
  if (netTestTask_) links.FinishWorldStep(netTestTask_->GetTask());
  if (cutsceneTask_) links.FinishWorldStep(cutsceneTask_->GetTask());
  if (!links.IsSoundKept()) links.StopAllSound();
  if (fieldArea_) links.ClearAllEffects();
  links.ClearGameScene();
  state_ = kShutdownState;
  stateCounter_ = 0;
}

// ---- the network watch

void MoveMapStep::CheckNetworkErrors(bool inCutscene, bool menuBlocking) {
  MoveMapLinks& links = WorldLinks();
  if (!links.HasMenuMan() || !links.HasEventMan()) return;
  GameMan* game = GameMan::GetInstance();
  if (!game || !game->networkWatch) return;
  if (!inCutscene && !menuBlocking && links.GetRequestWord() != 2) {
    bool lanCut = false, signOut = false, partyChat = false;
    links.GetOnlineErrors(&lanCut, &signOut, &partyChat);
    const bool low = fpsWatch_.IsLow();
    if (!lanCut && !signOut && !partyChat && !low) links.SetMultiplayerByte(links.IsInMultiplay());
    if (forcedLanCut || (lanCut && game->onlineMode)) {
      links.CallEventFunction("OnLanCutError");
      forcedLanCut = false;
    } else if (forcedSignInChange || (signOut && !ignoreNetErrorsAsClient)) {
      links.CallEventFunction("OnNpServerSignOut");
      forcedSignInChange = false;
    } else if (forcedPartyChatError || partyChat) {
      links.CallEventFunction("OnPartyChatError");
      forcedPartyChatError = false;
    } else if (low) {
      // The low flag stays set: the event repeats on every later check.
      links.CallEventFunction("OnFpsDisconnection");
      game->fpsDisconnected = 1;
    }
    if (links.GetFailedBlockCount() >= kFailedBlockLimit) links.CallEventFunction("OnFailedGetBlockNum");
  }
  if (forcedIoError || links.HasFileIoError()) {
    if (links.HasEventProxy()) {
      links.ResetPlayerHidden();
      links.SetEventFlag(kReturnTitleFlag, true);
      links.SetProxyReturning();
      links.SetRequestWord(2);
    }
    forcedIoError = false;
  }
}

void MoveMapStep::UpdateFrameRateWatch(bool inCutscene, bool menuBlocking) {
  MoveMapLinks& links = WorldLinks();
  const tl_int64 now = links.GetCounter();
  fpsWatch_.Update(now, links.GetCounterFrequency(), !inCutscene && !menuBlocking);
}

// ---- the status tags

void MoveMapStep::RefreshPlayerStatusTags() {
  MoveMapLinks& links = WorldLinks();
  const bool ranking = FlowLinks().GetMenuState(47) != 0 || links.HasRankingDialog();
  PlayerStatusValues values;
  if (!links.GetPlayerStatus(ranking, &values)) return;
  links.SetTagText(5, values.name ? values.name : u"");
  const tl_int32 rank = CovenantRank(values.covenant, values.covenantCounter);
  links.SetTagText(7, links.GetMenuCommonText(105100 + values.covenant + 10 * rank));
  for (tl_int32 i = 0; i < 11; ++i) links.SetTagNumber(8 + i, values.attributes[i]);
  static const tl_int32 kSlotTags[4] = {25, 26, 27, 29};
  for (tl_int32 i = 0; i < 4; ++i) links.SetTagNumber(kSlotTags[i], values.slotWords[i]);
  WriteTracked(links, 28, static_cast<tl_float32>(values.trackedWords[0]), false);
  WriteTracked(links, 30, static_cast<tl_float32>(values.trackedWords[1]), false);
  WriteTracked(links, 33, values.trackedFloat, true);
  static const tl_int32 kFurtherTags[16] = {34, 35, 36, 37, 38, 40, 41, 42, 43, 45, 47, 49, 50, 51, 52, 53};
  for (tl_int32 i = 0; i < 16; ++i) WriteTracked(links, kFurtherTags[i], static_cast<tl_float32>(values.furtherWords[i]), false);
  links.SetTagNumber(56, values.word56);
  for (tl_int32 i = 0; i < 5; ++i) {
    tl_int32 itemId = -1;
    if (values.itemIds[i] != -1) {
      const tl_uint32 category = values.itemCategories[i] >= 0xF0000000u ? 15u : values.itemCategories[i] >> 28;
      itemId = static_cast<tl_int32>((category << 28) | (static_cast<tl_uint32>(values.itemIds[i]) & 0x0FFFFFFFu));
    }
    links.SetTagText(105 + i, links.GetItemNameText(itemId));
    links.SetTagNumber(110 + i, values.itemIds[i] != -1 ? values.itemThirdWords[i] : 0);
    links.SetTagText(115 + i, links.GetItemInfoText(itemId));
  }
}

}  // namespace NS_ZARN
