/*
 * Stores the values returned by a script call and supplies the default behaviour an engine
 * inherits when it does not override a method. A result must be bound to an engine before values
 * are added, because its list and values are freed through that engine's heap. The engine
 * therefore has to outlive any result that still has a list. The buffer and compiled-chunk
 * defaults turn a pointer range into a length and forward to the engine's own execute methods.
 */
#include "ClassLibrary/Core/Script/TLScriptEngine.h"

#include <cstring>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Script/TLScriptResults.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLSC {

namespace {
const char kEngineFile[] = "ClassLibrary/Core/Script/Source/TLScriptEngine";

// Type-key holders of the script layer's own result types (never registered by a class).
struct TextKeyTag {};
struct OwnedObjectKeyTag {};
struct ReferenceKeyTag {};
}  // namespace

TLRF::TLTypeKey TLScriptTextKey() { return TLRF::TLGetTypeKey<TextKeyTag, TLRF::TLTypeForm::kValue>(); }
TLRF::TLTypeKey TLScriptOwnedObjectKey() { return TLRF::TLGetTypeKey<OwnedObjectKeyTag, TLRF::TLTypeForm::kValue>(); }
TLRF::TLTypeKey TLScriptObjectReferenceKey() { return TLRF::TLGetTypeKey<ReferenceKeyTag, TLRF::TLTypeForm::kValue>(); }

// ---- call results ----

TLScriptCallResult::~TLScriptCallResult() {
  Clear();
  if (values_) {
    TLKR::TLAllocator* heap = engine_->GetHeap();
    values_->~ValueList();
    heap->Free(values_);
  }
}

// Values go first, while engine_ still names the heap they came from. Rebinding to the same engine
// keeps the empty list for reuse; a different engine forces it to be freed.
void TLScriptCallResult::Bind(TLScriptEngine* engine) {
  Clear();
  if (values_ && engine != engine_) {
    TLKR::TLAllocator* heap = engine_->GetHeap();
    values_->~ValueList();
    heap->Free(values_);
    values_ = nullptr;
  }
  engine_ = engine;
  code_ = 0;
}

tl_uint32 TLScriptCallResult::GetCount() const { return values_ ? static_cast<tl_uint32>(values_->size()) : 0; }

TLScriptObjectProxy* TLScriptCallResult::GetValue(tl_uint32 index) const {
  return index < GetCount() ? (*values_)[index] : nullptr;
}

void TLScriptCallResult::AddValue(TLScriptObjectProxy* value) {
  if (!value) return;
  TLKR::TLAllocator* heap = engine_->GetHeap();
  if (!values_) {
    void* memory = heap->AllocateAligned(sizeof(ValueList), alignof(ValueList));
    if (!memory) {
      // Ownership was already taken, so the value is destroyed here and the count stays unchanged.
      TLScriptObjectHolder drop(heap, value);
      return;
    }
    values_ = new (memory) ValueList(heap);
  }
  TLScriptObjectHolder keep(heap, value);  // released to the list once it holds it
  values_->push_back(value);
  keep.Release();
}

// Empties the list but keeps it allocated, and leaves the result code as it was.
void TLScriptCallResult::Clear() {
  if (!values_) return;
  TLKR::TLAllocator* heap = engine_->GetHeap();
  for (TLScriptObjectProxy* value : *values_) TLScriptObjectHolder drop(heap, value);
  values_->clear();
}

// ---- the interface's own behaviour ----

TLScriptObjectProxy* TLScriptEngine::CreateTableProxy() { return nullptr; }

TLScriptEngine::~TLScriptEngine() {}

// The sign is ignored, so -2 and 2 both give "Syntax error". Code 6 yields null, which callers
// must handle before printing, and 7 falls to the default.
const char* TLScriptEngine::GetErrorString(tl_int32 code) const {
  const tl_int32 c = code < 0 ? -code : code;
  switch (c) {
    case 0: return "No errors";
    case 1: return "Runtime error";
    case 2: return "Syntax error";
    case 3: return "Shortage of memory";
    case 4: return "Internal error";
    case 5: return "Unknown error";
    case 6: return nullptr;
    default: return "Unknown error";
  }
}

void TLScriptEngine::GetGlobal(TLScriptObjectHolder&, const char*) {
  TLPanic(kEngineFile, 0, "Script not support global value");
}

void TLScriptEngine::SetGlobal(const char*, const TLScriptObjectHolder&) {
  TLPanic(kEngineFile, 0, "Script not support global value");
}

// No terminating zero is appended: "ab" gives two chars, and null text gives an empty vector,
// still with code 0.
tl_int32 TLScriptEngine::Compile(TLUT::TLVector<char>& out, const char* text) {
  out.clear();
  const tl_size n = text ? std::strlen(text) : 0;
  for (tl_size i = 0; i < n; ++i) out.push_back(text[i]);
  return 0;
}

// The end pointer is exclusive.
tl_int32 TLScriptEngine::ExecuteBuffer(const char* chunkName, const char* begin, const char* end) {
  return ExecuteString(chunkName, begin, static_cast<tl_int32>(end - begin));
}

tl_int32 TLScriptEngine::ExecuteCompiled(const char* begin, const char* end) {
  return Execute(begin, static_cast<tl_int32>(end - begin));
}

}  // namespace TLSC

TL_IMPLEMENT_RUNTIME_CLASS(TLSC::TLScriptEngine, "TLScriptEngine");
