// The type registry: the 141 classes that stored objects of an effect image name by
// their first word, with each class's stored size and field layout. The effect-image
// loader makes an object of the listed class for every stored object; tools/fxrwrite
// writes images from the same table.
//
// Stored layouts (little-endian 32-bit words; offsets from the object's start):
//   Scalar      value at 4 (int32, float32 or a 32-bit word); 8 bytes
//   Vector      four float32 at 16; 32 bytes
//   PosDir      position (4 float32) at 16, 16 unused bytes, rotation (4 float32) at 48; 64
//   Definition  id at 4, override set at 8, second set at 12 (set links); 16
//   Array       elements at 4 (a data link), count at 8; 12
//   Sequence    key times at 4, key values at 8 (data links), key count at 12; 16
//   Ref         reference kind (16 bits) at 4, index (16 bits) at 6; 8
//   ParentRef   as Ref, level count at 8; 12
//   RandomSingle    minimum and maximum (one word each; RGBA: four words at 16 and 32);
//                   12 (RGBA 48)
//   RandomSequence  inner sequence at 4 (an object link), range at 8 (RGBA: four floats
//                   at 16); 12 (RGBA 32)
//   Runtime     as Sequence, runtime value id at 16, child sequence at 20 (an object
//               link or 0); 24
//   Node        an expression node: Constant value at 4 (8); Leaf nothing (4); Ref as
//               Ref (8); Binary left at 4 and right at 8 (object links, 12); Unary
//               operand at 4 (8); Level the level index at 4 (8); LevelRange the low
//               and high index at 4 and 8 (12); EndSystemEffect end scope, end index
//               and flag index at 4, 8 and 12 (16). Of these words the low 16 bits count.
//   ObjectType  see kFXObjectType* below; 96
//   Invalid     8 bytes, nothing read
//   Placeholder 4 bytes, nothing read
// A link is a word that the image's pointer fix-up table names and that holds the file
// offset of its target (0 and not named: none). A parameter set is 24 bytes: entries at
// 0 (a data link to count links of objects), count at 4, head count at 8.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace QFX {

class FXParam;

constexpr tl_int32 kFXParamTypeCount = 141;

enum class FXStoredLayout : tl_uint8 {
  kNone,  // no loader for this class in the library: an image holding it is refused
  kPlaceholder,
  kScalar,
  kVector,
  kPosDir,
  kDefinition,
  kArray,
  kSequence,
  kRef,
  kParentRef,
  kObjectType,
  kInvalid,
  kRandomSingle,
  kRandomSequence,
  kRuntime,
  kNodeConstant,
  kNodeLeaf,
  kNodeRef,
  kNodeBinary,
  kNodeUnary,
  kNodeLevel,
  kNodeLevelRange,
  kNodeEndSystemEffect,
};

// The result type of an expression node and of its operands.
enum class FXNodeType : tl_uint8 { kNone, kInt, kFloat };

// What a scalar's or an element's 32-bit words hold.
enum class FXStoredValue : tl_uint8 { kNone, kInt, kFloat, kWord };

struct FXParamClassInfo {
  tl_int32 code;
  const char* name;
  tl_int32 dataType;     // 0 for the classes that are not parameters
  tl_uint32 storedSize;  // bytes of the stored object (0: not told)
  FXStoredLayout layout;
  FXStoredValue value;    // for scalars, elements and key values
  tl_uint8 valueWords;    // 32-bit words per value (1, 4 or 12)
  tl_uint8 valuesPerKey;  // 3 for the eased sequences, else 1
  FXNodeType nodeResult;  // expression nodes: what the node yields
  FXNodeType nodeOperand; // operator nodes: what their operands yield
};

// The stored fields of the layouts.
enum class FXStoredField : tl_uint8 {
  kValue,       // Scalar, Vector, PosDir (its position), NodeConstant
  kRotation,    // PosDir
  kId,          // Definition
  kOverrides,   // Definition
  kSecond,      // Definition
  kElements,    // Array
  kCount,       // Array, Sequence, Runtime
  kTimes,       // Sequence, Runtime
  kValues,      // Sequence, Runtime
  kKind,        // Ref, ParentRef, NodeRef
  kIndex,       // Ref, ParentRef, NodeRef
  kLevels,      // ParentRef
  kMinimum,     // RandomSingle
  kMaximum,     // RandomSingle
  kInner,       // RandomSequence
  kRange,       // RandomSequence
  kRuntimeKey,  // Runtime
  kMultiplier,  // Runtime (its child)
  kLeft,        // NodeBinary
  kRight,       // NodeBinary
  kOperand,     // NodeUnary
  kLevel,       // NodeLevel
  kLow,         // NodeLevelRange
  kHigh,        // NodeLevelRange
  kEndScope,    // NodeEndSystemEffect
  kEndIndex,    // NodeEndSystemEffect
  kFlagIndex,   // NodeEndSystemEffect
};

