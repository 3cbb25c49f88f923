/*
 * Builds effect objects from a line-based description and serializes one of them to a file.
 * WriteEffectFile goes through the text once: parameter, set and node lines become record walks
 * kept by name, type lines create objects and read their sets from those walks, and collections
 * take over earlier items. Actions and triggers are collected per state and built after the last
 * line, then the chosen definition is written. A name generally has to be defined before the line
 * that uses it; the root is the exception. RunFxWrite adds the file handling and the library's
 * startup and shutdown, which must enclose the whole conversion.
 */
#include "tools/fxwrite/FxWriter.h"

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <functional>
#include <sstream>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Serializer/FXSerializable.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Serializer/FXSerializer.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXEvaluatable.h"
#include "ClassLibrary/Extended/Serialize/TLArchive.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectState.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/IO/TLReaderWriter.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace GWTools {

namespace {

// Base 0 accepts decimal, 0x and leading-zero octal. The range covers signed and unsigned 32-bit
// values, so -1 and 4294967295 both give 0xFFFFFFFF. out is left alone on failure.
bool ParseNumber(const std::string& text, tl_uint32& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 0);
  if (*end != 0 || v < -2147483648LL || v > 4294967295LL) return false;
  out = static_cast<tl_uint32>(v);
  return true;
}

// Empty words are skipped, so "1,,2" gives 1 and 2, and an empty text succeeds with an empty list.
bool ParseList(const std::string& text, std::vector<tl_uint32>& out) {
  out.clear();
  std::stringstream words(text);
  std::string word;
  while (std::getline(words, word, ',')) {
    if (word.empty()) continue;
    tl_uint32 v = 0;
    if (!ParseNumber(word, v)) return false;
    out.push_back(v);
  }
  return true;
}

// The copy comes from the default heap and is released with TLDeallocate by ParseType when the key
// is repeated. An empty list is stored as null, not as an empty block.
void* CopyIds(const std::vector<tl_uint32>& ids) {
  if (ids.empty()) return nullptr;
  void* block = TLAllocate(4 * ids.size(), 4, TLGetDefaultHeap());
  if (block) std::memcpy(block, ids.data(), 4 * ids.size());
  return block;
}

// The debugger's block: offsets of the lists of kinds 1, 2, 6, 4, their counts, the ids.
void* ResourceBlock(const std::vector<tl_uint32> (&lists)[4]) {
  // Eight header words take 32 bytes, four offsets and then four counts. Lists {5,6}, {}, {7}, {}
  // give offsets 32, 0, 40, 0 and counts 2, 0, 1, 0 in a block of 32 + 4 * 3 = 44 bytes.
  size_t total = 0;
  for (const auto& l : lists) total += l.size();
  if (total == 0) return nullptr;
  tl_uint32* words = static_cast<tl_uint32*>(TLAllocate(32 + 4 * total, 4, TLGetDefaultHeap()));
  if (!words) return nullptr;
  std::memset(words, 0, 32);
  tl_uint32 next = 32;
  for (int i = 0; i < 4; ++i) {
    words[4 + i] = static_cast<tl_uint32>(lists[i].size());
    // An empty list keeps the offset 0 set by the memset.
    if (lists[i].empty()) continue;
    words[i] = next;
    std::memcpy(reinterpret_cast<tl_uint8*>(words) + next, lists[i].data(), 4 * lists[i].size());
    next += static_cast<tl_uint32>(4 * lists[i].size());
  }
  return words;
}

// The items of a description; the collections own their entries, so only the items no
// collection holds are deleted directly.
struct Items {
  std::map<std::string, QFX::FXCreatableEffect*> byName;
  // Types and collections in the order of their lines; the last one is the definition when no root
  // line is given.
  std::vector<std::string> order;
  // Marks the objects that a collection's entry array points to. An object must be marked as soon
  // as it is stored there, or it would have two owners.
  std::map<QFX::FXCreatableEffect*, bool> held;
  // Runs on every return from WriteEffectFile, the early error returns included, so a failed
  // description leaves none of its unheld objects behind.
  ~Items() {
    for (auto& item : byName) {
      if (!held[item.second]) delete item.second;
    }
  }
};


// ---- parameters, lists and expression nodes ----
//
// Each is kept as the walk that writes its stored record (the serializer's own layout);
// a definition's lists, its actions and its triggers are read from those records through
// the binders' input forms, so that the text describes exactly what the file holds.

typedef std::function<void(TLSZ::TLOArchive&)> RecordWalk;

