/*
 * Runs the platform's session calls one after another as queued tasks, and its session search on a
 * worker thread. A Queue method fills a task record and picks its first step; the steps then work
 * on the front task, start the platform call, poll for its end and hand the result to Finish. The
 * tasks share one overlapped_ and one sessionHandle_, which a successful create sets and a delete
 * closes, so a session must be created before the other session calls can work. Searches need no
 * handle: values become platform contexts and properties, and the results are turned back into
 * values. The platform functions are reached through a replaceable table.
 */
#include "ApplicationLibrary/Wickerline2/source/session/XSessionAPIManager.h"

#include <cstring>

#include "ApplicationLibrary/Wickerline2/source/playerdata/OnlineIDData.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/source/surveillance/Surveillance.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Platform/Win32/Win32Sync.h"

namespace {

const TLWLD::XSessionPlatformCalls kPlatformCalls;
std::atomic<const TLWLD::XSessionPlatformCalls*> g_platformCalls{&kPlatformCalls};

// The acquire load pairs with the release store in SetXSessionPlatformCalls, so a thread that sees
// a new table also sees its contents.
const TLWLD::XSessionPlatformCalls& Calls() { return *g_platformCalls.load(std::memory_order_acquire); }

// Values carry signed keys, so the keys from 0x80000000 up turn negative: 0x80000001 is stored as
// -2147483647. Code that compares a key casts it back to unsigned first.
constexpr tl_int32 Key(tl_uint32 key) { return static_cast<tl_int32>(key); }
constexpr tl_uint32 kProcedureKey = 0x80000008u;
constexpr tl_uint32 kGameTypeContext = 0x800A;
constexpr tl_uint32 kGameModeContext = 0x800B;
constexpr tl_uint32 kHostUserIdKey = 0x8000000Au;

// The platform changes InternalLow while a call is in flight, hence an atomic read. Acquire makes
// what was written before the status visible along with it.
ULONG_PTR StatusOf(const XOVERLAPPED& o) { return __atomic_load_n(&o.InternalLow, __ATOMIC_ACQUIRE); }

// Finds the property of a search result.
const XUSER_PROPERTY* FindProperty(const XSESSION_SEARCHRESULT& r, DWORD id) {
  // A null property array is treated as an empty one.
  for (DWORD i = 0; r.pProperties && i < r.cProperties; ++i) {
    if (r.pProperties[i].dwPropertyId == id) return &r.pProperties[i];
  }
  return nullptr;
}

// The narrow, printable form of a platform text, at most 16 characters.
void HostNameField(const XUSER_PROPERTY* p, char out[16]) {
  // The field is zero-filled first, and a name of 16 characters fills it with no terminator, so
  // readers must go by the length of 16.
  std::memset(out, 0, 16);
  if (!p || p->value.type != XUSER_DATA_TYPE_UNICODE || !p->value.string.pwszData) return;
  // cbData counts bytes and a unit has two, so 10 bytes give at most 5 units; a zero unit ends the
  // text sooner.
  const DWORD units = p->value.string.cbData / 2;
  tl_uint32 n = 0;
  for (DWORD i = 0; i < units && n < 16 && p->value.string.pwszData[i]; ++i) {
    const WCHAR c = p->value.string.pwszData[i];
    // Characters outside the printable range are dropped and use up no place, so the 16 places
    // count only what is kept.
    if (c >= 0x20 && c <= 0x7E) out[n++] = static_cast<char>(c);
  }
}

// The platform's search with the arrays of the values; the results buffer on success
// (freed by the caller to the middleware heap).
XSESSION_SEARCHRESULT_HEADER* RunPlatformSearch(const TLWL::WLVector<TLWL::WLValue>& values, tl_uint32 wanted) {
  // A search needs a procedure: the first value with that key decides, and a missing or negative
  // one ends the search before the platform is called.
  if (values.empty()) return nullptr;
  tl_int32 procedure = -1;
  bool haveProcedure = false;
  for (const TLWL::WLValue& v : values) {
    if (static_cast<tl_uint32>(v.GetKey()) == kProcedureKey) {
      procedure = v.ToInt32();
      haveProcedure = true;
      break;
    }
  }
  if (!haveProcedure || procedure < 0) return nullptr;
  TLWL::WLVector<XUSER_CONTEXT> contexts;
  TLWL::WLVector<XUSER_PROPERTY> properties;
  // Two contexts, game type and game mode, are sent even if the values name neither, so a single
  // value still needs room for 2.
  const tl_size capacity = values.size() < 2 ? 2 : values.size();
  if (!TLWL::WLVectorReserve(contexts, capacity) || !TLWL::WLVectorReserve(properties, values.size())) return nullptr;
  DWORD gameType = 1, gameMode = 0;
  for (const TLWL::WLValue& v : values) {
    const tl_uint32 key = static_cast<tl_uint32>(v.GetKey());
    // With no break here, the last game type in the values wins, whereas the loop below stops at
    // the first game mode.
    if (key == kGameTypeContext) gameType = static_cast<DWORD>(v.ToInt32());
  }
  for (const TLWL::WLValue& v : values) {
    if (static_cast<tl_uint32>(v.GetKey()) == kGameModeContext) {
      gameMode = static_cast<DWORD>(v.ToInt32());
      break;
    }
  }
  contexts.push_back(XUSER_CONTEXT{kGameTypeContext, gameType});
  contexts.push_back(XUSER_CONTEXT{kGameModeContext, gameMode});
  for (const TLWL::WLValue& v : values) {
    const tl_uint32 key = static_cast<tl_uint32>(v.GetKey());
    // Both were pushed above; sending them again would give the platform the same context twice.
    if (key == kGameTypeContext || key == kGameModeContext) continue;
    // Keys up to 0x0FFFFFFF are contexts, and those from 0x10000000 to 0x7FFFFFFF are properties
    // if their kind is a number. Keys above that, the procedure's among them, are not sent. The
    // size check keeps push_back inside the reserved room; a context that finds none is left out.
    if (key <= 0x0FFFFFFFu && contexts.size() < capacity) {
      contexts.push_back(XUSER_CONTEXT{key, static_cast<DWORD>(v.ToInt32())});
    } else if (key >= 0x10000000u && key <= 0x7FFFFFFFu &&
               (v.GetKind() == TLWL::WLValue::kInt32 || v.GetKind() == TLWL::WLValue::kInt64 ||
                v.GetKind() == TLWL::WLValue::kDouble)) {
      XUSER_PROPERTY p{};
      p.dwPropertyId = key;
      // The value's kind is passed on as the platform's type number, so kInt32, kInt64 and kDouble
      // must keep the same numbers as the matching XUSER_DATA_TYPE constants.
      p.value.type = static_cast<std::uint8_t>(v.GetKind());
      if (v.GetKind() == TLWL::WLValue::kInt32) p.value.nData = v.ToInt32();
      if (v.GetKind() == TLWL::WLValue::kInt64) p.value.i64Data = v.ToInt64();
      if (v.GetKind() == TLWL::WLValue::kDouble) p.value.dblData = v.ToDouble();
      properties.push_back(p);
    }
  }
  const DWORD user = static_cast<DWORD>(TLWLD::GetUserIndex());
  DWORD size = 0;
  // The first call has no buffer and only asks for the size, so ERROR_INSUFFICIENT_BUFFER with a
  // size above 0 is the answer that lets the search go on. Neither call passes an overlapped, so
  // both finish before they return.
  if (Calls().search(static_cast<DWORD>(procedure), user, wanted, 0, 0, nullptr, nullptr, &size, nullptr, nullptr) !=
          ERROR_INSUFFICIENT_BUFFER ||
      size == 0) {
    return nullptr;
  }
  auto* results = static_cast<XSESSION_SEARCHRESULT_HEADER*>(TLAllocate(size, 16, TLWLD::GetMiddlewareHeap()));
  if (!results) return nullptr;
  std::memset(results, 0, size);
  const DWORD answer = Calls().search(
      static_cast<DWORD>(procedure), user, wanted, static_cast<WORD>(properties.size()),
      static_cast<WORD>(contexts.size()), properties.empty() ? nullptr : properties.data(), contexts.data(), &size,
      results, nullptr);
  // More results than were asked for count as a failure. The buffer is freed here because the
  // caller gets it only on success.
  if (answer != ERROR_SUCCESS || results->dwSearchResults > wanted) {
    TLDeallocateToHeap(results, TLWLD::GetMiddlewareHeap());
    return nullptr;
  }
  return results;
}

// The host user ids of the results by the user lookup (when the first result lacks them).
bool LookUpHosts(const XSESSION_SEARCHRESULT_HEADER& header, TLWL::WLVector<tl_uint64>& hosts) {
  // One entry per result, in the same order. 0 stands for "not looked up", and ResultValues adds
  // no host for it.
  hosts.assign(header.dwSearchResults, 0);
  // Only the first result is examined: if it carries the host's id, no lookup is made for the
  // others either.
  if (header.dwSearchResults == 0 || FindProperty(header.pResults[0], XPROPERTY_HOST_XUID)) return true;
  XUSER_SIGNIN_INFO signIn{};
  if (XUserGetSigninInfo(static_cast<DWORD>(TLWLD::GetUserIndex()), XUSER_GET_SIGNIN_INFO_ONLINE_XUID_ONLY, &signIn) !=
          ERROR_SUCCESS ||
      signIn.xuid == 0) {
    return false;
  }
  const DWORD count = header.dwSearchResults;
  TLWL::WLVector<FIND_USER_INFO> request;
  if (!TLWL::WLVectorReserve(request, count)) return false;
  // One request entry is made per result, even when the name is missing and the field stays empty.
  // The answers are matched by position, so leaving one out would shift the ids after it.
  for (DWORD i = 0; i < count; ++i) {
    FIND_USER_INFO entry{};
    HostNameField(FindProperty(header.pResults[i], XPROPERTY_HOST_NAME), entry.szGamerTag);
    request.push_back(entry);
  }
  const DWORD bytes = XUserFindUsersResponseSize(count);
  void* answer = TLAllocate(bytes, 16, TLWLD::GetMiddlewareHeap());
  if (!answer) return false;
  bool ok = Calls().findUsers(signIn.xuid, count, request.data(), bytes, answer, nullptr) == ERROR_SUCCESS;
  const auto* response = static_cast<const FIND_USERS_RESPONSE*>(answer);
  // A different number of answers could not be matched to the results by index, so it fails the
  // whole lookup.
  ok = ok && response->dwResults == count;
  if (ok) {
    // The entries are read from directly behind the response header in the same buffer, so the ids
    // have to be copied out before it is freed.
    const auto* entries = reinterpret_cast<const FIND_USER_INFO*>(static_cast<const tl_uint8*>(answer) +
                                                                  sizeof(FIND_USERS_RESPONSE));
    for (DWORD i = 0; i < count; ++i) hosts[i] = entries[i].qwUserId;
  }
  TLDeallocateToHeap(answer, TLWLD::GetMiddlewareHeap());
  return ok;
}

}  // namespace

