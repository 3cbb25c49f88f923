/*
 * Runs one Lua state on an engine heap and turns failures on either side into status codes, panics
 * or Lua errors. The allocator's user pointer of the state is a LuaStateExtension, through which
 * the helpers get from a bare lua_State to the heap, the hook, the engine and the owning thread
 * object. A script passes through Load, which leaves the parsed chunk on the stack, and then Run,
 * which calls it and restores the stack; Compile dumps the chunk instead of running it. The
 * extension must be complete before lua_newstate and must outlive lua_close, since Lua allocates
 * and frees through it in both.
 */
#include "ClassLibrary/Extended/Lua/TLLua.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <unordered_map>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Extended/Lua/detail/LuaInternal.h"

namespace TLLP {

// ---- engine fields of a state ----

// A map keyed by a thread state, on a heap of the engine: a program may hold many
// thousands of coroutines, and finding one's record takes constant time.
template <class V>
using LuaStateMap = std::unordered_map<lua_State*, V, std::hash<lua_State*>, std::equal_to<lua_State*>,
                                       TLKR::TLStdAllocator<std::pair<lua_State* const, V>>>;

// Reports a shortage through Fail, so it is called inside TLAllocationTransaction::Run, as
// SetStateUserPointer does.
template <class V>
LuaStateMap<V>* NewStateMap(TLKR::TLAllocator* heap) {
  void* memory = heap->AllocateAligned(sizeof(LuaStateMap<V>), alignof(LuaStateMap<V>));
  if (!memory) TLKR::TLAllocationTransaction::Fail();
  return new (memory) LuaStateMap<V>(0, std::hash<lua_State*>(), std::equal_to<lua_State*>(),
                                     TLKR::TLStdAllocator<std::pair<lua_State* const, V>>(heap));
}

// One record per Lua state, shared by its coroutines, because lua_getallocf gives the same user
// pointer for each of them.
struct LuaStateExtension {
  typedef LuaStateMap<void*> OwnerTable;  // state -> the thread object that owns it

