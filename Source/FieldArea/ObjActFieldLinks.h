// The object actions' links while a field runs: the characters (and their network ids)
// through the world character manager and ChrIns, special effects through the
// characters' lists, event flags through the store, the menu-state flags through the menu
// layer's hooks, the failure notice as a general dialog, the executed action into the
// event manager's record, the finished object action to the reserving character's AI
// think. The session keeps the base's answer (the installed session gate).
#pragma once

#include "Source/Field/ObjActLinks.h"

namespace NS_ZARN {

class ObjActFieldLinks : public ObjActLinks {
 public:
  FieldInsBase* GetFocusChr() override;
  FieldInsBase* GetChrByHandle(tl_int32 handle) override;
  tl_int32 GetChrBlockIndex(FieldInsBase* chr) override;
  bool GetChrPosition(FieldInsBase* chr, Vec4* out) override;
  bool GetChrFrame(FieldInsBase* chr, Mtx34* out) override;
  bool IsPlayerType(FieldInsBase* chr) override;
  bool IsLocalPlayer(FieldInsBase* chr) override;
  void PlaceChr(FieldInsBase* chr, const Vec4& position, const Vec4& angles) override;
  void WarpChr(FieldInsBase* chr, const Vec4& position) override;
  bool IsPlayingEventAnimation(FieldInsBase* chr) override;
  void PlayEventAnimation(FieldInsBase* chr, tl_int32 animId) override;
  tl_int32 GetChrNetworkId(FieldInsBase* chr) override;
  FieldInsBase* ResolveChrNetworkId(tl_int32 id) override;
  bool SpecialEffectRowExists(tl_int32 effectId) override;
  bool HasSpecialEffect(FieldInsBase* chr, tl_int32 effectId) override;
  // The local player's inventory holds the goods (an entry of the goods category).
  bool HoldsGoods(tl_int32 goodsId) override;
  // The action-button manager's object-action prompt (kind 8, any situation, no flag).
  bool RequestActionButton(tl_int32 textId) override;
  // The event manager's executed-action record: status 0 and the kick event id, read by
  // the event files' object-action test until the manager's update ends.
  void PostObjActExecuted(tl_int32 eventId) override;
  tl_uint32 GetMenuStateFlags() override;
  // The general message dialog of type 7 with the text and the buttons 1 and 2, through
  // the menu layer's dialog hooks (nothing without them).
  void RequestFailureDialog(tl_int32 textId) override;
  // The reserving character's AI think learns that its object action finished.
  void NotifyObjActFinished(tl_int32 chrHandle) override;
  // The world navigation mesh manager sets (clear false) or clears the flags on the node
  // banks of the entity id.
  tl_int32 FindNavNodesAtPosition(tl_uint32 mapId, const Vec4& position, tl_int32* out, tl_int32 capacity) override;
  bool SetNavNodeFlags(tl_uint32 mapId, tl_int32 nodeId, tl_uint32 flags, bool clear) override;
};

// The program's links, installed while the object action manager exists.
ObjActFieldLinks& GetObjActFieldLinks();

}  // namespace NS_ZARN
