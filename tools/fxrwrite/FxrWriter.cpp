/*
 * Compiles a line-based text description of an effect into a binary image whose parts refer to
 * each other by byte offset. Writer::Parse turns each line into an Item and, once all names are
 * known, checks that references fit. Writer::Write then assigns offsets to everything before it
 * writes any bytes, because a reference may point forward. Each stored pointer goes through Link,
 * which also notes its position for the fix-up table at the end of the image. RunFxrWrite wraps
 * this in a command that reads one file and writes another.
 */
#include "tools/fxrwrite/FxrWriter.h"

#include "tools/fxrwrite/ParamBlockWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamTypeRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectImage.h"

namespace GWTools {

namespace {

// The entries of the appearances' parameter lists, in order.
const std::vector<std::string>* AppearanceFields(const std::string& kind) {
  // A name's place in its list is the entry index written to the image, so inserting or reordering
  // names changes the output of existing descriptions. The same name can sit at different places:
  // "blend" is entry 7 of a billboard, entry 4 of a billboard-legacy and entry 0 of a radial-blur.
  static const std::vector<std::string> billboard = {
      "texture", "width", "height", "rangeX", "rangeY", "heightFollowsWidth", "orientation", "blend", "colour",
      "columns", "frames", "frame", "secondTexture", "drawSetting", "lightingSet", "shaderVariant", "depth",
      "headerFloat", "unused18", "unused19", "startFrame", "rotation", "rotationCompanion", "rotationSpeed",
      "translucent", "u", "v", "extra"};
  static const std::vector<std::string> legacy = {
      "texture", "width", "height", "orientation", "blend", "colour", "columns", "frames", "frame",
      "secondTexture", "drawSetting", "lightingSet", "shaderVariant", "depth", "headerFloat"};
  static const std::vector<std::string> distortion = {
      "type", "mesh", "orientation", "rangeX", "rangeY", "rangeZ", "sizeX", "sizeY", "sizeZ", "slot9", "slotA",
      "speed3", "speed1", "speed2", "resource3", "extra", "colour", "blend", "resource2", "resource1", "slot20",
      "headerFloat"};
  static const std::vector<std::string> radialBlur = {"blend", "headerFloat", "texture", "width", "height",
                                                      "colour", "blur"};
  static const std::vector<std::string> clusterBillboard = {
      "entry0", "texture", "secondTexture", "lifeSpan", "orientation", "blend", "columns", "frames",
      "initialFrame", "frame", "scaleX", "scaleY", "colour", "colourRange", "rotationX", "rotationY", "rotationZ",
      "speedX", "speedRangeX", "speedY", "speedRangeY", "speedZ", "speedRangeZ", "follow", "drawSetting",
      "lightingSet", "entry26", "shaderVariant", "depthSort", "octagon", "translucent", "entry31", "listFloat",
      "entry33", "entry34", "entry35"};
  static const std::vector<std::string> tracer = {
      "texture", "secondTexture", "rows", "row", "lengthScale", "facing", "blend", "widthCompanion", "width",
      "interval", "lifetime", "maximumCommits", "interpolation", "backwardFade", "forwardFade", "fadeTime",
      "colourCompanion", "colour", "translucent", "lightingSet", "drawSetting", "headerFloat", "entry22", "entry23",
      "entry24", "optionalInt", "optionalFloat", "extraFloat", "entry28", "entry29", "entry30", "entry31", "ageFade",
      "entry33", "entry34", "smoothing"};
  static const std::vector<std::string> pointSprite = {
      "entry0", "texture", "lifeSpan", "blend", "size", "entry5", "colourCompanion", "colour", "entry8",
      "follow", "drawSetting", "int11", "int12", "entry13", "sorted", "float15", "listFloat"};
  static const std::vector<std::string> line = {"entry0", "lifeSpan", "blend", "scale", "colour", "entry5",
                                                "frontColour", "backColour", "length", "currentColour", "listFloat"};
  static const std::vector<std::string> quadLine = {
      "entry0", "lifeSpan", "blend", "width", "length", "colour", "entry6", "frontColour", "backColour",
      "currentWidth", "currentLength", "currentColour", "listFloat"};
  static const std::vector<std::string> multiTexture = {
      "entry0", "texture", "secondTexture", "thirdTexture", "lifeSpan", "orientation", "blend", "speedU1",
      "speedV1", "offsetU1", "offsetV1", "speedU2", "speedV2", "offsetU2", "offsetV2", "speedU3", "speedV3",
      "offsetU3", "offsetV3", "scaleX", "scaleY", "entry21", "colour", "colourRange", "entry24", "rotationX",
      "rotationY", "rotationZ", "speedX", "speedRangeX", "speedY", "speedRangeY", "speedZ", "speedRangeZ", "follow",
      "drawSetting", "lightingSet", "entry37", "shaderVariant", "depthSort", "octagon", "translucent", "entry42",
      "listFloat", "entry44"};
  static const std::vector<std::string> clusterModel = {
      "entry0", "model", "lifeSpan", "scaleX", "scaleY", "scaleZ", "colour", "colourRange", "speedX",
      "speedRangeX", "speedY", "speedRangeY", "speedZ", "speedRangeZ", "rotationX", "rotationY", "rotationZ",
      "columns", "frames", "frameB", "frameA", "follow", "depthSort", "orientation", "speedU", "speedV", "offsetU",
      "offsetV", "resource", "int29", "int30", "int31", "listFloat", "entry33", "entry34", "entry35", "float36"};
  static const std::vector<std::string> model = {
      "model", "sizeX", "sizeY", "sizeZ", "rangeX", "rangeY", "rangeZ", "fixedSize", "resource", "colour",
      "int10", "int11", "int12", "slot13", "float14", "frame", "columns", "frames", "startFrame", "int19", "int20",
      "orientation", "speedU", "speedV", "speedRangeU", "speedRangeV", "int26", "vector27", "headerFloat",
      "entry29", "entry30", "initialU", "initialV", "int33", "float34"};
  static const std::vector<std::string> modelLegacy = {"model", "sizeX", "sizeY", "sizeZ", "resource",
                                                       "colour", "orientation", "int7", "headerFloat"};
  // The strings compared here are the words a description uses after "appearance". The lists are
  // static, so the returned pointer stays valid, and an unknown word gives null, which ParseLine
  // reports.
  if (kind == "multi-texture") return &multiTexture;
  if (kind == "cluster-model") return &clusterModel;
  if (kind == "model") return &model;
  if (kind == "model-legacy") return &modelLegacy;
  if (kind == "tracer") return &tracer;
  if (kind == "point-sprite") return &pointSprite;
  if (kind == "line") return &line;
  if (kind == "quad-line") return &quadLine;
  if (kind == "billboard") return &billboard;
  if (kind == "cluster-billboard") return &clusterBillboard;
  if (kind == "billboard-legacy") return &legacy;
  if (kind == "distortion") return &distortion;
  if (kind == "radial-blur") return &radialBlur;
  return nullptr;
}

// The entries of the cluster emitters' and movements' parameter lists, in order.
const std::vector<std::string>* EmitterFields(const std::string& kind) {
  // These lists follow the same rule as the appearances': position is the entry index. "volume" is
  // entry 9 of a box but entry 7 of a sphere, so one list cannot stand in for another.
  static const std::vector<std::string> box = {
      "entry0", "sizeX", "sizeY", "sizeZ", "halfAngle", "bias", "speed", "scaleX", "scaleY", "volume",
      "fixedScale", "entry11", "third", "emitType", "colour"};
  static const std::vector<std::string> trail = {
      "entry0", "slot1", "slot2", "slot3", "halfAngle", "bias", "speed", "scaleX", "scaleY", "entry9",
      "fixedScale", "third", "emitType", "spacing", "colour"};
  static const std::vector<std::string> sphere = {"entry0", "radius", "halfAngle", "bias",   "speed",  "scaleX",
                                                  "scaleY", "volume", "fixedScale", "third", "simple", "colour"};
  static const std::vector<std::string> circle = {"entry0", "radius", "halfAngle", "bias", "speed",
                                                  "scaleX", "scaleY", "emissionType", "fixedScale", "radialBias",
                                                  "third", "simple", "colour"};
  static const std::vector<std::string> square = {"entry0", "edge",   "halfAngle",    "bias",       "speed",
                                                  "scaleX", "scaleY", "emissionType", "fixedScale", "third",
                                                  "edgeBias", "colour"};
  static const std::vector<std::string> cone = {"entry0", "halfAngle", "bias", "speed", "scaleX",
                                                "scaleY", "emissionType", "fixedScale", "third", "colour"};
  if (kind == "box") return &box;
  if (kind == "trail") return &trail;
  if (kind == "sphere") return &sphere;
  if (kind == "circle") return &circle;
  if (kind == "square") return &square;
  if (kind == "cone") return &cone;
  return nullptr;
}

// The lists share their first three entries and part after that: "wind" is entry 4 for
// acceleration and entry 3 for sway and follow. Returns null for an unknown kind, like the two
// functions above.
const std::vector<std::string>* MovementFields(const std::string& kind) {
  static const std::vector<std::string> acceleration = {"gravity", "speedChange", "changeScale", "forceId", "wind"};
  static const std::vector<std::string> sway = {"gravity", "speedChange", "changeScale", "wind", "swayAngle",
                                                "swayInterval"};
  static const std::vector<std::string> follow = {"gravity",   "speedChange",  "changeScale", "wind",
                                                  "swayAngle", "swayInterval", "followRatio"};
  if (kind == "acceleration") return &acceleration;
  if (kind == "sway") return &sway;
  if (kind == "follow") return &follow;
  return nullptr;
}

using QFX::FXParamClassInfo;
using QFX::FXStoredLayout;
using QFX::FXStoredValue;

// The kind decides which Item fields are filled and where Write places the item. Sets and states
// carry no class information and are laid out apart from the objects; a type or an invalid item
// may take the first place in the block.
enum class Kind {
  kReal,
  kArray,
  kSequence,
  kRef,
  kDefinition,
  kSet,
  kType,
  kInvalid,
  kPlaceholder,
  kRandom,
  kRandomSequence,
  kRuntime,
  kNode,
  kState
};

// One record serves all kinds, so several fields change meaning with the kind. ParseLine fills the
// parsed part, Parse sets inlineSet, and Write computes the offsets, which count from the start of
// the image with its header included.
struct Item {
  Kind kind;
  std::string name;
  // Points at the library's class description and is not owned. It stays null for sets and states,
  // so code that handles all items has to look at the kind before using it.
  const FXParamClassInfo* info = nullptr;
  int line = 0;
  // Numbers are held as raw 32-bit patterns, whether they were read as integers or floats, so
  // Write can store them without knowing their type.
  std::vector<std::uint32_t> words;   // values, elements or key values
  std::vector<std::uint32_t> times;   // key times (float bits)
  std::uint32_t a = 0, b = 0, c = 0;  // ref kind, index, levels; definition id; type group
  // For a state, first holds the name of its type instead of a set, which is why Parse handles
  // states before its general set check.
  std::string first, second;          // overrides and second set; local and params sets
  std::vector<std::string> entries;   // set entries; linked items (inner, child, operands)
  std::int32_t head = 0;
  // Set when the body of this set lies inside a type or an action record. Such a set gets its
  // offset from its owner and no space of its own.
  bool inlineSet = false;
  std::uint32_t offset = 0;
  std::uint32_t dataOffset = 0;   // array elements / key times / set entries
  std::uint32_t dataOffset2 = 0;  // key values
  // States: triggers (node, target state) and actions (id, set or empty).
  std::vector<std::pair<std::string, std::string>> triggers;
  std::vector<std::pair<std::uint32_t, std::string>> actions;
  std::uint32_t triggerOffset = 0, actionOffset = 0;
};

// Accepts decimal, 0x hexadecimal and leading-zero octal, with nothing after the number. The range
// spans both signed and unsigned 32-bit values, so "-1" and "4294967295" both give 0xFFFFFFFF.
bool ParseInt(const std::string& text, std::uint32_t* out) {
  if (text.empty()) return false;
  // strtoll reports overflow through errno but does not clear it on success, so an old error would
  // otherwise reject a good number.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 0);
  if (errno != 0 || *end != 0 || v < -2147483648LL || v > 0xFFFFFFFFLL) return false;
  *out = static_cast<std::uint32_t>(v);
  return true;
}

// Hands back the float's bits, not a converted integer: "1.5" gives 0x3FC00000. Text left over
// after the number makes it fail.
bool ParseFloat(const std::string& text, std::uint32_t* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const float f = std::strtof(text.c_str(), &end);
  if (*end != 0) return false;
  std::memcpy(out, &f, 4);
  return true;
}

// Any stored value type other than float is read as an integer, so "1.5" is refused there.
bool ParseValue(FXStoredValue type, const std::string& text, std::uint32_t* out) {
  return type == FXStoredValue::kFloat ? ParseFloat(text, out) : ParseInt(text, out);
}

// Empty parts in the middle are kept and a trailing empty one is dropped: "1,,2" gives three
// parts, "1,2," gives two. Kept blanks let Parse count lines correctly, and an empty value later
// fails in ParseInt or ParseFloat.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// "key=value" options; false for an unknown key.
bool Option(const std::string& word, const char* key, std::string* value) {
  // The length test comes first so that word[n] exists. Checking for '=' right after the key keeps
  // "header=1" from matching "head"; "head=" matches with an empty value.
  const std::size_t n = std::strlen(key);
  if (word.size() <= n || word.compare(0, n, key) != 0 || word[n] != '=') return false;
  *value = word.substr(n + 1);
  return true;
}

// Holds the items of one description and the image being built from them. Parse has to succeed
// before Write, which looks names up and uses the results without testing them again.
class Writer {
 public:
  bool Parse(const std::string& description, std::string* error);
  bool Write(FxrImage* image, std::string* error);