// The walk keeps copies of its parts, so it stays usable after the caller's locals are gone, but
// of the name it keeps only the pointer, which must therefore be a literal. ReadRecord runs a walk
// twice, so a walk must write the same thing each time.
RecordWalk Framed(const tl_wchar* name, tl_uint32 version, std::vector<RecordWalk> parts) {
  return [=](TLSZ::TLOArchive& a) {
    a.Saver().BeginVersioned(name, version);
    for (const RecordWalk& part : parts) part(a);
    a.Saver().EndElement(name);
  };
}
RecordWalk U32(tl_uint32 v) {
  return [v](TLSZ::TLOArchive& a) { a.Saver().WriteUInt32(v); };
}
RecordWalk I32(tl_int32 v) {
  return [v](TLSZ::TLOArchive& a) { a.Saver().WriteInt32(v); };
}
RecordWalk Bool(bool v) {
  return [v](TLSZ::TLOArchive& a) { a.Saver().WriteBool(v); };
}
// The numbers are written without a count; the name of the primitive around them tells how many
// there are.
RecordWalk Floats(std::vector<tl_float32> v) {
  return [v](TLSZ::TLOArchive& a) {
    for (tl_float32 f : v) a.Saver().WriteFloat32(f);
  };
}

// The value kinds of the parameters by data type: the primitive class and its numbers.
enum class ValueKind { kInt, kFloat, kTick, kColor, kPos, kPosDir, kNone };
// Several data types share one value kind and differ only in their parameter form here: 1, 2 and 3
// are all read as integers.
ValueKind ValueKindOf(tl_int32 dataType) {
  switch (dataType) {
    case 1: case 2: case 3: return ValueKind::kInt;
    case 4: case 5: case 6: return ValueKind::kFloat;
    case 7: case 8: case 9: return ValueKind::kColor;
    case 13: case 14: case 15: return ValueKind::kPos;
    case 16: case 17: case 18: return ValueKind::kPosDir;
    case 36: case 37: return ValueKind::kTick;
    default: return ValueKind::kNone;
  }
}
// These are the numbers taken from the text per value. A position has 3 and a position with
// direction 7, unlike the 4 and 8 of the FXR descriptions.
size_t Components(ValueKind kind) {
  return kind == ValueKind::kColor ? 4 : kind == ValueKind::kPos ? 3 : kind == ValueKind::kPosDir ? 7 : 1;
}
const tl_wchar* PrimitiveName(ValueKind kind) {
  switch (kind) {
    case ValueKind::kInt: return u"FXSerializablePrimitive<tl_int32>";
    case ValueKind::kFloat: return u"FXSerializablePrimitive<tl_float32>";
    case ValueKind::kTick: return u"FXSerializablePrimitive<FXTick>";
    case ValueKind::kColor: return u"FXSerializablePrimitive<FXColorRGBA>";
    case ValueKind::kPos: return u"FXSerializablePrimitive<FXPosDistinct>";
    default: return u"FXSerializablePrimitive<FXPosDir>";
  }
}

// The words of a description line, taken from the front.
class Words {
 public:
  // Takes what is left of the line, so the verb and the name must have been read from the stream
  // already.
  explicit Words(std::istringstream& in) {
    std::string w;
    while (in >> w) words_.push_back(w);
  }
  bool Empty() const { return at_ >= words_.size(); }
  bool Next(std::string& w) {
    if (Empty()) return false;
    w = words_[at_++];
    return true;
  }
  // The word is consumed even when it is not a number, so a caller cannot retry it as something
  // else.
  bool Number(tl_float32& v) {
    std::string w;
    if (!Next(w)) return false;
    char* end = nullptr;
    v = std::strtof(w.c_str(), &end);
    return *end == 0;
  }
  // Same range as ParseNumber, but the value stays 64-bit so that callers can test its sign and
  // bounds before they narrow it.
  bool Integer(tl_int64& v) {
    std::string w;
    if (!Next(w)) return false;
    char* end = nullptr;
    v = std::strtoll(w.c_str(), &end, 0);
    return *end == 0 && v >= -2147483648LL && v <= 4294967295LL;
  }

 private:
  std::vector<std::string> words_;
  size_t at_ = 0;
};

// One primitive of the value kind from the next words.
bool ReadPrimitive(Words& words, ValueKind kind, RecordWalk* out) {
  std::vector<RecordWalk> parts;
  if (kind == ValueKind::kInt) {
    tl_int64 v = 0;
    if (!words.Integer(v)) return false;
    // Narrowing keeps the bits, so 0xFFFFFFFF in the text is stored as -1.
    parts.push_back(I32(static_cast<tl_int32>(v)));
  } else {
    // Ticks come this way too, as one float. A color takes the next four words of the line.
    std::vector<tl_float32> values(Components(kind));
    for (tl_float32& v : values) {
      if (!words.Number(v)) return false;
    }
    parts.push_back(Floats(values));
  }
  *out = Framed(PrimitiveName(kind), 1, parts);
  return true;
}

