// The general message dialog's request record: what game code asks of the general
// dialog (text, buttons, type) and the answer it gives back.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class DbgMenuNode;
class DbgMenuStaticLabelNode;

struct GenDlgCtrl {
  tl_int32 requestWord = 0;
  tl_int32 messageId = -1;
  const tl_wchar* text = nullptr;
  tl_int32 param1 = 0;
  tl_int32 param2 = 0;
  tl_int32 button1 = 0;
  tl_int32 button2 = 0;
  tl_int32 result1 = 0;
  tl_int32 result2 = 0;
  tl_int32 answer = -1;  // -1 until answered, 1 for yes
  tl_int32 extra = 0;
  DbgMenuStaticLabelNode* debugNode = nullptr;

  // The process-wide record.
  static GenDlgCtrl& Get();

  // Back to no request (answer -1); the record's debug page goes under the node.
  void Init(DbgMenuNode* parent);
  void ReleaseDebugNode();
  // Stores the text id and the two parameters; clears the two result words.
  void SetMessage(tl_int32 id, tl_int32 p1, tl_int32 p2);
  // Answer -1; the type goes into menu state 17.
  void RequestDialog(tl_int32 type);
  // Zeroes the record and clears state 137.
  void ClearRequest();
  // States 78 and 79 become -1; then the answer and the extra value are copied out.
  tl_int32 GetAnswer(tl_int32* answerOut, tl_int32* extraOut);
};

}  // namespace NS_ZARN
