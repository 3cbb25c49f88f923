/*
 * Turns a model's material texture names into pack paths, opens a capsule for each and reports
 * when all have landed. Two parallel sets of functions share one record type: one reads
 * level-of-detail names and removes duplicates, the other keeps one entry per material. A request
 * first releases what the record held, polling frees the capsule array once everything is loaded,
 * and release works from paths built anew, not from stored pointers. The model, area and map flag
 * must therefore stay as they were between request and release.
 */
#include "Source/Field/PartTextures.h"

#include <cstdio>
#include <cstring>
#include <set>

#include "ClassLibrary/Core/System/TLTrace.h"

namespace NS_ZARN {

namespace {

PartTextureLinks g_textureLinksBase;
PartTextureLinks* g_textureLinks = nullptr;

// The unique paths of the model's level-of-detail texture names, in name order.
std::vector<std::string> LodPaths(const PartTextureRecord& record) {
  std::vector<std::string> names;
  GetPartTextureLinks().GetLodTextureNames(record.model, &names);
  // The set makes request and release agree: a pack named by two materials is opened once and let
  // go of once.
  const std::set<std::string> unique(names.begin(), names.end());
  std::vector<std::string> paths;
  for (const std::string& name : unique) {
    std::string path;
    if (BuildPartTexturePath(name.c_str(), record.mapFlag, record.area, &path)) paths.push_back(path);
  }
  return paths;
}

// The paths of the resource's material list, one per material ("" for none).
std::vector<std::string> ResourcePaths(const PartTextureRecord& record) {
  std::vector<std::string> names;
  GetPartTextureLinks().GetResourceTextureNames(record.model, &names);
  std::vector<std::string> paths;
  for (const std::string& name : names) {
    std::string path;
    // Duplicates are kept here, so a pack named by three materials is opened three times and
    // ReleaseModelTextures releases it three times.
    paths.push_back(BuildPartTexturePath(name.c_str(), record.mapFlag, record.area, &path) ? path : std::string());
  }
  return paths;
}

void FreeArray(PartTextureRecord* record) {
  record->capsules.clear();
  record->capsules.shrink_to_fit();
  record->hasCapsules = false;
}

// Null capsules count as loaded, so a pack that could not be opened never blocks the model.
// Success also frees the array, which makes later calls return true without asking the capsules
// again.
bool AllLoaded(PartTextureRecord* record) {
  if (!record->model || !record->hasCapsules) return true;
  PartTextureLinks& links = GetPartTextureLinks();
  for (void* capsule : record->capsules)
    if (capsule && !links.IsCapsuleLoaded(capsule)) return false;
  FreeArray(record);
  return true;
}

}  // namespace

bool BuildPartTexturePath(const char* name, bool mapFlag, tl_int32 area, std::string* out) {
  const size_t length = name ? std::strlen(name) : 0;
  if (length == 0) return false;  // an empty name has no texture
  // The name becomes part of a path, so separators, a device colon and parent steps are refused
  // before anything is joined.
  const bool bad = length > 31 || std::strpbrk(name, "/\\:") != nullptr || std::strstr(name, "..");
  if (bad) {
    TLTrace("texture residency: the model's texture name \"%s\" is refused", name ? name : "");
    return false;
  }
  char prefix[32];
  // For area 3 and the name "wall" the path becomes "maptpf:/work/m03/wall.tpf".
  if (mapFlag) std::snprintf(prefix, sizeof prefix, "maptpf:/work/m%02d/", area);
  else std::snprintf(prefix, sizeof prefix, "tpfbnd:/");
  *out = std::string(prefix) + name + ".tpf";
  return true;
}

PartTextureLinks& GetPartTextureLinks() { return g_textureLinks ? *g_textureLinks : g_textureLinksBase; }
void SetPartTextureLinks(PartTextureLinks* links) { g_textureLinks = links; }

void RequestPartTextures(const void* second, const void* model, PartTextureRecord* record) {
  if (!record) return;
  // This has to come before the new models are stored, because the release finds its paths through
  // the record's old model and then clears both links.
  ReleasePartTextures(record);
  record->model = model;
  record->secondModel = second;
  PartTextureLinks& links = GetPartTextureLinks();
  // Returning here leaves hasCapsules false, which the polling treats as loaded, so such a model
  // does not wait.
  if (!model || second || links.HasMaterialOverride(model)) return;
  record->hasCapsules = true;
  for (const std::string& path : LodPaths(*record)) record->capsules.push_back(links.OpenFileCapsule(path));
}

bool ArePartTexturesLoaded(PartTextureRecord* record) {
  if (!record) return true;
  const void* model = record->model;
  if (!AllLoaded(record)) return false;
  if (model) GetPartTextureLinks().TexturesLanded(model, true);
  return true;
}

void ReleasePartTextures(PartTextureRecord* record) {
  if (!record) return;
  FreeArray(record);
  PartTextureLinks& links = GetPartTextureLinks();
  // The same three conditions as in the request, so paths that were never opened are not released.
  // The model must still be readable here, since its texture names are read again.
  if (record->model && !record->secondModel && !links.HasMaterialOverride(record->model))
    for (const std::string& path : LodPaths(*record)) links.ReleaseFileCapsule(path);
  record->model = nullptr;
  record->secondModel = nullptr;
}

void RequestModelTextures(const void* model, PartTextureRecord* record) {
  if (!record) return;
  ReleaseModelTextures(record);
  record->model = model;
  if (!model) return;
  PartTextureLinks& links = GetPartTextureLinks();
  // Unlike the two-model form, this one does not look at material overrides.
  record->hasCapsules = true;
  for (const std::string& path : ResourcePaths(*record))
    record->capsules.push_back(path.empty() ? nullptr : links.OpenFileCapsule(path));
}

bool AreModelTexturesLoaded(PartTextureRecord* record) {
  if (!record) return true;
  const void* model = record->model;
  if (!AllLoaded(record)) return false;
  if (model) GetPartTextureLinks().TexturesLanded(model, false);
  return true;
}

void ReleaseModelTextures(PartTextureRecord* record) {
  if (!record) return;
  FreeArray(record);
  PartTextureLinks& links = GetPartTextureLinks();
  if (record->model)
    for (const std::string& path : ResourcePaths(*record))
      if (!path.empty()) links.ReleaseFileCapsule(path);
  record->model = nullptr;
  record->secondModel = nullptr;
}

}  // namespace NS_ZARN