// Keeps the record of each named parameter, set and node. Using a name copies its walk into the
// new record, so the file repeats the whole record at each use instead of linking to it.
struct Records {
  std::map<std::string, RecordWalk> params;
  std::map<std::string, RecordWalk> lists;
  // Expression nodes and whether they are of the float class.
  std::map<std::string, std::pair<RecordWalk, bool>> nodes;
};

// The record holds the count twice and then the parameters: two parameters give 2, 2 and their two
// records, an empty set gives 0, 0.
RecordWalk ListRecord(const std::vector<RecordWalk>& params) {
  std::vector<RecordWalk> parts = {I32(static_cast<tl_int32>(params.size())), I32(static_cast<tl_int32>(params.size()))};
  parts.insert(parts.end(), params.begin(), params.end());
  return Framed(u"FXSerializableParamList", 2, parts);
}

// "param NAME CLASS ARGS": the record of one parameter by its class's form.
bool ParseParam(Words& words, const Records& records, RecordWalk* out, std::string* why) {
  std::string className;
  // The comma expression sets the message and makes the function return false; the same form is
  // used for the other errors below.
  if (!words.Next(className)) return *why = "a class is missing", false;
  const QFX::FXParamKindInfo* info = nullptr;
  // Kind numbers may have gaps, so a missing row is skipped. The search ends at the first row with
  // this class name.
  for (tl_uint32 kind = 1; kind <= QFX::FXSerializableParam::kLastKind && !info; ++kind) {
    const QFX::FXParamKindInfo* row = QFX::FXFindParamKind(kind);
    if (row && className == row->className) info = row;
  }
  if (!info) return *why = "no parameter kind has the class " + className, false;
  const ValueKind value = ValueKindOf(info->dataType);
  // Each parameter record starts with its kind number; the form decides what follows and in which
  // order.
  std::vector<RecordWalk> parts = {U32(info->kind)};
  RecordWalk prim;
  tl_int64 n = 0;
  // Reads a count and then, for each key, a tick and its value, or three values if eased. The
  // words "2 0 1 1 5" give two keys: value 1 at tick 0 and value 5 at tick 1.
  auto keys = [&](bool eased) {
    if (!words.Integer(n) || n < 0 || n > 4096) return false;
    parts.push_back(I32(static_cast<tl_int32>(n)));
    for (tl_int64 i = 0; i < n; ++i) {
      if (!ReadPrimitive(words, ValueKind::kTick, &prim)) return false;
      parts.push_back(prim);
      for (int v = 0; v < (eased ? 3 : 1); ++v) {
        if (!ReadPrimitive(words, value, &prim)) return false;
        parts.push_back(prim);
      }
    }
    return true;
  };
  // Finds a parameter defined on an earlier line. "-" succeeds and leaves found empty. An unknown
  // name sets the message, a missing word does not, so callers fill in the general one when it is
  // still empty.
  auto nested = [&](bool optional, RecordWalk* found) {
    std::string name;
    if (!words.Next(name)) return false;
    if (optional && name == "-") return true;
    auto at = records.params.find(name);
    if (at == records.params.end()) return *why = "unknown parameter: " + name, false;
    *found = at->second;
    return true;
  };
  bool ok = true;
  const std::string badArgs = "bad values for " + className;
  switch (info->form) {
    case QFX::FXParamForm::kValue:
      ok = ReadPrimitive(words, value, &prim);
      parts.push_back(prim);
      break;
    case QFX::FXParamForm::kArray:
      ok = words.Integer(n) && n >= 0 && n <= 4096;
      parts.push_back(I32(static_cast<tl_int32>(n)));
      for (tl_int64 i = 0; ok && i < n; ++i) {
        ok = ReadPrimitive(words, value, &prim);
        parts.push_back(prim);
      }
      break;
    case QFX::FXParamForm::kSequence:
      // The data type does not tell the eased forms apart, so the class name decides whether a key
      // has three values.
      ok = keys(className.find("Cubic") != std::string::npos);
      break;
    case QFX::FXParamForm::kParamList: {
      tl_int64 id = 0;
      std::string list;
      ok = words.Integer(id) && words.Next(list);
      parts.push_back(U32(static_cast<tl_uint32>(id)));
      // Without a set name there is nothing to look up; the check after the switch reports the bad
      // values.
      if (!ok) break;
      if (list == "-") {
        parts.push_back(ListRecord({}));
      } else if (records.lists.count(list)) {
        parts.push_back(records.lists.at(list));
      } else {
        return *why = "unknown set: " + list, false;
      }
      break;
    }
    case QFX::FXParamForm::kId:
      ok = words.Integer(n);
      parts.push_back(U32(static_cast<tl_uint32>(n)));
      break;
    case QFX::FXParamForm::kRef:
    case QFX::FXParamForm::kParentRef: {
      tl_int64 type = 0, index = 0, levels = 0;
      ok = words.Integer(type) && words.Integer(index);
      // Only the parent form has the third number, the levels; for the plain form a third word is
      // left over and refused below.
      if (ok && info->form == QFX::FXParamForm::kParentRef) ok = words.Integer(levels);
      parts.push_back(U32(static_cast<tl_uint32>(type)));
      parts.push_back(I32(static_cast<tl_int32>(index)));
      if (info->form == QFX::FXParamForm::kParentRef) parts.push_back(U32(static_cast<tl_uint32>(levels)));
      break;
    }
    case QFX::FXParamForm::kRandomRange:
      for (int i = 0; ok && i < 2; ++i) {
        ok = ReadPrimitive(words, value, &prim);
        parts.push_back(prim);
      }
      break;
    case QFX::FXParamForm::kRandomSequence: {
      RecordWalk base;
      if (!nested(false, &base)) return why->empty() ? (*why = badArgs, false) : false;
      parts.push_back(base);
      // The factor is a single float for most value kinds, but a color has one for each of its
      // four components.
      ok = ReadPrimitive(words, value == ValueKind::kColor ? ValueKind::kColor : ValueKind::kFloat, &prim);
      parts.push_back(prim);
      break;
    }
    case QFX::FXParamForm::kRuntimeSequence: {
      tl_int64 word = 0;
      RecordWalk child;
      // The text gives the keys, the runtime word and then the child or "-". Runtime keys carry
      // one value each, so the eased count does not apply.
      ok = keys(false) && words.Integer(word);
      if (!ok) break;
      if (!nested(true, &child)) return why->empty() ? (*why = badArgs, false) : false;
      parts.push_back(U32(static_cast<tl_uint32>(word)));
      // The flag is written with or without a child, because it tells the reader whether a nested
      // record follows.
      parts.push_back(Bool(child != nullptr));
      if (child) parts.push_back(child);
      break;
    }
    default:
      ok = false;
  }
  // Words left over are an error too, so a value too many is reported instead of being dropped.
  // Parts added after a failed read are discarded here with the rest.
  if (!ok || !words.Empty()) return *why = badArgs, false;
  *out = Framed(u"FXSerializableParam", QFX::FXSerializableParam::kVersion, parts);
  return true;
}

