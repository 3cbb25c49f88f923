/*
 * Loads and shares the files behind each character model, counted by reference and keyed by name.
 * A request either adds a reference to existing data or creates an entry, puts it in a slot and
 * has it request its binders through the replaceable file service. The manager's update then polls
 * each slot until the binders are loaded, an additional animation binder has been followed up and
 * the links are built. Callers pair each request with a release; the manager itself also holds
 * references, for the player's data while it has users and for a timed hold over everything
 * loaded.
 */
#include "Source/Chr/EneDatMan.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace NS_ZARN {

namespace {

const char kSource[] = "Game/Chr/EneDatMan.cpp";

EneDatFiles gBaseFiles;
// Never null, since EneDatSetFiles(nullptr) goes back to the base service. Files are released
// through whichever service is current, so a switch belongs at a time when no EneDat holds files.
EneDatFiles* gFiles = &gBaseFiles;

// Entry i ends up in playerAnimationBinders_[i].
const char* const kPlayerAnibnds[EneDat::kPlayerAnibndCount] = {
    "chranibnd_dlc:/c0000_dlc.anibnd", "chranibnd:/c0000_a00_lo.anibnd", "chranibnd:/c0000_a00_md.anibnd",
    "chranibnd:/c0000_a00_hi.anibnd",  "chranibnd:/c0000_a0x.anibnd",    "chranibnd:/c0000_a1x.anibnd",
    "chranibnd:/c0000_a2x.anibnd",     "chranibnd:/c0000_a3x.anibnd",    "chranibnd:/c0000_a4x.anibnd",
    "chranibnd:/c0000_a5x.anibnd",     "chranibnd:/c0000_a6x.anibnd",    "chranibnd:/c0000_a7x.anibnd",
    "chranibnd:/c0000_a8x.anibnd",     "chranibnd:/c0000_a9x.anibnd"};

constexpr tl_uint32 kNameCapacity = 64;

// Names go into file paths: only letters, digits and '_' are taken.
bool IsPlainName(const char* name) {
  // Rejecting '/', ':' and '.' keeps a name from changing the root, folder or extension of the
  // path it is put into. Null, empty and names of 64 or more characters fail as well.
  if (!name || !name[0]) return false;
  for (const char* p = name; *p; ++p) {
    char c = *p;
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return std::strlen(name) < kNameCapacity;
}

bool EqualNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = *a, y = *b;
    // Folds ASCII letters only, so "C0000" equals "c0000". Both pointers must be non-null.
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
    if (!x) return true;
  }
}

// ASCII names widen unit by unit (plain names are all ASCII).
void Widen(const char* name, tl_wchar* out, tl_uint32 capacity) {
  tl_uint32 i = 0;
  // The step through unsigned char keeps a byte such as 0xE9 at 0x00E9; a signed char would be
  // sign-extended. Request widens names before Load has checked that they are plain.
  for (; name[i] && i + 1 < capacity; ++i) out[i] = static_cast<tl_wchar>(static_cast<unsigned char>(name[i]));
  out[i] = 0;
}

// Only ever lowers `ok`, so one flag can collect the outcome of several requests. The longest path
// here is 11 + 63 + 7 = 81 characters ("chranibnd:/", name, ".anibnd"), well within the buffer.
EneDatFile* RequestPath(EneDatFiles::Kind kind, const char* format, const char* name, bool& ok) {
  char path[160];
  std::snprintf(path, sizeof path, format, name);
  EneDatFile* file = gFiles->Request(kind, path);
  if (!file) ok = false;
  return file;
}

void ReleaseFile(EneDatFile*& file) {
  if (file) gFiles->Release(file);
  file = nullptr;
}

}  // namespace

void EneDatSetFiles(EneDatFiles* files) { gFiles = files ? files : &gBaseFiles; }
EneDatFiles& EneDatGetFiles() { return *gFiles; }

EneDat::~EneDat() {
  ReleaseFile(textureBinder_);
  ReleaseFile(modelBinder_);
  ReleaseFile(animationBinder_);
  ReleaseFile(characterBinder_);
  ReleaseFile(effectBinder_);
  ReleaseFile(additionalAnimationBinder_);
  for (EneDatFile*& file : playerAnimationBinders_) ReleaseFile(file);
  ReleaseFile(varerezPatch_);
  // The same range as in Load, so the bank is released exactly when one was registered. Number 0,
  // the player's, has none.
  if (modelNumber_ >= 1 && modelNumber_ <= 9999) gFiles->ReleaseSoundBank(modelNumber_);
  if (skeletonLink_) gFiles->FreeLink(skeletonLink_);
  if (rigidLink_) gFiles->FreeRigidLink(rigidLink_);
  skeletonLink_ = rigidLink_ = nullptr;
}

