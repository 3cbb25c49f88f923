/*
 * Keeps one process-wide pointer for each link family and hands it back unchanged. All start null,
 * so a caller tests what a getter returns before using it. Nothing here locks or takes ownership.
 */
#include "Source/Event/TalkLinks.h"

namespace NS_ZARN {

namespace {
TalkMenuLink* g_menu = nullptr;
TalkManagerLink* g_talkManager = nullptr;
TalkWorldLink* g_world = nullptr;
TalkFlagLink* g_flags = nullptr;
TalkPlayerDataLink* g_playerData = nullptr;
TalkEventLink* g_event = nullptr;
TalkGameLink* g_game = nullptr;
TalkInsLink* g_talkIns = nullptr;
}  // namespace

namespace TalkLinks {
// Replaces whatever was installed before, and null withdraws the family. An owner has to withdraw
// its link before destroying it, since the getter would go on returning the old address.
void SetMenu(TalkMenuLink* link) { g_menu = link; }
void SetTalkManager(TalkManagerLink* link) { g_talkManager = link; }
void SetWorld(TalkWorldLink* link) { g_world = link; }
void SetFlags(TalkFlagLink* link) { g_flags = link; }
void SetPlayerData(TalkPlayerDataLink* link) { g_playerData = link; }
void SetEvent(TalkEventLink* link) { g_event = link; }
void SetGame(TalkGameLink* link) { g_game = link; }
TalkMenuLink* GetMenu() { return g_menu; }
TalkManagerLink* GetTalkManager() { return g_talkManager; }
TalkWorldLink* GetWorld() { return g_world; }
TalkFlagLink* GetFlags() { return g_flags; }
TalkPlayerDataLink* GetPlayerData() { return g_playerData; }
TalkEventLink* GetEvent() { return g_event; }
TalkGameLink* GetGame() { return g_game; }
void SetTalkIns(TalkInsLink* link) { g_talkIns = link; }
TalkInsLink* GetTalkIns() { return g_talkIns; }
}  // namespace TalkLinks

}  // namespace NS_ZARN