// "node NAME CODE OPERAND ARGS" (an integer node) or "fnode ..." (a float node).
bool ParseNode(Words& words, bool floatClass, const Records& records, RecordWalk* out, std::string* why) {
  tl_int64 code = 0, operand = 0;
  if (!words.Integer(code) || !words.Integer(operand)) return *why = "a node needs its code and operand code", false;
  // The pair of codes must name an existing node class before any argument is read, so an unknown
  // combination is reported by its codes.
  if (QFX::FXFindNodeClassIndex(floatClass, static_cast<tl_int32>(code), static_cast<tl_int32>(operand)) < 0) {
    return *why = "no node class has the codes " + std::to_string(code) + " " + std::to_string(operand), false;
  }
  std::vector<RecordWalk> parts = {U32(static_cast<tl_uint32>(code)), U32(static_cast<tl_uint32>(operand))};
  // An operand must come from an earlier line, which rules out cycles, and must be of the wanted
  // class, integer or float.
  auto operandNode = [&](bool wantFloat) {
    std::string name;
    if (!words.Next(name)) return false;
    auto at = records.nodes.find(name);
    if (at == records.nodes.end() || at->second.second != wantFloat) return *why = "bad operand: " + name, false;
    parts.push_back(at->second.first);
    return true;
  };
  bool ok = true;
  // The code decides the arguments: 1 takes a constant, 2 and 3 a type and an index, 20 one
  // integer node, 8 to 19 two nodes. Other codes take nothing more.
  if (code == 1) {
    if (floatClass) {
      tl_float32 v = 0;
      ok = words.Number(v);
      parts.push_back(Floats({v}));
    } else {
      tl_int64 v = 0;
      ok = words.Integer(v);
      parts.push_back(I32(static_cast<tl_int32>(v)));
    }
  } else if (code == 2 || code == 3) {
    tl_int64 type = 0, index = 0;
    ok = words.Integer(type) && words.Integer(index);
    parts.push_back(U32(static_cast<tl_uint32>(type)));
    parts.push_back(I32(static_cast<tl_int32>(index)));
  } else if (code == 20) {
    ok = operandNode(false);
  } else if (code >= 8 && code <= 19) {
    // LEFT RIGHT in the text; the file holds the right operand first.
    std::string left, right;
    ok = words.Next(left) && words.Next(right);
    if (ok) {
      // Operands "a b" are put back as "b a", so the two calls below append b first without any
      // special handling in operandNode.
      std::istringstream swapped(right + " " + left);
      Words pair(swapped);
      words = pair;
      // The operand code, not the node's own class, tells what the operands are: with 2 both must
      // be float nodes, even under an integer node. The && keeps the calls in order.
      ok = operandNode(operand == 2) && operandNode(operand == 2);
    }
  }
  // Keeps the more exact message of operandNode if there is one.
  if (!ok || !words.Empty()) return why->empty() ? (*why = "bad node values", false) : false;
  *out = Framed(floatClass ? u"FXSerializableEvaluatable<tl_float32>" : u"FXSerializableEvaluatable<tl_int32>", 1, parts);
  return true;
}