// Null brings back the built-in table. Only the pointer is kept, so a caller's table must outlive
// its use here.
void TLWLD::SetXSessionPlatformCalls(const XSessionPlatformCalls* calls) {
  g_platformCalls.store(calls ? calls : &kPlatformCalls, std::memory_order_release);
}

// ---- the values of a result ----

bool TLWLD::XSessionAPIManager::ResultValues(const XSESSION_SEARCHRESULT& r, tl_uint64 lookedUpHost,
                                             TLWL::WLVector<TLWL::WLValue>& out) {
  // Fills out with five slot counts, then the contexts, the properties and, if looked up, the
  // host. With 3 public and 1 private slots open and 4 public and 2 private filled, the counts are
  // 10 in total, 3 private, 6 filled, 4 filled public and 2 filled private. On false, out may hold
  // only part of the values.
  out.clear();
  auto add = [&](const TLWL::WLValue& v) { return TLWL::WLVectorAppend(out, v); };
  const tl_int32 total = static_cast<tl_int32>(r.dwOpenPublicSlots + r.dwOpenPrivateSlots + r.dwFilledPublicSlots +
                                               r.dwFilledPrivateSlots);
  if (!add(TLWL::WLValue(Key(0x80000001u), total, 0)) ||
      !add(TLWL::WLValue(Key(0x80000002u), static_cast<tl_int32>(r.dwOpenPrivateSlots + r.dwFilledPrivateSlots), 0)) ||
      !add(TLWL::WLValue(Key(0x80000003u), static_cast<tl_int32>(r.dwFilledPublicSlots + r.dwFilledPrivateSlots), 0)) ||
      !add(TLWL::WLValue(Key(0x80000004u), static_cast<tl_int32>(r.dwFilledPublicSlots), 0)) ||
      !add(TLWL::WLValue(Key(0x80000005u), static_cast<tl_int32>(r.dwFilledPrivateSlots), 0))) {
    return false;
  }
  for (DWORD i = 0; r.pContexts && i < r.cContexts; ++i) {
    tl_int32 value = static_cast<tl_int32>(r.pContexts[i].dwValue);
    // Any game type other than 0 is reported as 1, so readers meet just two values.
    if (r.pContexts[i].dwContextId == kGameTypeContext) value = value != 0 ? 1 : 0;
    if (!add(TLWL::WLValue(Key(r.pContexts[i].dwContextId), value, 0))) return false;
  }
  for (DWORD i = 0; r.pProperties && i < r.cProperties; ++i) {
    const XUSER_PROPERTY& p = r.pProperties[i];
    if (p.dwPropertyId >= 0x50000000u) continue;  // other platform types
    bool ok = true;
    switch (p.value.type) {
      case XUSER_DATA_TYPE_INT64: {
        // The host's id gets the same key whether it came as a property or from the lookup, so a
        // reader has one key to search for.
        const tl_uint32 key = p.dwPropertyId == XPROPERTY_HOST_XUID ? kHostUserIdKey : p.dwPropertyId;
        ok = add(TLWL::WLValue(Key(key), static_cast<tl_int64>(p.value.i64Data), 0));
        break;
      }
      case XUSER_DATA_TYPE_DOUBLE: ok = add(TLWL::WLValue(Key(p.dwPropertyId), p.value.dblData)); break;
      case XUSER_DATA_TYPE_UNICODE: {
        TLString text = TLWL::WLEmptyText();
        const DWORD units = p.value.string.cbData / 2;
        // The text ends at a zero unit, at the byte count or at kMessageTextLimit, whichever comes
        // first. A null pointer gives an empty text rather than a failure.
        for (DWORD k = 0; p.value.string.pwszData && k < units && k < kMessageTextLimit && p.value.string.pwszData[k];
             ++k) {
          text.push_back(static_cast<tl_wchar>(p.value.string.pwszData[k]));
        }
        ok = add(TLWL::WLValue(Key(p.dwPropertyId), text));
        break;
      }
      // The remaining types are read through the 32-bit member.
      default: ok = add(TLWL::WLValue(Key(p.dwPropertyId), static_cast<tl_int32>(p.value.nData), 0)); break;
    }
    if (!ok) return false;
  }
  if (lookedUpHost != 0 && !add(TLWL::WLValue(Key(kHostUserIdKey), static_cast<tl_int64>(lookedUpHost), 0))) return false;
  return true;
}