bool EneDat::Load(const char* name) {
  if (!IsPlainName(name)) {
    TLTrace("EneDat: model name \"%s\" is not a plain name; no binders are requested", name ? name : "");
    return false;
  }
  char textureName[kNameCapacity], modelName[kNameCapacity], baseName[kNameCapacity];
  std::snprintf(textureName, sizeof textureName, "%s", name);
  std::snprintf(modelName, sizeof modelName, "%s", name);
  std::snprintf(baseName, sizeof baseName, "%s", name);
  bool textureWanted = false, modelWanted = false;
  // Later overrides beat earlier ones: the whole-model id replaces all three names, the model id
  // replaces texture and model, the texture id only the texture. For "c1000" with model id 1201
  // and texture id 1202, the base stays c1000, the model is c1201 and the texture c1202. Separate
  // texture and model binders are requested only for the last two kinds of override.
  if (wholeModelOverrideId >= 0) {
    std::snprintf(textureName, sizeof textureName, "c%04d", static_cast<int>(wholeModelOverrideId));
    std::snprintf(modelName, sizeof modelName, "c%04d", static_cast<int>(wholeModelOverrideId));
    std::snprintf(baseName, sizeof baseName, "c%04d", static_cast<int>(wholeModelOverrideId));
  }
  if (modelOverrideId >= 0) {
    std::snprintf(textureName, sizeof textureName, "c%04d", static_cast<int>(modelOverrideId));
    std::snprintf(modelName, sizeof modelName, "c%04d", static_cast<int>(modelOverrideId));
    textureWanted = modelWanted = true;
  }
  if (textureOverrideId >= 0) {
    std::snprintf(textureName, sizeof textureName, "c%04d", static_cast<int>(textureOverrideId));
    textureWanted = true;
  }

  bool ok = true;
  // Tests the requested name, not the overridden base name, so a player with a whole-model
  // override still gets the player animation binders. A failed request does not stop the ones
  // after it.
  if (EqualNoCase(name, "c0000")) {
    for (tl_int32 i = 0; i < kPlayerAnibndCount; ++i) {
      playerAnimationBinders_[i] = gFiles->Request(EneDatFiles::kAnibnd, kPlayerAnibnds[i]);
      if (!playerAnimationBinders_[i]) ok = false;
    }
    varerezPatch_ = gFiles->Request(EneDatFiles::kVaRerezPatch, "chresdpatch:/c0000.esd");
    if (!varerezPatch_) ok = false;
  }
  characterBinder_ = RequestPath(EneDatFiles::kChrbnd, "chr:/%s.chrbnd", baseName, ok);
  if (textureWanted) textureBinder_ = RequestPath(EneDatFiles::kChrbnd, "chr:/%s.chrbnd", textureName, ok);
  if (modelWanted) modelBinder_ = RequestPath(EneDatFiles::kChrbnd, "chr:/%s.chrbnd", modelName, ok);
  animationBinder_ = RequestPath(EneDatFiles::kAnibnd, "chranibnd:/%s.anibnd", baseName, ok);

  tl_int32 number = -1;
  // Parses the base name after overrides: "c3471" gives 3000 + 400 + 70 + 1 = 3471. An id above
  // 9999 makes a six-character name, and the number stays -1.
  if (std::strlen(baseName) == 5 && (baseName[0] == 'c' || baseName[0] == 'C')) {
    bool digits = true;
    for (int i = 1; i < 5; ++i) digits = digits && baseName[i] >= '0' && baseName[i] <= '9';
    if (digits) number = (baseName[1] - '0') * 1000 + (baseName[2] - '0') * 100 + (baseName[3] - '0') * 10 + (baseName[4] - '0');
  }
  // The number is taken once, so a sound bank is registered at most once for the single release in
  // the destructor.
  if (modelNumber_ < 0 && number >= 0) {
    modelNumber_ = number;
    if (number >= 1 && number <= 9999) gFiles->RegisterSoundBank(number);
  }
  if (number == 3471 || number == 4100 || number == 4500 || number == 4510) {
    char path[64];
    std::snprintf(path, sizeof path, "qfxbnd:/ZARN_SfxBnd_c%04d.qfxbnd", static_cast<int>(number));
    effectBinder_ = gFiles->Request(EneDatFiles::kQfxbnd, path);
    if (!effectBinder_) ok = false;
  }
  return ok;
}

