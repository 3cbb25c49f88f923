// The engine's script-language interface: an engine makes script values, loads and
// runs chunks, reads and writes globals and calls script functions. TLLU::TLLua is
// the Lua implementation.
#pragma once

#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/Script/TLScriptObjectProxy.h"
#include "ClassLibrary/Core/Util/TLVector.h"

namespace TLSC {

class TLScriptEngine;

// Result codes of loading, running and calling.
enum TLScriptResultCode : tl_int32 {
  kTLScriptOk = 0,
  kTLScriptRuntimeError = 1,
  kTLScriptSyntaxError = 2,
  kTLScriptMemoryError = 3,
  kTLScriptInternalError = 4,
  kTLScriptUnknownError = 5,
  kTLScriptBadAllocation = 6,
  kTLScriptLuaError = 7,
};

// The arguments of a call: proxies owned by the caller.
typedef TLUT::TLVector<TLScriptObjectProxy*> TLScriptArgumentList;

// The outcome of a call of a script function: a result code and the values the
// function returned, each a new proxy made by the engine (and destroyed with the
// result).
class TLScriptCallResult {
 public:
  TLScriptCallResult() {}
  ~TLScriptCallResult();
  TLScriptCallResult(const TLScriptCallResult&) = delete;
  TLScriptCallResult& operator=(const TLScriptCallResult&) = delete;

  // Binds the result to an engine with code 0 and no values.
  void Bind(TLScriptEngine* engine);
  TLScriptEngine* GetEngine() const { return engine_; }
  tl_int32 GetCode() const { return code_; }
  void SetCode(tl_int32 code) { code_ = code; }
  tl_uint32 GetCount() const;
  // The value at index (owned by the result), or null past the end.
  TLScriptObjectProxy* GetValue(tl_uint32 index) const;
  // Takes ownership of a value made on the engine's heap; a null value is ignored.
  void AddValue(TLScriptObjectProxy* value);
  // Destroys the values.
  void Clear();

 private:
  typedef TLUT::TLVector<TLScriptObjectProxy*> ValueList;
  TLScriptEngine* engine_ = nullptr;
  tl_int32 code_ = 0;
  ValueList* values_ = nullptr;  // on the engine's heap, made at the first value
};

// Told about errors, printed text and loaded chunks.
class TLScriptListener {
 public:
  virtual ~TLScriptListener() {}
  virtual void OnError(const char* message) = 0;
  virtual void OnPrint(const char* text) = 0;
  // When a load begins: (name, null, 0); then once per block read.
  virtual void OnChunkData(const char* chunkName, const void* data, tl_uint32 length) = 0;
  virtual void OnChunkEnd(const char* chunkName) = 0;
};

typedef void (*TLScriptOutputFunction)(const char* text);

class TLScriptEngine {
  TL_DECLARE_RUNTIME_CLASS();

  virtual TLScriptObjectProxy* CreateObjectProxy(TLRF::TLRuntimeClass* runtimeClass, void* object) = 0;
  // An object the script owns from now on: its collector destroys it through its class
  // (the object's memory from the engine's allocation). Null when the engine cannot take
  // it (the object stays the caller's).
  virtual TLScriptObjectProxy* CreateOwnedObjectProxy(TLRF::TLRuntimeClass* runtimeClass, void* object) {
    (void)runtimeClass, (void)object;
    return nullptr;
  }
  virtual TLScriptObjectProxy* CreateProxyCopy(const TLScriptObjectHolder& holder) = 0;
  virtual TLScriptObjectProxy* CloneProxy(TLScriptObjectProxy* proxy) = 0;
  virtual TLScriptObjectProxy* CreateStringProxy(const char* text) = 0;
  virtual TLScriptObjectProxy* CreateNumberProxy(tl_float64 value) = 0;
  virtual TLScriptObjectProxy* CreateIntegerProxy(tl_int32 value) = 0;
  virtual TLScriptObjectProxy* CreateNilProxy() = 0;
  // A new empty table; engines without tables answer null.
  virtual TLScriptObjectProxy* CreateTableProxy();
  virtual TLScriptObjectProxy* GetGlobalTableProxy() = 0;
  virtual ~TLScriptEngine();
  virtual const char* GetVersion() const = 0;
  virtual const char* GetErrorString(tl_int32 code) const;
  virtual bool IsRunning() const = 0;
  // Engines without globals panic "Script not support global value".
  virtual void GetGlobal(TLScriptObjectHolder& out, const char* name);
  virtual void SetGlobal(const char* name, const TLScriptObjectHolder& holder);
  // The precompiled form of the text; engines without one copy the text.
  virtual tl_int32 Compile(TLUT::TLVector<char>& out, const char* text);
  virtual tl_int32 ExecuteBuffer(const char* chunkName, const char* begin, const char* end);
  virtual tl_int32 ExecuteCompiled(const char* begin, const char* end);
  // length -1: the text is measured.
  virtual tl_int32 ExecuteString(const char* chunkName, const char* text, tl_int32 length) = 0;
  virtual tl_int32 Execute(const char* text, tl_int32 length) = 0;
  virtual void Call(TLScriptCallResult& out, const char* functionName, const TLScriptArgumentList& arguments) = 0;

  TLKR::TLAllocator* GetHeap() const { return heap_; }
  const char* GetName() const { return name_; }

 protected:
  TLScriptEngine(TLKR::TLAllocator* heap, const char* name) : heap_(heap), name_(name) {}

 private:
  TLKR::TLAllocator* heap_;
  const char* name_;
};

}  // namespace TLSC
