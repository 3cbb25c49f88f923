// The online manager's debug page.
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Net/ZarnNetDb.h"
#include "Source/Net/ZarnNetManImp.h"

namespace NS_ZARN {

namespace {

// The number the title line shows as "Ver."; only DrawTitle reads it.
constexpr tl_int32 kVersion = 44;

const tl_wchar* Mark(bool on) { return on ? u"■" : u"□"; }

const tl_wchar* ChannelLabel(tl_int32 channel) { return channel == 7 ? u"体験版" : u"通常"; }

bool Decided(const DbgMenuInput& input) { return (input.flags & DbgMenuInput::kDecide) != 0; }

void UpdateTitle(ZarnNetManImp* m, const DbgMenuInput& input, tl_int32) {
  // Flips the permission that ControlSysStep turns into isEnabled, so the network step sees the
  // change on the manager's next Update.
  if (Decided(input)) m->isAllowed = !m->isAllowed;
  if (input.flags & DbgMenuInput::kIncrease) m->selectedChannel = static_cast<tl_uint8>((m->selectedChannel + 1) % 16);
  // Adding 15 modulo 16 steps back by one without going below zero: 7 gives 22 % 16 = 6, and 0
  // gives 15.
  if (input.flags & DbgMenuInput::kDecrease) m->selectedChannel = static_cast<tl_uint8>((m->selectedChannel + 15) % 16);
}

void DrawTitle(ZarnNetManImp* m, DbgMenuDraw& draw, tl_int32) {
  draw.PrintLineF(u"ＺＡＲＮネット【%s】 CH:%02d(%s) Ver.%d %s", m->isEnabled && m->isAllowed ? u"有効" : u"無効",
                  static_cast<tl_int32>(m->selectedChannel), ChannelLabel(m->selectedChannel), kVersion,
                  m->sawSignOut ? u"サインアウト済み" : u"");
}

void UpdateEvents(ZarnNetManImp* m, const DbgMenuInput& input, tl_int32) {
  if (!Decided(input)) return;
  // IsOnline answers false while sawSignOut or sawLanDisconnected is latched, so clearing them
  // here can let it answer true again. The user sign-in latches and the two status flags are not
  // touched.
  m->sawLanConnected = m->sawLanDisconnected = m->sawSignIn = m->sawSignOut = m->sawOnline = m->sawOffline = false;
}

void DrawEvents(ZarnNetManImp* m, DbgMenuDraw& draw, tl_int32) {
  draw.PrintLineF(u"%sLAN接続 %sLAN切断 %sサインイン %sサインアウト %sオンライン %sオフライン", Mark(m->sawLanConnected),
                  Mark(m->sawLanDisconnected), Mark(m->sawSignIn), Mark(m->sawSignOut), Mark(m->sawOnline),
                  Mark(m->sawOffline));
}

// Answers a reference so that one update and draw pair serves the four switches. The case order
// must match kLabels in DrawSwitch, and an index past 2 lands on localSignIn.
bool& Switch(ZarnNetManImp* m, tl_int32 which) {
  switch (which) {
    case 0: return m->forceLanDisconnect;
    case 1: return m->forceSignOut;
    case 2: return m->overrideLinkState;
    default: return m->localSignIn;
  }
}

void UpdateSwitch(ZarnNetManImp* m, const DbgMenuInput& input, tl_int32 which) {
  // UpdateNetworkEvents consumes the first three switches, so their marks drop back after one
  // frame; localSignIn stays until it is toggled or SetLocalSignIn changes it.
  if (Decided(input)) Switch(m, which) = !Switch(m, which);
}

void DrawSwitch(ZarnNetManImp* m, DbgMenuDraw& draw, tl_int32 which) {
  static const tl_wchar* const kLabels[4] = {u"LAN切断", u"サインアウト", u"リンク状態上書き", u"ローカルサインイン"};
  draw.PrintLineF(u"%s%s", Mark(Switch(m, which)), kLabels[which]);
}

void DrawFigures(ZarnNetManImp* m, DbgMenuDraw& draw, tl_int32) {
  draw.PrintLineF(u"リンク状態:%d 接続:%d 大使:%d スキップ:%d 接続マップ:%d", m->linkState, m->activeConnectionCount,
                  m->ambassadorConnectionCount, m->nodeConnectSkipCount, m->connectMapUidCount);
}

}  // namespace

// Kept outside the unnamed namespace because ZarnNetManImp.cpp declares it and calls it from
// Finalize.
void RemoveDebugPage(DbgMenuNode*& page) { DbgMenuRemoveOwned(page); }

void ZarnNetManImp::BuildDebugPage(DbgMenuNode* root) {
  // An existing page makes a repeated call do nothing, so the items are never added twice.
  if (!root || debugPage_) return;
  debugPage_ = AddDbgMenuStaticLabelNode(root, u"ZarnNet");
  if (!debugPage_) return;
  AddDbgMenuCallbackItem<ZarnNetManImp>(debugPage_, this, &UpdateTitle, &DrawTitle, 0);
  AddDbgMenuCallbackItem<ZarnNetManImp>(debugPage_, this, &UpdateEvents, &DrawEvents, 0);
  for (tl_int32 i = 0; i < 4; ++i) AddDbgMenuCallbackItem<ZarnNetManImp>(debugPage_, this, &UpdateSwitch, &DrawSwitch, i);
  AddDbgMenuCallbackItem<ZarnNetManImp>(debugPage_, this, nullptr, &DrawFigures, 0);
  for (ZarnNetDb* db : dbs_) {
    // The databases hang their pages below this one, which is why Finalize deletes them before it
    // removes the manager's page.
    if (db) db->BuildDebugPage(debugPage_);
  }
}

}  // namespace NS_ZARN
