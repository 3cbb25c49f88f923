// What the map parts ask of the engine, answered by the engine's own services: model
// and texture files through the file manager (a FlverFileCap per model, a TpfFileCap per
// texture on load queue 3), the model resource the model capsule completed with, the
// block scene's commands 56 and 57 through the graphics system's command writer, the
// boolean system properties, the game manager's map-part switches, and the export text
// written as a file through the file devices. The game installs it with SetWorldMapPartBackend once the file manager and the
// graphics system run. Main thread.
#pragma once

#include "Source/Game/Field/WorldMapMan.h"

namespace TLHG {
class HGSystem;
}

namespace NS_ZARN {

// Writes the whole text to the virtual path through the file devices, or leaves no file
// behind; false for an empty path or a failed write.
bool WriteWholeTextFile(const char* path, const std::string& text);

class WorldMapPartFileBackend : public WorldMapPartBackend {
 public:
  // Commands go to the system's writer (none: they are dropped).
  explicit WorldMapPartFileBackend(TLHG::HGSystem* system) : system_(system) {}

  void* LoadModelFile(const char* path) override;
  void* LoadTextureFile(const char* path) override;
  tl_int32 GetFileState(void* file) override;
  // The FlverResCap a model capsule completed with, or null.
  const void* GetModelResource(void* file) override;
  // The capsule resource's model data.
  const FlverModel* GetModelData(const void* model) override;
  // The texture names the model's file lists (base names), from the model capsule that
  // GetModelResource answered; none for a capsule without a model.
  std::vector<std::string> GetModelTextureNames(const void* model) override;
  void ReleaseFile(void* file) override;
  bool IsFileHeld(const char* path) override;
  void PushCmd56(tl_uint32 target, tl_uint32 payload) override;
  void PushCmd57(tl_uint32 target, tl_uint32 payload) override;
  bool GetPropertyBool(const char* key) override;
  // The game manager's map-part switch or break-capture mode, and its hiding value (off
  // and 0 without a game manager).
  bool IsMapPartCreationOff() override;
  tl_int8 GetMapPartHiding() override;
  // Writes the whole text or leaves no file behind.
  bool WriteTextFile(const char* path, const std::string& text) override;

 private:
  TLHG::HGSystem* system_;
};

}  // namespace NS_ZARN