// Appends to out without clearing it, and a failure part way leaves the earlier results there; the
// worker clears its list for that reason. The call blocks while the platform searches, so the
// queue reaches it only through the worker thread.
bool TLWLD::XSessionAPIManager::SearchSessions(const TLWL::WLVector<TLWL::WLValue>& values, tl_uint32 resultsWanted,
                                               TLWL::WLVector<TLWL::WLSessionInfo>& out) {
  XSESSION_SEARCHRESULT_HEADER* header = RunPlatformSearch(values, resultsWanted);
  if (!header) return false;
  TLWL::WLVector<tl_uint64> hosts;
  bool ok = LookUpHosts(*header, hosts);
  for (DWORD i = 0; ok && i < header->dwSearchResults; ++i) {
    const XSESSION_SEARCHRESULT& r = header->pResults[i];
    TLWL::WLVector<TLWL::WLValue> resultValues;
    ok = ResultValues(r, hosts[i], resultValues);
    if (!ok) break;
    TLString name = TLWL::WLEmptyText();
    tl_uint64 host = 0;
    // Name and host are picked from the converted values, so an id from a property and one from
    // the lookup are treated alike. A result with neither keeps an empty name and host 0.
    for (const TLWL::WLValue& v : resultValues) {
      if (static_cast<tl_uint32>(v.GetKey()) == XPROPERTY_HOST_NAME && v.GetKind() == TLWL::WLValue::kText) {
        name = v.ToText();
      }
      if (static_cast<tl_uint32>(v.GetKey()) == kHostUserIdKey && v.GetKind() == TLWL::WLValue::kInt64) {
        host = static_cast<tl_uint64>(v.ToInt64());
      }
    }
    // 16 characters and a terminator. Unlike in HostNameField, an unprintable character becomes
    // '?' here, so the length is kept.
    char narrow[17] = {};
    for (tl_size k = 0; k < name.size() && k < 16; ++k) {
      narrow[k] = name[k] >= 0x20 && name[k] <= 0x7E ? static_cast<char>(name[k]) : '?';
    }
    TLWL::WLOnlineIdDataRef onlineId;
    // The id is handed over as the 8 raw bytes of host.
    GetPlayerDataManager()->GetOrCreateOnlineId(onlineId, &host, 8, narrow);
    if (auto* id = dynamic_cast<Xbox360OnlineIDData*>(onlineId.Get())) id->StoreNameIfEmpty(narrow, 16);
    ok = TLWL::WLVectorAppend(out, TLWL::WLSessionInfo(resultValues, name, onlineId, &r.info, sizeof r.info));
  }
  // The results point into this one buffer, so it is freed only after the loop, on success and
  // failure alike.
  TLDeallocateToHeap(header, GetMiddlewareHeap());
  return ok;
}