// Reads a record through the bound binder (the writer's own check that the record is
// what the serializer takes); false when it is refused.
bool ReadRecord(const RecordWalk& walk, QFX::FXSerializable& binder) {
  // Writes the walk into a memory stream as a complete binary document and reads that document
  // back into the binder, which fills the object it is bound to.
  TLKR::TLAllocator* heap = TLGetDefaultHeap();
  TLIO::TLMemoryOutputStream stream(heap, 256, true, 256);
  // The reader below is given the same byte order argument; the two must agree or the document
  // cannot be read back.
  TLIO::TLEndianOutputStreamWriter writer(&stream, 1);
  TLSZ::TLSerializer* serializer = TLSZ::TLSerializer::Create(TLSZ::kTLSerializerBinary, nullptr, heap);
  if (!serializer) return false;
  serializer->SetOutput(&writer);
  TLSZ::TLOArchive* out = static_cast<TLSZ::TLOArchive*>(serializer->CreateArchive());
  bool ok = out && serializer->Run([&] {
    // The walk runs once in the counting pass and once for the document. Clearing the object table
    // between them keeps entries of the first pass out of the second.
    out->Saver().SetCountingPass(true);
    walk(*out);
    out->Saver().SetCountingPass(false);
    out->ClearObjectTable();
    out->Saver().BeginDocument(0, 16);
    walk(*out);
    out->Saver().EndDocument();
  });
  // The archive was made by this serializer and has to go before it; the reading half keeps the
  // same order.
  if (out) serializer->DeleteArchive(out);
  TLSZ::TLSerializer::Destroy(serializer);
  if (!ok || !stream.GetData()) return false;
  // Tell is the number of bytes written, so the input ends where the document ends, not at the
  // buffer's capacity.
  TLIO::TLMemoryInputStream input(stream.GetData(), static_cast<tl_uint32>(stream.Tell()));
  TLIO::TLEndianInputStreamReader reader(&input, 1);
  serializer = TLSZ::TLSerializer::Create(TLSZ::kTLSerializerBinary, &reader, heap);
  if (!serializer) return false;
  TLSZ::TLIArchive* in = static_cast<TLSZ::TLIArchive*>(serializer->CreateArchive());
  ok = in && serializer->Run([&] {
    if (!in->BeginDocument()) serializer->Fail(5);
    QFX::FXReadObjectByValue(*in, binder);
    if (!in->EndDocument()) serializer->Fail(6);
  });
  if (in) serializer->DeleteArchive(in);
  TLSZ::TLSerializer::Destroy(serializer);
  return ok;
}

// Fills a set in place: the binder is tied to the set and to the type that owns it, and reading
// the record stores the parameters there.
bool ReadList(const RecordWalk& walk, QFX::FXObjectType* owner, QFX::FXParamSet* set) {
  QFX::FXSerializableParamList binder;
  binder.Bind(owner, set);
  return ReadRecord(walk, binder);
}

// The actions and triggers of the states, made once every line is read.
struct StateItems {
  struct Action {
    tl_uint32 id;
    RecordWalk list;
  };
  struct Trigger {
    // Index of the state the trigger leads to, within the same type.
    tl_int32 target;
    RecordWalk condition;
  };
  // Keyed by state index; the vectors keep the order of the description's lines, which becomes the
  // order in the state.
  std::map<tl_int32, std::vector<Action>> actions;
  std::map<tl_int32, std::vector<Trigger>> triggers;
};