 private:
  bool Fail(int line, const std::string& what, std::string* error) {
    *error = "line " + std::to_string(line) + ": " + what;
    return false;
  }
  // Searches from the front; names are unique, as ParseLine refuses a second use. The pointer is
  // into items_, so it does not outlive a later push_back.
  Item* Find(const std::string& name) {
    for (Item& item : items_) {
      if (item.name == name) return &item;
    }
    return nullptr;
  }
  bool ParseLine(const std::vector<std::string>& w, int line, std::string* error);
  // Overwrites four bytes, lowest first. bytes_ must already reach past the position, as nothing
  // grows here.
  void Put(std::uint32_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  // Stores an offset and remembers where it was stored. A pointer written with Put alone would be
  // missing from the fix-up table, while a null pointer is left as zero and not recorded.
  void Link(std::uint32_t field, std::uint32_t target) {
    Put(field, target);
    links_.push_back(field);
  }
  void WriteSet(const Item& set, std::uint32_t at);

  std::vector<Item> items_;
  std::vector<std::uint8_t> bytes_;
  std::vector<std::uint32_t> links_;
};

// Reads one line, split into words: the verb, the item's name, then what the verb takes.
// References to other items are kept as names and not looked up, so a line may name an item that
// is defined further down. The item joins the list only after its whole line has been accepted.
bool Writer::ParseLine(const std::vector<std::string>& w, int line, std::string* error) {
  const std::string& verb = w[0];
  if (w.size() < 2) return Fail(line, "an item needs a name", error);
  if (Find(w[1])) return Fail(line, "the name " + w[1] + " is taken", error);
  Item item;
  item.name = w[1];
  item.line = line;
  // Looks the class up by name, leaves it in item.info and tells whether its layout is one of the
  // two given; verbs with a single layout pass it twice. It also fails on fewer than three words,
  // so the w.size() - 3 used later cannot wrap below zero.
  auto classOf = [&](FXStoredLayout a, FXStoredLayout b) -> bool {
    if (w.size() < 3) return false;
    item.info = QFX::FXFindParamClassInfo(w[2].c_str());
    return item.info && (item.info->layout == a || item.info->layout == b);
  };
  if (verb == "real") {
    item.kind = Kind::kReal;
    if (!classOf(FXStoredLayout::kScalar, FXStoredLayout::kVector) &&
        !classOf(FXStoredLayout::kPosDir, FXStoredLayout::kPosDir)) {
      return Fail(line, "real needs a stored value class", error);
    }
    // A position and direction class takes eight words, four for the value and four for the
    // rotation; the others take as many as the class states.
    const std::size_t want = item.info->layout == FXStoredLayout::kPosDir ? 8 : item.info->valueWords;
    if (w.size() != 3 + want) return Fail(line, "real " + w[2] + " takes " + std::to_string(want) + " values", error);
    for (std::size_t i = 3; i < w.size(); ++i) {
      std::uint32_t v;
      if (!ParseValue(item.info->value, w[i], &v)) return Fail(line, "bad value " + w[i], error);
      item.words.push_back(v);
    }
  } else if (verb == "array") {
    item.kind = Kind::kArray;
    if (!classOf(FXStoredLayout::kArray, FXStoredLayout::kArray))
      return Fail(line, "array needs an array class", error);
    // The words must fill whole elements: with four words an element, eight values make two
    // elements and seven are refused. No values at all is allowed and gives an empty array.
    if ((w.size() - 3) % item.info->valueWords != 0) return Fail(line, "incomplete element", error);
    for (std::size_t i = 3; i < w.size(); ++i) {
      std::uint32_t v;
      if (!ParseValue(item.info->value, w[i], &v)) return Fail(line, "bad value " + w[i], error);
      item.words.push_back(v);
    }
  } else if (verb == "sequence") {
    item.kind = Kind::kSequence;
    if (!classOf(FXStoredLayout::kSequence, FXStoredLayout::kSequence)) {
      return Fail(line, "sequence needs a stored sequence class", error);
    }
    // A key is written as TIME:V,V,... with as many values as the class needs for one key. Keys
    // keep the order of the line; they are neither sorted nor checked for rising times.
    const std::size_t perKey = static_cast<std::size_t>(item.info->valueWords) * item.info->valuesPerKey;
    for (std::size_t i = 3; i < w.size(); ++i) {
      const std::size_t colon = w[i].find(':');
      if (colon == std::string::npos) return Fail(line, "a key is TIME:VALUES", error);
      std::uint32_t t;
      if (!ParseFloat(w[i].substr(0, colon), &t)) return Fail(line, "bad key time in " + w[i], error);
      const std::vector<std::string> values = Split(w[i].substr(colon + 1), ',');
      if (values.size() != perKey) return Fail(line, "a key takes " + std::to_string(perKey) + " values", error);
      item.times.push_back(t);
      for (const std::string& value : values) {
        std::uint32_t v;
        if (!ParseValue(item.info->value, value, &v)) return Fail(line, "bad value " + value, error);
        item.words.push_back(v);
      }
    }
    // The eased forms store every key value first, then the angle pairs key by key.
    if (item.info->valuesPerKey == 3) {
      // With one word per value, the keys "0:1,10,20" and "1:2,30,40" are read as 1, 10, 20, 2,
      // 30, 40 and reordered to 1, 2, 10, 20, 30, 40. The times need no change, since the key
      // order stays the same.
      const std::size_t n = item.times.size(), vw = item.info->valueWords;
      std::vector<std::uint32_t> ordered;
      for (std::size_t k = 0; k < n; ++k)
        ordered.insert(ordered.end(), item.words.begin() + k * 3 * vw, item.words.begin() + k * 3 * vw + vw);
      for (std::size_t k = 0; k < n; ++k)
        ordered.insert(ordered.end(), item.words.begin() + k * 3 * vw + vw, item.words.begin() + (k + 1) * 3 * vw);
      item.words.swap(ordered);
    }
  } else if (verb == "random") {
    item.kind = Kind::kRandom;
    if (!classOf(FXStoredLayout::kRandomSingle, FXStoredLayout::kRandomSingle))
      return Fail(line, "random needs a random single base class", error);
    // The minimum comes first with all its words, then the maximum: for two-word values "1 2 5 6"
    // means a minimum of 1, 2 and a maximum of 5, 6. Write splits the list at valueWords.
    if (w.size() != 3 + 2u * item.info->valueWords)
      return Fail(line, "random takes " + std::to_string(2 * item.info->valueWords) + " values", error);
    for (std::size_t i = 3; i < w.size(); ++i) {
      std::uint32_t v;
      if (!ParseValue(item.info->value, w[i], &v)) return Fail(line, "bad value " + w[i], error);
      item.words.push_back(v);
    }
  } else if (verb == "randomseq") {
    item.kind = Kind::kRandomSequence;
    if (!classOf(FXStoredLayout::kRandomSequence, FXStoredLayout::kRandomSequence))
      return Fail(line, "randomseq needs a random sequence base class", error);
    if (w.size() != 4u + item.info->valueWords) return Fail(line, "randomseq takes INNER and the ranges", error);
    // The inner item's name goes into entries, where Parse checks that it exists and Write turns
    // it into a link.
    item.entries.push_back(w[3]);
    for (std::size_t i = 4; i < w.size(); ++i) {
      std::uint32_t v;
      // Ranges are read as floats whatever value type the class has, unlike the values of the
      // other verbs.
      if (!ParseFloat(w[i], &v)) return Fail(line, "bad range " + w[i], error);
      item.words.push_back(v);
    }
  } else if (verb == "runtime") {
    item.kind = Kind::kRuntime;
    // The conditions run left to right, so the class and word count are settled before w[3] is
    // read as the ID.
    if (!classOf(FXStoredLayout::kRuntime, FXStoredLayout::kRuntime) || w.size() < 4 || !ParseInt(w[3], &item.a))
      return Fail(line, "runtime takes CLASS ID", error);
    for (std::size_t i = 4; i < w.size(); ++i) {
      std::string child;
      // A child option may stand anywhere among the keys, and it is tested first because it need
      // not contain a colon.
      if (Option(w[i], "child", &child)) {
        item.entries.push_back(child);
        continue;
      }
      const std::size_t colon = w[i].find(':');
      if (colon == std::string::npos) return Fail(line, "a key is TIME:VALUES", error);
      std::uint32_t t;
      if (!ParseFloat(w[i].substr(0, colon), &t)) return Fail(line, "bad key time in " + w[i], error);
      const std::vector<std::string> values = Split(w[i].substr(colon + 1), ',');
      if (values.size() != item.info->valueWords)
        return Fail(line, "a key takes " + std::to_string(item.info->valueWords) + " values", error);
      item.times.push_back(t);
      for (const std::string& value : values) {
        std::uint32_t v;
        if (!ParseValue(item.info->value, value, &v)) return Fail(line, "bad value " + value, error);
        item.words.push_back(v);
      }
    }
  } else if (verb == "node") {
    item.kind = Kind::kNode;
    if (w.size() < 3) return Fail(line, "node needs a class", error);
    item.info = QFX::FXFindParamClassInfo(w[2].c_str());
    // Nodes have many layouts, so classOf does not fit; a class counts as a node when it states a
    // result type.
    if (!item.info || item.info->nodeResult == QFX::FXNodeType::kNone)
      return Fail(line, "node needs an expression node class", error);
    const FXStoredLayout layout = item.info->layout;
    // The number of words follows from the layout. For operators the words are item names, one for
    // unary and two for binary; for the others they are numbers. A node layout not listed takes no
    // words, and Write stores just its class code.
    const std::size_t want = layout == FXStoredLayout::kNodeConstant          ? 1
                             : layout == FXStoredLayout::kNodeRef            ? 2
                             : layout == FXStoredLayout::kNodeUnary          ? 1
                             : layout == FXStoredLayout::kNodeBinary         ? 2
                             : layout == FXStoredLayout::kNodeLevel          ? 1
                             : layout == FXStoredLayout::kNodeLevelRange     ? 2
                             : layout == FXStoredLayout::kNodeEndSystemEffect ? 3
                                                                              : 0;
    if (w.size() != 3 + want) return Fail(line, "node " + w[2] + " takes " + std::to_string(want) + " words", error);
    if (layout == FXStoredLayout::kNodeConstant) {
      std::uint32_t v;
      if (!ParseValue(item.info->value, w[3], &v)) return Fail(line, "bad value " + w[3], error);
      item.words.push_back(v);
    } else if (layout == FXStoredLayout::kNodeRef) {
      // Both fields are stored in 16 bits, so larger numbers are refused instead of being cut.
      // "-1" is refused too, as ParseInt turns it into 0xFFFFFFFF.
      if (!ParseInt(w[3], &item.a) || !ParseInt(w[4], &item.b) || item.a > 0xFFFF || item.b > 0xFFFF)
        return Fail(line, "bad reference fields", error);
    } else if (layout == FXStoredLayout::kNodeLevel || layout == FXStoredLayout::kNodeLevelRange ||
               layout == FXStoredLayout::kNodeEndSystemEffect) {
      for (std::size_t i = 3; i < w.size(); ++i) {
        std::uint32_t v;
        if (!ParseInt(w[i], &v)) return Fail(line, "bad word " + w[i], error);
        item.words.push_back(v);
      }
    } else {
      // Operands are kept as names; Parse later requires each to be an existing item.
      for (std::size_t i = 3; i < w.size(); ++i) item.entries.push_back(w[i]);
    }
  } else if (verb == "ref") {
    item.kind = Kind::kRef;
    if (!classOf(FXStoredLayout::kRef, FXStoredLayout::kParentRef))
      return Fail(line, "ref needs a reference class", error);
    // A parent reference takes one number more, the levels, which is stored as a full 32-bit word
    // and so has no 16-bit limit.
    const bool parent = item.info->layout == FXStoredLayout::kParentRef;
    if (w.size() != (parent ? 6u : 5u))
      return Fail(line, parent ? "ref takes KIND INDEX LEVELS" : "ref takes KIND INDEX", error);
    if (!ParseInt(w[3], &item.a) || !ParseInt(w[4], &item.b) || item.a > 0xFFFF || item.b > 0xFFFF ||
        (parent && !ParseInt(w[5], &item.c))) {
      return Fail(line, "bad reference fields", error);
    }
  } else if (verb == "definition") {
    item.kind = Kind::kDefinition;
    if (!classOf(FXStoredLayout::kDefinition, FXStoredLayout::kDefinition) || w.size() < 4 ||
        !ParseInt(w[3], &item.a)) {
      return Fail(line, "definition takes CLASS ID", error);
    }
    for (std::size_t i = 4; i < w.size(); ++i) {
      // Option stores the value straight into the item, so when an option is repeated the last one
      // counts. Both name sets that are linked, so several definitions can share one set.
      if (!Option(w[i], "overrides", &item.first) && !Option(w[i], "second", &item.second)) {
        return Fail(line, "unknown option " + w[i], error);
      }
    }
  } else if (verb == "set") {
    item.kind = Kind::kSet;
    for (std::size_t i = 2; i < w.size(); ++i) {
      std::string value;
      // The head count may stand anywhere among the entries. "set s a b - head=2" makes three
      // entries, the last of them null, with a head count of 2.
      if (Option(w[i], "head", &value)) {
        std::uint32_t head;
        if (!ParseInt(value, &head)) return Fail(line, "bad head count", error);
        item.head = static_cast<std::int32_t>(head);
      } else {
        item.entries.push_back(w[i]);
      }
    }
    // The count was read as unsigned, so a huge number has become negative by now and is caught by
    // the first test. Without a head option it is 0, which passes for an empty set too.
    if (item.head < 0 || item.head > static_cast<std::int32_t>(item.entries.size())) {
      return Fail(line, "the head count is more than the entries", error);
    }
  } else if (verb == "appearance" || verb == "emitter" || verb == "movement") {
    // A set in the entry order of an appearance's, a cluster emitter's or a cluster
    // movement's parameter list; unnamed entries are "-".
    item.kind = Kind::kSet;
    const std::vector<std::string>* fields = nullptr;
    if (w.size() >= 3) {
      fields = verb == "appearance" ? AppearanceFields(w[2]) : verb == "emitter" ? EmitterFields(w[2]) : MovementFields(w[2]);
    }
    if (!fields && verb == "emitter") return Fail(line, "emitter takes box, trail, sphere, circle, square or cone", error);
    if (!fields && verb == "movement") return Fail(line, "movement takes acceleration, sway or follow", error);
    if (!fields) return Fail(line, "appearance takes billboard, billboard-legacy, cluster-billboard, distortion, radial-blur, tracer, "
                                  "point-sprite, line, quad-line, multi-texture, cluster-model, model or model-legacy", error);
    // Starting from all nulls gives the set the full length of its list, so entries that the line
    // leaves out still hold their places.
    item.entries.assign(fields->size(), "-");
    for (std::size_t i = 3; i < w.size(); ++i) {
      const std::size_t eq = w[i].find('=');
      const std::string field = eq == std::string::npos ? std::string() : w[i].substr(0, eq);
      // The list's size marks "not found". A word without '=' gives an empty field name, which
      // matches no entry and ends in the same error. For a billboard, "blend=b1" puts b1 in entry
      // 7.
      std::size_t at = fields->size();
      for (std::size_t k = 0; k < fields->size(); ++k) {
        if ((*fields)[k] == field) at = k;
      }
      if (at == fields->size()) return Fail(line, "no entry " + field + " in a " + w[2] + " list", error);
      item.entries[at] = w[i].substr(eq + 1);
    }
  } else if (verb == "type") {
    item.kind = Kind::kType;
    // The class is fixed, so the line names none and its options start at the third word.
    item.info = QFX::FXGetParamClassInfo(133);
    for (std::size_t i = 2; i < w.size(); ++i) {
      std::string value;
      if (Option(w[i], "group", &value)) {
        if (!ParseInt(value, &item.c)) return Fail(line, "bad group", error);
      } else if (!Option(w[i], "local", &item.first) && !Option(w[i], "params", &item.second)) {
        return Fail(line, "unknown option " + w[i], error);
      }
    }
  } else if (verb == "state") {
    item.kind = Kind::kState;
    if (w.size() < 3) return Fail(line, "state needs its type item", error);
    // The name of the owning type is how Write later gathers the states that belong to a type.
    item.first = w[2];
    for (std::size_t i = 3; i < w.size(); ++i) {
      std::string value;
      // A trigger pairs a condition node with the state to go to, where "-" stands for no target.
      // The order on the line is the order in the image.
      if (Option(w[i], "when", &value)) {
        const std::size_t colon = value.find(':');
        if (colon == std::string::npos) return Fail(line, "a trigger is NODE:TARGET", error);
        item.triggers.push_back({value.substr(0, colon), value.substr(colon + 1)});
      } else if (Option(w[i], "action", &value)) {
        const std::size_t colon = value.find(':');
        std::uint32_t id;
        // Without a colon, substr(0, npos) takes the whole text, so "action=5" is an action
        // without a set and "action=5:s" one with the set s.
        if (!ParseInt(value.substr(0, colon), &id)) return Fail(line, "bad action id in " + value, error);
        item.actions.push_back({id, colon == std::string::npos ? std::string() : value.substr(colon + 1)});
      } else {
        return Fail(line, "unknown option " + w[i], error);
      }
    }
  } else if (verb == "invalid" || verb == "placeholder") {
    item.kind = verb == "invalid" ? Kind::kInvalid : Kind::kPlaceholder;
    item.info = QFX::FXGetParamClassInfo(verb == "invalid" ? 135 : 0);
    if (w.size() != 2) return Fail(line, verb + " takes only a name", error);
  } else {
    return Fail(line, "unknown item " + verb, error);
  }
  items_.push_back(item);
  return true;
}

// Works in two passes: the first builds the items, the second checks the references once every
// name exists. Errors carry the number of the line that made the item, also when they are found in
// the second pass.
bool Writer::Parse(const std::string& description, std::string* error) {
  int line = 0;
  for (const std::string& raw : Split(description, '\n')) {
    ++line;
    // Everything from '#' on is dropped; without one, find gives npos and the whole line stays.
    // Reading with >> also discards a carriage return at the line's end.
    std::string text = raw.substr(0, raw.find('#'));
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    if (words.empty()) continue;
    if (!ParseLine(words, line, error)) return false;
  }
  // Names refer to items of the right kind.
  for (Item& item : items_) {
    // An empty name means that the option was not given, which is fine; a given name has to be a
    // set.
    auto wantSet = [&](const std::string& name) -> bool {
      if (name.empty()) return true;
      const Item* target = Find(name);
      return target && target->kind == Kind::kSet;
    };
    if (item.kind == Kind::kState) {
      const Item* type = Find(item.first);
      if (!type || type->kind != Kind::kType) return Fail(item.line, "state of an unknown type " + item.first, error);
      for (const auto& t : item.triggers) {
        const Item* node = Find(t.first);
        if (!node || node->kind != Kind::kNode || node->info->nodeResult != QFX::FXNodeType::kInt)
          return Fail(item.line, "trigger " + t.first + " is not an integer node item", error);
        const Item* target = t.second == "-" ? nullptr : Find(t.second);
        // The target must have the same type as this state, because each type has a state table of
        // its own.
        if (t.second != "-" && (!target || target->kind != Kind::kState || target->first != item.first))
          return Fail(item.line, "trigger target " + t.second + " is not a state of the same type", error);
      }
      for (const auto& a : item.actions) {
        if (!wantSet(a.second)) return Fail(item.line, "action set " + a.second + " is unknown", error);
        if (a.second.empty()) continue;
        Item* set = Find(a.second);
        // An action's set is stored within the action record, so it has one place in the image. A
        // second owner would overwrite its offset and leave the first without its set.
        if (set->inlineSet) return Fail(item.line, "set " + a.second + " is written inline twice", error);
        set->inlineSet = true;
      }
      // The general check below takes item.first for a set name, but in a state it names the type,
      // so a state must not reach it.
      continue;
    }
    if (!wantSet(item.first) || !wantSet(item.second)) return Fail(item.line, "a set name is unknown", error);
    if (item.kind == Kind::kType) {
      // The local and parameter sets lie inside the type itself, so the rule of one owner holds
      // here too; naming one set for both is refused at the second name.
      for (const std::string* name : {&item.first, &item.second}) {
        if (name->empty()) continue;
        Item* set = Find(*name);
        if (set->inlineSet) return Fail(item.line, "set " + *name + " is written inline twice", error);
        set->inlineSet = true;
      }
    }
    // In these kinds an entry becomes a pointer that Write follows without a test, so "-" is not
    // allowed. In a set, "-" is a null entry. Neither may name a set.
    const bool links = item.kind == Kind::kRandomSequence || item.kind == Kind::kRuntime || item.kind == Kind::kNode;
    for (const std::string& entry : item.entries) {
      if (links && (entry == "-" || !Find(entry))) return Fail(item.line, "linked item " + entry + " is unknown", error);
      const Item* target = entry == "-" ? nullptr : Find(entry);
      if (entry != "-" && (!target || target->kind == Kind::kSet)) {
        return Fail(item.line, "set entry " + entry + " is not an item", error);
      }
    }
  }
  return true;
}

// Writes the set's fixed part at the given place, which may be space of its own or lie inside a
// type or an action record. The entry pointers go to set.dataOffset. Null entries are skipped, so
// they stay zero and add no fix-up.
void Writer::WriteSet(const Item& set, std::uint32_t at) {
  if (!set.entries.empty()) Link(at + QFX::kFXParamSetEntries, set.dataOffset);
  Put(at + QFX::kFXParamSetCount, static_cast<std::uint32_t>(set.entries.size()));
  Put(at + QFX::kFXParamSetHeadCount, static_cast<std::uint32_t>(set.head));
  for (std::size_t i = 0; i < set.entries.size(); ++i) {
    if (set.entries[i] != "-") Link(set.dataOffset + 4 * static_cast<std::uint32_t>(i), Find(set.entries[i])->offset);
  }
}

// First moves a cursor through the layout and gives each part its offset, then fills a zeroed
// buffer, and last adds the header and the tables. The space reserved in the first half and the
// bytes written in the second have to agree kind by kind. Nothing may be added to items_ here,
// since objects points into it.
bool Writer::Write(FxrImage* image, std::string* error) {
  // The block: the definition first, the other objects, the separate sets, the data.
  std::vector<Item*> objects;
  for (Item& item : items_) {
    // Takes only the first type or invalid item; later ones follow with the other objects. Without
    // either, the first object of the description leads the block.
    if ((item.kind == Kind::kType || item.kind == Kind::kInvalid) && objects.empty()) objects.push_back(&item);
  }
  for (Item& item : items_) {
    // Sets and states are left out because they have no class and thus no stored size to read.
    if (item.kind != Kind::kSet && item.kind != Kind::kState && (objects.empty() || objects[0] != &item))
      objects.push_back(&item);
  }
  std::uint32_t cursor = QFX::kFXImageHeaderSize;
  for (Item* item : objects) {
    // Rounds up to a multiple of 16, so objects start aligned: 100 becomes 112, while 112 stays.
    // The sets, states and data after the objects are packed without this step.
    cursor = (cursor + 15) & ~15u;
    item->offset = cursor;
    cursor += item->info->storedSize;
  }
  for (Item& item : items_) {
    if (item.kind != Kind::kSet || item.inlineSet) continue;
    item.offset = cursor;
    cursor += QFX::kFXParamSetStoredSize;
  }
  for (Item& item : items_) {
    if (item.kind == Kind::kType) {
      // The offsets of inline sets are taken from the type's own, so this has to run after the
      // objects are placed.
      if (Item* local = item.first.empty() ? nullptr : Find(item.first))
        local->offset = item.offset + QFX::kFXObjectTypeLocalValues;
      if (Item* params = item.second.empty() ? nullptr : Find(item.second))
        params->offset = item.offset + QFX::kFXObjectTypeParameters;
    }
  }
  // Each type's state table, then every state's triggers and actions (action sets inline).
  for (Item& type : items_) {
    if (type.kind != Kind::kType) continue;
    // The states of one type are placed next to each other, since the type stores just a pointer
    // to the first and a count. Their order is that of the description, whatever other lines stand
    // between them.
    type.dataOffset = cursor;
    for (Item& state : items_) {
      if (state.kind != Kind::kState || state.first != type.name) continue;
      state.offset = cursor;
      cursor += QFX::kFXStateStoredSize;
    }
  }
  for (Item& state : items_) {
    if (state.kind != Kind::kState) continue;
    // Triggers come first and the actions follow directly, one block of each per state. With two
    // triggers the actions start two trigger records further on.
    state.triggerOffset = cursor;
    cursor += QFX::kFXTriggerStoredSize * static_cast<std::uint32_t>(state.triggers.size());
    state.actionOffset = cursor;
    cursor += QFX::kFXActionStoredSize * static_cast<std::uint32_t>(state.actions.size());
    for (std::size_t k = 0; k < state.actions.size(); ++k) {
      if (state.actions[k].second.empty()) continue;
      // The set's body is part of the k-th action record, whose size already covers it, so the
      // cursor does not move.
      Find(state.actions[k].second)->offset =
          state.actionOffset + QFX::kFXActionStoredSize * static_cast<std::uint32_t>(k) + QFX::kFXActionParams;
    }
  }
  for (Item& item : items_) {
    // Inline sets get their entry arrays here like the separate ones; only the fixed part of such
    // a set lies inside its owner. Empty lists take no space and later get no link.
    if (item.kind == Kind::kSet && !item.entries.empty()) {
      item.dataOffset = cursor;
      cursor += 4 * static_cast<std::uint32_t>(item.entries.size());
    } else if (item.kind == Kind::kArray && !item.words.empty()) {
      item.dataOffset = cursor;
      cursor += 4 * static_cast<std::uint32_t>(item.words.size());
    } else if ((item.kind == Kind::kSequence || item.kind == Kind::kRuntime) && !item.times.empty()) {
      item.dataOffset = cursor;
      cursor += 4 * static_cast<std::uint32_t>(item.times.size());
      // Times and values are two separate arrays, the values directly after the times. Three keys
      // with four words each take 12 bytes and then 48.
      item.dataOffset2 = cursor;
      cursor += 4 * static_cast<std::uint32_t>(item.words.size());
    }
  }
  const std::uint32_t table = cursor;
  // Filling with zeros matters: pointers without a target, absent options and the gaps from
  // alignment are simply not written afterwards.
  bytes_.assign(table, 0);
  links_.clear();
  // Each object starts with its class code. For placeholder and invalid items this is the whole
  // content.
  for (Item* item : objects) Put(item->offset, static_cast<std::uint32_t>(item->info->code));
  for (Item& item : items_) {
    const std::uint32_t at = item.offset;
    // Field offsets come from the library's class-index table.
    auto field = [&item, at](QFX::FXStoredField f) {
      return at + static_cast<std::uint32_t>(QFX::FXStoredFieldOffset(item.info, f));
    };
    // Stores the low 16 bits. ParseLine has already refused larger kinds and indices, so no bits
    // are lost.
    auto putHalves = [&](std::uint32_t where, std::uint32_t value) {
      bytes_[where] = static_cast<std::uint8_t>(value);
      bytes_[where + 1] = static_cast<std::uint8_t>(value >> 8);
    };
    typedef QFX::FXStoredField F;
    switch (item.kind) {
      case Kind::kReal:
        if (item.info->layout == FXStoredLayout::kScalar) {
          Put(field(F::kValue), item.words[0]);
        } else if (item.info->layout == FXStoredLayout::kVector) {
          // Reads four words, so a class with the vector layout must have valueWords of 4;
          // ParseLine takes its word count from there.
          for (std::uint32_t i = 0; i < 4; ++i) Put(field(F::kValue) + 4 * i, item.words[i]);
        } else {
          for (std::uint32_t i = 0; i < 4; ++i) Put(field(F::kValue) + 4 * i, item.words[i]);
          for (std::uint32_t i = 0; i < 4; ++i) Put(field(F::kRotation) + 4 * i, item.words[4 + i]);
        }
        break;
      case Kind::kArray:
        // An empty array keeps a null pointer and a count of 0. The count is in elements, not
        // words: eight words of a four-word class store 2.
        if (!item.words.empty()) Link(field(F::kElements), item.dataOffset);
        Put(field(F::kCount), static_cast<std::uint32_t>(item.words.size() / item.info->valueWords));
        for (std::size_t i = 0; i < item.words.size(); ++i)
          Put(item.dataOffset + 4 * static_cast<std::uint32_t>(i), item.words[i]);
        break;
      case Kind::kSequence:
        if (!item.times.empty()) {
          Link(field(F::kTimes), item.dataOffset);
          Link(field(F::kValues), item.dataOffset2);
        }
        // The count is the number of keys. The value array can be longer, as a key may hold
        // several values of several words.
        Put(field(F::kCount), static_cast<std::uint32_t>(item.times.size()));
        for (std::size_t i = 0; i < item.times.size(); ++i)
          Put(item.dataOffset + 4 * static_cast<std::uint32_t>(i), item.times[i]);
        for (std::size_t i = 0; i < item.words.size(); ++i)
          Put(item.dataOffset2 + 4 * static_cast<std::uint32_t>(i), item.words[i]);
        break;
      case Kind::kRandom: {
        const std::uint32_t vw = item.info->valueWords;
        // The list holds all minimum words and then all maximum words, so the maximum starts at
        // vw.
        for (std::uint32_t i = 0; i < vw; ++i) {
          Put(field(F::kMinimum) + 4 * i, item.words[i]);
          Put(field(F::kMaximum) + 4 * i, item.words[vw + i]);
        }
        break;
      }
      case Kind::kRandomSequence: {
        const std::uint32_t vw = item.info->valueWords;
        // The inner item's offset was set in the layout above, so the link is right even when that
        // item comes later in the list.
        Link(field(F::kInner), Find(item.entries[0])->offset);
        for (std::uint32_t i = 0; i < vw; ++i) Put(field(F::kRange) + 4 * i, item.words[i]);
        break;
      }
      case Kind::kRuntime:
        if (!item.times.empty()) {
          Link(field(F::kTimes), item.dataOffset);
          Link(field(F::kValues), item.dataOffset2);
        }
        Put(field(F::kCount), static_cast<std::uint32_t>(item.times.size()));
        Put(field(F::kRuntimeKey), item.a);
        // The multiplier is the first child named on the line; without one the pointer stays null.
        if (!item.entries.empty()) Link(field(F::kMultiplier), Find(item.entries[0])->offset);
        for (std::size_t i = 0; i < item.times.size(); ++i)
          Put(item.dataOffset + 4 * static_cast<std::uint32_t>(i), item.times[i]);
        for (std::size_t i = 0; i < item.words.size(); ++i)
          Put(item.dataOffset2 + 4 * static_cast<std::uint32_t>(i), item.words[i]);
        break;
      case Kind::kNode:
        if (item.info->layout == FXStoredLayout::kNodeConstant) {
          Put(field(F::kValue), item.words[0]);
        } else if (item.info->layout == FXStoredLayout::kNodeRef) {
          putHalves(field(F::kKind), item.a);
          putHalves(field(F::kIndex), item.b);
        } else if (!item.words.empty()) {
          // Maps the words in their order on the line to fields. A level node has one word and a
          // range two, low before high, so the places after those are not read for them.
          const F fields[3] = {item.info->layout == FXStoredLayout::kNodeLevel       ? F::kLevel
                               : item.info->layout == FXStoredLayout::kNodeLevelRange ? F::kLow
                                                                                      : F::kEndScope,
                               item.info->layout == FXStoredLayout::kNodeLevelRange ? F::kHigh : F::kEndIndex,
                               F::kFlagIndex};
          for (std::size_t i = 0; i < item.words.size(); ++i) Put(field(fields[i]), item.words[i]);
        } else {
          // The number of operands tells the layouts apart: a single one goes to the operand
          // field, two go to left and right in the order written.
          for (std::size_t i = 0; i < item.entries.size(); ++i)
            Link(field(item.entries.size() == 1 ? F::kOperand : (i == 0 ? F::kLeft : F::kRight)),
                 Find(item.entries[i])->offset);
        }
        break;
      case Kind::kRef:
        putHalves(field(F::kKind), item.a);
        putHalves(field(F::kIndex), item.b);
        if (item.info->layout == FXStoredLayout::kParentRef) Put(field(F::kLevels), item.c);
        break;
      case Kind::kDefinition:
        Put(field(F::kId), item.a);
        if (!item.first.empty()) Link(field(F::kOverrides), Find(item.first)->offset);
        if (!item.second.empty()) Link(field(F::kSecond), Find(item.second)->offset);
        break;
      case Kind::kSet:
        // For an inline set, at already lies inside the type or action that owns it, so this call
        // also completes those records.
        WriteSet(item, at);
        break;
      case Kind::kType: {
        Put(at + QFX::kFXObjectTypeGroupIndex, item.c);
        std::uint32_t states = 0;
        // Counts by the same test that placed the states, so the count matches the table at
        // item.dataOffset.
        for (const Item& state : items_) states += state.kind == Kind::kState && state.first == item.name ? 1 : 0;
        if (states > 0) Link(at + QFX::kFXObjectTypeStates, item.dataOffset);
        Put(at + QFX::kFXObjectTypeStateCount, states);
        break;
      }
      case Kind::kState:
        if (!item.triggers.empty()) Link(at + QFX::kFXStateTriggers, item.triggerOffset);
        if (!item.actions.empty()) Link(at + QFX::kFXStateActions, item.actionOffset);
        Put(at + QFX::kFXStateTriggerCount, static_cast<std::uint32_t>(item.triggers.size()));
        Put(at + QFX::kFXStateActionCount, static_cast<std::uint32_t>(item.actions.size()));
        for (std::size_t k = 0; k < item.triggers.size(); ++k) {
          const std::uint32_t t = item.triggerOffset + QFX::kFXTriggerStoredSize * static_cast<std::uint32_t>(k);
          // The condition is required and thus linked without a test; a target of "-" leaves its
          // pointer null.
          Link(t + QFX::kFXTriggerCondition, Find(item.triggers[k].first)->offset);
          if (item.triggers[k].second != "-") Link(t + QFX::kFXTriggerTarget, Find(item.triggers[k].second)->offset);
        }
        for (std::size_t k = 0; k < item.actions.size(); ++k) {
          const std::uint32_t a = item.actionOffset + QFX::kFXActionStoredSize * static_cast<std::uint32_t>(k);
          // Only the ID is written here. A set named by the action is filled in when the loop
          // reaches that set as an item of its own.
          Put(a + QFX::kFXActionId, item.actions[k].first);
        }
        break;
      case Kind::kInvalid:
      case Kind::kPlaceholder:
        break;
    }
  }
  // Header and table: pointer fix-up entry 0 names the first word of the block.
  std::vector<std::uint8_t> out(table, 0);
  std::memcpy(out.data(), bytes_.data(), table);
  bytes_.swap(out);
  std::memcpy(bytes_.data(), "FXR\0", 4);
  Put(4, 0x00010000u);
  Put(8, QFX::kFXImageHeaderSize);
  // Holds the offset where the tables begin, right behind the data. The next two words give the
  // lengths of the two lists there.
  Put(12, table);
  Put(16, static_cast<std::uint32_t>(links_.size() + 1));
  Put(20, static_cast<std::uint32_t>(objects.size()));
  bytes_[0x18] = 1;
  std::vector<std::uint32_t> entries;
  // The list holds the positions of pointers, not their targets, followed by the objects' offsets.
  // Three links and two objects store the counts 4 and 2 and add six words, 24 bytes.
  entries.push_back(QFX::kFXImageHeaderSize);
  entries.insert(entries.end(), links_.begin(), links_.end());
  for (Item* item : objects) entries.push_back(item->offset);
  // A description that is empty or holds only sets ends here, before image has been touched.
  if (objects.empty()) {
    *error = "the description holds no object";
    return false;
  }
  bytes_.resize(table + 4 * entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) Put(table + 4 * static_cast<std::uint32_t>(i), entries[i]);
  image->bytes = bytes_;
  image->offsets.clear();
  // Gives each named item's place in the image, including sets and states, so a caller can find an
  // item's bytes by name.
  for (const Item& item : items_) image->offsets[item.name] = item.offset;
  return true;
}

}  // namespace

// Uses a fresh Writer for each call. On failure error is set and image keeps what it held.
bool WriteFxr(const std::string& description, FxrImage* image, std::string* error) {
  Writer writer;
  return writer.Parse(description, error) && writer.Write(image, error);
}

// Returns 0 on success, 1 when reading, converting or writing fails, and 2 for a wrong number of
// arguments.
int RunFxrWrite(int argc, char** argv) {
  // "--block" writes a stored parameter block (ParamBlockWriter.h) instead of an image.
  const bool block = argc == 4 && std::string(argv[1]) == "--block";
  if (block) {
    // Steps past the option so that argv[1] is the description and argv[2] the output in both
    // modes.
    ++argv;
    --argc;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: fxrwrite [--block] <description file> <output file>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "fxrwrite: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  FxrImage image;
  std::string error;
  // Both writers fill image.bytes, so the code that saves the result is shared. A failed
  // conversion returns before the output file is opened.
  if (!(block ? WriteParamBlock(text, &image.bytes, &error) : WriteFxr(text, &image, &error))) {
    std::fprintf(stderr, "fxrwrite: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  // Written whole to a new name, then moved over the output: never half a file.
  const std::string temporary = std::string(argv[2]) + ".part";
  std::FILE* out = std::fopen(temporary.c_str(), "wb");
  const bool written =
      out != nullptr && std::fwrite(image.bytes.data(), 1, image.bytes.size(), out) == image.bytes.size();
  // Closing is a step of its own so that it also happens after a short write. fclose flushes what
  // is still buffered, so its result counts as part of the writing, and the file is closed before
  // the rename.
  const bool closed = out != nullptr && std::fclose(out) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), argv[2]) != 0) {
    // Removes the partial file after a failure; if it was not created, this does nothing.
    std::remove(temporary.c_str());
    std::fprintf(stderr, "fxrwrite: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}

}  // namespace GWTools