// The same search as SearchSessions, but each result stays plain data: its values and the raw
// session information, with no online id looked up or created.
bool TLWLD::XSessionAPIManager::SearchSessionRecords(const TLWL::WLVector<TLWL::WLValue>& values,
                                                     tl_uint32 resultsWanted,
                                                     TLWL::WLVector<WLSessionSearchRecord>& out) {
  XSESSION_SEARCHRESULT_HEADER* header = RunPlatformSearch(values, resultsWanted);
  if (!header) return false;
  TLWL::WLVector<tl_uint64> hosts;
  bool ok = LookUpHosts(*header, hosts);
  for (DWORD i = 0; ok && i < header->dwSearchResults; ++i) {
    WLSessionSearchRecord record;
    ok = ResultValues(header->pResults[i], hosts[i], record.values);
    // 60 bytes are a whole XSESSION_INFO: the session id of 8, the address of 36 and the key of
    // 16.
    std::memcpy(record.sessionInformation, &header->pResults[i].info, 60);
    ok = ok && TLWL::WLVectorAppend(out, record);
  }
  TLDeallocateToHeap(header, GetMiddlewareHeap());
  return ok;
}

// ---- the worker ----

void TLWLD::XSessionAPIManager::XSessionAPIWorkerThread::Update() {
  // Runs on the worker thread. Until finished is set, the search fields belong to this thread and
  // the queue's steps leave them alone.
  searchResults.clear();
  succeeded = SearchSessions(searchValues, resultsWanted, searchResults);
  if (!succeeded) searchResults.clear();
  RequestStop();
  // Has to be the last write: the release store publishes succeeded and searchResults to
  // StepSearchWait, which reads the flag with acquire.
  finished.store(true, std::memory_order_release);
}