// Runs after the last line because the arrays are allocated in one go and need the final number of
// actions and triggers. States without any keep the zero counts that ParseType gave them.
bool BuildStates(QFX::FXObjectType* type, const StateItems& items, std::string* why) {
  for (tl_int32 s = 0; s < type->stateArray.count; ++s) {
    QFX::FXEffectState* state = type->stateArray.At(s);
    auto a = items.actions.find(s);
    if (a != items.actions.end()) {
      const tl_int32 n = static_cast<tl_int32>(a->second.size());
      state->actions = QFX::FXEffectState::AllocateActions(n);
      if (!state->actions) return *why = "no memory for the actions", false;
      state->actionCount = n;
      for (tl_int32 i = 0; i < n; ++i) {
        state->actions[i].id = static_cast<tl_int32>(a->second[i].id);
        if (!ReadList(a->second[i].list, type, &state->actions[i].params)) return *why = "an action's set was refused", false;
      }
    }
    auto t = items.triggers.find(s);
    if (t != items.triggers.end()) {
      const tl_int32 n = static_cast<tl_int32>(t->second.size());
      state->triggers = QFX::FXEffectState::AllocateTriggers(n);
      if (!state->triggers) return *why = "no memory for the triggers", false;
      state->triggerCount = n;
      for (tl_int32 i = 0; i < n; ++i) {
        // The stored target is a pointer into the type's state array, so that array must not be
        // allocated anew after this. WriteEffectFile has checked the index on the trigger line.
        state->triggers[i].target = type->stateArray.At(t->second[i].target);
        // Conditions are integer nodes; float nodes were already refused on the trigger line.
        QFX::FXSerializableEvaluatable<tl_int32> binder;
        binder.Bind(type, &state->triggers[i].condition);
        if (!ReadRecord(t->second[i].condition, binder)) return *why = "a trigger's condition was refused", false;
      }
    }
  }
  return true;
}

// Returns false so that a bool function can report and leave in one statement. The error pointer
// may be null.
bool Fail(std::string* error, int line, const std::string& text) {
  if (error) *error = "line " + std::to_string(line) + ": " + text;
  return false;
}

bool ParseType(std::istringstream& words, QFX::FXObjectType* type, const Records& records, int line,
               std::string* error) {
  std::string word;
  // The four lists are only collected in the loop, since the block that holds them needs all their
  // sizes at once.
  std::vector<tl_uint32> resources[4];
  while (words >> word) {
    const size_t eq = word.find('=');
    if (eq == std::string::npos) return Fail(error, line, "expected key=value: " + word);
    const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
    tl_uint32 n = 0;
    std::vector<tl_uint32> list;
    if (key == "id" && ParseNumber(value, n)) {
      type->effectId = n;
    } else if (key == "group" && ParseNumber(value, n)) {
      type->groupIndex = static_cast<tl_int32>(n);
    } else if (key == "relative" && ParseNumber(value, n)) {
      // A zero is accepted but does not clear the flag, so relative=1 relative=0 leaves it set.
      // loop works the same way.
      if (n) type->flags |= QFX::FXObjectType::kFlagRelative;
    } else if (key == "loop" && ParseNumber(value, n)) {
      if (n) type->flags |= QFX::FXObjectType::kFlagLoop;
    } else if (key == "flagids" && ParseList(value, list)) {
      // Frees the block of an earlier flagids on the same line, so the last one counts.
      TLDeallocate(type->blockA);
      type->blockA = CopyIds(list);
      type->statusFlagIdCount = static_cast<tl_uint32>(list.size());
    } else if (key == "flagtypes" && ParseList(value, list)) {
      TLDeallocate(type->blockB);
      type->blockB = CopyIds(list);
      type->statusFlagTypeCount = static_cast<tl_uint32>(list.size());
    } else if ((key == "res1" || key == "res2" || key == "res6" || key == "res4") && ParseList(value, list)) {
      // The slots follow the block's order of kinds 1, 2, 6, 4, so res6 comes before res4.
      const int slot = key == "res1" ? 0 : key == "res2" ? 1 : key == "res6" ? 2 : 3;
      resources[slot] = list;
    } else if ((key == "params" || key == "locals") && records.lists.count(value)) {
      if (!ReadList(records.lists.at(value), type, key == "params" ? &type->parameters : &type->localValues)) {
        return Fail(error, line, "the set was refused: " + value);
      }
    } else if (key == "states" && ParseNumber(value, n) && n <= 4096) {
      if (n > 0) {
        if (!type->stateArray.Allocate(TLGetDefaultHeap(), static_cast<tl_int32>(n))) {
          return Fail(error, line, "no memory for the states");
        }
        // BuildStates sets a count only for states with actions or triggers, so the others must
        // start at zero.
        for (tl_uint32 i = 0; i < n; ++i) {
          type->stateArray.At(static_cast<tl_int32>(i))->actionCount = 0;
          type->stateArray.At(static_cast<tl_int32>(i))->triggerCount = 0;
        }
      }
    } else {
      return Fail(error, line, "bad item: " + word);
    }
  }
  // Built even when no resource key was given; the result is then null.
  TLDeallocate(type->blockC);
  type->blockC = ResourceBlock(resources);
  return true;
}

}  // namespace

