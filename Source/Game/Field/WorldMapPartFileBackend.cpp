/*
 * Answers the map parts' requests by passing them to the file manager, the graphics command
 * writer, the system properties and the game manager. Files travel as untyped pointers to file
 * capsules: a load hands one out, GetFileState and GetModelResource read it, and ReleaseFile gives
 * it back. Each service is looked up on every call, and a lookup that finds none gives null, zero,
 * false or no action. Paths and keys are widened on the way in, and texture names narrowed on the
 * way out.
 */
#include "Source/Game/Field/WorldMapPartFileBackend.h"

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
#include "Source/Res/File/Kind/FileKindCaps.h"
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
  // One wide character per input byte is reserved before decoding, then the string is cut to the
  // count the decoder returns. Null and empty text have already left, so &out[0] has an element to
  // point at.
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
  // Reserves two bytes per wide character plus one, then trims to the encoder's count; a
  // three-character name starts with 7 bytes.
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

void* WorldMapPartFileBackend::LoadTextureFile(const char* path) {
  FileMan* files = FileMan::GetInstance();
  return files ? files->LoadTpfFile(Wide(path).c_str(), 3, nullptr) : nullptr;
}

tl_int32 WorldMapPartFileBackend::GetFileState(void* file) {
  return file ? static_cast<tl_int32>(static_cast<FileCap*>(file)->GetState()) : 0;
}

const void* WorldMapPartFileBackend::GetModelResource(void* file) {
  // The untyped pointer must point to a FileCap. The dynamic cast then turns a capsule of another
  // kind, such as a texture's, into null, and a model that has not completed gives null too.
  auto* model = dynamic_cast<FlverFileCap*>(static_cast<FileCap*>(file));
  return model && model->GetState() == FileCap::kComplete ? model->GetResource() : nullptr;
}

// The pointer must be one that GetModelResource returned, because the cast to FlverResCap is
// unchecked.
const FlverModel* WorldMapPartFileBackend::GetModelData(const void* model) {
  return model ? static_cast<const FlverResCap*>(model)->GetModel() : nullptr;
}

std::vector<std::string> WorldMapPartFileBackend::GetModelTextureNames(const void* model) {
  std::vector<std::string> names;
  const FlverResCap* capsule = static_cast<const FlverResCap*>(model);
  if (!capsule) return names;
  // The capsule is asked for no count: the first index without a name ends the list.
  for (tl_uint32 i = 0;; ++i) {
    const tl_wchar* name = capsule->GetTextureName(i);
    if (!name) break;
    names.push_back(Narrow(name));
  }
  return names;
}

void WorldMapPartFileBackend::ReleaseFile(void* file) {
  if (FileMan* files = FileMan::GetInstance()) files->ReleaseFileCap(static_cast<FileCap*>(file));
}

bool WorldMapPartFileBackend::IsFileHeld(const char* path) {
  FileMan* files = FileMan::GetInstance();
  return files && files->FindFileCap(Wide(path).c_str()) != nullptr;
}

void WorldMapPartFileBackend::PushCmd56(tl_uint32 target, tl_uint32 payload) {
  // Without a system or a writer the command is dropped, not kept for later.
  if (system_ && system_->GetWriter()) TLHG::HGCommandWriter::PushCmd56(system_->GetWriter(), target, payload);
}

void WorldMapPartFileBackend::PushCmd57(tl_uint32 target, tl_uint32 payload) {
  if (system_ && system_->GetWriter()) TLHG::HGCommandWriter::PushCmd57(system_->GetWriter(), target, payload);
}

bool WorldMapPartFileBackend::GetPropertyBool(const char* key) {
  TLSY::TLRuntime* runtime = TLSY::TLGetRuntime();
  TLSystemProperties* properties = runtime ? runtime->GetSystemProperties() : nullptr;
  // A key that is not set reads as false, the default passed here.
  return properties && properties->GetBool(Wide(key).c_str(), false);
}

bool WorldMapPartFileBackend::IsMapPartCreationOff() {
  const GameMan* game = GameMan::GetInstance();
  return game && (game->mapPartSwitch != 0 || game->IsBreakCaptureMode());
}

tl_int8 WorldMapPartFileBackend::GetMapPartHiding() {
  const GameMan* game = GameMan::GetInstance();
  return game ? game->mapPartHiding : 0;
}

bool WorldMapPartFileBackend::WriteTextFile(const char* path, const std::string& text) {
  return WriteWholeTextFile(path, text);
}

// Sends the text in pieces until every byte is accepted. Empty text succeeds once the stream
// opens, since zero bytes put equals its size.
bool WriteWholeTextFile(const char* path, const std::string& text) {
  if (!path || !path[0]) return false;
  bool ok = false;
  TLIO::TLFileHandle file(Wide(path).c_str(), TLGetDefaultHeap(), 0, false);
  {
    // The inner scope destroys the stream before the file may be deleted below, so the deletion
    // never runs with the stream still alive on the handle.
    TLIO::TLFileOutputStream out(&file, false, false);
    if (out.IsOpen()) {
      size_t put = 0;
      while (put < text.size()) {
        const size_t left = text.size() - put;
        // The cap keeps the length positive as a signed 32-bit value: 0x50000000 bytes go as
        // 0x40000000, then 0x10000000, if each write is accepted whole. A short write simply
        // continues from the new offset.
        const tl_int32 n = out.Write(text.data() + put, static_cast<tl_int32>(left > 0x40000000u ? 0x40000000u : left));
        // A write that makes no progress must end the loop, or it would spin forever; the total
        // then falls short and the result is false.
        if (n <= 0) break;
        put += static_cast<size_t>(n);
      }
      ok = put == text.size();
    }
  }
  if (!ok && file.IsAvailable()) file.Delete();
  return ok;
}

}  // namespace NS_ZARN
