#include "ClassLibrary/Extended/Serialize/detail/TLXmlArchive.h"

#include <cstdarg>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "ClassLibrary/Core/Text/TLWideCString.h"
#include "ClassLibrary/Core/Text/TLWideNumber.h"
#include "ClassLibrary/Extended/Serialize/TLSerializer.h"

namespace TLSZD {

namespace {

template <class T>
const tl_wchar* TypeName() {
  return TLRF::TLGetPrimitiveRuntimeClass<T>()->GetWideName();
}

// Each value text is formatted into a buffer of 70 characters.
constexpr tl_int32 kValueCharacters = 70;

bool SameText(const tl_wchar* a, tl_uint32 length, const tl_wchar* b) {
  const tl_size n = TLWcslen(b);
  return n == length && TLWcsncmp(a, b, n) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------- saver

TLXmlArchiveSaver::TLXmlArchiveSaver(TLSZ::TLSerializer* serializer, TLIO::TLWriter* writer, TLKR::TLAllocator* heap)
    : serializer_(serializer), writer_(writer, heap, 2, true), heap_(heap) {}

void TLXmlArchiveSaver::Check(bool ok) {
  if (!ok) serializer_->Fail(TLSZ::kTLSerializeShortWrite);
}

void TLXmlArchiveSaver::Primitive(const tl_wchar* typeName, const char* format, ...) {
  char narrow[kValueCharacters];
  va_list args;
  va_start(args, format);
  TLVFormatA(narrow, kValueCharacters - 1, format, args);
  va_end(args);
  tl_wchar text[kValueCharacters];
  tl_int32 i = 0;
  for (; narrow[i] != 0 && i < kValueCharacters - 1; ++i) text[i] = static_cast<tl_wchar>(narrow[i]);
  text[i] = 0;
  Check(writer_.StartElement(typeName));
  Check(writer_.WriteAttribute(u"value", text));
  Check(writer_.EndElement());
}

void TLXmlArchiveSaver::WriteBool(bool value) { Primitive(TypeName<bool>(), "%d", value ? 1 : 0); }
void TLXmlArchiveSaver::WriteWChar(tl_wchar value) { Primitive(TypeName<tl_wchar>(), "%d", static_cast<tl_int32>(value)); }
void TLXmlArchiveSaver::WriteFloat64(tl_float64 value) { Primitive(TypeName<tl_float64>(), "%lf", value); }
void TLXmlArchiveSaver::WriteFloat32(tl_float32 value) {
  Primitive(TypeName<tl_float32>(), "%lf", static_cast<tl_float64>(value));
}
void TLXmlArchiveSaver::WriteChar(char value) {
  Primitive(TypeName<tl_char>(), "%d", static_cast<tl_int32>(static_cast<tl_int8>(value)));
}
void TLXmlArchiveSaver::WriteUInt64(tl_uint64 value) {
  Primitive(TypeName<tl_uint64>(), "%I64d", static_cast<tl_int64>(value));
}
void TLXmlArchiveSaver::WriteUInt32(tl_uint32 value) {
  Primitive(TypeName<tl_uint32>(), "%d", static_cast<tl_int32>(value));
}
void TLXmlArchiveSaver::WriteUInt16(tl_uint16 value) {
  Primitive(TypeName<tl_uint16>(), "%d", static_cast<tl_int32>(value));
}
void TLXmlArchiveSaver::WriteUInt8(tl_uint8 value) { Primitive(TypeName<tl_uint8>(), "%d", static_cast<tl_int32>(value)); }
void TLXmlArchiveSaver::WriteInt64(tl_int64 value) { Primitive(TypeName<tl_int64>(), "%I64d", value); }
void TLXmlArchiveSaver::WriteInt32(tl_int32 value) { Primitive(TypeName<tl_int32>(), "%d", value); }
void TLXmlArchiveSaver::WriteInt16(tl_int16 value) { Primitive(TypeName<tl_int16>(), "%d", static_cast<tl_int32>(value)); }
void TLXmlArchiveSaver::WriteInt8(tl_int8 value) { Primitive(TypeName<tl_int8>(), "%d", static_cast<tl_int32>(value)); }

void TLXmlArchiveSaver::OpenEscaped(const tl_wchar* name) {
  TLTX::TLString escaped(heap_);
  if (name) TLXmlEscape(escaped, name, TLWcslen(name));
  Check(writer_.StartElement(escaped.c_str()));
}

void TLXmlArchiveSaver::WriteNamedWString(const tl_wchar* name, const tl_wchar* text) {
  OpenEscaped(name);
  Check(writer_.WriteAttribute(u"value", text ? text : u""));
}

void TLXmlArchiveSaver::WriteNamedString(const tl_wchar* name, const char* text) {
  OpenEscaped(name);
  Check(writer_.WriteAttribute(u"value", text ? text : ""));
}

void TLXmlArchiveSaver::OpenPointer(const tl_wchar* className, const tl_wchar* idName, tl_uint32 id) {
  Check(writer_.StartElement(u"pointer"));
  // The class name is escaped here and once more by the writer.
  TLTX::TLString escaped(heap_);
  if (className) TLXmlEscape(escaped, className, TLWcslen(className));
  Check(writer_.WriteAttribute(u"type", escaped.c_str()));
  Check(writer_.WriteAttribute(idName, static_cast<tl_int32>(id)));
}

void TLXmlArchiveSaver::WritePointerRef(const tl_wchar* className, tl_uint32 id) { OpenPointer(className, u"ref_id", id); }
void TLXmlArchiveSaver::WritePointer(const tl_wchar* className, tl_uint32 id) { OpenPointer(className, u"id", id); }

void TLXmlArchiveSaver::BeginSized(const tl_wchar* name, tl_uint32 count) {
  OpenEscaped(name);
  Check(writer_.WriteAttribute(u"size", static_cast<tl_int32>(count)));
}

void TLXmlArchiveSaver::BeginVersioned(const tl_wchar* name, tl_uint32 version) {
  OpenEscaped(name);
  Check(writer_.WriteAttribute(u"version", static_cast<tl_int32>(version)));
}

void TLXmlArchiveSaver::BeginElement(const tl_wchar* name) { OpenEscaped(name); }
void TLXmlArchiveSaver::EndElement(const tl_wchar*) { Check(writer_.EndElement()); }
void TLXmlArchiveSaver::EndNamedElement(const tl_wchar*) { Check(writer_.EndElement()); }

void TLXmlArchiveSaver::BeginDocument(tl_uint32, tl_uint32) {
  Check(writer_.StartElement(u"xml"));
  Check(writer_.StartElement(u"document"));
  Check(writer_.WriteAttribute(u"type", u"tl2_serialize"));
}

void TLXmlArchiveSaver::EndDocument() {
  Check(writer_.EndElement());
  Check(writer_.EndElement());
}

void TLXmlArchiveSaver::WriteBuffer(const void* bytes, tl_uint32 length) {
  static const tl_wchar kDigits[] = u"0123456789abcdef";
  TLTX::TLString text(heap_);
  const tl_uint8* p = static_cast<const tl_uint8*>(bytes);
  for (tl_uint32 i = 0; i < length; ++i) {
    text.push_back(kDigits[p[i] >> 4]);
    text.push_back(kDigits[p[i] & 15]);
  }
  Check(writer_.StartElement(u"buffer"));
  Check(writer_.WriteAttribute(u"value", text.c_str()));
  Check(writer_.EndElement());
}

// ------------------------------------------------------------------------- listener

DeserialSaxEventListener::DeserialSaxEventListener() {
  signal_.Create();
  mutex_.Create();
}

DeserialSaxEventListener::~DeserialSaxEventListener() {
  mutex_.Destroy();
  signal_.Destroy();
}

tl_int32 DeserialSaxEventListener::StartDocument() { return active_ ? 0 : -1; }

void DeserialSaxEventListener::MarkEnded() {
  current_ = false;
  attributeCount_ = 0;
  ended_ = true;
}

tl_int32 DeserialSaxEventListener::EndDocument() {
  MarkEnded();
  return 0;
}

tl_int32 DeserialSaxEventListener::Error(tl_int32, const char*) {
  // A syntax error ends the document: a read waiting for the next element fails.
  active_ = false;
  MarkEnded();
  signal_.Signal();
  return 0;
}

void DeserialSaxEventListener::SetName(const tl_wchar* name, tl_uint32 length) {
  // A name the buffer cannot hold is kept as a mismatch, never cut to a shorter name.
  nameTooLong_ = length >= kNameCapacity;
  nameLength_ = nameTooLong_ ? 0 : length;
  for (tl_uint32 i = 0; i < nameLength_; ++i) name_[i] = name[i];
  name_[nameLength_] = 0;
}

tl_int32 DeserialSaxEventListener::HandOver(bool element) {
  current_ = true;
  started_ = true;
  mutex_.Unlock();
  if (element) depth_.fetch_add(1);
  events_.fetch_add(1);
  signal_.Lock(TLKR::kTLInfinite);
  mutex_.Lock(TLKR::kTLInfinite);
  current_ = false;
  return active_ ? 0 : -1;
}

tl_int32 DeserialSaxEventListener::StartElement(const tl_wchar* name, tl_uint32 nameLength,
                                                const TLUT::TLSaxAttribute* attributes, tl_uint32 attributeCount) {
  if (!active_) return -1;
  SetName(name, nameLength);
  attributeCount_ = attributeCount < kMaxAttributes ? attributeCount : kMaxAttributes;
  for (tl_uint32 i = 0; i < attributeCount_; ++i) {
    attributes_[i] = Attribute{attributes[i].name, attributes[i].nameLength, attributes[i].value,
                               attributes[i].valueLength};
  }
  const tl_int32 result = HandOver(true);
  if (result < 0) return result;
  // Once consumed, the element is known by its type; its size gives the number of
  // values its text holds.
  tokenCount_ = 0;
  for (tl_uint32 i = 0; i < attributeCount; ++i) {
    if (SameText(attributes[i].name, attributes[i].nameLength, u"type")) {
      SetName(attributes[i].value, attributes[i].valueLength);
    } else if (SameText(attributes[i].name, attributes[i].nameLength, u"size")) {
      tl_wchar digits[16];
      const tl_uint32 n = attributes[i].valueLength < 15 ? attributes[i].valueLength : 15;
      for (tl_uint32 k = 0; k < n; ++k) digits[k] = attributes[i].value[k];
      digits[n] = 0;
      tokenCount_ = TLWcstol10(digits);
    }
  }
  attributeCount_ = 0;
  return 0;
}

tl_int32 DeserialSaxEventListener::Characters(const tl_wchar* text, tl_uint32 length, bool) {
  if (!active_) return -1;
  tl_uint32 i = 0;
  while (tokenCount_ > 0 && i < length) {
    const tl_uint32 start = i;
    while (i < length && text[i] != 32) ++i;
    attributes_[0] = Attribute{u"value", 5, text + start, i - start};
    attributeCount_ = 1;
    while (i < length && text[i] == 32) ++i;
    --tokenCount_;
    // A value of the text is handed over like an element of its own, at the same depth.
    const tl_int32 result = HandOver(false);
    attributeCount_ = 0;
    if (result < 0) return result;
  }
  return 0;
}

tl_int32 DeserialSaxEventListener::EndElement(const tl_wchar*, tl_uint32) {
  if (!active_) return -1;
  depth_.fetch_sub(1);
  return 0;
}

// --------------------------------------------------------------------------- loader

void TLXmlArchiveLoader::ParserTask::Run(TLKR::TLThreadMessageQueue*) {
  DeserialSaxEventListener& listener = loader_->listener_;
  listener.mutex_.Lock(TLKR::kTLInfinite);
  loader_->parser_.Parse();
  listener.MarkEnded();
  listener.mutex_.Unlock();
}

TLXmlArchiveLoader::TLXmlArchiveLoader(TLSZ::TLSerializer* serializer, TLIO::TLReader* reader, TLKR::TLAllocator* heap)
    : serializer_(serializer), heap_(heap), parser_(&listener_, reader), task_(this) {
  TLKR::detail::CheckContainerHeap(heap);
  void* memory = TLAllocate(sizeof(TLKR::TLThread), alignof(TLKR::TLThread), heap);
  if (!memory) return;
  thread_ = new (memory) TLKR::TLThread(&task_, 0, "Ext.Serialize.XMLArchiveLoader", 0);
  thread_->Start();
}

TLXmlArchiveLoader::~TLXmlArchiveLoader() {
  if (!thread_) return;
  listener_.active_ = false;
  listener_.signal_.Signal();
  thread_->Wait(TLKR::kTLInfinite);
  TLDeleteToHeap(thread_, heap_);
}

void TLXmlArchiveLoader::Release() {
  if (listener_.ended_) return;
  const tl_uint32 seen = listener_.events_.load();
  listener_.signal_.Signal();
  while (listener_.events_.load() == seen && !listener_.ended_) TLSleep();
}

void TLXmlArchiveLoader::ExpectName(const tl_wchar* name) {
  listener_.mutex_.Lock(TLKR::kTLInfinite);
  bool same = listener_.current_ && !listener_.nameTooLong_;
  if (same) {
    tl_wchar unescaped[DeserialSaxEventListener::kNameCapacity];
    for (tl_uint32 i = 0; i < listener_.nameLength_; ++i) unescaped[i] = listener_.name_[i];
    const tl_size length = TLXmlUnescape(unescaped, listener_.nameLength_);
    same = name && SameText(unescaped, static_cast<tl_uint32>(length), name);
  }
  listener_.mutex_.Unlock();
  if (!same) serializer_->Fail(TLSZ::kTLSerializeNameMismatch);
}

const DeserialSaxEventListener::Attribute* TLXmlArchiveLoader::FindAttribute(const tl_wchar* name, bool required) {
  const DeserialSaxEventListener::Attribute* found = nullptr;
  listener_.mutex_.Lock(TLKR::kTLInfinite);
  for (tl_uint32 i = 0; i < listener_.attributeCount_ && !found; ++i) {
    const DeserialSaxEventListener::Attribute& a = listener_.attributes_[i];
    if (SameText(a.name, a.nameLength, name)) found = &a;
  }
  listener_.mutex_.Unlock();
  if (!found && required) serializer_->Fail(TLSZ::kTLSerializeMissing);
  return found;
}

tl_int64 TLXmlArchiveLoader::ReadInteger(const tl_wchar* typeName) {
  ExpectName(typeName);
  const DeserialSaxEventListener::Attribute* a = FindAttribute(u"value", true);
  // A signed 64-bit decimal, cut to the field's width by the caller.
  tl_uint32 i = 0;
  while (i < a->valueLength && (a->value[i] == ' ' || a->value[i] == '\t')) ++i;
  bool negative = false;
  if (i < a->valueLength && (a->value[i] == '-' || a->value[i] == '+')) negative = a->value[i++] == '-';
  tl_uint64 value = 0;
  for (; i < a->valueLength && a->value[i] >= '0' && a->value[i] <= '9'; ++i) value = value * 10 + (a->value[i] - '0');
  Release();
  return static_cast<tl_int64>(negative ? 0 - value : value);
}

tl_float64 TLXmlArchiveLoader::ReadFloat(const tl_wchar* typeName) {
  ExpectName(typeName);
  const DeserialSaxEventListener::Attribute* a = FindAttribute(u"value", true);
  tl_wchar text[kValueCharacters];
  const tl_uint32 n = a->valueLength < kValueCharacters - 1 ? a->valueLength : kValueCharacters - 1;
  for (tl_uint32 i = 0; i < n; ++i) text[i] = a->value[i];
  text[n] = 0;
  Release();
  return TLWtof(text);
}

bool TLXmlArchiveLoader::ReadBool(bool& value) {
  if (!thread_) return false;
  value = ReadInteger(TypeName<bool>()) != 0;
  return true;
}

#define GW_XML_READ_INTEGER(Method, Type, Name)                  \
  bool TLXmlArchiveLoader::Method(Type& value) {                 \
    if (!thread_) return false;                                  \
    value = static_cast<Type>(ReadInteger(TypeName<Name>()));    \
    return true;                                                 \
  }
GW_XML_READ_INTEGER(ReadWChar, tl_wchar, tl_wchar)
GW_XML_READ_INTEGER(ReadChar, char, tl_char)
GW_XML_READ_INTEGER(ReadUInt64, tl_uint64, tl_uint64)
GW_XML_READ_INTEGER(ReadUInt32, tl_uint32, tl_uint32)
GW_XML_READ_INTEGER(ReadUInt16, tl_uint16, tl_uint16)
GW_XML_READ_INTEGER(ReadUInt8, tl_uint8, tl_uint8)
GW_XML_READ_INTEGER(ReadInt64, tl_int64, tl_int64)
GW_XML_READ_INTEGER(ReadInt32, tl_int32, tl_int32)
GW_XML_READ_INTEGER(ReadInt16, tl_int16, tl_int16)
GW_XML_READ_INTEGER(ReadInt8, tl_int8, tl_int8)
#undef GW_XML_READ_INTEGER

bool TLXmlArchiveLoader::ReadFloat64(tl_float64& value) {
  if (!thread_) return false;
  value = ReadFloat(TypeName<tl_float64>());
  return true;
}

bool TLXmlArchiveLoader::ReadFloat32(tl_float32& value) {
  if (!thread_) return false;
  value = static_cast<tl_float32>(ReadFloat(TypeName<tl_float32>()));
  return true;
}

void TLXmlArchiveLoader::OpenElement(const tl_wchar* name) {
  ExpectName(name);
  level_ = listener_.depth_.load();
}

bool TLXmlArchiveLoader::ReadNamedWString(const tl_wchar* name, TLTX::TLString& text) {
  if (!thread_) return false;
  OpenElement(name);
  const DeserialSaxEventListener::Attribute* a = FindAttribute(u"value", true);
  const tl_uint32 length = a->valueLength;
  tl_wchar* copy = static_cast<tl_wchar*>(TLAllocate((length + 1) * sizeof(tl_wchar), 2, heap_));
  if (!copy) serializer_->Fail(TLSZ::kTLSerializeNoMemory);
  for (tl_uint32 i = 0; i < length; ++i) copy[i] = a->value[i];
  copy[length] = 0;
  Release();
  text.assign(copy, length);
  TLDeallocateToHeap(copy, heap_);
  return true;
}

bool TLXmlArchiveLoader::ReadNamedString(const tl_wchar* name, TLTX::TLBasicStringA& text) {
  TLTX::TLString wide(heap_);
  if (!ReadNamedWString(name, wide)) return false;
  text.clear();
  text.AppendWide(wide.c_str(), wide.size(), kTLTextEncodingNative);
  return true;
}

tl_int32 TLXmlArchiveLoader::ReadPointer(tl_wchar* buffer, tl_uint32 capacity, tl_uint32& id) {
  if (!thread_) return 0;
  bool pointer = false;
  listener_.mutex_.Lock(TLKR::kTLInfinite);
  if (listener_.current_ && !listener_.nameTooLong_) {
    pointer = SameText(listener_.name_, listener_.nameLength_, u"pointer") ||
              SameText(listener_.name_, listener_.nameLength_, u"TLSharedPtr");
  }
  listener_.mutex_.Unlock();
  if (!pointer) serializer_->Fail(TLSZ::kTLSerializeNameMismatch);
  level_ = listener_.depth_.load();
  const DeserialSaxEventListener::Attribute* idText = FindAttribute(u"id", false);
  if (!idText) idText = FindAttribute(u"ref_id", true);
  tl_wchar digits[16];
  const tl_uint32 n = idText->valueLength < 15 ? idText->valueLength : 15;
  for (tl_uint32 i = 0; i < n; ++i) digits[i] = idText->value[i];
  digits[n] = 0;
  id = static_cast<tl_uint32>(TLWcstol10(digits));
  const DeserialSaxEventListener::Attribute* type = FindAttribute(u"type", true);
  // A class name the caller's buffer cannot hold is a mismatch, never cut.
  if (!buffer || type->valueLength >= capacity) serializer_->Fail(TLSZ::kTLSerializeNameMismatch);
  for (tl_uint32 i = 0; i < type->valueLength; ++i) buffer[i] = type->value[i];
  buffer[TLXmlUnescape(buffer, type->valueLength)] = 0;
  Release();
  return 0;
}

bool TLXmlArchiveLoader::BeginSized(const tl_wchar* name, tl_uint32& count) {
  if (!thread_) return false;
  OpenElement(name);
  const DeserialSaxEventListener::Attribute* a = FindAttribute(u"size", true);
  tl_wchar digits[16];
  const tl_uint32 n = a->valueLength < 15 ? a->valueLength : 15;
  for (tl_uint32 i = 0; i < n; ++i) digits[i] = a->value[i];
  digits[n] = 0;
  count = static_cast<tl_uint32>(TLWcstol10(digits));
  Release();
  return true;
}

bool TLXmlArchiveLoader::BeginVersioned(const tl_wchar* name, tl_uint32& version) {
  if (!thread_) return false;
  OpenElement(name);
  const DeserialSaxEventListener::Attribute* a = FindAttribute(u"version", true);
  tl_wchar digits[16];
  const tl_uint32 n = a->valueLength < 15 ? a->valueLength : 15;
  for (tl_uint32 i = 0; i < n; ++i) digits[i] = a->value[i];
  digits[n] = 0;
  version = static_cast<tl_uint32>(TLWcstol10(digits));
  Release();
  return true;
}

bool TLXmlArchiveLoader::BeginElement(const tl_wchar* name) {
  if (!thread_) return false;
  OpenElement(name);
  Release();
  return true;
}

void TLXmlArchiveLoader::CloseElement() {
  // Children that were not read are skipped.
  while (!listener_.ended_ && listener_.depth_.load() > level_) Release();
  --level_;
}

bool TLXmlArchiveLoader::EndElement(const tl_wchar*) {
  if (!thread_) return false;
  CloseElement();
  return true;
}

bool TLXmlArchiveLoader::EndNamedElement(const tl_wchar*) {
  if (!thread_) return false;
  CloseElement();
  return true;
}

bool TLXmlArchiveLoader::BeginDocument(tl_uint32& delayedCount, tl_uint32& objectCount) {
  delayedCount = 0;
  objectCount = 0;
  if (!thread_) return false;
  while (listener_.events_.load() == 0 && !listener_.ended_) TLSleep();
  bool ok = false;
  listener_.mutex_.Lock(TLKR::kTLInfinite);
  ok = listener_.current_ && !listener_.nameTooLong_ && SameText(listener_.name_, listener_.nameLength_, u"xml");
  listener_.mutex_.Unlock();
  if (!ok) return false;
  Release();
  listener_.mutex_.Lock(TLKR::kTLInfinite);
  ok = listener_.current_ && !listener_.nameTooLong_ && SameText(listener_.name_, listener_.nameLength_, u"document");
  listener_.mutex_.Unlock();
  if (!ok) return false;
  const DeserialSaxEventListener::Attribute* type = FindAttribute(u"type", false);
  if (!type || !SameText(type->value, type->valueLength, u"tl2_serialize")) return false;
  level_ = listener_.depth_.load();
  Release();
  return true;
}

bool TLXmlArchiveLoader::ReadBuffer(void* bytes, tl_uint32 length) {
  if (!thread_) return false;
  ExpectName(u"buffer");
  const DeserialSaxEventListener::Attribute* a = FindAttribute(u"value", true);
  if (static_cast<tl_uint64>(a->valueLength) != static_cast<tl_uint64>(length) * 2) {
    serializer_->Fail(TLSZ::kTLSerializeMissing);
  }
  auto nibble = [](tl_wchar c) -> tl_uint8 {
    if (c >= '0' && c <= '9') return static_cast<tl_uint8>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<tl_uint8>(c - 'a' + 10);
    return 0;
  };
  tl_uint8* out = static_cast<tl_uint8*>(bytes);
  for (tl_uint32 i = 0; i < length; ++i) {
    out[i] = static_cast<tl_uint8>(nibble(a->value[2 * i]) << 4 | nibble(a->value[2 * i + 1]));
  }
  Release();
  return true;
}

}  // namespace TLSZD
