// What the map parts ask of the engine, answered by the engine's own services: model
// files through the file manager (a FlverFileCap per model), the model resource the model capsule completed with, the
// block scene's commands 56 and 57 through the graphics system's command writer, the
// boolean system properties, the game manager's map-part switches, and the export text
// written as a file through the file devices. The game installs it with SetWorldMapPartBackend once the file manager and the
// graphics system run. Main thread.
//
// PartTextureFileLinks is the model texture residency over the same file manager, for the
// map parts' and the objects' texture packs.
#pragma once

#include <map>
#include <string>

#include "Source/Field/PartTextures.h"
#include "Source/Field/WorldMapMan.h"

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
  tl_int32 GetFileState(void* file) override;
  // The FlverResCap a model capsule completed with, or null.
  const void* GetModelResource(void* file) override;
  // The capsule resource's model data.
  const FlverModel* GetModelData(const void* model) override;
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

// The texture residency over the file manager: a texture pack is a TpfFileCap on load
// queue 3 filed under its path, loaded once complete (a missing pack completes without
// bytes and is not waited for); released by finding the capsule filed under the path. The
// single-model form reads the names a map part's model resource (FlverResCap) lists; the
// two-model form is given an object binder's capsule (ObjbndFileCap) and reads the names
// its models list that none of its own texture packs holds. Without a file manager nothing
// is opened. Counts what it opened and released, and the references it holds per path.
// Main thread.
class PartTextureFileLinks : public PartTextureLinks {
 public:
  void GetLodTextureNames(const void* model, std::vector<std::string>* out) override;
  void GetResourceTextureNames(const void* model, std::vector<std::string>* out) override;
  void* OpenFileCapsule(const std::string& path) override;
  bool IsCapsuleLoaded(void* capsule) override;
  void ReleaseFileCapsule(const std::string& path) override;
  // The model manager looks at the landed model (each model of an object binder) once.
  void TexturesLanded(const void* model, bool binder) override;

  tl_int32 GetOpened() const { return opened_; }
  tl_int32 GetReleased() const { return released_; }
  // The paths it holds references on, with their counts.
  const std::map<std::string, tl_int32>& GetHeld() const { return held_; }

 private:
  tl_int32 opened_ = 0;
  tl_int32 released_ = 0;
  std::map<std::string, tl_int32> held_;
};

// The program's residency links (installed before the program entry).
PartTextureFileLinks& GetPartTextureFileLinks();

}  // namespace NS_ZARN
