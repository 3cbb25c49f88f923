// The report's "messages" object: what the messages on screen showed over the run. The
// talk window's lines (each new text with its frame) and the frames their run ended (the
// window saw no talk message any more), the talk choice menu's rows when it
// first showed and the value the player chose, the course of menu state 9 (each change
// with its frame) and of the menu state flags, the text-effect kinds taken (state 53) and the map name shown, and
// whether the caption, recall and briefing dialogs are there, each new text a recall
// panel showed (its channel: 0 the summon signs', 1 the break-ins'), the briefing's text and the
// course of its menu state 56, and the information box's mode (menu state 35) over the
// run with the title and body lines it showed. Null without an in-game
// menu step over the run. Beside it, "captions": the texts the common caption dialog
// showed over the whole run. Only the program links it.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ApplicationLibrary/EzMenu/EzMenuClasses.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/Messages/ZarnMenuDlgMessages.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Harness/ReportSteps.h"
#include "Source/Task/CommonMenuStep.h"
#include "Source/Task/InGameMenuStep.h"
#include "Source/Task/Task.h"
#include "Source/Task/TaskManImp.h"

namespace NS_ZARN {
namespace {

// Each 16-bit unit below 0x80 is kept and every other unit becomes one '?', so the result has one
// character per unit. Null gives an empty string. The trackers below compare and store this folded
// form, not the wide text.
std::string MessagesAscii(const tl_wchar* text) {
  std::string out;
  for (const tl_wchar* p = text; p && *p; ++p) out += *p < 0x80 ? static_cast<char>(*p) : '?';
  return out;
}

// The buffer starts zeroed, so a null object gives an empty text, which the trackers below treat
// as nothing shown.
std::string MessagesObjectText(const EzMenu::EzMenuDlgObj* object) {
  tl_wchar text[300] = {};
  if (object) object->GetText(text, 300);
  return MessagesAscii(text);
}

const InGameMenuStep* FindMessagesMenuStep() { return FindRunningReportStep<InGameMenuStep>(); }

// The step's system of the name, null when there is none.
template <class StepClass>
ZarnMenuSys* MessagesSystem(const StepClass* step, const char16_t* name) {
  // A null step skips the loop and ends at the null return, so callers can pass the result of a
  // failed lookup straight in.
  for (tl_int32 i = 0; step && i < StepClass::kSystemCount; ++i) {
    const tl_wchar* n = StepClass::kSystemNames[i];
    // The name table may hold null entries, so the pointer is tested before a string is built from
    // it. The index in the name table is also the system's index in the step.
    if (n && std::u16string(n) == name) return step->GetSystem(i);
  }
  return nullptr;
}

// The captions the common caption dialog showed (each new text with its frame, an empty
// text when it went), over the whole run, the title's included.
std::vector<std::pair<long, std::string>> g_captions;

// Looks in the common menu step rather than the in-game one, so it also works on frames where no
// in-game menu step runs. Each lookup passes null on to the next, and a missing or hidden text
// ends up as the empty string.
void TrackCaptions(long frame) {
  ZarnMenuSys* system = MessagesSystem(FindRunningReportStep<CommonMenuStep>(), u"Caption");
  EzMenu::EzMenuDialog* dialog = system ? system->FindDialog(u"caption") : nullptr;
  const EzMenu::EzMenuDlgObj* text = dialog ? dialog->FindDlgObj(u"text_message") : nullptr;
  const std::string shown = text && text->IsVisible() ? MessagesObjectText(text) : std::string();
  // The list starts only with a non-empty text; after that every difference is stored, the change
  // to empty included. Texts "", "A", "A", "" on frames 1 to 4 give {2, "A"} and {4, ""}.
  if (g_captions.empty() ? !shown.empty() : g_captions.back().second != shown) g_captions.push_back({frame, shown});
}

// Each caption is written as a [frame, text] pair; an empty text marks the frame the caption went.
void WriteCaptions(ReportWriter& out) {
  out.BeginArray("captions");
  for (const auto& [frame, text] : g_captions) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, frame);
    out.Text(nullptr, text);
    out.EndArray();
  }
  out.EndArray();
}

