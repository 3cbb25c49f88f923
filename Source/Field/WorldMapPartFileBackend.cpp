/*
 * Connects the map parts to the resource managers, the graphics command writer, the game's
 * switches and the disk. A model file travels as an opaque pointer: it is loaded by path, polled
 * for its state, unwrapped to its resource and then its model data, and finally released. Texture
 * files follow a similar path, with the wanted names listed from a model first and the model
 * manager told to check the model again once they have arrived. Managers are looked up at each
 * use, and a missing one leads to null, false, zero or no action.
 */
#include "Source/Field/WorldMapPartFileBackend.h"

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "ClassLibrary/Core/Text/TLString.h"
#include "ClassLibrary/Core/Text/TLTextEncoding.h"
#include "ClassLibrary/Core/Text/TLWideCString.h"
#include "Source/Res/Model/FlverResCap.h"
#include "Source/Res/File/FileMan.h"
#include "Source/ResFileKind/FileKindCaps.h"
#include "Source/Res/Model/MdlbndResCap.h"
#include "Source/Res/Tex/TexMan.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {

// The wide form of a path or key (the program's code page).
TLString Wide(const char* text) {
  TLString out;
  if (!text) return out;
  tl_size length = 0;
  while (text[length]) ++length;
  if (!length) return out;
  // Sized at one wide unit per input byte, then cut to the count the decoder returns. The early
  // return above keeps an empty string from reaching &out[0].
  out.resize(length);
  tl_size consumed = length;
  out.resize(TLTextDecode(kTLTextEncodingNative, &out[0], length, text, &consumed));
  return out;
}

// The narrow form of a name (the program's code page).
std::string Narrow(const tl_wchar* text) {
  std::string out;
  const tl_size length = TLWcslen(text);
  if (!length) return out;
  // Leaves room for two bytes per character plus one, so 5 characters get 11 bytes, before the cut
  // to the encoded length.
  out.resize(length * 2 + 1);
  tl_size consumed = length;
  out.resize(TLTextEncode(kTLTextEncodingNative, &out[0], out.size(), text, &consumed));
  return out;
}

}  // namespace

void* WorldMapPartFileBackend::LoadModelFile(const char* path) {
  FileMan* files = FileMan::GetInstance();
  return files ? files->LoadFlverFile(Wide(path).c_str(), nullptr) : nullptr;
}

tl_int32 WorldMapPartFileBackend::GetFileState(void* file) {
  return file ? static_cast<tl_int32>(static_cast<FileCap*>(file)->GetState()) : 0;
}

const void* WorldMapPartFileBackend::GetModelResource(void* file) {
  auto* model = dynamic_cast<FlverFileCap*>(static_cast<FileCap*>(file));
  // The cast gives null for a capsule of another kind, and the resource is handed out only once
  // loading is complete, so callers can poll this until it is not null.
  return model && model->GetState() == FileCap::kComplete ? model->GetResource() : nullptr;
}

// Expects the resource from GetModelResource, not the file capsule; the cast from void cannot tell
// them apart.
const FlverModel* WorldMapPartFileBackend::GetModelData(const void* model) {
  return model ? static_cast<const FlverResCap*>(model)->GetModel() : nullptr;
}

void WorldMapPartFileBackend::ReleaseFile(void* file) {
  if (FileMan* files = FileMan::GetInstance()) files->ReleaseFileCap(static_cast<FileCap*>(file));
}

bool WorldMapPartFileBackend::IsFileHeld(const char* path) {
  FileMan* files = FileMan::GetInstance();
  return files && files->FindFileCap(Wide(path).c_str()) != nullptr;
}

// The command is dropped without a system or while the system has no writer.
void WorldMapPartFileBackend::PushCmd56(tl_uint32 target, tl_uint32 payload) {
  if (system_ && system_->GetWriter()) TLHG::HGCommandWriter::PushCmd56(system_->GetWriter(), target, payload);
}

void WorldMapPartFileBackend::PushCmd57(tl_uint32 target, tl_uint32 payload) {
  if (system_ && system_->GetWriter()) TLHG::HGCommandWriter::PushCmd57(system_->GetWriter(), target, payload);
}

bool WorldMapPartFileBackend::GetPropertyBool(const char* key) {
  TLSY::TLRuntime* runtime = TLSY::TLGetRuntime();
  TLSystemProperties* properties = runtime ? runtime->GetSystemProperties() : nullptr;
  return properties && properties->GetBool(Wide(key).c_str(), false);
}

bool WorldMapPartFileBackend::IsMapPartCreationOff() {
  const GameMan* game = GameMan::GetInstance();
  // Either condition alone turns creation off; without a GameMan it stays on.
  return game && (game->mapPartSwitch != 0 || game->IsBreakCaptureMode());
}

tl_int8 WorldMapPartFileBackend::GetMapPartHiding() {
  const GameMan* game = GameMan::GetInstance();
  return game ? game->mapPartHiding : 0;
}

bool WorldMapPartFileBackend::WriteTextFile(const char* path, const std::string& text) {
  return WriteWholeTextFile(path, text);
}

