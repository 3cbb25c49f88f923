/*
 * Runs save, load and storage-selection jobs one at a time on a worker thread. A caller queues a
 * session and gets a handle; the worker runs the front session, which walks its steps and, when it
 * needs a decision, publishes a question as its status and polls until an answer comes back
 * through the handle. The outcome goes into a reference-counted result record shared with the
 * handles, so it can be read after the session is deleted. The manager's lock guards the queue and
 * is taken before a session's own lock; it is not held while a session runs.
 */
#include "Source/SaveLoad/SLSession.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Platform/Win32/Win32File.h"
#include "Source/SaveLoad/SLCommon.h"
#include "Source/SaveLoad/SLContentFormat.h"
#include "Source/SaveLoad/SLSaveFile.h"
#include "Source/SaveLoad/SLStorage.h"

namespace SaveLoad2 {

// fetch_sub gives the count before the subtraction, so 1 means this caller held the last
// reference. The session and its handles each hold one, which lets a handle read the result after
// the session is gone.
void SLSessionResultInfo::Release() {
  if (references.fetch_sub(1) == 1) TLDelete(this);
}

// ---- operations

bool SLOperation::Wait(SLSession* session, tl_int32* answer, bool takeStoredAnswer) {
  // The operation's id becomes the session's status; that is how the asking side learns which
  // question is open.
  session->SetStatus(GetId());
  if (session->IsCancelled()) return false;
  const tl_int32 stored = session->GetAnswer();
  // An answer that is already stored is taken at once and stays stored, whereas the loop below
  // clears the answer it takes.
  if (takeStoredAnswer && stored != kSLNoAnswer) {
    *answer = stored;
    return true;
  }
  // The sleep is outside waitLock_, and each pass releases the lock again. A cancel that lands
  // during the sleep stores answer 0, so this can return true with 0 for a cancelled session;
  // callers therefore test IsCancelled() again after Run().
  for (;;) {
    if (session->IsCancelled()) return false;
    SLSleep(kSLPollMicroseconds);
    TLScopedLock hold(waitLock_);
    const tl_int32 got = session->GetAnswer();
    if (got == kSLNoAnswer) continue;
    session->ResetAnswer();
    *answer = got;
    return true;
  }
}

// Turns the answer into a go-ahead: 0 from the asking side gives 0, while a different answer, a
// cancel seen while waiting or a null session gives 9.
tl_int32 SLConfirmOperation::Run(SLSession* session) {
  if (!session) return 9;
  tl_int32 answer = kSLNoAnswer;
  if (!Wait(session, &answer, false)) return 9;
  return answer == 0 ? 0 : 9;
}

tl_int32 SLNotifyOperation::Run(SLSession* session) {
  if (!session) return 9;
  tl_int32 answer = kSLNoAnswer;
  if (!Wait(session, &answer, false)) return 9;
  return answer == 0 ? 0 : 9;
}

// Here the go-ahead is answer 2, not 0. Answer 2 returns 0 and the calling step tries again;
// answer 0, which is also what a cancel stores, returns 9.
tl_int32 SLErrorOperation::Run(SLSession* session) {
  if (!session) return 9;
  tl_int32 answer = kSLNoAnswer;
  if (!Wait(session, &answer, true)) return 9;
  return answer == 2 ? 0 : 9;
}

// ---- the session base

SLSession::SLSession() { result_ = new (SLGetHeap()) SLSessionResultInfo(); }

// Drops only the session's own reference; handles that still hold the record keep it alive.
SLSession::~SLSession() {
  if (result_) result_->Release();
}

// Only the first cancel changes status and answer: the stored 0 ends a poll that is under way.
// Answer() and ResetAnswer() do nothing from then on, so that 0 cannot be replaced or cleared
// through them.
void SLSession::Cancel() {
  TLScopedLock hold(lock_);
  if (!cancelled_) {
    status_ = kSLStatusWorking;
    answer_ = 0;
  }
  error_ = 9;
  cancelled_ = true;
}

void SLSession::SetResult(tl_int32 result) {
  TLScopedLock hold(lock_);
  if (result_) result_->result = result;
}

// The base name is the content's name and the number padded to four digits: name "GAME" with
// number 3 gives "GAME0003". False when the name is empty, and the save and load sessions then
// fail before touching the storage.
bool SLSession::BuildFileName() {
  const tl_wchar* name = GetContentName();
  TLScopedLock hold(lock_);
  return SLMakeBaseName(name, number_, baseName_);
}

tl_int32 SLSession::GetStatus() {
  TLScopedLock hold(lock_);
  return status_;
}

void SLSession::SetStatus(tl_int32 status) {
  TLScopedLock hold(lock_);
  status_ = status;
}

tl_int32 SLSession::GetAnswer() {
  TLScopedLock hold(lock_);
  return answer_;
}

// Late answers to a cancelled session are dropped. A null path keeps the path of an earlier
// answer, while an empty string replaces it.
void SLSession::Answer(tl_int32 answer, const tl_wchar* path) {
  TLScopedLock hold(lock_);
  if (cancelled_) return;
  status_ = kSLStatusWorking;
  answer_ = answer;
  if (path) answerPath_.assign(path);
}

void SLSession::GetAnswerPath(TLTX::TLString& out) {
  TLScopedLock hold(lock_);
  out.assign(answerPath_.c_str());
}

void SLSession::ResetAnswer() {
  TLScopedLock hold(lock_);
  if (cancelled_) return;
  status_ = kSLStatusWorking;
  answer_ = kSLNoAnswer;
}

tl_int32 SLSession::GetError() {
  TLScopedLock hold(lock_);
  return error_;
}

void SLSession::SetError(tl_int32 error) {
  TLScopedLock hold(lock_);
  error_ = error;
}

bool SLSession::IsCancelled() {
  TLScopedLock hold(lock_);
  return cancelled_;
}

// The base name is copied under the lock, but the storage is asked for its folder before the lock
// is taken, so the session's lock is not held across that call.
void SLSession::MakePath(SLStorage* storage, const tl_wchar* extension, TLTX::TLString& out) {
  TLTX::TLString folder;
  if (storage) storage->GetFolder(folder);
  TLTX::TLString base;
  {
    TLScopedLock hold(lock_);
    base.assign(baseName_.c_str());
  }
  SLMakeFilePath(folder.c_str(), base.c_str(), extension, out);
}

// Waits for a folder answer and hands the folder to the storage. Answer 0 accepts the path given
// with it, 1 declines (9 with *declined set), and others return 9. As in Wait(), a cancel can look
// like answer 0, so callers test IsCancelled() afterwards.
tl_int32 SLSession::WaitForFolder(SLStorage* storage, bool* declined) {
  *declined = false;
  SetStatus(kSLStatusFolderWait);
  tl_int32 answer = kSLNoAnswer;
  for (;;) {
    if (IsCancelled()) return 9;
    SLSleep(kSLPollMicroseconds);
    TLScopedLock hold(folderWaitLock_);
    answer = GetAnswer();
    if (answer == kSLNoAnswer) continue;
    ResetAnswer();
    break;
  }
  if (answer == 1) {
    *declined = true;
    return 9;
  }
  if (answer != 0) return 9;
  TLTX::TLString path;
  GetAnswerPath(path);
  // Closes the folder with a backslash: "D:\Saves" becomes "D:\Saves\", and "D:\Saves\" stays as
  // it is. An empty path is left empty and also skips the folder creation and the check below.
  if (path.size() > 1 && path[path.size() - 1] != u'\\') path.append(u"\\");
  // The answered folder is made when it is missing, so that a first save finds it.
  if (!path.empty() && !SLIsFolder(path.c_str())) SHCreateDirectoryExW(nullptr, path.c_str(), nullptr);
  if (storage) storage->SetFolder(path.c_str());
  // A folder that cannot be made fails the session: asking again would answer the same
  // folder, and the caller's road for a failed job (a question, a retry) comes at once.
  if (!path.empty() && !SLIsFolder(path.c_str())) {
    TLTrace("SaveLoad2: the save folder %ls cannot be made; the session fails", path.c_str());
    SetResult(kSLResultFailed);
    return 9;
  }
  return 0;
}

// Loops until the storage is usable: state 0 ends it with 0; 3 (also used for a null storage) and
// 1 raise their notice and then wait for a folder; other states fail. On 9 the result set on the
// way stands, so a declined folder after state 3 leaves "no storage" as the outcome. Callers that
// return early rely on this.
tl_int32 SLSession::StorageCheck(SLStorage* storage, bool* declined) {
  tl_int32 state = storage ? storage->GetState() : 3;
  for (;;) {
    if (IsCancelled()) return 9;
    if (state == 0) {
      SetResult(kSLResultDone);
      return 0;
    }
    if (state == 3) {
      SetResult(kSLResultNoStorage);
      if (noStorage_.Run(this) != 0 || IsCancelled()) return 9;
    } else if (state == 1) {
      SetResult(kSLResultStorageInvalid);
      if (invalidStorage_.Run(this) != 0 || IsCancelled()) return 9;
    } else {
      SetResult(kSLResultFailed);
      return 9;
    }
    bool folderDeclined = false;
    const tl_int32 waited = WaitForFolder(storage, &folderDeclined);
    if (IsCancelled()) return 9;
    if (declined) *declined = folderDeclined;
    if (folderDeclined || waited != 0) return 9;
    state = storage ? storage->GetState() : 3;
  }
}

// Asks for a new folder even when the storage is usable (state 0), which is the case after a full
// volume. When the folder is declined the return value is the storage's present state and may be
// 0, so callers must look at *declined first.
tl_int32 SLSession::StorageReselect(SLStorage* storage, bool* declined) {
  *declined = false;
  const tl_int32 state = storage ? storage->GetState() : 3;
  if (IsCancelled()) return 9;
  if (state == 3) {
    SetResult(kSLResultNoStorage);
    if (noStorage_.Run(this) != 0 || IsCancelled()) return 9;
  } else if (state == 1) {
    SetResult(kSLResultStorageInvalid);
    if (invalidStorage_.Run(this) != 0 || IsCancelled()) return 9;
  } else if (state != 0) {
    SetResult(kSLResultFailed);
    return 9;
  }
  // The return value is not used here: a decline is read from the flag, and otherwise
  // StorageCheck() judges the storage by its state.
  bool folderDeclined = false;
  WaitForFolder(storage, &folderDeclined);
  if (IsCancelled()) return 9;
  *declined = folderDeclined;
  if (folderDeclined) return storage ? storage->GetState() : 3;
  return StorageCheck(storage, nullptr);
}

namespace {

// State 0 also maps to "failed", so callers use this only once they know the job did not succeed.
tl_int32 ResultOfState(tl_int32 state) { return state == 1 ? kSLResultStorageInvalid : state == 3 ? kSLResultNoStorage : kSLResultFailed; }

}  // namespace

// ---- select

SLSelectStorageSession::SLSelectStorageSession(SLStorage* storage) : storage_(storage) {
  if (storage_) storage_->AddRef();
}

SLSelectStorageSession::~SLSelectStorageSession() {
  if (storage_) storage_->Release();
}

// The final result comes from the storage's state after the questions, not from the answer alone.
// Declining while the old folder still works gives "declined"; declining with no storage (state 3)
// gives "no storage".
void SLSelectStorageSession::Run() {
  SetStatus(kSLStatusWorking);
  bool declined = false;
  WaitForFolder(storage_, &declined);
  if (!IsCancelled() && !declined) StorageCheck(storage_, nullptr);
  if (IsCancelled()) {
    SetResult(kSLResultAborted);
    return;
  }
  // Read again because the folder wait and the check may have changed the storage.
  const tl_int32 state = storage_ ? storage_->GetState() : 3;
  if (state == 0) {
    SetResult(declined ? kSLResultDeclined : kSLResultDone);
  } else {
    SetResult(ResultOfState(state));
  }
}

// ---- save

SLSaveSession::SLSaveSession(SLSaveContent* content, SLStorage* storage, tl_uint32 number, tl_int32 mode)
    : content_(content), storage_(storage), mode_(mode) {
  number_ = number;
  // The session keeps the content and the storage alive from here until its destructor, since it
  // runs later and on another thread than the caller.
  if (content_) content_->AddUse();
  if (storage_) storage_->AddRef();
}

SLSaveSession::~SLSaveSession() {
  if (content_) content_->DropUse();
  if (storage_) storage_->Release();
}

const tl_wchar* SLSaveSession::GetContentName() const { return content_ ? content_->GetFormat().GetName() : u""; }

// Steps through the save until kEnd. Mode 0 asks before overwriting or creating and announces the
// end; mode 2 ends on a write error or a full volume without asking; other modes ask only about
// such trouble. The storage questions come in every mode. A new file goes kExists, kSpace, kWrite,
// kDone; an existing one skips kSpace, and a lack of room then shows up as code 2 from the write.
void SLSaveSession::Run() {
  enum Step { kExists, kWrite, kError, kSpace, kNoSpace, kReselect, kDone, kEnd };
  SetStatus(kSLStatusWorking);
  if (!content_ || !BuildFileName()) {
    SetResult(kSLResultFailed);
    return;
  }
  const bool abort = StorageCheck(storage_, nullptr) != 0;
  if (IsCancelled()) {
    SetResult(kSLResultAborted);
    return;
  }
  // StorageCheck() has already set the result that explains the stop.
  if (abort) return;
  const tl_wchar* extension = content_->GetFormat().GetExtension();
  TLTX::TLString path;
  tl_int32 code = 0;
  // Whether the file was found whole (or kept aside) before this session's first write.
  bool checkedWhole = false;
  Step step = kExists;
  // Every step that raised an operation or did file work checks the cancel next.
  auto cancelled = [&]() {
    if (!IsCancelled()) return false;
    SetResult(kSLResultAborted);
    step = kEnd;
    return true;
  };
  // A cancel that came while the file took the content undoes nothing: the file holds it,
  // and the result says so (the saved notice is not asked for).
  auto landedDespiteCancel = [&]() {
    if (code != kSLDone || !IsCancelled()) return false;
    SetResult(kSLResultDone);
    step = kEnd;
    return true;
  };
  while (step != kEnd) {
    switch (step) {
      case kExists: {
        // Each step that uses the path builds it anew, because kReselect can change the storage's
        // folder between steps.
        MakePath(storage_, extension, path);
        const bool exists = SLExistsCheck(path.c_str()) == kSLDone;
        if (cancelled()) break;
        if (!exists) {
          step = kSpace;
          break;
        }
        if (mode_ == 0) {
          const tl_int32 answer = overwrite_.Run(this);
          if (cancelled()) break;
          if (answer != 0) {
            SetResult(kSLResultDeclined);
            step = kEnd;
            break;
          }
        }
        step = kWrite;
        break;
      }
      case kWrite: {
        MakePath(storage_, extension, path);
        // A damaged file is kept aside before anything is written over it; one that
        // cannot be kept is not written.
        if (!checkedWhole) {
          // Only code 4 counts as damage. Code 5, no file, passes on to the fit check, as there is
          // nothing to keep.
          if (SLCheckWhole(content_->GetFormat(), path.c_str()) == kSLBroken) {
            TLTX::TLString kept;
            const tl_int32 aside = SLKeepFileAside(path.c_str(), u"damaged", kept);
            // A copy kept by an earlier try was told then.
            if (aside != kSLKeptBefore) SLTellKeptAside(path.c_str(), aside == kSLDone ? kept.c_str() : nullptr);
            if (cancelled()) break;
            if (aside != kSLDone && aside != kSLKeptBefore) {
              TLTrace("SaveLoad2: %ls is damaged and no copy of it could be kept; it is not written", path.c_str());
              // Lack of room for the copy keeps its own code, so kError leads on to the question
              // about space. Other failures become 6, whose retry comes straight back to this step
              // and tries the copy again.
              code = aside == kSLNoSpace ? kSLNoSpace : kSLFailed;
              step = kError;
              break;
            }
          }
          checkedWhole = true;
        }
        // The fit check has its own meaning for two shared values: 6 says the content fits into
        // the existing file and 0 says the file must be rebuilt. Neither is a failure or a success
        // here; other values are error codes.
        const tl_int32 fit = SLFitCheck(*content_, path.c_str());
        if (cancelled()) break;
        if (fit == kSLFitsInPlace) {
          // Opened without mounting: the view supplies the header block for the slot writes, and
          // no entry is read through it.
          SLArchiveView view;
          code = view.Open(path.c_str(), false, content_->GetFormat());
          if (code != kSLDone) {
            step = cancelled() ? kEnd : kError;
            break;
          }
          SetStatus(kSLStatusWriting);
          // File slots start at 6. The loop stops at the first slot that fails, and its code
          // decides the next step.
          for (tl_uint32 i = 6; i < content_->GetSlotCount() && code == kSLDone; ++i) {
            if (content_->HoldsSlot(i)) code = SLSaveOperation(path.c_str(), i, view, *content_);
          }
          view.Close();
          // This test must come before cancelled(); in the other order a cancel during a completed
          // write would be reported as aborted although the file holds the new content.
          if (landedDespiteCancel()) break;
          if (cancelled()) break;
          step = code == kSLDone ? kDone : kError;
        } else if (fit == kSLMustRebuild) {
          code = SLBindOperation(*content_, path.c_str());
          if (landedDespiteCancel()) break;
          if (cancelled()) break;
          step = code == kSLDone ? kDone : kError;
        } else {
          code = fit;
          step = kError;
        }
        break;
      }
      case kError: {
        SetError(code);
        if (code == kSLNoSpace) {
          // The volume filled during the write: the same road as a space check that
          // finds too little room.
          step = kNoSpace;
          break;
        }
        SetResult(kSLResultFailed);
        if (mode_ == 2) {
          step = kEnd;
          break;
        }
        const tl_int32 answer = saveError_.Run(this);
        if (cancelled()) break;
        if (answer != 0) {
          step = kEnd;
          break;
        }
        // Code 6 retries the write directly, and kWrite repeats the fit check, so a file that
        // changed in the meantime is judged afresh. Other codes, such as 9, go through the space
        // check first, which in mode 0 asks for confirmation again.
        step = code == kSLFailed ? kWrite : kSpace;
        break;
      }
      case kSpace: {
        MakePath(storage_, extension, path);
        // Returns 0 or 2 for the room itself, otherwise the storage's state. States 1 and 3 can be
        // cured by choosing a folder, so they lead to kReselect; others end the session.
        const tl_int32 space = SLSpaceCheck(*content_, storage_, path.c_str());
        if (cancelled()) break;
        if (space == kSLDone) {
          if (mode_ == 0) {
            const tl_int32 answer = saveConfirm_.Run(this);
            if (cancelled()) break;
            if (answer != 0) {
              SetResult(kSLResultDeclined);
              step = kEnd;
              break;
            }
          }
          step = kWrite;
        } else if (space == kSLNoSpace) {
          step = kNoSpace;
        } else if (space == 1 || space == 3) {
          SetResult(space == 1 ? kSLResultStorageInvalid : kSLResultNoStorage);
          step = kReselect;
        } else {
          SetResult(kSLResultFailed);
          step = kEnd;
        }
        break;
      }
      case kNoSpace: {
        // Set before the question, so that a refusal ends the session with "no space" as its
        // result.
        SetResult(kSLResultNoSpace);
        if (mode_ == 2) {
          step = kEnd;
          break;
        }
        const tl_int32 answer = noSpace_.Run(this);
        if (cancelled()) break;
        step = answer == 0 ? kReselect : kEnd;
        break;
      }
      case kReselect: {
        bool declined = false;
        const tl_int32 reselected = StorageReselect(storage_, &declined);
        if (cancelled()) break;
        if (declined) {
          SetResult(kSLResultDeclined);
          step = kEnd;
        } else if (reselected == 0) {
          // Back to the first step, not to the write: the newly chosen folder may already hold a
          // file of this name, which in mode 0 needs its own overwrite question.
          step = kExists;
        } else {
          SetResult(ResultOfState(storage_ ? storage_->GetState() : 3));
          step = kEnd;
        }
        break;
      }
      case kDone: {
        if (mode_ == 0) {
          const tl_int32 answer = saved_.Run(this);
          if (cancelled()) break;
          if (answer != 0) {
            SetResult(kSLResultFailed);
            step = kEnd;
            break;
          }
        }
        SetResult(kSLResultDone);
        step = kEnd;
        break;
      }
      case kEnd:
        break;
    }
  }
}

// ---- load

SLLoadSession::SLLoadSession(SLLoadContent* content, SLStorage* storage, tl_uint32 number, tl_int32 mode)
    : content_(content), storage_(storage), mode_(mode) {
  number_ = number;
  if (content_) content_->AddUse();
  if (storage_) storage_->AddRef();
}

SLLoadSession::~SLLoadSession() {
  if (content_) content_->DropUse();
  if (storage_) storage_->Release();
}

const tl_wchar* SLLoadSession::GetContentName() const { return content_ ? content_->GetFormat().GetName() : u""; }

// Steps through the load: check, read, done, with kError deciding on a retry. Mode 0 asks before
// reading and announces the end; mode 2 ends on an error without asking. Slots are filled only in
// kRead.
void SLLoadSession::Run() {
  enum Step { kCheck, kRead, kError, kDone, kEnd };
  SetStatus(kSLStatusWorking);
  if (!content_ || !BuildFileName()) {
    SetResult(kSLResultFailed);
    return;
  }
  tl_int32 checked = StorageCheck(storage_, nullptr);
  if (IsCancelled()) {
    SetResult(kSLResultAborted);
    return;
  }
  const tl_wchar* extension = content_->GetFormat().GetExtension();
  TLTX::TLString path;
  tl_int32 code = 0;
  Step step = kCheck;
  auto cancelled = [&]() {
    if (!IsCancelled()) return false;
    SetResult(kSLResultAborted);
    step = kEnd;
    return true;
  };
  // A failed read keeps nothing of what it had read.
  auto dropLoaded = [&]() {
    for (tl_uint32 i = 0; i < content_->GetSlotCount(); ++i) {
      if (content_->IsRequested(i)) content_->ClearSlot(i);
    }
  };
  while (step != kEnd) {
    switch (step) {
      case kCheck: {
        // The result set by StorageCheck() stays; this test also serves the later check made from
        // kError.
        if (checked != 0) {
          step = kEnd;
          break;
        }
        if (mode_ == 0) {
          const tl_int32 answer = loadConfirm_.Run(this);
          if (cancelled()) break;
          if (answer != 0) {
            SetResult(kSLResultDeclined);
            step = kEnd;
            break;
          }
        }
        step = kRead;
        break;
      }
      case kRead: {
        SetStatus(kSLStatusLoading);
        MakePath(storage_, extension, path);
        SLArchiveView view;
        // Mounted, because SLLoadEntry() reads the entries' bytes through the view. A failure here
        // comes before any slot is filled, so there is nothing to drop.
        code = view.Open(path.c_str(), true, content_->GetFormat());
        if (code != kSLDone) {
          if (!cancelled()) step = kError;
          break;
        }
        if (cancelled()) break;
        for (tl_uint32 i = 6; i < content_->GetSlotCount() && code == kSLDone; ++i) {
          if (content_->IsRequested(i)) code = SLLoadEntry(i, *content_, view);
        }
        view.Close();
        // Done before the cancel test, so that a failed read is cleared even when a cancel ends
        // the session. After a complete read a cancel leaves the slots filled, and the result says
        // aborted.
        if (code != kSLDone) dropLoaded();
        if (cancelled()) break;
        step = code == kSLDone ? kDone : kError;
        break;
      }
      case kError: {
        SetError(code);
        SetResult(code == kSLBroken ? kSLResultBroken : code == kSLNoFile ? kSLResultNoFile : kSLResultFailed);
        if (mode_ == 2) {
          step = kEnd;
          break;
        }
        // The casts give the three operations one common base type, which the conditional
        // expression needs to yield a reference.
        SLErrorOperation& operation = code == kSLBroken ? static_cast<SLErrorOperation&>(broken_)
                                      : code == kSLNoFile ? static_cast<SLErrorOperation&>(noFile_)
                                                          : static_cast<SLErrorOperation&>(loadError_);
        const tl_int32 answer = operation.Run(this);
        if (cancelled()) break;
        if (answer != 0) {
          step = kEnd;
          break;
        }
        // Codes 4, 5 and 6 concern the file, so the file is simply read again. Others, such as 9,
        // check the storage anew and return to kCheck, which in mode 0 repeats the load question.
        if (code == kSLBroken || code == kSLNoFile || code == kSLFailed) {
          step = kRead;
        } else {
          checked = StorageCheck(storage_, nullptr);
          if (cancelled()) break;
          step = kCheck;
        }
        break;
      }
      case kDone: {
        if (mode_ == 0) {
          const tl_int32 answer = loaded_.Run(this);
          if (cancelled()) break;
          if (answer != 0) {
            SetResult(kSLResultFailed);
            step = kEnd;
            break;
          }
        }
        SetResult(kSLResultDone);
        step = kEnd;
        break;
      }
      case kEnd:
        break;
    }
  }
}

// ---- handle

SLSessionHandle::SLSessionHandle(SLSessionManager* manager, tl_uint32 id, SLSessionResultInfo* result, tl_int32 kind)
    : manager_(manager), id_(id), result_(result), kind_(kind) {
  if (result_) result_->AddRef();
}

SLSessionHandle::SLSessionHandle(const SLSessionHandle& other)
    : manager_(other.manager_), id_(other.id_), result_(other.result_), kind_(other.kind_) {
  if (result_) result_->AddRef();
}

SLSessionHandle& SLSessionHandle::operator=(const SLSessionHandle& other) {
  // Without this test, self-assignment would clear the very fields that are copied after
  // Release().
  if (this == &other) return *this;
  if (other.result_) other.result_->AddRef();
  Release();
  manager_ = other.manager_;
  id_ = other.id_;
  result_ = other.result_;
  kind_ = other.kind_;
  return *this;
}

// Leaves an empty handle: its status is "no manager", answers and cancels do nothing, and a second
// Release() has no effect.
void SLSessionHandle::Release() {
  if (result_) result_->Release();
  result_ = nullptr;
  manager_ = nullptr;
  id_ = 0;
  kind_ = SLSession::kKindBase;
}

// The finished flag is tested before the manager is used, so a handle of a finished session no
// longer calls into it. While the session is unfinished the manager must still exist, as the
// handle holds only a plain pointer.
tl_int32 SLSessionHandle::GetStatus() const {
  if (!manager_) return kSLStatusNoManager;
  if (result_ && result_->finished.load()) return kSLStatusFinished;
  return manager_->GetStatusOf(id_);
}

void SLSessionHandle::Answer(tl_int32 answer) const {
  if (manager_ && !(result_ && result_->finished.load())) manager_->AnswerTo(id_, answer, nullptr);
}

void SLSessionHandle::AnswerPath(tl_int32 answer, const tl_wchar* path) const {
  // A null path is passed as an empty string, which replaces the stored path; the null that
  // Answer() passes would keep the old one.
  if (manager_ && !(result_ && result_->finished.load())) manager_->AnswerTo(id_, answer, path ? path : u"");
}

void SLSessionHandle::Cancel() const {
  if (manager_ && !(result_ && result_->finished.load())) manager_->CancelSession(id_);
}

// Gives "failed" also while the session is still queued or running, so a caller must see the
// finished status before trusting this value.
tl_int32 SLSessionHandle::GetResult() const {
  if (!result_ || GetStatus() != kSLStatusFinished) return kSLResultFailed;
  return result_->result.load();
}

// ---- runnable and manager

void SLSessionRunnable::Run(TLKR::TLThreadMessageQueue*) {
  // One wake may stand for several queued sessions, so the inner loop runs until the queue is
  // empty. Stop() alone does not end the wait on the signal; Shutdown() follows it with Wake().
  while (!stop_) {
    signal_.Lock(TLKR::kTLInfinite);
    while (!stop_ && manager_->RunOne()) {
    }
  }
}

bool SLSessionManager::Start() {
  if (thread_) return true;
  runnable_ = new (SLGetHeap()) SLSessionRunnable(this);
  if (!runnable_) return false;
  thread_ = new (16, SLGetHeap()) TLKR::TLThread(runnable_, 16384, 0, "SLSession", 0);
  if (!thread_) {
    // The runnable is removed again so that a later Start() begins anew and AddSession() does not
    // wake a runnable that has no thread.
    TLDelete(runnable_);
    runnable_ = nullptr;
    return false;
  }
  thread_->Start();
  return true;
}

// Appends the session and takes ownership: the manager deletes it after its run or when the queue
// is dropped. The caller must go on through the handle, not the pointer.
SLSessionHandle SLSessionManager::AddSession(SLSession* session) {
  if (!session) return SLSessionHandle();
  TLScopedLock hold(lock_);
  session->next = nullptr;
  SLSession** at = &front_;
  while (*at) at = &(*at)->next;
  *at = session;
  session->SetId(nextId_);
  // The handle takes its reference to the result record under the lock. The worker needs the same
  // lock to pick up and delete a session, so the session cannot vanish before the handle is
  // complete.
  SLSessionHandle handle(this, nextId_, session->GetResultInfo(), session->GetKind());
  ++nextId_;
  if (runnable_) runnable_->Wake();
  return handle;
}

// The running session stays at the front of the queue, where answers, status requests and cancels
// can find it by id. It runs without the lock because those calls need it; holding it would leave
// a question without an answer forever.
bool SLSessionManager::RunOne() {
  SLSession* session = nullptr;
  {
    TLScopedLock hold(lock_);
    session = front_;
    if (!session) return false;
    session->MarkRun();
  }
  session->Run();
  {
    // Unlinking and deleting happen under one lock, so a caller that found the session by id is
    // finished with the pointer before it dies.
    TLScopedLock hold(lock_);
    if (front_ == session) front_ = session->next;
    Delete(session);
  }
  return true;
}

void SLSessionManager::Delete(SLSession* session) {
  if (!session->HasRun()) session->SetResult(kSLResultAborted);
  // The flag is set after the result, so a handle that sees "finished" reads the final value, and
  // before the delete, which drops the session's reference to the record.
  if (SLSessionResultInfo* result = session->GetResultInfo()) result->finished = true;
  TLDelete(session);
}

// The caller must hold lock_. The front session is spared, as the worker may be running it; the
// ones behind it have not run, so Delete() marks them aborted.
void SLSessionManager::DropQueuedLocked() {
  if (!front_) return;
  SLSession* rest = front_->next;
  front_->next = nullptr;
  while (rest) {
    SLSession* next = rest->next;
    Delete(rest);
    rest = next;
  }
}

// Does not wait for the front session; that one ends by itself when it next tests for the cancel.
void SLSessionManager::Suspend() {
  TLScopedLock hold(lock_);
  if (!front_) return;
  front_->Cancel();
  DropQueuedLocked();
}

// True only when the queue was already empty. False means a front session was there and may still
// be running, so a caller that needs it gone has to ask again.
bool SLSessionManager::CancelSessions(bool cancelRunning) {
  TLScopedLock hold(lock_);
  if (!front_) return true;
  if (cancelRunning && !front_->IsCancelled()) front_->Cancel();
  DropQueuedLocked();
  return false;
}

bool SLSessionManager::Shutdown(tl_int32 waitMs) {
  if (thread_) {
    if (!leftRunning_) {
      // The lock is confined to this block: the worker needs it to finish RunOne(), and holding it
      // through the wait below would keep the thread from ending.
      TLScopedLock hold(lock_);
      if (front_) front_->Cancel();
    }
    // Stop before wake, so that the woken thread finds the stop flag set and leaves its loop.
    runnable_->Stop();
    runnable_->Wake();
    if (!thread_->Wait(waitMs)) {
      // A write the system holds keeps the thread: it is left with everything it uses.
      if (!leftRunning_) TLTrace("SaveLoad2: the session thread did not end within %d ms; it is left running", waitMs);
      // The thread, the runnable and the queue stay in place for the running session. A later call
      // waits again but does not repeat the cancel or the trace.
      leftRunning_ = true;
      return false;
    }
    leftRunning_ = false;
    TLDelete(thread_);
    TLDelete(runnable_);
    thread_ = nullptr;
    runnable_ = nullptr;
  }
  TLScopedLock hold(lock_);
  // With the thread ended nothing runs any more, so the front session can go too. Sessions that
  // did not get their turn finish as aborted.
  while (front_) {
    SLSession* next = front_->next;
    Delete(front_);
    front_ = next;
  }
  return true;
}

// The caller must hold lock_, and the pointer is good only while it does.
SLSession* SLSessionManager::Find(tl_uint32 id) {
  for (SLSession* s = front_; s; s = s->next) {
    if (s->GetId() == id) return s;
  }
  return nullptr;
}

bool SLSessionManager::IsWorking() {
  TLScopedLock hold(lock_);
  if (!front_) return false;
  const tl_int32 status = front_->GetStatus();
  // A session that waits for an answer or a folder does not count as working, since it makes no
  // progress until someone replies.
  return status == kSLStatusQueued || status == kSLStatusWorking || status == kSLStatusLoading ||
         status == kSLStatusWriting;
}

tl_int32 SLSessionManager::GetStatusOf(tl_uint32 id) {
  TLScopedLock hold(lock_);
  SLSession* session = Find(id);
  // An id that is no longer queued belongs to a session already deleted, hence "finished".
  return session ? session->GetStatus() : kSLStatusFinished;
}

void SLSessionManager::AnswerTo(tl_uint32 id, tl_int32 answer, const tl_wchar* path) {
  TLScopedLock hold(lock_);
  if (SLSession* session = Find(id)) session->Answer(answer, path);
}

void SLSessionManager::CancelSession(tl_uint32 id) {
  TLScopedLock hold(lock_);
  if (SLSession* session = Find(id)) session->Cancel();
}

}  // namespace SaveLoad2
