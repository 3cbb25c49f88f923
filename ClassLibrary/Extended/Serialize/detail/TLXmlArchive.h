// The XML encoding: the saver writes indented UTF-16 XML through the text writer; the
// loader runs the SAX parser on a thread of its own and takes its events one at a time.
#pragma once

#include <atomic>

#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/Sync/TLSingleSignal.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Extended/Serialize/TLArchiveInterfaces.h"
#include "ClassLibrary/Extended/Serialize/TLSaxParser.h"
#include "ClassLibrary/Extended/Serialize/detail/TLXmlText.h"

namespace TLSZ {
class TLSerializer;
}

namespace TLSZD {

// Encodes in one pass: nothing is counted beforehand, so the counting hooks are empty and each
// value goes to writer_ as it arrives. The text writer is held by value and forbids copying, so a
// saver can't be copied either.
class TLXmlArchiveSaver final : public TLSZ::TLArchiveSaver {
 public:
  TLXmlArchiveSaver(TLSZ::TLSerializer* serializer, TLIO::TLWriter* writer, TLKR::TLAllocator* heap);
  void WriteBool(bool value) override;
  void WriteWChar(tl_wchar value) override;
  void WriteFloat64(tl_float64 value) override;
  void WriteFloat32(tl_float32 value) override;
  void WriteChar(char value) override;
  void WriteUInt64(tl_uint64 value) override;
  void WriteUInt32(tl_uint32 value) override;
  void WriteUInt16(tl_uint16 value) override;
  void WriteUInt8(tl_uint8 value) override;
  void WriteInt64(tl_int64 value) override;
  void WriteInt32(tl_int32 value) override;
  void WriteInt16(tl_int16 value) override;
  void WriteInt8(tl_int8 value) override;
  void WriteNamedWString(const tl_wchar* name, const tl_wchar* text) override;
  void WriteNamedString(const tl_wchar* name, const char* text) override;
  void WritePointerRef(const tl_wchar* className, tl_uint32 id) override;
  void WritePointer(const tl_wchar* className, tl_uint32 id) override;
  void BeginSized(const tl_wchar* name, tl_uint32 count) override;
  void BeginVersioned(const tl_wchar* name, tl_uint32 version) override;
  void BeginElement(const tl_wchar* name) override;
  void EndElement(const tl_wchar* name) override;
  void EndNamedElement(const tl_wchar* name) override;
  void BeginDocument(tl_uint32 delayedCount, tl_uint32 objectCount) override;
  void EndDocument() override;
  void SetCountingPass(bool) override {}
  bool IsCountingPass() override { return false; }
  // Ignored here and in the loader alike. The two must stay matched: if the saver dropped a name,
  // the loader's name check would meet a different element.
  void SuppressNextName() override {}
  void AddAllocation(tl_uint32, tl_uint32) override {}
  bool UsesLinearHeap() override { return false; }
  void WriteBuffer(const void* bytes, tl_uint32 length) override;

 private:
  void Check(bool ok);
  // The values travel as C variadic arguments, so format has to match the promoted types: a
  // tl_float32 arrives as a double and a tl_int8 as an int, while 64-bit integers need a 64-bit
  // conversion.
  void Primitive(const tl_wchar* typeName, const char* format, ...);
  // The text writer's StartElement puts a name out exactly as given, so a name holding angle
  // brackets must be escaped first, which turns Map<A> into Map&lt;A&gt;. The loader compares
  // names in unescaped form.
  void OpenEscaped(const tl_wchar* name);
  // WritePointerRef and WritePointer take the same arguments, so idName is what can tell the two
  // kinds of element apart.
  void OpenPointer(const tl_wchar* className, const tl_wchar* idName, tl_uint32 id);

