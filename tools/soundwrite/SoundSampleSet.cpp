#include "tools/soundwrite/SoundSampleSet.h"

#include "tools/soundwrite/ItlWriter.h"
#include "tools/soundwrite/MixWriter.h"
#include "tools/soundwrite/SoundKitWriter.h"
#include "tools/soundwrite/SoundWriter.h"

namespace soundwrite {

namespace {

const char kCategories[] = "category Default\ncategory Ghost\ncategory SE\ncategory Music\ncategory Voice\n";

// A bank: its project (one event), its ITL table and, when it has one, its samples.
struct Bank {
  const char* name;
  const char* event;     // group/name
  const char* category;  // of the event
  bool streamed;
  bool loop;
  // Further events of the group (same category, same sample), at most two.
  const char* more[2] = {nullptr, nullptr};
  // One further event of the group with a sample of its own (a tone of these seconds), a
  // voice: of the "Voice" category, played once.
  const char* own = nullptr;
  double ownSeconds = 0.0;
};

const Bank kBanks[] = {
    // The common effect, and the talker's first line (TalkParam row 1000, voice 100000): a
    // short voice of the sample's own (2.5 s, shorter than the page's 3 s) in the main
    // bank, which is loaded for the whole run.
    {"zarn_main", "se/s000000001", "SE", false, false, {nullptr, nullptr}, "se/v000100000", 2.5},
    {"zarn_smain", "music/m000000001", "Music", true, true},
    {"zdlc_main", "se/s900000001", "SE", false, false},
    {"zdlc_smain", "music/m900000001", "Music", true, true},
    {"zarn_m10", "area/y100000000", "Default", false, true},
    // The further cues: the sample enemy's footsteps and the player's.
    {"zarn_sm10", "area/s100000001", "SE", true, false, {"area/s100000002", "area/s100000003"}},
    {"zarn_xm10", "voice/v100000001", "Voice", true, false},
};

bool Add(std::vector<SampleSetFile>* out, const std::string& name, bool ok, std::vector<uint8_t>&& bytes,
         const std::string& why, std::string* error) {
  if (!ok) {
    if (error) *error = name + ": " + why;
    return false;
  }
  out->push_back({name, std::move(bytes)});
  return true;
}

}  // namespace

bool WriteSoundSampleSet(std::vector<SampleSetFile>* out, std::string* error) {
  out->clear();
  std::vector<uint8_t> bytes;
  std::string why;
  const struct {
    const char* file;
    std::string text;
  } projects[] = {
      {"zarn_stationary.fev", std::string("project zarn_stationary\n") + kCategories + "group common\n"},
      {"zarn_mixer.fev", "project zarn_mixer\ngroup mixer\nevent mixer/bus\n"},
      {"zdlc_stationary.fev", "project zdlc_stationary\ngroup common\n"},
  };
  for (const auto& p : projects) {
    const bool ok = WriteEventProjectFromText(p.text, &bytes, &why);
    if (!Add(out, p.file, ok, std::move(bytes), why, error)) return false;
  }
  bool ok = WriteRpcImageFromText("variable sd_reverb_size 0 0 20\nvariable room 0 0 20\ngroup\ncurve room 0 0:0 20:1\n",
                                  &bytes, &why);
  if (!Add(out, "zarn_multirpc.rpc", ok, std::move(bytes), why, error)) return false;
  ok = WriteMixImageFromText("mixer 1 zarn_mixer/mixer/bus\ngroup 1\nroute 0\nitem 0 0 1\n", &bytes, &why);
  if (!Add(out, "zarn_multimix.mix", ok, std::move(bytes), why, error)) return false;
  ok = WriteChannelImageFromText("set 1\nrow\nitem 0 0 1\n", &bytes, &why);
  if (!Add(out, "zarn_multich.mch", ok, std::move(bytes), why, error)) return false;

  for (const Bank& bank : kBanks) {
    const std::string name = bank.name;
    const std::string event = bank.event;
    std::string text = "project " + name + "\n" + kCategories + "bank " + name + (bank.streamed ? " streamed" : "") +
                       "\ngroup " + event.substr(0, event.find('/')) + "\nevent " + event + " bank=" + name +
                       " sample=0 category=" + bank.category + (bank.loop ? " loop" : "") +
                       (bank.streamed ? " stream" : "") + "\n";
    for (const char* more : bank.more) {
      if (!more) continue;
      text += "event " + std::string(more) + " bank=" + name + " sample=0 category=" + bank.category +
              (bank.loop ? " loop" : "") + (bank.streamed ? " stream" : "") + "\n";
    }
    if (bank.own) {
      text += "event " + std::string(bank.own) + " bank=" + name + " sample=1 category=Voice" +
              (bank.streamed ? " stream" : "") + "\n";
    }
    ok = WriteEventProjectFromText(text, &bytes, &why);
    if (!Add(out, name + ".fev", ok, std::move(bytes), why, error)) return false;
    const std::string id = event.substr(event.find('/') + 1);
    std::string itl = "entry " + id + " 1 1\n";
    int index = 2;
    for (const char* more : bank.more) {
      if (!more) continue;
      const std::string cue = more;
      itl += "entry " + cue.substr(cue.find('/') + 1) + " 1 " + std::to_string(index++) + "\n";
    }
    std::string samples = "tone " + id + " 440 0.25 amplitude=0.25\n";
    if (bank.own) {
      const std::string cue = bank.own;
      const std::string ownId = cue.substr(cue.find('/') + 1);
      itl += "entry " + ownId + " 1 " + std::to_string(index++) + "\n";
      samples += "tone " + ownId + " 330 " + std::to_string(bank.ownSeconds) + " amplitude=0.25\n";
    }
    ok = WriteItlTableFromText(itl, &bytes, &why);
    if (!Add(out, name + ".itl", ok, std::move(bytes), why, error)) return false;
    ok = WriteSampleBankFromText(samples, &bytes, &why);
    if (!Add(out, name + ".fsb", ok, std::move(bytes), why, error)) return false;
  }
  return true;
}

}  // namespace soundwrite