// Meant to be polled: each call returns false at the first file that is not there yet, and success
// is latched in ready_. The character and animation binders are required; the others count only if
// they were requested successfully.
bool EneDat::CheckReady() {
  if (ready_) return true;
  for (EneDatFile* file : playerAnimationBinders_)
    if (file && !gFiles->IsLoaded(file)) return false;
  if (varerezPatch_ && !gFiles->IsLoaded(varerezPatch_)) return false;
  if (!characterBinder_ || !gFiles->IsBinderReady(characterBinder_)) return false;
  if (textureBinder_ && !gFiles->IsBinderReady(textureBinder_)) return false;
  if (modelBinder_ && !gFiles->IsBinderReady(modelBinder_)) return false;
  if (effectBinder_ && !gFiles->IsLoaded(effectBinder_)) return false;
  if (!animationBinder_ || !gFiles->IsLoaded(animationBinder_)) return false;
  // An empty binder keeps the data unready for good, with no timeout or fallback.
  if (HasEmptyBinder(characterBinder_) || HasEmptyBinder(textureBinder_) || HasEmptyBinder(modelBinder_) ||
      HasEmptyBinder(animationBinder_)) {
    return false;
  }
  if (!additionalRequested_) {
    // Set before the question is asked, so the follow-up happens once. It has to wait until here
    // because the name is obtained from the loaded animation binder. If the request returns null,
    // this call still reports false and the next one carries on without the extra binder.
    additionalRequested_ = true;
    char extra[kNameCapacity];
    gFiles->GetAdditionalAnibnd(animationBinder_, extra, sizeof extra);
    if (extra[0]) {
      if (IsPlainName(extra)) {
        bool ok = true;
        additionalAnimationBinder_ = RequestPath(EneDatFiles::kAnibnd, "chranibnd:/%s.anibnd", extra, ok);
        return false;
      }
      TLTrace("EneDat: additional animation binder \"%s\" is not a plain name; left out", extra);
    }
  }
  if (additionalAnimationBinder_ && !gFiles->IsLoaded(additionalAnimationBinder_)) return false;
  if (HasEmptyBinder(additionalAnimationBinder_)) return false;
  BuildLinks();
  ready_ = 1;
  return true;
}

bool EneDat::HasEmptyBinder(const EneDatFile* file) {
  if (!file || !gFiles->IsEmpty(file)) return false;
  // CheckReady runs on every update, so without this flag the message would repeat for as long as
  // the data exists.
  if (!emptyTraced_) {
    emptyTraced_ = true;
    TLTrace("EneDat: a binder of \"%ls\" came without its data; its characters stay out of the world",
            GetName() ? GetName() : u"");
  }
  return true;
}

void EneDat::BuildLinks() {
  // An override model is preferred once loaded; otherwise the character binder supplies the model.
  // The resulting links belong to this object and are freed in its destructor.
  const EneDatFile* model = modelBinder_ && gFiles->IsLoaded(modelBinder_) ? modelBinder_ : characterBinder_;
  gFiles->BuildLinks(animationBinder_, model, &skeletonLink_, &rigidLink_);
}

EneDatManImp::EneDatManImp() { names_.Init(kBucketCount, ResGetHeap(), ResGetHeap()); }

EneDatManImp::~EneDatManImp() {
  // A zero counter sends UpdateHold into its releasing branch, which gives back the held
  // references while the name table still exists.
  holdCounter = 0;
  UpdateHold();
  if (playerData_) {
    EneDat* data = playerData_;
    playerData_ = nullptr;
    Release(data);
  }
  holdList_.clear();
}

EneDat* EneDatManImp::Find(const char* name) const {
  if (!name) return nullptr;
  tl_wchar wide[kNameCapacity];
  Widen(name, wide, kNameCapacity);
  // No reference is added, so the result is only good while someone else holds the data.
  return static_cast<EneDat*>(names_.Find(wide));
}

