/*
 * Keeps the three backend pointers and the sound-off switch as globals behind plain accessors. A
 * setter only replaces the pointer and deletes nothing, so the backend's owner must set null
 * before destroying it.
 */
#include "Source/Field/WorldFeatureSeams.h"

namespace NS_ZARN {

namespace {
WorldSfxBackend* g_sfx = nullptr;
WorldSoundBackend* g_sound = nullptr;
WorldPointLightBackend* g_lights = nullptr;
bool g_soundOff = false;
}  // namespace

WorldSfxBackend* GetWorldSfxBackend() { return g_sfx; }
void SetWorldSfxBackend(WorldSfxBackend* backend) { g_sfx = backend; }
WorldSoundBackend* GetWorldSoundBackend() { return g_sound; }
void SetWorldSoundBackend(WorldSoundBackend* backend) { g_sound = backend; }
bool IsGameSoundOff() { return g_soundOff; }
void SetGameSoundOff(bool off) { g_soundOff = off; }
WorldPointLightBackend* GetWorldPointLightBackend() { return g_lights; }
void SetWorldPointLightBackend(WorldPointLightBackend* backend) { g_lights = backend; }

}  // namespace NS_ZARN
