// The texture residency of map-part and object models: the texture packs a model's
// materials name are opened as file capsules when the model is asked for, watched until
// every one is loaded, and held until the model is released, when the capsule filed
// under each path is let go of again. The map parts' loader (MapTextureSet) takes the
// single-model form over the model's resource; the objects' resource holder the
// two-model form over the object binder.
//
// The model's material texture names and the file capsules are reached through
// PartTextureLinks (the base opens nothing; the program installs PartTextureFileLinks).
// Names are checked before any path is built (BuildPartTexturePath): a refused name
// opens nothing.
#pragma once

#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

// The texture path of a model's texture name: "maptpf:/work/m%02d/" with the area for map
// parts, "tpfbnd:/" otherwise, then the name and ".tpf". An empty name has no path (false);
// a name longer than 31 characters or holding "/", "\", ":" or ".." is refused with a
// trace (false).
bool BuildPartTexturePath(const char* name, bool mapFlag, tl_int32 area, std::string* out);

// What the residency reads and opens. The model of the two-model form (HasMaterialOverride,
// GetLodTextureNames) is what the objects' holder names (the object binder's capsule);
// that of the single-model form (GetResourceTextureNames) the map part's model resource.
class PartTextureLinks {
 public:
  virtual ~PartTextureLinks() {}
  // Whether any of the model's four material override slots is set.
  // Default: no rule sets a model's material override slots, so every model opens its
  // own textures.
  virtual bool HasMaterialOverride(const void* model) { return (void)model, false; }
  // The texture names of the materials of the model's four level-of-detail meshes.
  virtual void GetLodTextureNames(const void* model, std::vector<std::string>* out) { (void)model, out->clear(); }
  // The texture names of the material list of a model's resource, one per material
  // (empty names included).
  virtual void GetResourceTextureNames(const void* model, std::vector<std::string>* out) {
    (void)model, out->clear();
  }
  // Opens a file capsule for the path (null when none could be made).
  virtual void* OpenFileCapsule(const std::string& path) { return (void)path, nullptr; }
  // Whether the capsule has loaded (state 4).
  virtual bool IsCapsuleLoaded(void* capsule) { return (void)capsule, true; }
  // Releases the capsule filed under the path.
  virtual void ReleaseFileCapsule(const std::string& path) { (void)path; }
  // Every pack the model's residency asked for has landed (the two-model form's model
  // with `binder`): what its textures lack can be told now.
  virtual void TexturesLanded(const void* model, bool binder) { (void)model, (void)binder; }
};

PartTextureLinks& GetPartTextureLinks();
void SetPartTextureLinks(PartTextureLinks* links);

// One model's residency: the model, the optional second model (its textures come with
// it), the opened capsules, the area number and the map flag (map parts take their
// packs from the area's folder).
struct PartTextureRecord {
  const void* model = nullptr;
  const void* secondModel = nullptr;
  std::vector<void*> capsules;
  bool hasCapsules = false;  // the array exists (it may hold empty entries)
  tl_int32 area = 0;
  bool mapFlag = false;
};

// Releases what the record holds, links the models and, for a main model alone without
// material overrides, opens one capsule per unique texture name of its meshes.
void RequestPartTextures(const void* second, const void* model, PartTextureRecord* record);
// True without a model or without capsules; false while one is not loaded; otherwise the
// capsules are let go of and the answer is true.
bool ArePartTexturesLoaded(PartTextureRecord* record);
// Frees the capsule array, releases the capsules of the model's paths (a model without
// overrides) and clears the model links.
void ReleasePartTextures(PartTextureRecord* record);

// The same for a model whose material list comes from its resource: one entry per
// material, empty for an empty or refused name.
void RequestModelTextures(const void* model, PartTextureRecord* record);
bool AreModelTexturesLoaded(PartTextureRecord* record);
void ReleaseModelTextures(PartTextureRecord* record);

}  // namespace NS_ZARN