// What TrackMessages gathers frame by frame and WriteMessages puts out. It holds copies of texts
// and numbers and no pointers into the menu, so writing it does not depend on the dialogs still
// being there.
struct MessagesRunRecord {
  // Set on the first frame that has both an in-game menu step and a menu manager; while it is
  // false the whole object is written as null.
  bool seen = false;
  std::vector<std::pair<long, std::string>> lines;
  std::vector<long> lineEnds;
  // The talk window's message id on the last frame it was found, -1 for none. TrackMessages needs
  // it to see the moment the id falls back to -1.
  tl_int32 lastLineId = -1;
  std::vector<std::pair<long, tl_int32>> talkStates;
  std::vector<std::pair<long, tl_int32>> menuFlags;
  std::vector<std::string> choices;
  // The values of every offered choice in list order (the rows beyond the visible ones too).
  std::vector<tl_int32> choiceValues;
  // Also the latch for the capture: below 0 means the rows have not been taken yet, and once it is
  // set they are not read again.
  long choicesFrame = -1;
  tl_int32 chosenValue = -1;
  long chosenFrame = -1;
  std::vector<std::pair<long, tl_int32>> chosenHistory;  // frame, value: every choice made
  std::vector<std::pair<long, tl_int32>> textEffects;
  std::vector<std::string> mapNames;
  std::string placeName;
  // These only ever go from false to true, so they tell whether the thing was there on some frame,
  // not whether it is there at the end.
  bool caption = false, recall = false, briefing = false;
  struct RecallText {
    long frame;
    tl_int32 channel;
    std::string text;
  };
  std::vector<RecallText> recallTexts;
  // The text each channel's panel showed on the last frame the recall system was looked at, empty
  // while the panel is hidden.
  std::string recallShown[2];
  std::vector<std::pair<long, tl_int32>> briefingStates;
  std::string briefingText;
  std::vector<std::pair<long, tl_int32>> infoStates;
  std::string infoTitle;
  std::vector<std::string> infoLines;
  // The item lines of the shown box: the frame first seen, the name shown, the line's
  // item, bank, icon, count and weight, and the weight's text.
  struct InfoItem {
    long frame;
    std::string name;
    tl_int32 item, bank, icon, count;
    float weight;
    std::string weightText;
  };
  std::vector<InfoItem> infoItems;
  // The info stack's requests as they are filled: the frame, the slot, its button type,
  // terms flag and text lines, each time a slot in use changes; and the terms box's state
  // (57).
  struct InfoRequest {
    long frame;
    tl_int32 slot, buttonType, tos;
    std::vector<std::string> lines;
  };
  std::vector<InfoRequest> infoRequests;
  // The last seen content of each slot as one string, empty for a slot not in use.
  // TrackInfoRequests compares against it to find changes.
  std::string infoSignatures[MenuInfoData::kSlots];
  std::vector<std::pair<long, tl_int32>> tosStates;
};
MessagesRunRecord g_messagesRun;

// Reads the requests from the menu manager's info data and not from the box on screen, so a
// request is recorded even when its box is never seen open.
void TrackInfoRequests(long frame, MenuMan& menu) {
  MenuInfoData& data = menu.GetInfoData();
  for (tl_int32 i = 0; i < MenuInfoData::kSlots; ++i) {
    const MenuInfoData::Slot& slot = data.GetSlot(i);
    std::vector<std::string> lines;
    std::string signature;
    if (slot.isUsing) {
      // Joins the fields with '|': button type 2, terms flag 0, user id 5 and the line "Hi" give
      // "2|0|5|Hi". The user id is not reported, but having it here makes the same text from
      // another user count as a new request.
      signature = std::to_string(slot.buttonType) + "|" + std::to_string(slot.useTosMenu) + "|" + std::to_string(slot.userId);
      // Takes at most eight lines, and none when the slot has no line list. Lines past the eighth
      // are neither reported nor compared.
      for (tl_size k = 0; slot.textLines && k < slot.textLines->size() && k < 8; ++k) {
        std::string line;
        const TLIO::TLWString& text = (*slot.textLines)[k];
        for (tl_size n = 0; n < text.size(); ++n) line.push_back(text[n] < 128 ? static_cast<char>(text[n]) : '?');
        signature += "|" + line;
        // The move must come after the line has been added to the signature, since it leaves the
        // string without a dependable content.
        lines.push_back(std::move(line));
      }
    }
    // A slot that falls out of use has an empty signature, which differs from the stored one and
    // replaces it. The same request filled in again later is therefore recorded a second time.
    if (signature == g_messagesRun.infoSignatures[i]) continue;
    g_messagesRun.infoSignatures[i] = signature;
    // The signature is stored before this test, so it stays current for freed slots and after the
    // list has reached its 64 entries.
    if (slot.isUsing && g_messagesRun.infoRequests.size() < 64) {
      g_messagesRun.infoRequests.push_back({frame, i, slot.buttonType, slot.useTosMenu, std::move(lines)});
    }
  }
  const tl_int32 state57 = menu.GetState(57);
  // Leading zeros are left out: the course starts at the first value other than 0, and from then
  // on a return to 0 is stored as well. Values 0, 0, 1, 1, 0 give two entries.
  if (g_messagesRun.tosStates.empty() ? state57 != 0 : g_messagesRun.tosStates.back().second != state57) {
    g_messagesRun.tosStates.push_back({frame, state57});
  }
}