EneDat* EneDatManImp::Request(const char* name, tl_int16 textureOverrideId, tl_int16 modelOverrideId,
                              tl_int16 wholeModelOverrideId) {
  if (!name || !name[0] || std::strlen(name) >= kNameCapacity) {
    TLTrace("EneDatManImp: no enemy data for an empty or overlong model name");
    return nullptr;
  }
  tl_wchar wide[kNameCapacity];
  Widen(name, wide, kNameCapacity);
  // The overrides of a later request are ignored: whoever asks for a name first decides them for
  // as long as the data lives.
  if (EneDat* existing = static_cast<EneDat*>(names_.Find(wide))) {
    existing->AddRef();
    return existing;
  }
  tl_int32 slot = FindFreeIndex();
  if (slot < 0) TLPanic(kSource, __LINE__, "空き敵データインデックスがありません");
  void* memory = TLAllocate(sizeof(EneDat), alignof(EneDat), ResGetHeap());
  if (!memory) return nullptr;
  EneDat* fresh = new (memory) EneDat();
  ResCap* holder = names_.Insert(fresh, wide);
  if (!holder) return nullptr;
  // This is the caller's reference, to be given back through Release.
  holder->AddRef();
  EneDat* data = static_cast<EneDat*>(holder);
  // The overrides must be set before Load, which reads them. Data whose files could not all be
  // requested is still kept and returned; without its character or animation binder it never
  // becomes ready.
  if (data == fresh) {
    data->textureOverrideId = textureOverrideId;
    data->modelOverrideId = modelOverrideId;
    data->wholeModelOverrideId = wholeModelOverrideId;
    if (!data->Load(name)) TLTrace("EneDatManImp: not every file of \"%s\" could be requested", name);
    slots_[slot] = data;
  }
  return data;
}

void EneDatManImp::Release(EneDat* data) {
  if (!data) return;
  tl_int32 slot = -1;
  // The slot is looked up first because the data may no longer exist after ResRelease. It is
  // emptied only when that call returns true, so data with other holders keeps being polled.
  for (tl_int32 i = 0; i < kSlotCount; ++i)
    if (slots_[i] == data) slot = i;
  if (ResRelease(names_, data) && slot >= 0) slots_[slot] = nullptr;
}

void EneDatManImp::Update() {
  // The hold comes first, so a new hold has its references before the player data can be dropped.
  // Polling comes last and already covers player data requested in this same call.
  UpdateHold();
  UpdatePlayerData();
  for (EneDat* data : slots_)
    if (data) data->CheckReady();
}

bool EneDatManImp::AddPlayerDataUser() {
  // A count below zero is treated as zero. The update right after it requests the data now, not at
  // the next Update.
  playerDataUsers_ = (playerDataUsers_ < 0 ? 0 : playerDataUsers_) + 1;
  UpdatePlayerData();
  return true;
}

bool EneDatManImp::RemovePlayerDataUser() {
  playerDataUsers_ = playerDataUsers_ - 1 < 0 ? 0 : playerDataUsers_ - 1;
  UpdatePlayerData();
  return true;
}

tl_int32 EneDatManImp::FindFreeIndex() const {
  for (tl_int32 i = 0; i < kSlotCount; ++i)
    if (!slots_[i]) return i;
  return -1;
}

bool EneDatManImp::IsPlayerDataReady() const { return playerData_ && playerData_->IsReady(); }

bool EneDatManImp::ArePlayerBindersReleased() const {
  // Asks the file service and not playerData_, since other holders can keep the binders registered
  // after the manager has let go.
  return !gFiles->IsRegistered("chr:/c0000.chrbnd") && !gFiles->IsRegistered("chranibnd:/c0000.anibnd");
}

void EneDatManImp::UpdateHold() {
  if (holdCounter > 0) {
    // The list is filled once per hold, so data requested later is not covered. With holdCounter
    // at 2, the first update takes the references, the second leaves them and the third releases
    // them.
    if (holdList_.empty()) {
      for (EneDat* data : slots_) {
        if (!data) continue;
        data->AddRef();
        holdList_.push_back(data);
      }
    }
  } else {
    std::vector<EneDat*> held;
    // Swapping first leaves the member list empty before any release runs.
    held.swap(holdList_);
    for (EneDat* data : held) Release(data);
  }
  holdCounter = holdCounter - 1 < 0 ? 0 : holdCounter - 1;
}

void EneDatManImp::UpdatePlayerData() {
  // The lock drops the manager's reference even while users remain. The first call after it clears
  // requests the data again, and a request that returned null is retried in the same way.
  if (playerDataUsers_ <= 0 || playerModelLock) {
    if (playerData_) {
      EneDat* data = playerData_;
      playerData_ = nullptr;
      Release(data);
    }
  } else if (!playerData_) {
    playerData_ = Request("c0000", -1, -1, -1);
  }
}

}  // namespace NS_ZARN