// ---- the queue ----

TLWLD::XSessionAPIManager::XSessionArbitrationRegisterTaskInfo::~XSessionArbitrationRegisterTaskInfo() {
  TLDeallocateToHeap(results, GetMiddlewareHeap());
}

TLWLD::XSessionAPIManager::XSessionAPIManager(Clock clock) : TaskManager(true, clock) {
  // The configured value is scaled by 1000 and its fraction cut off, so 2.5 becomes 2500.
  SetTaskTimeout(static_cast<tl_uint64>(GetConfiguration()->GetRequestTimeout() * 1000.0f));
}

TLWLD::XSessionAPIManager::~XSessionAPIManager() {
  // overlapped_ is a member of this object, so a call still in flight is cancelled before the
  // memory goes away.
  if (StatusOf(overlapped_) == ERROR_IO_PENDING) Calls().cancel(&overlapped_);
  worker_.Stop();
}

// Takes the null of a failed NewTask and answers 0, which lets the short Queue methods pass their
// task on unchecked. A search starts on the worker path, the other calls in StepCall.
tl_uint32 TLWLD::XSessionAPIManager::Queue(XSessionTaskInfo* task) {
  if (!task) return 0;
  task->step = static_cast<Step>(task->call == kSearch ? &XSessionAPIManager::StepSearchStart
                                                       : &XSessionAPIManager::StepCall);
  return QueueTask(task);
}

// Allocates a task on the middleware heap, or answers null. StepCall casts the task by its call
// alone, so T must be the type expected there: kJoinRemote and kLeaveRemote, for example, both
// need XSessionJoinRemoteTaskInfo.
template <class T>
static T* NewTask(TLWLD::XSessionAPIManager::Call call) {
  T* task = new (alignof(T), TLWLD::GetMiddlewareHeap()) T();
  if (task) task->call = call;
  return task;
}

tl_uint32 TLWLD::XSessionAPIManager::QueueCreate(tl_uint32 flags, tl_uint32 userIndex, tl_uint32 publicSlots,
                                                 tl_uint32 privateSlots, const void* sessionInformation) {
  auto* task = NewTask<XSessionCreateTaskInfo>(kCreate);
  if (!task) return 0;
  task->flags = flags;
  task->userIndex = userIndex;
  task->publicSlots = publicSlots;
  task->privateSlots = privateSlots;
  // If given, the pointer must have a full XSESSION_INFO behind it, since that many bytes are
  // copied. Null leaves the record's own info as it was built.
  if (sessionInformation) std::memcpy(&task->info, sessionInformation, sizeof task->info);
  return Queue(task);
}

tl_uint32 TLWLD::XSessionAPIManager::QueueDelete() { return Queue(NewTask<XSessionTaskInfo>(kDelete)); }
tl_uint32 TLWLD::XSessionAPIManager::QueueStart() { return Queue(NewTask<XSessionTaskInfo>(kStart)); }
tl_uint32 TLWLD::XSessionAPIManager::QueueEnd() { return Queue(NewTask<XSessionTaskInfo>(kEnd)); }