void TrackMessages(long frame) {
  // Comes before the early return below, because captions are tracked with or without an in-game
  // menu step.
  TrackCaptions(frame);
  const InGameMenuStep* step = FindMessagesMenuStep();
  MenuMan* menu = MenuMan::GetInstance();
  if (!step || !menu) return;
  g_messagesRun.seen = true;
  const tl_int32 state9 = menu->GetState(9);
  // Unlike states 56, 35 and 57, the first value is stored even when it is 0, so the list always
  // opens with the state at the first tracked frame.
  if (g_messagesRun.talkStates.empty() || g_messagesRun.talkStates.back().second != state9) g_messagesRun.talkStates.push_back({frame, state9});
  const tl_int32 flags = static_cast<tl_int32>(menu->GetMenuStateFlags());
  if (g_messagesRun.menuFlags.empty() || g_messagesRun.menuFlags.back().second != flags) {
    g_messagesRun.menuFlags.push_back({frame, flags});
  }
  const tl_int32 state53 = menu->GetState(53);
  // Zeros are skipped and do not separate entries: 3, 0, 4 gives two entries, while 3, 0, 3 gives
  // one.
  if (state53 != 0 && (g_messagesRun.textEffects.empty() || g_messagesRun.textEffects.back().second != state53)) {
    g_messagesRun.textEffects.push_back({frame, state53});
  }
  if (ZarnMenuSys* talk = MessagesSystem(step, u"Talk")) {
    if (auto* window = dynamic_cast<ZarnMenuDlgTalk*>(talk->FindDialog(u"talk"))) {
      // Stores the frame of the change and not every idle frame: ids 10, 10, -1, -1 give a single
      // end, on the third frame. The remembered id has to be updated after this test.
      if (window->lastMsgId == -1 && g_messagesRun.lastLineId != -1) g_messagesRun.lineEnds.push_back(frame);
      g_messagesRun.lastLineId = window->lastMsgId;
      const std::string text = window->IsVisible() ? MessagesObjectText(window->FindDlgObj(u"text_message")) : std::string();
      // An empty text is not stored and does not separate entries, so a line that blinks out and
      // returns unchanged stays one entry.
      if (!text.empty() && (g_messagesRun.lines.empty() || g_messagesRun.lines.back().second != text)) g_messagesRun.lines.push_back({frame, text});
    }
    if (auto* list = dynamic_cast<ZarnMenuDlgTalkMsgbox*>(talk->FindDialog(u"talklist"))) {
      // Taken once per run, from the first visible list with rows.
      if (g_messagesRun.choicesFrame < 0 && list->IsVisible() && list->m_visibleRows > 0) {
        for (tl_int32 r = 0; r < list->m_visibleRows; ++r) {
          // Builds the row's object name with its digit in the middle: row 3 is "button3_0". The
          // closing 0 ends the string.
          tl_wchar name[16] = {u'b', u'u', u't', u't', u'o', u'n', static_cast<tl_wchar>(u'0' + r % 10), u'_', u'0', 0};
          g_messagesRun.choices.push_back(MessagesObjectText(list->FindDlgObj(name)));
        }
        // An empty first row discards the whole reading and leaves choicesFrame at -1, so the next
        // frame tries again. Without the clear, the retry would append to the discarded rows.
        if (!g_messagesRun.choices.empty() && !g_messagesRun.choices[0].empty()) {
          g_messagesRun.choicesFrame = frame;
          const TalkChoiceList& offered = menu->GetTalkChoiceList();
          for (tl_int32 i = 0; i < offered.GetCount(); ++i) g_messagesRun.choiceValues.push_back(offered.GetAt(i)->value);
        } else {
          g_messagesRun.choices.clear();
        }
      }
      // The list is looked at on every frame, so the comparison with the last kept value stops one
      // choice from being stored once per frame.
      if (list->chosenValue != -1 && list->chosenValue != g_messagesRun.chosenValue) {
        g_messagesRun.chosenValue = list->chosenValue;
        g_messagesRun.chosenFrame = frame;
        // The cap limits the history only; chosenValue and chosenFrame above go on following the
        // latest choice.
        if (g_messagesRun.chosenHistory.size() < 64) g_messagesRun.chosenHistory.push_back({frame, list->chosenValue});
      }
    }
  }
  if (ZarnMenuSys* effects = MessagesSystem(step, u"TextEffect")) {
    if (auto* name = dynamic_cast<ZarnMenuDlgTE_MapName*>(effects->FindDialog(u"Ins_F23_MapName"))) {
      // Visibility is part of the loop condition, so a hidden dialog adds no names.
      for (tl_uint32 i = 0; name->IsVisible() && i < name->GetDlgObjCount(); ++i) {
        EzMenu::EzMenuDlgObj* o = name->GetDlgObjAt(i);
        if (!o || !o->IsVisible()) continue;
        std::string n;
        for (tl_uint32 u = 0; u < o->GetNameLength(); ++u) n += static_cast<char>(o->GetNameUnit(u) & 0x7F);
        // Finding the prefix at position 0 is a starts-with test. What is kept is the object's
        // name, such as one beginning with "mapname", and not a text it shows.
        if (n.rfind("mapname", 0) != 0) continue;
        bool listed = false;
        for (const std::string& m : g_messagesRun.mapNames) listed = listed || m == n;
        // Each name is kept once, in the order first seen.
        if (!listed) g_messagesRun.mapNames.push_back(n);
      }
      const std::string place = MessagesObjectText(name->FindDlgObj(u"subtext"));
      // The text is taken only while the menu manager has a map name to announce, and the latest
      // one replaces the earlier.
      if (!place.empty() && menu->GetMapNameToAnnounce() >= 0) g_messagesRun.placeName = place;
    }
  }
  if (ZarnMenuSys* recall = MessagesSystem(step, u"Recall")) {
    EzMenu::EzMenuDialog* dialog = recall->FindDialog(u"recall");
    g_messagesRun.recall = g_messagesRun.recall || dialog;
    // Indexed by channel: the panel object in the recall dialog, then the text object inside that
    // panel's nested dialog.
    const char16_t* const panels[2][2] = {{u"F22_SOSrecall", u"text_SOSrecall"}, {u"F22_intrusion", u"text_intrusion"}};
    for (tl_int32 channel = 0; channel < 2; ++channel) {
      // The chain needs the dialog and then the panel to be visible; a break anywhere leaves the
      // text empty.
      const EzMenu::EzMenuDlgObj* panel = dialog && dialog->IsVisible() ? dialog->FindDlgObj(panels[channel][0]) : nullptr;
      const EzMenu::EzMenuDialog* nested = panel && panel->IsVisible() ? panel->GetNestedDialog() : nullptr;
      const std::string text = nested ? MessagesObjectText(nested->FindDlgObj(panels[channel][1])) : std::string();
      if (!text.empty() && text != g_messagesRun.recallShown[channel]) g_messagesRun.recallTexts.push_back({frame, channel, text});
      // Updated even when the text is empty, so a panel that closes and reopens with the same
      // words is recorded again: "A", "A", "", "A" gives two entries.
      g_messagesRun.recallShown[channel] = text;
    }
  }
  if (ZarnMenuSys* brief = MessagesSystem(step, u"Briefing")) {
    EzMenu::EzMenuDialog* dialog = brief->FindDialog(u"briefing");
    g_messagesRun.briefing = g_messagesRun.briefing || dialog;
    const std::string text = dialog && dialog->IsVisible() ? MessagesObjectText(dialog->FindDlgObj(u"text")) : std::string();
    // Keeps the last text shown, so the briefing's closing does not wipe it.
    if (!text.empty()) g_messagesRun.briefingText = text;
  }
  const tl_int32 state56 = menu->GetState(56);
  if (g_messagesRun.briefingStates.empty() ? state56 != 0 : g_messagesRun.briefingStates.back().second != state56) {
    g_messagesRun.briefingStates.push_back({frame, state56});
  }
  TrackInfoRequests(frame, *menu);
  const tl_int32 state35 = menu->GetState(35);
  if (g_messagesRun.infoStates.empty() ? state35 != 0 : g_messagesRun.infoStates.back().second != state35) {
    g_messagesRun.infoStates.push_back({frame, state35});
  }
  if (ZarnMenuSys* info = MessagesSystem(step, u"ObjAction")) {
    // The shown box's title (a text line of either kind) and its body's lines.
    EzMenu::EzMenuDialog* box = info->FindDialog(u"info");
    if (box && box->IsVisible()) {
      // Both title variants are tried in this order, and the second wins when both hold text.
      for (const char16_t* name : {u"Ins_Ins_Title_LineSet_text_line_00", u"Ins_Ins_Title_LineSet_text_line_01"}) {
        EzMenu::EzMenuDialog* title = info->FindDialog(name);
        const std::string text = title ? MessagesObjectText(title->FindDlgObj(u"text")) : std::string();
        if (!text.empty()) g_messagesRun.infoTitle = text;
      }
      std::vector<std::string> lines;
      // Always yields three entries, with an empty string for a missing line. For i = 1 the dialog
      // looked up is "Ins_Ins_Ins_F10_MultiLine_line01_text_line_00".
      for (int i = 0; i < 3; ++i) {
        const std::u16string name = u"Ins_Ins_Ins_F10_MultiLine_line0" + std::u16string(1, static_cast<char16_t>(u'0' + i)) +
                                    u"_text_line_00";
        EzMenu::EzMenuDialog* line = info->FindDialog(name.c_str());
        lines.push_back(line ? MessagesObjectText(line->FindDlgObj(u"text")) : std::string());
      }
      // The first line decides: a body whose first line is empty leaves the previously kept lines
      // in place.
      if (!lines[0].empty()) g_messagesRun.infoLines = lines;
      for (int i = 0; i < 3; ++i) {
        const std::u16string name = u"Ins_Ins_Ins_F10_MultiLine_line0" + std::u16string(1, static_cast<char16_t>(u'0' + i)) +
                                    u"_text_line_02";
        auto* item = dynamic_cast<ZarnMenuDlgInfoTextLineItem*>(info->FindDialog(name.c_str()));
        if (!item || !item->IsVisible() || item->msgId < 0) continue;
        EzMenu::EzMenuDialog* shown = item;
        const std::string itemName = MessagesObjectText(shown->FindDlgObj(u"text_name"));
        // Item id, count and name together identify a line, so a box that stays open is recorded
        // once, with the frame it was first seen. The same item with another count is a new entry.
        const bool known = std::any_of(g_messagesRun.infoItems.begin(), g_messagesRun.infoItems.end(),
                                       [&](const MessagesRunRecord::InfoItem& seen) {
                                         return seen.item == item->msgId && seen.count == item->count &&
                                                seen.name == itemName;
                                       });
        if (!known) {
          g_messagesRun.infoItems.push_back({frame, itemName, item->msgId, item->msgCategory, item->iconId, item->count,
                                             item->weight, MessagesObjectText(shown->FindDlgObj(u"text_weight"))});
        }
      }
    }
  }
  // Goes by the menu manager's two caption entries, where a message id of -1 means none, and not
  // by the caption dialog that TrackCaptions reads.
  g_messagesRun.caption = g_messagesRun.caption || menu->GetCaption(0).msgId != -1 || menu->GetCaption(1).msgId != -1;
}

