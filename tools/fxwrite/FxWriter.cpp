#include "tools/fxwrite/FxWriter.h"

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Serializer/FXSerializer.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectState.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/IO/TLReaderWriter.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace GWTools {

namespace {

bool ParseNumber(const std::string& text, tl_uint32& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 0);
  if (*end != 0 || v < -2147483648LL || v > 4294967295LL) return false;
  out = static_cast<tl_uint32>(v);
  return true;
}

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

void* CopyIds(const std::vector<tl_uint32>& ids) {
  if (ids.empty()) return nullptr;
  void* block = TLAllocate(4 * ids.size(), 4, TLGetDefaultHeap());
  if (block) std::memcpy(block, ids.data(), 4 * ids.size());
  return block;
}

// The debugger's block: offsets of the lists of kinds 1, 2, 6, 4, their counts, the ids.
void* ResourceBlock(const std::vector<tl_uint32> (&lists)[4]) {
  size_t total = 0;
  for (const auto& l : lists) total += l.size();
  if (total == 0) return nullptr;
  tl_uint32* words = static_cast<tl_uint32*>(TLAllocate(32 + 4 * total, 4, TLGetDefaultHeap()));
  if (!words) return nullptr;
  std::memset(words, 0, 32);
  tl_uint32 next = 32;
  for (int i = 0; i < 4; ++i) {
    words[4 + i] = static_cast<tl_uint32>(lists[i].size());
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
  std::vector<std::string> order;
  std::map<QFX::FXCreatableEffect*, bool> held;
  ~Items() {
    for (auto& item : byName) {
      if (!held[item.second]) delete item.second;
    }
  }
};

bool Fail(std::string* error, int line, const std::string& text) {
  if (error) *error = "line " + std::to_string(line) + ": " + text;
  return false;
}

bool ParseType(std::istringstream& words, QFX::FXObjectType* type, int line, std::string* error) {
  std::string word;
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
      if (n) type->flags |= QFX::FXObjectType::kFlagRelative;
    } else if (key == "loop" && ParseNumber(value, n)) {
      if (n) type->flags |= QFX::FXObjectType::kFlagLoop;
    } else if (key == "flagids" && ParseList(value, list)) {
      TLDeallocate(type->blockA);
      type->blockA = CopyIds(list);
      type->statusFlagIdCount = static_cast<tl_uint32>(list.size());
    } else if (key == "flagtypes" && ParseList(value, list)) {
      TLDeallocate(type->blockB);
      type->blockB = CopyIds(list);
      type->statusFlagTypeCount = static_cast<tl_uint32>(list.size());
    } else if ((key == "res1" || key == "res2" || key == "res6" || key == "res4") && ParseList(value, list)) {
      const int slot = key == "res1" ? 0 : key == "res2" ? 1 : key == "res6" ? 2 : 3;
      resources[slot] = list;
    } else if (key == "states" && ParseNumber(value, n) && n <= 4096) {
      if (n > 0) {
        if (!type->stateArray.Allocate(TLGetDefaultHeap(), static_cast<tl_int32>(n))) {
          return Fail(error, line, "no memory for the states");
        }
        for (tl_uint32 i = 0; i < n; ++i) {
          type->stateArray.At(static_cast<tl_int32>(i))->actionCount = 0;
          type->stateArray.At(static_cast<tl_int32>(i))->triggerCount = 0;
        }
      }
    } else {
      return Fail(error, line, "bad item: " + word);
    }
  }
  TLDeallocate(type->blockC);
  type->blockC = ResourceBlock(resources);
  return true;
}

}  // namespace

std::vector<tl_uint8> WriteEffectFile(const std::string& description, std::string* error) {
  std::vector<tl_uint8> bytes;
  if (!QFX::FXIsSystemStarted()) {
    Fail(error, 0, "the effects library is not started");
    return bytes;
  }
  Items items;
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
      root = name;
      rootGiven = true;
      continue;
    }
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
      items.byName[name] = type;
      items.order.push_back(name);
      if (!ParseType(words, type, line, error)) return {};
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
            if (found == items.byName.end() || found->second == collection) {
              Fail(error, line, "unknown entry: " + entry);
              return {};
            }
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
  QFX::FXCreatableEffect* definition = nullptr;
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
  if (stream.GetData()) bytes.assign(stream.GetData(), stream.GetData() + stream.Tell());
  return bytes;
}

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
  if (!QFX::FXSystemStartup(TLGetDefaultHeap(), 10240, nullptr, nullptr)) {
    std::fprintf(stderr, "fxwrite: the effects library did not start\n");
    return 1;
  }
  std::string error;
  const std::vector<tl_uint8> bytes = WriteEffectFile(text.str(), &error);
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