// Succeeds only if the whole text was written. An empty text succeeds as soon as the stream opens,
// since 0 of 0 bytes are out.
bool WriteWholeTextFile(const char* path, const std::string& text) {
  if (!path || !path[0]) return false;
  bool ok = false;
  TLIO::TLFileHandle file(Wide(path).c_str(), TLGetDefaultHeap(), 0, false);
  {
    // The inner scope destroys the stream before the file may be deleted below.
    TLIO::TLFileOutputStream out(&file, false, false);
    if (out.IsOpen()) {
      size_t put = 0;
      while (put < text.size()) {
        const size_t left = text.size() - put;
        // Write takes a signed 32-bit count, so a piece is capped at 0x40000000 bytes; a text of
        // 0x90000000 bytes needs at least three calls. A short write just moves put forward and
        // the loop goes on with the rest.
        const tl_int32 n = out.Write(text.data() + put, static_cast<tl_int32>(left > 0x40000000u ? 0x40000000u : left));
        if (n <= 0) break;
        put += static_cast<size_t>(n);
      }
      ok = put == text.size();
    }
  }
  // Removes what an incomplete write left, so a cut-off text is not taken for a full one.
  if (!ok && file.IsAvailable()) file.Delete();
  return ok;
}

// ---- the texture residency

namespace {

// The names a model resource lists, in its order.
void ListTextureNames(const FlverResCap* model, std::vector<std::string>* out) {
  // The end of the list is the first index without a name; a null model lists nothing.
  for (tl_uint32 i = 0; model; ++i) {
    const tl_wchar* name = model->GetTextureName(i);
    if (!name) break;
    out->push_back(Narrow(name));
  }
}

std::string Lower(std::string text) {
  // Changes only the letters A to Z and does not depend on the locale.
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

PartTextureFileLinks& GetPartTextureFileLinks() {
  static PartTextureFileLinks links;
  return links;
}

// Lists the textures the binder's models use but its own packs do not contain, which leaves those
// to be found elsewhere. The model pointer must be a file capsule here. A capsule of another kind
// or one without a resource gives an empty list.
void PartTextureFileLinks::GetLodTextureNames(const void* model, std::vector<std::string>* out) {
  out->clear();
  const auto* binder = dynamic_cast<const ObjbndFileCap*>(static_cast<const FileCap*>(model));
  const ObjbndResCap* content = binder ? binder->GetResource() : nullptr;
  if (!content) return;
  std::vector<std::string> own;
  std::vector<std::string> used;
  // Both lists are gathered over all slots before comparing, so a texture packed in one slot also
  // covers a model in another.
  for (tl_int32 v = 0; v < ObjbndResCap::kSlots; ++v) {
    if (const TpfResCap* pack = dynamic_cast<const TpfResCap*>(content->GetTexturePack(v))) {
      for (tl_uint32 i = 0; i < pack->GetTextureCount(); ++i)
        if (const ResCap* texture = pack->GetTexture(i)) own.push_back(Lower(Narrow(texture->GetName())));
    }
    ListTextureNames(content->GetModel(v), &used);
  }
  for (const std::string& name : used) {
    bool held = false;
    // Case is ignored in the comparison, but the name goes out as the model spells it. With
    // "wall_a" packed and "Wall_A" and "Floor" used, only "Floor" is listed. A name used by two
    // models appears twice.
    for (const std::string& o : own) held = held || o == Lower(name);
    if (!held) out->push_back(name);
  }
}

// Takes the model resource itself, unlike GetLodTextureNames, which takes the file capsule.
void PartTextureFileLinks::GetResourceTextureNames(const void* model, std::vector<std::string>* out) {
  out->clear();
  ListTextureNames(static_cast<const FlverResCap*>(model), out);
}

void* PartTextureFileLinks::OpenFileCapsule(const std::string& path) {
  FileMan* files = FileMan::GetInstance();
  FileCap* capsule = files ? files->LoadTpfFile(Wide(path.c_str()).c_str(), 3, nullptr) : nullptr;
  if (capsule) {
    ++opened_;
    // Counts the opens per path, to be balanced by one ReleaseFileCapsule each; a failed open
    // counts nowhere.
    ++held_[path];
  }
  return capsule;
}

bool PartTextureFileLinks::IsCapsuleLoaded(void* capsule) {
  // A null capsule counts as loaded, so waiting on a file that could not be opened ends at once.
  return !capsule || static_cast<FileCap*>(capsule)->GetState() == FileCap::kComplete;
}

// The binder flag says what the pointer is: a file capsule whose slots are each checked, or a
// single model resource. A wrong flag would make the casts below misread it.
void PartTextureFileLinks::TexturesLanded(const void* model, bool binder) {
  FlverMan* man = FlverMan::GetInstance();
  if (!man || !model) return;
  if (!binder) {
    man->CheckModelTextures(const_cast<FlverResCap*>(static_cast<const FlverResCap*>(model)));
    return;
  }
  const auto* file = dynamic_cast<const ObjbndFileCap*>(static_cast<const FileCap*>(model));
  const ObjbndResCap* content = file ? file->GetResource() : nullptr;
  for (tl_int32 v = 0; content && v < ObjbndResCap::kSlots; ++v) man->CheckModelTextures(content->GetModel(v));
}

// Finds the capsule by path, so the path must match the one it was opened with. If none is found,
// the counts stay as they are.
void PartTextureFileLinks::ReleaseFileCapsule(const std::string& path) {
  FileMan* files = FileMan::GetInstance();
  FileCap* capsule = files ? files->FindFileCap(Wide(path.c_str()).c_str()) : nullptr;
  if (!capsule) return;
  files->ReleaseFileCap(capsule);
  ++released_;
  auto it = held_.find(path);
  // The entry goes away with its last release: a path opened twice drops from 2 to 1, then to 0
  // and is erased.
  if (it != held_.end() && --it->second <= 0) held_.erase(it);
}

}  // namespace NS_ZARN