tl_uint32 TLWLD::XSessionAPIManager::QueueJoinRemote(tl_uint64 userId, tl_uint32 privateSlot) {
  auto* task = NewTask<XSessionJoinRemoteTaskInfo>(kJoinRemote);
  if (!task) return 0;
  task->userId = userId;
  task->privateSlot = privateSlot;
  return Queue(task);
}

tl_uint32 TLWLD::XSessionAPIManager::QueueLeaveRemote(tl_uint64 userId) {
  auto* task = NewTask<XSessionJoinRemoteTaskInfo>(kLeaveRemote);
  if (!task) return 0;
  task->userId = userId;
  return Queue(task);
}

tl_uint32 TLWLD::XSessionAPIManager::QueueJoinLocal(tl_uint32 userIndex, tl_uint32 privateSlot) {
  auto* task = NewTask<XSessionJoinLocalTaskInfo>(kJoinLocal);
  if (!task) return 0;
  task->userIndex = userIndex;
  task->privateSlot = privateSlot;
  return Queue(task);
}

tl_uint32 TLWLD::XSessionAPIManager::QueueLeaveLocal(tl_uint32 userIndex) {
  auto* task = NewTask<XSessionJoinLocalTaskInfo>(kLeaveLocal);
  if (!task) return 0;
  task->userIndex = userIndex;
  return Queue(task);
}

tl_uint32 TLWLD::XSessionAPIManager::QueueModify(tl_uint32 flags, tl_uint32 publicSlots, tl_uint32 privateSlots) {
  auto* task = NewTask<XSessionModifyTaskInfo>(kModify);
  if (!task) return 0;
  task->flags = flags;
  task->publicSlots = publicSlots;
  task->privateSlots = privateSlots;
  return Queue(task);
}

// Becoming host and following a new host are the same platform call. The user index tells them
// apart: a real index here, kNoLocalUser in QueueFollowHost.
tl_uint32 TLWLD::XSessionAPIManager::QueueBecomeHost(tl_uint32 userIndex) {
  auto* task = NewTask<XSessionMigrateHostTaskInfo>(kMigrate);
  if (!task) return 0;
  task->userIndex = userIndex;
  return Queue(task);
}

tl_uint32 TLWLD::XSessionAPIManager::QueueFollowHost(const void* sessionInformation) {
  auto* task = NewTask<XSessionMigrateHostTaskInfo>(kMigrate);
  if (!task) return 0;
  task->userIndex = kNoLocalUser;
  // The new host's session information is an input for this form, and StepCall leaves it as it is
  // because of kNoLocalUser.
  if (sessionInformation) std::memcpy(&task->info, sessionInformation, sizeof task->info);
  return Queue(task);
}

tl_uint32 TLWLD::XSessionAPIManager::QueueArbitrationRegister(tl_uint64 nonce) {
  auto* task = NewTask<XSessionArbitrationRegisterTaskInfo>(kArbitration);
  if (!task) return 0;
  task->nonce = nonce;
  return Queue(task);
}

tl_uint32 TLWLD::XSessionAPIManager::QueueSearch(const TLWL::WLVector<TLWL::WLValue>& values,
                                                 tl_uint32 resultsWanted) {
  auto* task = NewTask<XSessionSearchTaskInfo>(kSearch);
  if (!task) return 0;
  // Copying the values can run out of memory. Run then answers false, and the task, which is not
  // queued yet, is deleted here.
  if (!TLKR::TLAllocationTransaction::Run([&] { task->values = values; })) {
    TLDelete(task);
    return 0;
  }
  task->resultsWanted = resultsWanted;
  return Queue(task);
}

// Ends the front task and keeps sessionHandle_ in step with it. The handle is taken only from a
// successful create, so a create that fails or times out sets none. A delete closes the handle
// whatever its result was, and later calls then end with kNoSessionHandle.
void TLWLD::XSessionAPIManager::Finish(XSessionTaskInfo* task, tl_uint32 result) {
  task->result = result;
  if (task->call == kCreate && result == ERROR_SUCCESS) {
    sessionHandle_ = static_cast<XSessionCreateTaskInfo*>(task)->handle;
  } else if (task->call == kDelete && sessionHandle_) {
    CloseHandle(sessionHandle_);
    sessionHandle_ = nullptr;
  }
  FinishTask();
}