// The stored offset of a field of the class (-1 when its layout has no such field).
tl_int32 FXStoredFieldOffset(const FXParamClassInfo* info, FXStoredField field);

// The entry of a code 0-140; null for any other code.
const FXParamClassInfo* FXGetParamClassInfo(tl_int32 code);
// The entry of a class name; null when no code names it.
const FXParamClassInfo* FXFindParamClassInfo(const char* name);

class FXCreatableEffect;
class FXEvaluatableNode;
class FXParamSet;

// How the loader makes and fills an object of a class: construct builds a default object
// in memory of nativeSize bytes aligned to 16; the setter of the class's layout fills
// it (the others are null). asParam and asEffect give the object as its base (null when
// it is not one).
struct FXParamClassOps {
  void* (*construct)(void* memory);
  void (*destroy)(void* object);
  tl_uint32 nativeSize;
  FXParam* (*asParam)(void* object);
  FXCreatableEffect* (*asEffect)(void* object);
  // Scalar, Vector, PosDir: the value's 32-bit words (1, 4 or 12) in stored order.
  void (*setWords)(void* object, const tl_uint32* words);
  // Array: element storage (count values) and count.
  void (*setArray)(void* object, void* elements, tl_int32 count);
  // Sequence: key times, key values (count x valuesPerKey values) and count.
  void (*setSequence)(void* object, tl_float32* times, void* values, tl_int32 count);
  // Ref, ParentRef.
  void (*setRef)(void* object, tl_uint16 kind, tl_uint16 index, tl_int32 levels);
  // Definition.
  void (*setDefinition)(void* object, tl_int32 id, FXParamSet* overrides, FXParamSet* second);
  // RandomSingle: the minimum's and the maximum's words (valueWords each).
  void (*setRandom)(void* object, const tl_uint32* minimum, const tl_uint32* maximum);
  // RandomSequence: the inner sequence (of the class's data type) and the range's words.
  void (*setRandomSequence)(void* object, FXParam* inner, const tl_uint32* range);
  // Runtime: the id and the child (of the class's data type, or null); keys by setSequence.
  void (*setRuntime)(void* object, tl_int32 id, FXParam* child);
  // Expression nodes: the object as a node; the operands (of the class's operand type).
  FXEvaluatableNode* (*asNode)(void* object);
  void (*setOperands)(void* object, FXEvaluatableNode* left, FXEvaluatableNode* right);
  // NodeLevel, NodeLevelRange, NodeEndSystemEffect: the stored words in order (1, 2, 3).
  void (*setNodeWords)(void* object, const tl_uint32* words);
};

// The operations of a code 0-140; null for a class without a loader or another code.
const FXParamClassOps* FXGetParamClassOps(tl_int32 code);

// Stored offsets of an FXObjectType and of a parameter set.
constexpr tl_uint32 kFXObjectTypeGroupIndex = 8;
constexpr tl_uint32 kFXObjectTypeBlockA = 12;
constexpr tl_uint32 kFXObjectTypeBlockB = 20;
constexpr tl_uint32 kFXObjectTypeBlockC = 28;
constexpr tl_uint32 kFXObjectTypeDrawSet = 32;
constexpr tl_uint32 kFXObjectTypeFlags = 36;
constexpr tl_uint32 kFXObjectTypeLocalValues = 40;
constexpr tl_uint32 kFXObjectTypeParameters = 64;
constexpr tl_uint32 kFXObjectTypeStates = 88;
constexpr tl_uint32 kFXObjectTypeStateCount = 92;
// A stored state table: count records of kFXStateStoredSize bytes end to end, each with
// its trigger table (a data link) at 0, its action table (a data link) at 4, its trigger
// count at 8 and its action count at 12. A stored trigger: its condition (an object link to
// an integer expression node) at 0 and its target (a link to a record of the same state
// table, or 0 for none) at 4. A stored action: its id at 0 and its parameter set at 4.
constexpr tl_uint32 kFXStateStoredSize = 16;
constexpr tl_uint32 kFXStateTriggers = 0;
constexpr tl_uint32 kFXStateActions = 4;
constexpr tl_uint32 kFXStateTriggerCount = 8;
constexpr tl_uint32 kFXStateActionCount = 12;
constexpr tl_uint32 kFXTriggerStoredSize = 8;
constexpr tl_uint32 kFXTriggerCondition = 0;
constexpr tl_uint32 kFXTriggerTarget = 4;
constexpr tl_uint32 kFXActionStoredSize = 28;
constexpr tl_uint32 kFXActionId = 0;
constexpr tl_uint32 kFXActionParams = 4;
constexpr tl_uint32 kFXParamSetStoredSize = 24;
constexpr tl_uint32 kFXParamSetEntries = 0;
constexpr tl_uint32 kFXParamSetCount = 4;
constexpr tl_uint32 kFXParamSetHeadCount = 8;

}  // namespace QFX
