/*
 * Stores the session gate that callers look up.
 */
#include "Source/Sys/GameMan/GameSessionGate.h"

namespace NS_ZARN {

namespace {
GameSessionGate* g_sessionGate = nullptr;
}  // namespace

GameSessionGate* GetGameSessionGate() { return g_sessionGate; }
// Replaces the pointer without deleting the old gate.
void SetGameSessionGate(GameSessionGate* gate) { g_sessionGate = gate; }

}  // namespace NS_ZARN