void TLWLD::XSessionAPIManager::StepCall() {
  XSessionTaskInfo* task = Front();
  if (!task) return;
  // With no session there is nothing to delete, so this counts as done. The check comes before the
  // general one, which would turn it into an error.
  if (task->call == kDelete && !sessionHandle_) {
    Finish(task, ERROR_SUCCESS);
    return;
  }
  if (task->call != kCreate && !sessionHandle_) {
    Finish(task, kNoSessionHandle);
    return;
  }
  // The structure is reused from call to call, so the status of the previous one is wiped before
  // the next starts.
  std::memset(&overlapped_, 0, sizeof overlapped_);
  const XSessionPlatformCalls& calls = Calls();
  HANDLE h = sessionHandle_;
  DWORD r = ERROR_SUCCESS;
  switch (task->call) {
    case kCreate: {
      auto* t = static_cast<XSessionCreateTaskInfo*>(task);
      // The nonce, session information and handle are written into the task itself, which stays at
      // the front while the call is pending; Finish reads the handle from there.
      r = calls.create(t->flags, t->userIndex, t->publicSlots, t->privateSlots, &t->nonce, &t->info, &overlapped_,
                       &t->handle);
      break;
    }
    case kDelete: r = calls.remove(h, &overlapped_); break;
    case kJoinRemote: {
      auto* t = static_cast<XSessionJoinRemoteTaskInfo*>(task);
      const XUID id = t->userId;
      const BOOL priv = t->privateSlot ? TRUE : FALSE;
      r = calls.joinRemote(h, 1, &id, &priv, &overlapped_);
      break;
    }
    case kJoinLocal: {
      auto* t = static_cast<XSessionJoinLocalTaskInfo*>(task);
      const DWORD index = t->userIndex;
      const BOOL priv = t->privateSlot ? TRUE : FALSE;
      r = calls.joinLocal(h, 1, &index, &priv, &overlapped_);
      break;
    }
    case kLeaveRemote: {
      const XUID id = static_cast<XSessionJoinRemoteTaskInfo*>(task)->userId;
      r = calls.leaveRemote(h, 1, &id, &overlapped_);
      break;
    }
    case kLeaveLocal: {
      const DWORD index = static_cast<XSessionJoinLocalTaskInfo*>(task)->userIndex;
      r = calls.leaveLocal(h, 1, &index, &overlapped_);
      break;
    }
    case kModify: {
      auto* t = static_cast<XSessionModifyTaskInfo*>(task);
      r = calls.modify(h, t->flags, t->publicSlots, t->privateSlots, &overlapped_);
      break;
    }
    case kStart: r = calls.start(h, 0, &overlapped_); break;
    case kEnd: r = calls.end(h, &overlapped_); break;
    case kMigrate: {
      auto* t = static_cast<XSessionMigrateHostTaskInfo*>(task);
      // For a new host the information is filled by the platform, so it starts out as zeros; for a
      // follower it holds the data passed to QueueFollowHost.
      if (t->userIndex != kNoLocalUser) std::memset(&t->info, 0, sizeof t->info);
      r = calls.migrateHost(h, t->userIndex, &t->info, &overlapped_);
      break;
    }
    case kArbitration: {
      auto* t = static_cast<XSessionArbitrationRegisterTaskInfo*>(task);
      DWORD size = t->resultsSize;
      // The first of two passes: with no results buffer, the call only reports the size needed.
      // Success and ERROR_INSUFFICIENT_BUFFER both lead on to the pass with a buffer.
      r = calls.arbitrationRegister(h, 0, t->nonce, &size, nullptr, &overlapped_);
      t->resultsSize = size;
      if (r == ERROR_SUCCESS || r == ERROR_INSUFFICIENT_BUFFER) {
        SetStep(&XSessionAPIManager::StepArbitrationBuffer);
        return;
      }
      break;
    }
    // Queue sends searches to StepSearchStart, so this case only completes the switch.
    case kSearch: return;
  }
  // A pending call is polled by StepWait from now on. Any other code is already the final result,
  // and the task ends within this step.
  if (r == ERROR_IO_PENDING) {
    SetStep(&XSessionAPIManager::StepWait);
    return;
  }
  Finish(task, r);
}

