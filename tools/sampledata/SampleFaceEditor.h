// The sample's face editor: the layouts of its main screen "t03_faceedit" (ten named rows,
// four of them sliders, beside the face it edits), of the slider "T03_slider", of the list
// of the face's nine parts "t03_partlist" and of the detail editor "t03_detail" with its
// rows "T03_list_item" (a caption, the two end labels and a slider); the menu script
// "t03-00" that opens them and hands the pad from one to the next as the face-edit phase
// (menu state 37) moves; and their texts (the menu-other bank's rows, parts, pages and
// labels).
#pragma once

#include <string>

#include "tools/paramgen/ParamWriter.h"

namespace gwtools {

// The layout text of the face editor's dialogs, the first of them the layout's dialog
// number `firstDialog` (the nested dialogs' shapes name the ones after it).
std::string FaceEditorLayout(int firstDialog);
// The menu script "t03-00".
std::string FaceEditorScript();
// The rows', parts', pages' and labels' texts.
void AddFaceEditorTexts(paramgen::MsgBankFile& menuOther);

}  // namespace gwtools