// Writes the list as [frame, value] pairs; the inner arrays and their numbers are array elements
// and so get a null name.
void WriteMessagePairs(ReportWriter& out, const char* name, const std::vector<std::pair<long, tl_int32>>& values) {
  out.BeginArray(name);
  for (const auto& [frame, value] : values) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, frame);
    out.Integer(nullptr, value);
    out.EndArray();
  }
  out.EndArray();
}

void WriteMessages(ReportWriter& out) {
  if (!g_messagesRun.seen) {
    out.Null("messages");
    return;
  }
  out.BeginObject("messages");
  out.BeginArray("talk_lines");
  for (const auto& [frame, text] : g_messagesRun.lines) {
    out.BeginObject(nullptr);
    out.Integer("frame", frame);
    out.Text("text", text);
    out.EndObject();
  }
  out.EndArray();
  out.BeginArray("line_ends");
  for (long frame : g_messagesRun.lineEnds) out.Integer(nullptr, frame);
  out.EndArray();
  WriteMessagePairs(out, "talk_states", g_messagesRun.talkStates);
  WriteMessagePairs(out, "menu_flags", g_messagesRun.menuFlags);
  out.BeginArray("choices");
  for (const std::string& c : g_messagesRun.choices) out.Text(nullptr, c);
  out.EndArray();
  out.BeginArray("choice_values");
  for (tl_int32 v : g_messagesRun.choiceValues) out.Integer(nullptr, v);
  out.EndArray();
  out.Integer("choices_frame", g_messagesRun.choicesFrame);
  out.Integer("chosen_value", g_messagesRun.chosenValue);
  out.Integer("chosen_frame", g_messagesRun.chosenFrame);
  WriteMessagePairs(out, "chosen_history", g_messagesRun.chosenHistory);
  const MenuMan* menu = MenuMan::GetInstance();
  // Read from the menu manager at the time of writing, unlike the recorded values around it; -1
  // when there is no manager.
  out.Integer("talk_list_result", menu ? menu->GetTalkChoiceList().GetResult() : -1);
  WriteMessagePairs(out, "text_effects", g_messagesRun.textEffects);
  out.BeginArray("map_names");
  for (const std::string& m : g_messagesRun.mapNames) out.Text(nullptr, m);
  out.EndArray();
  out.Text("place_name", g_messagesRun.placeName);
  out.Boolean("recall_panel", g_messagesRun.recall);
  out.BeginArray("recall_texts");
  for (const auto& r : g_messagesRun.recallTexts) {
    out.BeginObject(nullptr);
    out.Integer("frame", r.frame);
    out.Integer("channel", r.channel);
    out.Text("text", r.text);
    out.EndObject();
  }
  out.EndArray();
  out.Boolean("briefing", g_messagesRun.briefing);
  WriteMessagePairs(out, "briefing_states", g_messagesRun.briefingStates);
  out.Text("briefing_text", g_messagesRun.briefingText);
  out.Boolean("caption_shown", g_messagesRun.caption);
  WriteMessagePairs(out, "info_states", g_messagesRun.infoStates);
  out.Text("info_title", g_messagesRun.infoTitle);
  out.BeginArray("info_lines");
  for (const std::string& line : g_messagesRun.infoLines) out.Text(nullptr, line);
  out.EndArray();
  out.BeginArray("info_requests");
  for (const MessagesRunRecord::InfoRequest& request : g_messagesRun.infoRequests) {
    out.BeginObject(nullptr);
    out.Integer("frame", request.frame);
    out.Integer("slot", request.slot);
    out.Integer("button_type", request.buttonType);
    out.Integer("tos", request.tos);
    out.BeginArray("lines");
    for (const std::string& line : request.lines) out.Text(nullptr, line);
    out.EndArray();
    out.EndObject();
  }
  out.EndArray();
  WriteMessagePairs(out, "tos_states", g_messagesRun.tosStates);
  out.BeginArray("info_items");
  for (const MessagesRunRecord::InfoItem& item : g_messagesRun.infoItems) {
    out.BeginObject(nullptr);
    out.Integer("frame", item.frame);
    out.Text("name", item.name);
    out.Integer("item", item.item);
    out.Integer("bank", item.bank);
    out.Integer("icon", item.icon);
    out.Integer("count", item.count);
    out.Number("weight", item.weight);
    out.Text("weight_text", item.weightText);
    out.EndObject();
  }
  out.EndArray();
  out.EndObject();
}

// The initialiser runs the registration when the program's statics are set up; the constant itself
// only gives it a place to run. One observer serves both writers, since TrackMessages calls
// TrackCaptions itself.
const bool g_messagesReportRegistered = [] {
  AddReportContributor(83, &WriteMessages);
  AddReportContributor(84, &WriteCaptions);
  AddReportFrameObserver(&TrackMessages);
  return true;
}();

}  // namespace
}  // namespace NS_ZARN