// An empty result means failure, with the reason in error. The effects library must be running,
// since objects are created and records read through it.
std::vector<tl_uint8> WriteEffectFile(const std::string& description, std::string* error) {
  std::vector<tl_uint8> bytes;
  if (!QFX::FXIsSystemStarted()) {
    Fail(error, 0, "the effects library is not started");
    return bytes;
  }
  Items items;
  Records records;
  // Filled by action and trigger lines, used only after the loop.
  std::map<QFX::FXObjectType*, StateItems> states;
  std::string root;
  bool rootGiven = false;
  std::istringstream lines(description);
  std::string text;
  int line = 0;
  while (std::getline(lines, text)) {
    ++line;
    const size_t hash = text.find('#');
    if (hash != std::string::npos) text.resize(hash);
    std::istringstream words(text);
    std::string verb, name;
    if (!(words >> verb)) continue;
    if (!(words >> name)) {
      Fail(error, line, "a name is missing");
      return {};
    }
    if (verb == "root") {
      // Only the name is kept and it is looked up after the loop, so a root line may stand before
      // its item. A later root line replaces an earlier one.
      root = name;
      rootGiven = true;
      continue;
    }
    if (verb == "param" || verb == "set" || verb == "node" || verb == "fnode") {
      // Parameters, sets and nodes share one set of names. Types and collections have their own,
      // checked further down.
      if (records.params.count(name) || records.lists.count(name) || records.nodes.count(name)) {
        Fail(error, line, "the name is taken: " + name);
        return {};
      }
      Words rest(words);
      std::string why;
      RecordWalk walk;
      if (verb == "param") {
        if (!ParseParam(rest, records, &walk, &why)) {
          Fail(error, line, why);
          return {};
        }
        records.params[name] = walk;
      } else if (verb == "set") {
        std::vector<RecordWalk> entries;
        std::string entry;
        // The order of the names is the order of the entries, and a name given twice adds its
        // record twice.
        while (rest.Next(entry)) {
          if (!records.params.count(entry)) {
            Fail(error, line, "unknown parameter: " + entry);
            return {};
          }
          entries.push_back(records.params.at(entry));
        }
        records.lists[name] = ListRecord(entries);
      } else {
        if (!ParseNode(rest, verb == "fnode", records, &walk, &why)) {
          Fail(error, line, why);
          return {};
        }
        records.nodes[name] = {walk, verb == "fnode"};
      }
      continue;
    }
    if (verb == "action" || verb == "trigger") {
      auto found = items.byName.find(name);
      QFX::FXObjectType* type = nullptr;
      // The class is checked before the cast, so the name of a collection is refused here instead
      // of being treated as a type.
      if (found != items.byName.end() && found->second->GetRuntimeClass() == QFX::FXObjectType::GetRuntimeClassStatic()) {
        type = static_cast<QFX::FXObjectType*>(found->second);
      }
      Words rest(words);
      tl_int64 state = 0, number = 0;
      std::string last;
      // The type line must come first, because the state index is checked against its count. With
      // states=2 only 0 and 1 pass. The second number is the action's id or the trigger's target
      // state.
      if (!type || !rest.Integer(state) || state < 0 || state >= type->stateArray.count || !rest.Integer(number)) {
        Fail(error, line, "bad " + verb + ": " + name);
        return {};
      }
      StateItems& its = states[type];
      if (verb == "action") {
        // No set name and "-" both mean an action with an empty set.
        RecordWalk list = ListRecord({});
        if (rest.Next(last) && last != "-") {
          if (!records.lists.count(last)) {
            Fail(error, line, "unknown set: " + last);
            return {};
          }
          list = records.lists.at(last);
        }
        its.actions[static_cast<tl_int32>(state)].push_back({static_cast<tl_uint32>(number), list});
      } else {
        auto node = rest.Next(last) ? records.nodes.find(last) : records.nodes.end();
        // The target must be a state of the same type, and the flag second excludes float nodes.
        if (number < 0 || number >= type->stateArray.count || node == records.nodes.end() || node->second.second) {
          Fail(error, line, "bad trigger: " + name);
          return {};
        }
        its.triggers[static_cast<tl_int32>(state)].push_back({static_cast<tl_int32>(number), node->second.first});
      }
      continue;
    }
    // "-" stands for an empty collection entry and "none" for no root, so neither can name an
    // item.
    if (items.byName.count(name) || name == "-" || name == "none") {
      Fail(error, line, "the name is taken: " + name);
      return {};
    }
    if (verb == "type") {
      QFX::FXObjectType* type = new QFX::FXObjectType();
      if (!type) {
        Fail(error, line, "no memory");
        return {};
      }
      // Entered before the rest of the line is parsed, so that the destructor of Items deletes the
      // object if parsing fails.
      items.byName[name] = type;
      items.order.push_back(name);
      if (!ParseType(words, type, records, line, error)) return {};
    } else if (verb == "collection") {
      QFX::FXObjectTypeCollection* collection = new QFX::FXObjectTypeCollection();
      if (!collection) {
        Fail(error, line, "no memory");
        return {};
      }
      items.byName[name] = collection;
      items.order.push_back(name);
      std::string word;
      while (words >> word) {
        const size_t eq = word.find('=');
        const std::string key = eq == std::string::npos ? word : word.substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : word.substr(eq + 1);
        tl_uint32 n = 0;
        if (key == "id" && ParseNumber(value, n)) {
          collection->effectId = n;
        } else if (key == "selector" && ParseNumber(value, n)) {
          // A second entries key, once the first has stored something, does not match this branch
          // and ends as a bad item.
          collection->selector = n;
        } else if (key == "entries" && !collection->entries) {
          std::vector<QFX::FXCreatableEffect*> entries;
          std::stringstream names(value);
          std::string entry;
          while (std::getline(names, entry, ',')) {
            if (entry == "-") {
              entries.push_back(nullptr);
              continue;
            }
            auto found = items.byName.find(entry);
            // Entries must be defined on earlier lines and cannot be the collection itself, so
            // collections nest without cycles.
            if (found == items.byName.end() || found->second == collection) {
              Fail(error, line, "unknown entry: " + entry);
              return {};
            }
            // An item already held by another collection is refused, because both would own it.
            // Items of this list are not marked yet, so one name may appear in it more than once.
            if (items.held[found->second] && std::find(entries.begin(), entries.end(), found->second) == entries.end()) {
              Fail(error, line, "an entry of another collection: " + entry);
              return {};
            }
            entries.push_back(found->second);
          }
          if (!entries.empty()) {
            collection->entries = static_cast<QFX::FXCreatableEffect**>(
                TLAllocate(sizeof(void*) * entries.size(), alignof(void*), TLGetDefaultHeap()));
            if (!collection->entries) {
              Fail(error, line, "no memory");
              return {};
            }
            for (size_t i = 0; i < entries.size(); ++i) {
              collection->entries[i] = entries[i];
              // Ownership passes here, when the pointer is stored; until then Items still deletes
              // the entry on an error return.
              if (entries[i]) items.held[entries[i]] = true;
            }
            collection->entryCount = static_cast<tl_uint32>(entries.size());
          }
        } else {
          Fail(error, line, "bad item: " + word);
          return {};
        }
      }
    } else {
      Fail(error, line, "unknown item kind: " + verb);
      return {};
    }
  }
  for (auto& entry : states) {
    std::string why;
    if (!BuildStates(entry.first, entry.second, &why)) {
      // After the loop line is the number of the last line read, so errors from here on name that
      // line, not the one at fault.
      Fail(error, line, why);
      return {};
    }
  }
  QFX::FXCreatableEffect* definition = nullptr;
  // "root none" leaves the definition null, as does a description without types or collections;
  // the null is passed on to the serializer.
  if (rootGiven && root != "none") {
    auto found = items.byName.find(root);
    if (found == items.byName.end()) {
      Fail(error, line, "unknown root: " + root);
      return {};
    }
    definition = found->second;
  } else if (!rootGiven && !items.order.empty()) {
    definition = items.byName[items.order.back()];
  }
  TLIO::TLMemoryOutputStream stream(TLGetDefaultHeap(), 256, true, 256);
  TLIO::TLEndianOutputStreamWriter writer(&stream, 1);
  if (!QFX::FXWriteSerializedEffect(definition, &writer, TLGetDefaultHeap())) {
    Fail(error, line, "the serializer refused the definition");
    return {};
  }
  // Copies the bytes out, since the stream ends with this function.
  if (stream.GetData()) bytes.assign(stream.GetData(), stream.GetData() + stream.Tell());
  return bytes;
}

// Returns 0 on success, 2 for a wrong number of arguments and 1 for any other failure.
int RunFxWrite(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fxwrite DESCRIPTION OUTPUT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "fxwrite: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  // Has to come before WriteEffectFile, which refuses to work without a started library.
  if (!QFX::FXSystemStartup(TLGetDefaultHeap(), 10240, nullptr, nullptr)) {
    std::fprintf(stderr, "fxwrite: the effects library did not start\n");
    return 1;
  }
  std::string error;
  const std::vector<tl_uint8> bytes = WriteEffectFile(text.str(), &error);
  // The effect objects were deleted when WriteEffectFile returned, so none of them outlives the
  // library.
  QFX::FXSystemShutdown();
  if (bytes.empty()) {
    std::fprintf(stderr, "fxwrite: %s\n", error.c_str());
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "fxwrite: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}

}  // namespace GWTools