  TLKR::TLAllocator* heap = nullptr;
  LuaSmallObjects* objects = nullptr;
  LuaChunkHook hook = nullptr;
  TLLU::TLLua* engine = nullptr;
  // Stays null until the first owner is set, so readers check it before a lookup.
  OwnerTable* owners = nullptr;
};

namespace {

// Blocks of the interpreter are aligned for doubles and pointers.
constexpr tl_size kBlockAlignment = 8;
// Requests from here on fail (sizes inside heaps are 32-bit).
constexpr tl_size kLargestRequest = 0xFFFFFFFDu;

// The interpreter's single entry for allocating, resizing and freeing. A new size of 0 frees;
// otherwise a fresh block is taken, the content copied and the old block released. On failure the
// old block is left untouched, as Lua goes on using it.
void* LuaAllocate(void* ud, void* block, size_t oldSize, size_t newSize) {
  LuaStateExtension* ext = static_cast<LuaStateExtension*>(ud);
  try {
    if (newSize == 0) {
      if (block) ext->objects->Free(block, oldSize, kBlockAlignment);
      return nullptr;
    }
    if (newSize >= kLargestRequest) return nullptr;
    void* fresh = ext->objects->AllocateAligned(newSize, kBlockAlignment);
    if (!fresh) {
      // The interpreter treats a failed shrink as an error even while it collects
      // garbage: a block that stays with the same pool (or with the heap) serves
      // the smaller size where it is.
      if (block && newSize <= oldSize &&
          ext->objects->FindPool(newSize, kBlockAlignment) == ext->objects->FindPool(oldSize, kBlockAlignment)) {
        // Lua names newSize as the old size of this block from now on, so both sizes must lead to
        // the same pool for the later Free to match.
        return block;
      }
      return nullptr;
    }
    if (block) {
      // Copies the smaller of the two sizes: growing from 24 to 40 bytes and shrinking from 40 to
      // 24 both copy 24, so neither block is overrun.
      std::memcpy(fresh, block, oldSize < newSize ? oldSize : newSize);
      ext->objects->Free(block, oldSize, kBlockAlignment);
    }
    return fresh;
  } catch (...) {
    // A panic of the allocator never crosses the interpreter: the request fails.
    return nullptr;
  }
}

// Lua calls this for an error outside any protected call. The empty catch keeps a C++ exception
// from unwinding into the interpreter's C frames.
int AtPanic(lua_State*) {
  try {
    TLSY::TLGetRuntime();  // the runtime object exists for the exit that follows
    TLDebuggerBreakHook();
  } catch (...) {
  }
  return 0;  // the interpreter then ends the process
}

// Also serves an extension that OpenState could only partly build, hence the null checks. The heap
// pointer is copied first because the record that holds it is freed last. The Lua state must be
// closed by then, as its blocks live in objects.
void DestroyExtension(LuaStateExtension* ext) {
  TLKR::TLAllocator* heap = ext->heap;
  if (ext->owners) {
    std::destroy_at(ext->owners);
    heap->Free(ext->owners);
  }
  if (ext->objects) {
    ext->objects->~LuaSmallObjects();
    heap->Free(ext->objects);
  }
  ext->~LuaStateExtension();
  heap->Free(ext);
}

}  // namespace

// Valid only for states made by OpenState and their coroutines: for another state the user pointer
// would be something else.
LuaStateExtension* GetExtension(lua_State* L) {
  void* ud = nullptr;
  lua_getallocf(L, &ud);
  return static_cast<LuaStateExtension*>(ud);
}

TLKR::TLAllocator* GetStateHeap(lua_State* L) { return GetExtension(L)->heap; }
LuaChunkHook GetChunkHook(lua_State* L) { return GetExtension(L)->hook; }
TLLU::TLLua* FindEngine(lua_State* L) { return GetExtension(L)->engine; }

void* GetStateUserPointer(lua_State* L) {
  LuaStateExtension* ext = GetExtension(L);
  if (!ext->owners) return nullptr;
  const auto found = ext->owners->find(L);
  return found == ext->owners->end() ? nullptr : found->second;
}

// A null owner removes the entry, and removing one that does not exist counts as success. Only
// adding a new entry allocates, so only that path can return false.
bool SetStateUserPointer(lua_State* L, void* owner) {
  LuaStateExtension* ext = GetExtension(L);
  if (ext->owners) {
    const auto found = ext->owners->find(L);
    if (found != ext->owners->end()) {
      if (owner) {
        found->second = owner;
      } else {
        ext->owners->erase(found);
      }
      return true;
    }
  }
  if (!owner) return true;
  return TLKR::TLAllocationTransaction::Run([&] {
    if (!ext->owners) ext->owners = NewStateMap<void*>(ext->heap);
    ext->owners->emplace(L, owner);
  });
}

// Returns null on failure, after giving back everything taken so far. The engine is only stored
// here, so its constructor may pass itself before it is finished.
lua_State* OpenState(TLKR::TLAllocator* heap, TLLU::TLLua* engine) {
  void* memory = heap->AllocateAligned(sizeof(LuaStateExtension), alignof(LuaStateExtension));
  if (!memory) return nullptr;
  LuaStateExtension* ext = new (memory) LuaStateExtension();
  // Set before anything else can fail, since DestroyExtension releases the record through this
  // pointer.
  ext->heap = heap;
  ext->engine = engine;
  void* pools = heap->AllocateAligned(sizeof(LuaSmallObjects), alignof(LuaSmallObjects));
  if (pools) {
    try {
      ext->objects = new (pools) LuaSmallObjects(heap, 8192, 128, 8, 16);
    } catch (...) {
      heap->Free(pools);
    }
  }
  if (!ext->objects) {
    DestroyExtension(ext);
    return nullptr;
  }
  // lua_newstate already allocates through LuaAllocate, so the pools have to exist at this point.
  lua_State* L = lua_newstate(&LuaAllocate, ext);
  if (!L) {
    DestroyExtension(ext);
    return nullptr;
  }
  lua_atpanic(L, &AtPanic);
  return L;
}

void CloseState(lua_State* L) {
  // Read before lua_close, because L is gone afterwards. The close itself still frees blocks and
  // may run finalizers, so the extension is destroyed last.
  LuaStateExtension* ext = GetExtension(L);
  lua_close(L);
  DestroyExtension(ext);
}

// ---- the boundary of native functions ----

void LuaRaise::Set(bool position, const char* message) {
  raised = true;
  withPosition = position;
  // The text is copied, and cut if it exceeds the buffer, so it outlives the exception it came
  // from. Passing it through "%s" keeps percent signs in the message literal.
  std::snprintf(text, sizeof(text), "%s", message ? message : "");
}

// The format has to suit exactly one string argument; a null argument is printed as an empty text.
void LuaRaise::Format(bool position, const char* format, const char* argument) {
  raised = true;
  withPosition = position;
  std::snprintf(text, sizeof(text), format, argument ? argument : "");
}

// Call it only from inside a catch block: the bare throw raises the current exception again to
// sort it by type, and without one the program would terminate.
void RaiseCaughtException(LuaRaise& raise) {
  try {
    throw;
  } catch (const tessaline2::TLPanicException& e) {
    raise.Set(false, e.what());
  } catch (const std::exception& e) {
    raise.Set(false, e.what());
  } catch (...) {
    raise.Set(false, "unknown native exception");
  }
}

// Gives the body's result count. After an exception it returns 0, which is also a normal count, so
// raise.raised is what tells the two apart.
int RunGuarded(lua_State* L, LuaBody body, LuaRaise& raise) {
  try {
    return body(L, raise);
  } catch (...) {
    RaiseCaughtException(raise);
  }
  return 0;
}

// lua_error jumps out and never returns here. lua_pushstring makes Lua's own copy of the text
// first, so raise may vanish with the frames that are jumped over.
int RaisePending(lua_State* L, const LuaRaise& raise) {
  if (raise.withPosition) {
    // Level 1 is the caller of the running native function, so the message starts with the
    // script's position rather than that of the native code.
    luaL_where(L, 1);
    lua_pushstring(L, raise.text);
    lua_concat(L, 2);
  } else {
    lua_pushstring(L, raise.text);
  }
  return lua_error(L);
}

// First of two steps from the interpreter's status to the engine's code; MapStatus is the second.
// A syntax error becomes 3 here and 2 there, which GetErrorString shows as "Syntax error".
int ToClassicStatus(int status) {
  switch (status) {
    case 0: return 0;
    case LUA_YIELD: return 0;
    case LUA_ERRRUN: return 1;
    case LUA_ERRSYNTAX: return 3;
    case LUA_ERRMEM: return 4;
    case LUA_ERRERR: return 5;
    default: return 2;  // file errors
  }
}

namespace {

// ---- print ----

int PrintBody(lua_State* L, LuaRaise& raise) {
  TLLU::TLLua* engine = FindEngine(L);
  // Without a print output the arguments are dropped, and the listener is not told either.
  if (!engine->GetPrintOutput()) {
    lua_settop(L, 0);
    return 0;
  }
  const int n = lua_gettop(L);
  // Above the n arguments the loop needs tostring, up to n - 1 finished results and a function
  // with its argument, so n + 2 slots at the peak.
  if (!lua_checkstack(L, n + 3)) {
    raise.Set(true, "too many arguments to `print'");
    return 0;
  }
  lua_getglobal(L, "tostring");
  for (int i = 1; i <= n; ++i) {
    lua_pushvalue(L, n + 1);
    lua_pushvalue(L, i);
    // An error inside tostring leaves this function by longjmp, so no local alive here may need a
    // destructor.
    lua_call(L, 1, 1);
    if (lua_type(L, -1) != LUA_TSTRING && lua_type(L, -1) != LUA_TNUMBER) {
      raise.Set(true, "`tostring' must return a string to `print'");
      return 0;
    }
    lua_tostring(L, -1);
  }
  if (n == 0) {
    lua_pushliteral(L, "");
  } else {
    // Joins the results with no separator: print("a", 1) gives "a1".
    lua_concat(L, n);
  }
  const char* text = lua_tostring(L, -1);
  if (TLSC::TLScriptListener* listener = engine->GetListener()) listener->OnPrint(text);
  // The text belongs to the string on top of the stack, so the pointer is good only until this
  // function's stack is released.
  engine->GetPrintOutput()(text);
  return 0;
}

// ---- loading ----

struct ChunkReader {
  const char* data;
  tl_size size;
  // The text is handed over in one piece; this flag makes the next read report the end.
  bool done;
  const char* chunkName;
  LuaChunkHook hook;
  TLSC::TLScriptListener* listener;
};

// The hook goes first, and if it throws, the listener misses this block. Load also calls this with
// null data and length 0 to announce a chunk.
void NotifyBlock(const ChunkReader& reader, const void* data, tl_uint32 length) {
  try {
    if (reader.hook) reader.hook(reader.chunkName, data, length);
    if (reader.listener) reader.listener->OnChunkData(reader.chunkName, data, length);
  } catch (...) {
    // A listener's failure does not stop the load.
  }
}

const char* ReadWhole(lua_State*, void* ud, size_t* size) {
  ChunkReader* reader = static_cast<ChunkReader*>(ud);
  // An empty text ends at once, without a data notification.
  if (reader->done || reader->size == 0) {
    reader->done = true;
    *size = 0;
    return nullptr;
  }
  reader->done = true;
  *size = reader->size;
  NotifyBlock(*reader, reader->data, static_cast<tl_uint32>(reader->size));
  return reader->data;
}

// lua_dump calls this once for each piece of the binary chunk, so the bytes are appended. A
// nonzero result stops the dump and becomes its return value.
int WriteToBuffer(lua_State*, const void* data, size_t size, void* ud) {
  TLUT::TLVector<char>* out = static_cast<TLUT::TLVector<char>*>(ud);
  try {
    const bool ok = TLKR::TLAllocationTransaction::Run([&] {
      const char* bytes = static_cast<const char*>(data);
      for (size_t i = 0; i < size; ++i) out->push_back(bytes[i]);
    });
    return ok ? 0 : 1;
  } catch (...) {
    return 1;
  }
}

// ---- opening the libraries ----

struct LibraryRequest {
  tl_uint32 mask;
  tl_uint32 opened;
};

// Runs under lua_cpcall, so that an error in a library's opener comes back as a status instead of
// reaching AtPanic.
int OpenLibrariesBody(lua_State* L) {
  LibraryRequest* request = static_cast<LibraryRequest*>(lua_touserdata(L, 1));
  struct Library {
    tl_uint32 bit;
    lua_CFunction open;
    const char* name;
  };
  static const Library kLibraries[] = {
      {TLLU::kTLLuaBase, luaopen_base, ""},        {TLLU::kTLLuaTable, luaopen_table, LUA_TABLIBNAME},
      {TLLU::kTLLuaString, luaopen_string, LUA_STRLIBNAME}, {TLLU::kTLLuaMath, luaopen_math, LUA_MATHLIBNAME},
      {TLLU::kTLLuaIoOs, luaopen_io, LUA_IOLIBNAME},   {TLLU::kTLLuaIoOs, luaopen_os, LUA_OSLIBNAME},
      {TLLU::kTLLuaDebug, luaopen_debug, LUA_DBLIBNAME},
  };
  for (const Library& library : kLibraries) {
    // request->opened is not updated in this loop: io and os share one bit, and marking it after
    // io would skip os.
    if ((request->mask & library.bit) == 0 || (request->opened & library.bit) != 0) continue;
    const int top = lua_gettop(L);
    lua_pushcfunction(L, library.open);
    lua_pushstring(L, library.name);
    // The openers are called through Lua, not directly, because they expect a function frame of
    // their own with the library name as argument.
    lua_call(L, 1, 0);
    lua_settop(L, top);
    if (library.bit == TLLU::kTLLuaTable) InstallClassicTableSize(L);
  }
  // Comes after the loop, so that luaopen_base cannot overwrite the globals installed here.
  if ((request->opened & TLLU::kTLLuaBase) == 0 && (request->mask & TLLU::kTLLuaBase) != 0) {
    InstallCoroutineLibrary(L);
    InstallFileLoader(L);
    InstallLoadLib(L);
  }
  return 0;
}

struct GlobalsRequest {
  TLLU::TLLua* engine;
};

// Runs after OpenLibraries, so that the engine's print replaces the one of the base library.
int ReplaceGlobalsBody(lua_State* L) {
  lua_pushcfunction(L, &LuaEntry<&PrintBody>);
  lua_setglobal(L, "print");
  InstallArithmeticHooks(L);
  return 0;
}

}  // namespace
}  // namespace TLLP