// Polls without blocking: while the call is pending and the deadline lies ahead, the step returns
// and stays set for the next run.
void TLWLD::XSessionAPIManager::StepWait() {
  XSessionTaskInfo* task = Front();
  if (!task) return;
  const XSessionPlatformCalls& calls = Calls();
  DWORD transferred = 0;
  // The status is read first, and the platform's result call is made only once it is no longer
  // pending. FALSE tells that call not to wait.
  const bool done = StatusOf(overlapped_) != ERROR_IO_PENDING &&
                    calls.overlappedResult(&overlapped_, &transferred, FALSE) != ERROR_IO_INCOMPLETE;
  if (done) {
    const DWORD r = calls.extendedError(&overlapped_);
    std::memset(&overlapped_, 0, sizeof overlapped_);
    // An arbitration call that ends before sizeKnown is set was only the size query, so the task
    // goes on to the buffer pass instead of finishing.
    if (task->call == kArbitration && !static_cast<XSessionArbitrationRegisterTaskInfo*>(task)->sizeKnown) {
      if (r == ERROR_SUCCESS || r == ERROR_INSUFFICIENT_BUFFER) {
        SetStep(&XSessionAPIManager::StepArbitrationBuffer);
        return;
      }
    }
    Finish(task, r);
    return;
  }
  // A delete has no time limit and waits for its real end. Other calls are cancelled once the time
  // reaches the deadline: with a deadline of 5000, a run at 4999 still waits and one at 5000
  // cancels.
  if (task->call == kDelete || GetNow() < task->deadline) return;
  const DWORD cancelled = calls.cancel(&overlapped_);
  if (cancelled != ERROR_SUCCESS && cancelled != ERROR_NOT_FOUND) return;  // refused: wait for the next run
  if (cancelled == ERROR_NOT_FOUND && StatusOf(overlapped_) != ERROR_IO_PENDING) return;  // it completed: the next run takes its result
  std::memset(&overlapped_, 0, sizeof overlapped_);
  Finish(task, kTimedOut);
}

void TLWLD::XSessionAPIManager::StepArbitrationBuffer() {
  auto* task = static_cast<XSessionArbitrationRegisterTaskInfo*>(Front());
  if (!task) return;
  // Set before the second call is made; otherwise StepWait would take its end for that of the size
  // query and come back here again.
  task->sizeKnown = true;
  TLDeallocateToHeap(task->results, GetMiddlewareHeap());
  // A size of 0 also leaves no buffer, so it ends in kOutOfMemory like a failed allocation.
  task->results = task->resultsSize ? TLAllocate(task->resultsSize, 16, GetMiddlewareHeap()) : nullptr;
  if (!task->results) {
    Finish(task, kOutOfMemory);
    return;
  }
  std::memset(task->results, 0, task->resultsSize);
  std::memset(&overlapped_, 0, sizeof overlapped_);
  DWORD size = task->resultsSize;
  const DWORD r = Calls().arbitrationRegister(sessionHandle_, 0, task->nonce, &size,
                                              static_cast<XSESSION_REGISTRATION_RESULTS*>(task->results), &overlapped_);
  if (r == ERROR_IO_PENDING) {
    SetStep(&XSessionAPIManager::StepWait);
    return;
  }
  Finish(task, r);
}

// Hands the front search to the single worker. If the worker is still started, the search fails at
// once instead of waiting for it.
void TLWLD::XSessionAPIManager::StepSearchStart() {
  auto* task = static_cast<XSessionSearchTaskInfo*>(Front());
  if (!task) return;
  if (worker_.IsStarted()) {
    Finish(task, kSearchFailed);
    return;
  }
  // The worker gets its own copy of the values, so its thread doesn't read the task.
  if (!TLKR::TLAllocationTransaction::Run([&] { worker_.searchValues = task->values; })) {
    Finish(task, kSearchFailed);
    return;
  }
  // The fields are set before Start because the new thread may read them at once. Clearing
  // finished after Start could wipe out the signal of a search that ended quickly and leave
  // StepSearchWait waiting.
  worker_.resultsWanted = task->resultsWanted;
  worker_.succeeded = false;
  worker_.finished.store(false, std::memory_order_release);
  if (!worker_.Start()) {
    Finish(task, kSearchFailed);
    return;
  }
  worker_.started.store(true, std::memory_order_release);
  SetStep(&XSessionAPIManager::StepSearchWait);
}

// Returns until the worker reports its end; this step looks at no deadline. The results are
// touched only after finished was seen and the worker was stopped.
void TLWLD::XSessionAPIManager::StepSearchWait() {
  auto* task = static_cast<XSessionSearchTaskInfo*>(Front());
  if (!task) return;
  if (worker_.started.load(std::memory_order_acquire)) {
    if (!worker_.finished.load(std::memory_order_acquire)) return;
    worker_.Stop();
    worker_.started.store(false, std::memory_order_release);
    worker_.finished.store(false, std::memory_order_release);
  }
  // The copy may fail for lack of memory, so success needs both a good search and a complete copy.
  // The worker's list is emptied in either case.
  const bool copied = TLKR::TLAllocationTransaction::Run([&] { task->results = worker_.searchResults; });
  worker_.searchResults.clear();
  Finish(task, worker_.succeeded && copied ? ERROR_SUCCESS : kSearchFailed);
}