  TLSZ::TLSerializer* serializer_;
  TLXmlTextWriter writer_;
  TLKR::TLAllocator* heap_;
};

class TLXmlArchiveLoader;

// Takes the parser's events on the parser thread and hands them to the loading thread
// one element at a time.
class DeserialSaxEventListener final : public TLUT::TLSaxEventListener {
 public:
  // Counted in characters, not bytes: name_ takes 2048 bytes inside the listener, with no heap
  // allocation for long names.
  static constexpr tl_uint32 kNameCapacity = 1024;
  // The attribute table has a fixed size, so an element that needs more attributes than this can't
  // be kept whole. Raise it before the format gains a fifth.
  static constexpr tl_uint32 kMaxAttributes = 4;

  DeserialSaxEventListener();
  ~DeserialSaxEventListener() override;
  tl_int32 StartDocument() override;
  tl_int32 EndDocument() override;
  tl_int32 StartElement(const tl_wchar* name, tl_uint32 nameLength, const TLUT::TLSaxAttribute* attributes,
                        tl_uint32 attributeCount) override;
  tl_int32 Characters(const tl_wchar* text, tl_uint32 length, bool more) override;
  tl_int32 EndElement(const tl_wchar* name, tl_uint32 nameLength) override;
  // The CDATA events are accepted and dropped. A value placed in a CDATA section therefore adds
  // nothing to what the loading thread sees; only Characters can deliver text.
  tl_int32 StartCDATA() override { return 0; }
  tl_int32 CDATA(const tl_wchar*, tl_uint32, bool) override { return 0; }
  tl_int32 EndCDATA() override { return 0; }
  tl_int32 Error(tl_int32 code, const char* message) override;

 private:
  friend class TLXmlArchiveLoader;
  // Pointer and length pairs with no storage of their own. The characters must stay alive and
  // unchanged for as long as the loading thread may look at the element.
  struct Attribute {
    const tl_wchar* name;
    tl_uint32 nameLength;
    const tl_wchar* value;
    tl_uint32 valueLength;
  };
  // Steps 1-3 of a hand-over: publish, wait for the loading thread, take the lock back.
  tl_int32 HandOver(bool element);
  void SetName(const tl_wchar* name, tl_uint32 length);
  void MarkEnded();

  // The name is held in the listener's own array, unlike the attributes, which only point at their
  // characters. These plain fields are shared by two threads without being atomic, so the
  // hand-over has to order every access to them.
  tl_wchar name_[kNameCapacity];
  tl_uint32 nameLength_ = 0;
  bool nameTooLong_ = false;
  bool current_ = false;
  Attribute attributes_[kMaxAttributes];
  tl_uint32 attributeCount_ = 0;
  // These are atomic so that either thread can look at the progress without holding mutex_. That
  // covers each value singly: it doesn't make a group of them, or the plain fields above,
  // consistent.
  std::atomic<tl_uint32> events_{0};
  std::atomic<tl_int32> depth_{0};
  std::atomic<bool> active_{true};
  std::atomic<bool> started_{false};
  std::atomic<bool> ended_{false};
  tl_int32 tokenCount_ = 0;
  // The signal and the mutex work as a pair in the hand-over: the mutex guards the published
  // element, and the signal lets a thread sleep until the other has made its move.
  TLKR::TLPlainSingleSignal signal_;
  TLKR::TLPlainLightMutex mutex_;
};

// Turns the parser's push events into the pull calls of the archive interface. The calling thread
// asks for one element at a time, while the parser thread is held at the current one until
// Release() lets it go on. Calls must follow the order in which the saver wrote, since names are
// checked against the current element and nothing is searched for.
class TLXmlArchiveLoader final : public TLSZ::TLArchiveLoader {
 public:
  TLXmlArchiveLoader(TLSZ::TLSerializer* serializer, TLIO::TLReader* reader, TLKR::TLAllocator* heap);
  ~TLXmlArchiveLoader() override;
  bool ReadBool(bool& value) override;
  bool ReadWChar(tl_wchar& value) override;
  bool ReadFloat64(tl_float64& value) override;
  bool ReadFloat32(tl_float32& value) override;
  bool ReadChar(char& value) override;
  bool ReadUInt64(tl_uint64& value) override;
  bool ReadUInt32(tl_uint32& value) override;
  bool ReadUInt16(tl_uint16& value) override;
  bool ReadUInt8(tl_uint8& value) override;
  bool ReadInt64(tl_int64& value) override;
  bool ReadInt32(tl_int32& value) override;
  bool ReadInt16(tl_int16& value) override;
  bool ReadInt8(tl_int8& value) override;
  bool ReadNamedWString(const tl_wchar* name, TLTX::TLString& text) override;
  bool ReadNamedString(const tl_wchar* name, TLTX::TLBasicStringA& text) override;
  tl_int32 ReadPointer(tl_wchar* buffer, tl_uint32 capacity, tl_uint32& id) override;
  bool BeginSized(const tl_wchar* name, tl_uint32& count) override;
  bool BeginVersioned(const tl_wchar* name, tl_uint32& version) override;
  bool BeginElement(const tl_wchar* name) override;
  bool EndElement(const tl_wchar* name) override;
  bool EndNamedElement(const tl_wchar* name) override;
  bool BeginDocument(tl_uint32& delayedCount, tl_uint32& objectCount) override;
  // Succeeds without looking at the input, so a true result says nothing about what follows the
  // last element read.
  bool EndDocument() override { return true; }
  void SuppressNextName() override {}
  TLKR::TLAllocator* GetAllocator() override { return heap_; }
  // No class or name can be looked up by number in this encoding; both lookups answer null for
  // every index, so callers need to handle that.
  TLRF::TLRuntimeClass* GetNameClass(tl_int32) override { return nullptr; }
  const tl_wchar* GetName(tl_int32) override { return nullptr; }
  bool IsLateFormat() override { return false; }
  bool ReadBuffer(void* bytes, tl_uint32 length) override;