namespace TLLU {

using namespace TLLP;

namespace {
const char kLuaFile[] = "ClassLibrary/Extended/Lua/Source/TLLua";
}

// State -> the registry reference that keeps the coroutine's thread alive.
struct TLLua::CoroutineTable {
  explicit CoroutineTable(TLKR::TLAllocator* heap)
      : entries(0, std::hash<lua_State*>(), std::equal_to<lua_State*>(),
                TLKR::TLStdAllocator<std::pair<lua_State* const, tl_int32>>(heap)) {}
  LuaStateMap<tl_int32> entries;
};

// Where a step fails, the state is closed before the panic: when a constructor is left by an
// exception, the destructor does not run.
TLLua::TLLua(TLKR::TLAllocator* heap, tl_uint32 libraryMask) : TLScriptEngine(heap, "Lua") {
  mainState_ = OpenState(heap, this);
  if (!mainState_) TLPanic(kLuaFile, 0, "Failed to create the Lua state.");
  mainThread_.Bind(this, mainState_);
  // Lets code that holds only the lua_State find the main thread object through
  // GetStateUserPointer.
  if (!SetStateUserPointer(mainState_, &mainThread_)) {
    CloseState(mainState_);
    TLPanic(kLuaFile, 0, "Failed to create the Lua state.");
  }
  OpenLibraries(libraryMask);
  if (lua_cpcall(mainState_, &ReplaceGlobalsBody, nullptr) != 0) {
    CloseState(mainState_);
    TLPanic(kLuaFile, 0, "Failed to create the Lua state.");
  }
}

TLLua::~TLLua() {
  // Finalizers that run during the close may still reach the engine, so the coroutine table is
  // released only after it.
  CloseState(mainState_);
  if (coroutines_) {
    TLKR::TLAllocator* heap = GetHeap();
    coroutines_->~CoroutineTable();
    heap->Free(coroutines_);
  }
}

void TLLua::OpenLibraries(tl_uint32 mask) {
  LibraryRequest request{mask, openedLibraries_};
  if (lua_cpcall(mainState_, &OpenLibrariesBody, &request) != 0) {
    lua_pop(mainState_, 1);
    CloseState(mainState_);
    TLPanic(kLuaFile, 0, "Failed to open the Lua libraries.");
  }
  // Recorded only after success. With 0x01 open, a mask of 0x03 opens just the 0x02 library and
  // leaves 0x03 here.
  openedLibraries_ |= mask;
}

// Expects the numbering that ToClassicStatus produces, not the interpreter's own, and gives an
// index into the texts of GetErrorString.
tl_int32 TLLua::MapStatus(tl_int32 luaStatus) {
  switch (luaStatus) {
    case 0: return 0;
    case 1: return 1;
    case 3: return 2;
    case 4: return 3;
    case 5: return 4;
    default: return 5;
  }
}

const char* TLLua::GetVersion() const { return "Lua 5.0.2"; }

const char* TLLua::GetErrorString(tl_int32 code) const {
  static const char* const kTexts[] = {"No errors",     "Runtime error",  "Syntax error",   "Shortage of memory",
                                       "Internal error", "Unknown error", "bad allocation", "Lua error"};
  // Widened before the sign changes, since the lowest 32-bit value has no positive counterpart.
  // Codes -2 and 2 give the same text.
  const tl_int64 c = code < 0 ? -static_cast<tl_int64>(code) : code;
  return c <= 7 ? kTexts[c] : "Unknown error";
}

bool TLLua::IsRunning() const {
  lua_Debug ar;
  // Level 0 exists while a function is active. Values left on the main stack count as running too,
  // so the methods here put the stack back when they finish.
  return lua_getstack(mainState_, 0, &ar) != 0 || lua_gettop(mainState_) > 0;
}

void TLLua::ReportError(const char* message) {
  // A script may raise a value that is not a text (error({}), error()): the outputs
  // still get a text.
  if (!message) message = "(error object is not a string)";
  try {
    // The listener comes first; if it throws, the error output does not get the message.
    if (listener_) listener_->OnError(message);
    if (errorOutput_) errorOutput_(message);
  } catch (...) {
    // Reporting never fails the caller.
  }
}

// On success the chunk stays on top of the stack for Run or lua_dump to use; on failure the
// message is reported and popped, so the stack is as before. A null text counts as an empty chunk.
tl_int32 TLLua::Load(const char* chunkName, const char* text, tl_size length) {
  lua_State* L = mainState_;
  ChunkReader reader{text, text ? length : 0, false, chunkName, GetChunkHook(L), listener_};
  NotifyBlock(reader, nullptr, 0);
  const int status = lua_load(L, &ReadWhole, &reader, chunkName);
  try {
    // Sent whether or not the parse succeeded, and before the error is reported.
    if (listener_) listener_->OnChunkEnd(chunkName);
  } catch (...) {
  }
  if (status != 0) {
    ReportError(lua_tostring(L, -1));
    lua_pop(L, 1);
    return MapStatus(ToClassicStatus(status));
  }
  return 0;
}

tl_int32 TLLua::Run() {
  lua_State* L = mainState_;
  // With an otherwise empty stack the chunk sits at 1 and base is 0, so three results are all
  // dropped by the lua_settop below.
  const int base = lua_gettop(L) - 1;  // below the loaded chunk
  const int status = lua_pcall(L, 0, LUA_MULTRET, 0);
  if (status != 0) ReportError(lua_tostring(L, -1));
  // The chunk's results (or its error message) are not kept: the stack is left as
  // it was before the load.
  lua_settop(L, base);
  return MapStatus(ToClassicStatus(status));
}

tl_int32 TLLua::ExecuteString(const char* chunkName, const char* text, tl_int32 length) {
  // A length of -1 means a text that ends in a zero, so "x=1" gives 3; other negative lengths
  // count as empty.
  const tl_size n = length == -1 ? (text ? std::strlen(text) : 0) : (length < 0 ? 0 : static_cast<tl_size>(length));
  const tl_int32 code = Load(chunkName, text, n);
  return code != 0 ? code : Run();
}

tl_int32 TLLua::Execute(const char* text, tl_int32 length) { return ExecuteString("(no name)", text, length); }

tl_int32 TLLua::ExecuteBuffer(const char* chunkName, const char* begin, const char* end) {
  return ExecuteString(chunkName, begin, static_cast<tl_int32>(end - begin));
}

// Needs both ends because a binary chunk may contain zero bytes. lua_load tells binary from text
// by the first byte, so the path is the same as for source.
tl_int32 TLLua::ExecuteCompiled(const char* begin, const char* end) {
  return ExecuteString("(compiled)", begin, static_cast<tl_int32>(end - begin));
}

tl_int32 TLLua::Compile(TLUT::TLVector<char>& out, const char* text) {
  const tl_int32 code = Load("(no name)", text, text ? std::strlen(text) : 0);
  if (code != 0) return code;
  lua_State* L = mainState_;
  // Cleared only once the text has parsed: a syntax error leaves the caller's buffer untouched.
  out.clear();
  const int failed = lua_dump(L, &WriteToBuffer, &out);
  // lua_dump leaves the function on the stack, so it is removed whether or not the dump worked.
  lua_pop(L, 1);
  // 4 is the engine's "Internal error", not a status of the interpreter.
  return failed ? 4 : 0;
}

void TLLua::GetGlobal(TLSC::TLScriptObjectHolder& out, const char* name) {
  lua_State* L = mainState_;
  const int top = lua_gettop(L);
  SafeGetGlobal(L, name);
  TLSC::TLScriptObjectProxy* proxy = nullptr;
  try {
    proxy = NewValueProxy(&mainThread_, L, -1);
  } catch (...) {
    // Restores the stack before the exception goes on; a leftover value would make IsRunning
    // report true.
    lua_settop(L, top);
    throw;
  }
  lua_settop(L, top);
  out.Reset(GetHeap(), proxy);
}

void TLLua::SetGlobal(const char* name, const TLSC::TLScriptObjectHolder& holder) {
  lua_State* L = mainState_;
  PushScriptValue(L, holder);
  SafeSetGlobal(L, name);
}

void TLLua::SetGlobalNull(const char* name) {
  lua_pushlightuserdata(mainState_, nullptr);
  SafeSetGlobal(mainState_, name);
}

void TLLua::Call(TLSC::TLScriptCallResult& out, const char* functionName, const TLSC::TLScriptArgumentList& arguments) {
  mainThread_.Call(out, functionName, arguments);
}

namespace {
int CollectBody(lua_State* L) {
  lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}
}  // namespace

void TLLua::CollectGarbage() {
  // Protected: a collection that runs short of memory fails without ending the process.
  if (lua_cpcall(mainState_, &CollectBody, nullptr) != 0) lua_pop(mainState_, 1);
}

tl_int32 TLLua::GetMemoryUsage() const { return lua_gc(mainState_, LUA_GCCOUNT, 0); }

bool TLLua::RegisterClass(const char* name) { return RegisterClasses(mainState_, name); }
bool TLLua::RegisterAllClasses() { return RegisterClasses(mainState_, "*"); }
bool TLLua::RegisterFunction(const char* name) { return RegisterFunctions(mainState_, name); }
bool TLLua::RegisterAllFunctions() { return RegisterFunctions(mainState_, "*"); }

// Makes the table on first use. A state that is already present gets the new reference in place of
// the old one, and false means that memory ran short.
bool TLLua::AddCoroutine(lua_State* state, tl_int32 reference) {
  TLKR::TLAllocator* heap = GetHeap();
  return TLKR::TLAllocationTransaction::Run([&] {
    if (!coroutines_) {
      void* memory = heap->AllocateAligned(sizeof(CoroutineTable), alignof(CoroutineTable));
      if (!memory) TLKR::TLAllocationTransaction::Fail();
      coroutines_ = new (memory) CoroutineTable(heap);
    }
    coroutines_->entries[state] = reference;
  });
}

// Only the table entry goes away here: the registry reference is handed back, and releasing it is
// left to the caller.
tl_int32 TLLua::RemoveCoroutine(lua_State* state) {
  if (!coroutines_) return LUA_NOREF;
  const auto found = coroutines_->entries.find(state);
  if (found == coroutines_->entries.end()) return LUA_NOREF;
  const tl_int32 reference = found->second;
  coroutines_->entries.erase(found);
  return reference;
}

tl_uint32 TLLua::GetCoroutineCount() const {
  return coroutines_ ? static_cast<tl_uint32>(coroutines_->entries.size()) : 0;
}

}  // namespace TLLU

TL_IMPLEMENT_RUNTIME_CLASS(TLLU::TLLua, "TLLua");
TL_RUNTIME_BASE_CLASS(TLLU::TLLua, TLSC::TLScriptEngine);
