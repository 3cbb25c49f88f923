#include "Source/Sys/GameMan/GameSessionGate.h"

namespace NS_ZARN {

namespace {
GameSessionGate* g_sessionGate = nullptr;
}  // namespace

GameSessionGate* GetGameSessionGate() { return g_sessionGate; }
void SetGameSessionGate(GameSessionGate* gate) { g_sessionGate = gate; }

}  // namespace NS_ZARN

#include "Source/Sys/GameMan/GameOnlineGate.h"

namespace NS_ZARN {

namespace {
GameOnlineGate* g_onlineGate = nullptr;
}  // namespace

GameOnlineGate* GetGameOnlineGate() { return g_onlineGate; }
void SetGameOnlineGate(GameOnlineGate* gate) { g_onlineGate = gate; }

}  // namespace NS_ZARN
