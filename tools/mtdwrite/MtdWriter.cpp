/*
 * Turns the text description of a material into the bytes of its document. ParseMtdDescription
 * fills a plain MtdDescription line by line; WriteMtd copies that into a tree of library chunks
 * and lets the tree write itself to a memory stream. RunMtdWrite joins the two steps for the
 * command line and replaces the output by a rename, while MtdFromText does the same work in
 * memory. A data set has to be opened before its parameters and texture maps, since the parser
 * adds these to the latest set.
 */
#include "tools/mtdwrite/MtdWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Source/LibBin/LibBinMtd.h"
#include "Source/LibBin/LibBinStream.h"

namespace GWTools {
namespace {

using namespace ns_MtlDataBin;

// Takes a token only when strtoll consumed it to its end, reported no overflow and gave a value
// within low and high. errno is cleared first because a successful call leaves an old error
// standing. On failure *value keeps its former content.
bool ParseInteger(const std::string& token, long long low, long long high, long long* value) {
  if (token.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(token.c_str(), &end, 0);
  if (errno != 0 || *end != 0 || v < low || v > high) return false;
  *value = v;
  return true;
}

bool ParseNumber(const std::string& token, double* value) {
  if (token.empty()) return false;
  char* end = nullptr;
  *value = std::strtod(token.c_str(), &end);
  // The whole token must be used up: "1x" stops at the x and is refused. Unlike ParseInteger, this
  // has already stored a value by then.
  return *end == 0;
}

// The rest of a line after its keyword and one blank.
std::string Rest(const std::string& line, const std::string& keyword) {
  // The keyword is the line's first token, so the first match is the keyword itself, even after
  // leading blanks. Only one blank is skipped: "shader  two" yields " two", and a bare "dataset"
  // yields an empty text.
  std::size_t at = line.find(keyword);
  at += keyword.size();
  if (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  return at < line.size() ? line.substr(at) : std::string();
}

// Gives the parameter a single value chunk of type Chunk, with the numbers converted to T. Until
// SetChunk has attached the chunk, a failure must delete it here; afterwards it is part of the
// tree.
template <class Chunk, class T>
bool AddValues(CMTDParamChunk* param, const std::vector<double>& numbers) {
  Chunk* chunk = QVLibBin::New<Chunk>();
  if (chunk == nullptr || !param->valueChunks.SetCount(1)) {
    QVLibBin::Delete(chunk);
    return false;
  }
  param->valueChunks.SetChunk(0, chunk);
  std::vector<T> values;
  // The conversion drops fractions for the integer kinds: 2.7 is stored as 2.
  for (const double n : numbers) values.push_back(static_cast<T>(n));
  return chunk->values.Assign(values.data(), static_cast<tl_int32>(values.size()));
}

// The kind none leaves the parameter with zero value chunks, which differs from a value chunk
// holding no numbers. A kind outside the enumeration matches no case and ends in the false at the
// bottom.
bool FillParam(CMTDParamChunk* chunk, const MtdParam& param) {
  if (!chunk->name.Assign(param.name.data(), static_cast<tl_int32>(param.name.size())) ||
      !chunk->typeName.Assign(param.type.data(), static_cast<tl_int32>(param.type.size())) ||
      !chunk->more.SetCount(0)) {
    return false;
  }
  switch (param.values) {
    case MtdParam::Values::kNone: return chunk->valueChunks.SetCount(0);
    case MtdParam::Values::kU8: return AddValues<CMTDValueU8Chunk, tl_uint8>(chunk, param.numbers);
    case MtdParam::Values::kS32: return AddValues<CMTDValueS32Chunk, tl_int32>(chunk, param.numbers);
    case MtdParam::Values::kF32: return AddValues<CMTDValueF32Chunk, float>(chunk, param.numbers);
  }
  return false;
}

// The lists get their final counts first, because the chunks are then placed by index.
bool FillDataSet(CMTDDataSetChunk* chunk, const MtdDataSet& set) {
  if (!chunk->text.Assign(set.text.data(), static_cast<tl_int32>(set.text.size())) ||
      !chunk->params.SetCount(static_cast<tl_int32>(set.params.size())) ||
      !chunk->texmaps.SetCount(static_cast<tl_int32>(set.texmaps.size())) || !chunk->more.SetCount(0)) {
    return false;
  }
  for (std::size_t i = 0; i < set.params.size(); ++i) {
    CMTDParamChunk* param = QVLibBin::New<CMTDParamChunk>();
    if (param == nullptr) return false;
    // Attached before it is filled, so that a failure in FillParam leaves no loose chunk behind.
    // The texture maps below and the data sets in WriteMtd follow the same order.
    chunk->params.SetChunk(static_cast<tl_int32>(i), param);
    if (!FillParam(param, set.params[i])) return false;
  }
  for (std::size_t i = 0; i < set.texmaps.size(); ++i) {
    CMTDTexmapChunk* texmap = QVLibBin::New<CMTDTexmapChunk>();
    if (texmap == nullptr) return false;
    chunk->texmaps.SetChunk(static_cast<tl_int32>(i), texmap);
    const MtdTexmap& from = set.texmaps[i];
    if (!texmap->name.Assign(from.name.data(), static_cast<tl_int32>(from.name.size()))) return false;
    texmap->first.SetValue(from.first);
    texmap->second.SetValue(from.second);
  }
  return true;
}

}  // namespace

// Starts by resetting *out. On failure *out keeps what was read before the bad statement, so
// callers must go by the result.
bool ParseMtdDescription(const std::string& text, MtdDescription* out, std::string* error) {
  *out = MtdDescription();
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  const auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(lines, line)) {
    // Blank and comment lines are counted too, so that the number in a message matches the line in
    // the file.
    ++number;
    // getline removes only the line feed; without this, a file with CRLF endings would put a
    // carriage return at the end of shader and description texts.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> tokens;
    for (std::string word; words >> word;) tokens.push_back(word);
    // A '#' counts only at the start of the first token; later in a line it is ordinary text.
    if (tokens.empty() || tokens[0][0] == '#') continue;
    const std::string& keyword = tokens[0];
    if (keyword == "header") {
      if (tokens.size() != 6) return fail("header takes four bytes and a number");
      long long v = 0;
      for (int i = 0; i < 4; ++i) {
        if (!ParseInteger(tokens[1 + i], 0, 255, &v)) return fail("not a byte: " + tokens[1 + i]);
        out->headerBytes[i] = static_cast<std::uint8_t>(v);
      }
      if (!ParseInteger(tokens[5], 0, 0xFFFFFFFFll, &v)) return fail("not a 32-bit number: " + tokens[5]);
      out->number = static_cast<std::uint32_t>(v);
    } else if (keyword == "shader") {
      out->shader = Rest(line, keyword);
    } else if (keyword == "description") {
      out->description = Rest(line, keyword);
    } else if (keyword == "dataset") {
      out->dataSets.emplace_back();
      out->dataSets.back().text = Rest(line, keyword);
    } else if (keyword == "param" || keyword == "texmap") {
      if (out->dataSets.empty()) return fail(keyword + " outside a data set");
      MtdDataSet& set = out->dataSets.back();
      if (keyword == "texmap") {
        long long a = 0, b = 0;
        // The range covers signed and unsigned spellings of 32 bits: -8 and 0xFFFFFFF8 both pass,
        // and the cast below stores -8 for either.
        if (tokens.size() != 4 || !ParseInteger(tokens[2], INT32_MIN, 0xFFFFFFFFll, &a) ||
            !ParseInteger(tokens[3], INT32_MIN, 0xFFFFFFFFll, &b)) {
          return fail("texmap takes a name and two integers");
        }
        set.texmaps.push_back({tokens[1], static_cast<std::int32_t>(a), static_cast<std::int32_t>(b)});
        continue;
      }
      if (tokens.size() < 4) return fail("param takes a name, a type and a value kind");
      MtdParam param;
      param.name = tokens[1];
      param.type = tokens[2];
      const std::string& kind = tokens[3];
      if (kind == "none") {
        param.values = MtdParam::Values::kNone;
      } else if (kind == "u8") {
        param.values = MtdParam::Values::kU8;
      } else if (kind == "s32") {
        param.values = MtdParam::Values::kS32;
      } else if (kind == "f32") {
        param.values = MtdParam::Values::kF32;
      } else {
        return fail("unknown value kind: " + kind);
      }
      for (std::size_t i = 4; i < tokens.size(); ++i) {
        double v = 0;
        if (!ParseNumber(tokens[i], &v)) return fail("not a number: " + tokens[i]);
        param.numbers.push_back(v);
      }
      // Only this combination is refused. A kind such as f32 without numbers passes and later
      // gives an empty value chunk.
      if (param.values == MtdParam::Values::kNone && !param.numbers.empty()) return fail("values without a kind");
      set.params.push_back(param);
    } else {
      return fail("unknown statement: " + keyword);
    }
  }
  return true;
}

bool WriteMtd(const MtdDescription& description, std::vector<std::uint8_t>* bytes) {
  CMTDRootChunk root;
  root.ClearManager();
  CMTDHeaderChunk* header = root.GetHeader();
  CMTDMaterialChunk* material = root.GetMaterial();
  if (header == nullptr || material == nullptr || !root.more.SetCount(0)) return false;
  if (!header->bytes.Assign(description.headerBytes, 4)) return false;
  header->number.SetValue(description.number);
  if (!material->shaderName.Assign(description.shader.data(), static_cast<tl_int32>(description.shader.size())) ||
      !material->description.Assign(description.description.data(),
                                    static_cast<tl_int32>(description.description.size())) ||
      !material->dataSets.SetCount(static_cast<tl_int32>(description.dataSets.size()))) {
    return false;
  }
  for (std::size_t i = 0; i < description.dataSets.size(); ++i) {
    CMTDDataSetChunk* set = QVLibBin::New<CMTDDataSetChunk>();
    if (set == nullptr) return false;
    material->dataSets.SetChunk(static_cast<tl_int32>(i), set);
    if (!FillDataSet(set, description.dataSets[i])) return false;
  }
  // The stream is opened with length 0 on a dummy byte, so the room for the document comes from
  // growing in steps.
  std::uint8_t seed = 0;
  QVLibBin::CMemoryStream stream;
  stream.Open(&seed, 0);
  stream.SetGrowthStep(256);
  if (!root.Write(&stream)) return false;
  const std::uint8_t* data = stream.GetData();
  // Writing began at the start, so the position afterwards is the document's length. The bytes are
  // copied because the stream ends with this function.
  bytes->assign(data, data + stream.Tell());
  return true;
}

std::vector<std::uint8_t> MtdFromText(const std::string& text) {
  MtdDescription description;
  std::string error;
  std::vector<std::uint8_t> bytes;
  // Either step's failure gives an empty vector, and the parser's message is dropped.
  if (!ParseMtdDescription(text, &description, &error) || !WriteMtd(description, &bytes)) bytes.clear();
  return bytes;
}

int RunMtdWrite(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mtdwrite <description file> <output file>\n");
    return 2;
  }
  // Binary mode hands the bytes to the parser unchanged; it deals with carriage returns itself.
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "mtdwrite: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  MtdDescription description;
  std::string error;
  if (!ParseMtdDescription(text, &description, &error)) {
    std::fprintf(stderr, "mtdwrite: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  std::vector<std::uint8_t> bytes;
  if (!WriteMtd(description, &bytes)) {
    std::fprintf(stderr, "mtdwrite: the document could not be written\n");
    return 1;
  }
  // Written whole to a new name, then moved over the output: never half a file.
  const std::string temporary = std::string(argv[2]) + ".part";
  std::FILE* out = std::fopen(temporary.c_str(), "wb");
  const bool written = out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // Closed even after a short write, and checked on its own, since buffered data may fail to reach
  // the disk only at this point.
  const bool closed = out != nullptr && std::fclose(out) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), argv[2]) != 0) {
    std::remove(temporary.c_str());
    std::fprintf(stderr, "mtdwrite: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}

}  // namespace GWTools