  // Tells whether a thread has been stored in thread_, not whether it is still running.
  bool HasParserThread() const { return thread_ != nullptr; }
  const TLKR::TLThread* GetParserThread() const { return thread_; }

 private:
  // The body of the parser thread. It keeps a bare pointer to the loader, so Run must have
  // returned before the loader goes away, and the loader must not change its address meanwhile.
  class ParserTask final : public TLKR::TLRunnable {
   public:
    explicit ParserTask(TLXmlArchiveLoader* loader) : loader_(loader) {}
    void Run(TLKR::TLThreadMessageQueue* queue) override;

   private:
    TLXmlArchiveLoader* loader_;
  };

  // Lets the parser go on to the next element (or to the end of the document).
  void Release();
  // The current element's (unescaped) name must be name: status 1 otherwise.
  void ExpectName(const tl_wchar* name);
  // The attribute's value, or null; status 8 when required and missing.
  const DeserialSaxEventListener::Attribute* FindAttribute(const tl_wchar* name, bool required);
  // The result is a signed 64-bit value whatever typeName says, so a narrower type has to be
  // converted afterwards. An unsigned 64-bit value above the signed range fits only as a bit
  // pattern: 18446744073709551615 as -1.
  tl_int64 ReadInteger(const tl_wchar* typeName);
  tl_float64 ReadFloat(const tl_wchar* typeName);
  // BeginElement's common part: the name check and the depth level.
  void OpenElement(const tl_wchar* name);
  // The counterpart of OpenElement; the two must be balanced or level_ no longer matches the
  // nesting of the document.
  void CloseElement();

  TLSZ::TLSerializer* serializer_;
  TLKR::TLAllocator* heap_;
  // The order of these members matters: they are built from the listener down to the task and
  // destroyed in reverse. The parser thread uses them, so it has to be finished before the
  // destructor's body ends.
  DeserialSaxEventListener listener_;
  TLUT::TLSaxParser parser_;
  ParserTask task_;
  // Null until a thread is stored, so HasParserThread() answers false before that.
  TLKR::TLThread* thread_ = nullptr;
  // A plain integer, unlike the listener's atomic depth_, so it must be left to the loading
  // thread.
  tl_int32 level_ = 0;
};

}  // namespace TLSZD
