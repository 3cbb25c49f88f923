// gw_archive: writes the game's archive formats from files on disk.
//
//   gw_archive bhd5 HEADER DATA [--buckets N] [--align N] PATH=FILE...
//       A BHD5 header and its data file; PATH is the stored path after the mount
//       name's colon, e.g. /chr/c0000.chrbnd.
//   gw_archive bnd3 OUT [--data DATAFILE | --split] [--flags N] [--utf16] [--version TEXT]
//                   [--header-word N] [--align N] [--entry-flags N] [ID:]NAME=FILE...
//       A BND3 binder, or with --data a BHF3 header file and its data file. --split
//       names the data file after the header: ".bhd" gives ".bdt", ".tpfbhd" ".tpfbdt",
//       ".hkxbhd" ".hkxbdt", ".chrtpfbhd" ".chrtpfbdt". NAME uses backslashes; ID is
//       given when the flags ask for ids (0x40).
//   gw_archive bnd4 OUT [--data DATAFILE] [--flags N] [--narrow] [--version TEXT]
//                   [--stride N] [--align N] [--entry-flags N] [ID:]NAME=FILE...
//       A BND4 binder, or with --data a BHF4 header file and its data file. Entry flags
//       0x80 deflate the file (zlib), 0x40 store it inside the header block, 0x10 put
//       its MD5 digest in front; --entry-flags applies to the members that follow it.
//   gw_archive bnd3fat OUT NAME...
//       The path-tree image of a binder whose entry i is the i-th NAME.
//   gw_archive anibnd OUT [--extended] [--skeleton FILE] [--anim ID=FILE]... [--tae SLOT=FILE]...
//                     [--tag NAME] [--parent NAME] [--shared-package NAME]... [--shared-name NAME]
//                     [--link NAME]...
//       An animation binder with its entries at the ids of their roles (see ArchiveWriter.h).
//
// Names and paths are UTF-8 on the command line. Numbers may be decimal or 0x-hex.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/archive/ArchiveWriter.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: gw_archive bhd5 HEADER DATA [--buckets N] [--align N] PATH=FILE...\n"
               "       gw_archive bnd3 OUT [--data DATAFILE | --split] [--flags N] [--utf16] [--version TEXT]\n"
               "                       [--header-word N] [--align N] [--entry-flags N] [ID:]NAME=FILE...\n"
               "       gw_archive bnd4 OUT [--data DATAFILE] [--flags N] [--narrow] [--version TEXT]\n"
               "                       [--stride N] [--align N] [--entry-flags N] [ID:]NAME=FILE...\n"
               "       gw_archive bnd3fat OUT NAME...\n"
               "       gw_archive anibnd OUT [--extended] [--skeleton FILE] [--anim ID=FILE]... [--tae SLOT=FILE]...\n"
               "                         [--tag NAME] [--parent NAME] [--shared-package NAME]... [--shared-name NAME]\n"
               "                         [--link NAME]...\n");
  return 2;
}

int Error(const std::string& text) {
  std::fprintf(stderr, "gw_archive: %s\n", text.c_str());
  return 1;
}

bool Number(const std::string& text, std::uint32_t& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
  if (*end != '\0' || v > 0xFFFFFFFFull) return false;
  out = static_cast<std::uint32_t>(v);
  return true;
}

bool Wide(const std::string& utf8, std::u16string& out) { return gwtools::Utf8ToUtf16(utf8, out); }

// "NAME=FILE": the name and the file's bytes.
bool Member(const std::string& arg, std::u16string& name, std::string& bytes, std::string& error) {
  const std::size_t eq = arg.rfind('=');
  if (eq == std::string::npos || eq == 0) return error = "expected NAME=FILE, got " + arg, false;
  if (!Wide(arg.substr(0, eq), name)) return error = "the name in " + arg + " is not UTF-8", false;
  return gwtools::ReadWholeFile(arg.substr(eq + 1), bytes, &error);
}

int Bhd5(const std::vector<std::string>& args) {
  if (args.size() < 2) return Usage();
  gwtools::Bhd5Options options;
  std::vector<gwtools::Bhd5File> files;
  std::string error;
  for (std::size_t i = 2; i < args.size(); ++i) {
    const std::string& a = args[i];
    if ((a == "--buckets" || a == "--align") && i + 1 < args.size()) {
      if (!Number(args[++i], a == "--buckets" ? options.buckets : options.align)) return Error("bad number " + args[i]);
      continue;
    }
    gwtools::Bhd5File f;
    if (!Member(a, f.path, f.data, error)) return Error(error);
    files.push_back(std::move(f));
  }
  std::string header, data;
  if (!gwtools::WriteBhd5(files, options, header, data, &error)) return Error(error);
  if (!gwtools::WriteWholeFile(args[0], header, &error) || !gwtools::WriteWholeFile(args[1], data, &error)) {
    return Error(error);
  }
  return 0;
}

// One archive member from "[ID:]NAME=FILE"; the ID is there when the archive stores ids.
template <class Entry>
bool ParseEntry(const std::string& argument, bool withIds, std::uint32_t entryFlags, Entry& e, std::string& error) {
  e.flags = static_cast<std::uint8_t>(entryFlags);
  std::string member = argument;
  if (withIds) {
    const std::size_t colon = member.find(':');
    if (colon == std::string::npos || !Number(member.substr(0, colon), e.id)) {
      error = "expected ID:NAME=FILE, got " + argument;
      return false;
    }
    member = member.substr(colon + 1);
  }
  return Member(member, e.name, e.data, error);
}

// Writes the archive file and, for a header-only archive, its data file.
int WriteArchive(const std::string& path, const std::string& file, const std::string* dataPath,
                 const std::string& data) {
  std::string error;
  if (!gwtools::WriteWholeFile(path, file, &error)) return Error(error);
  if (dataPath && !gwtools::WriteWholeFile(*dataPath, data, &error)) return Error(error);
  return 0;
}

int Bnd3(const std::vector<std::string>& args) {
  if (args.empty()) return Usage();
  gwtools::Bnd3Options options;
  std::string dataPath;
  std::uint32_t entryFlags = gwtools::kBnd3EntryPresent;
  std::vector<gwtools::Bnd3Entry> entries;
  std::string error;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    std::uint32_t v = 0;
    if (a == "--utf16") {
      options.utf16Names = true;
    } else if (a == "--split") {
      dataPath = gwtools::SplitDataPath(args[0]);
      options.headerOnly = true;
    } else if (a == "--data" && hasValue) {
      dataPath = args[++i];
      options.headerOnly = true;
    } else if (a == "--version" && hasValue) {
      options.version = args[++i];
    } else if ((a == "--flags" || a == "--header-word" || a == "--align" || a == "--entry-flags") && hasValue) {
      if (!Number(args[++i], v)) return Error("bad number " + args[i]);
      if (a == "--flags") options.formatFlags = static_cast<std::uint8_t>(v);
      if (a == "--header-word") options.headerWord = v;
      if (a == "--align") options.align = v;
      if (a == "--entry-flags") entryFlags = v;
    } else {
      gwtools::Bnd3Entry e;
      if (!ParseEntry(a, (options.formatFlags & gwtools::kBnd3Ids) != 0, entryFlags, e, error)) return Error(error);
      entries.push_back(std::move(e));
    }
  }
  std::string file, data;
  if (!gwtools::WriteBnd3(entries, options, file, data, &error)) return Error(error);
  return WriteArchive(args[0], file, options.headerOnly ? &dataPath : nullptr, data);
}

int Bnd4(const std::vector<std::string>& args) {
  if (args.empty()) return Usage();
  gwtools::Bnd4Options options;
  std::string dataPath;
  std::uint32_t entryFlags = 0;
  std::vector<gwtools::Bnd4Entry> entries;
  std::string error;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    std::uint32_t v = 0;
    if (a == "--narrow") {
      options.utf16Names = false;
    } else if (a == "--data" && hasValue) {
      dataPath = args[++i];
      options.headerOnly = true;
    } else if (a == "--version" && hasValue) {
      options.version = args[++i];
    } else if ((a == "--flags" || a == "--stride" || a == "--align" || a == "--entry-flags") && hasValue) {
      if (!Number(args[++i], v)) return Error("bad number " + args[i]);
      if (a == "--flags") options.formatFlags = static_cast<std::uint8_t>(v);
      if (a == "--stride") options.stride = v;
      if (a == "--align") options.align = v;
      if (a == "--entry-flags") entryFlags = v;
    } else {
      gwtools::Bnd4Entry e;
      if (!ParseEntry(a, (options.formatFlags & gwtools::kBnd4Ids) != 0, entryFlags, e, error)) return Error(error);
      entries.push_back(std::move(e));
    }
  }
  std::string file, data;
  if (!gwtools::WriteBnd4(entries, options, file, data, &error)) return Error(error);
  return WriteArchive(args[0], file, options.headerOnly ? &dataPath : nullptr, data);
}

int Bnd3Fat(const std::vector<std::string>& args) {
  if (args.empty()) return Usage();
  std::vector<std::u16string> names;
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::u16string name;
    if (!Wide(args[i], name)) return Error("the name " + args[i] + " is not UTF-8");
    names.push_back(std::move(name));
  }
  std::string image, error;
  if (!gwtools::WritePathTree(names, image, &error) || !gwtools::WriteWholeFile(args[0], image, &error)) {
    return Error(error);
  }
  return 0;
}

}  // namespace

int Anibnd(const std::vector<std::string>& args) {
  if (args.empty()) return Usage();
  gwtools::AnibndDesc desc;
  std::string error;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--extended") {
      desc.extended = true;
      continue;
    }
    if (i + 1 >= args.size()) return Usage();
    const std::string& v = args[++i];
    if (a == "--skeleton") {
      if (!gwtools::ReadWholeFile(v, desc.skeleton, &error)) return Error(error);
    } else if (a == "--anim" || a == "--tae") {
      const std::size_t eq = v.find('=');
      std::uint32_t id = 0;
      std::string bytes;
      if (eq == std::string::npos || !Number(v.substr(0, eq), id)) return Error("expected ID=FILE, got " + v);
      if (!gwtools::ReadWholeFile(v.substr(eq + 1), bytes, &error)) return Error(error);
      (a == "--anim" ? desc.animations : desc.timeActs).emplace_back(id, bytes);
    } else {
      std::u16string name;
      if (!Wide(v, name)) return Error("the name " + v + " is not UTF-8");
      if (a == "--tag") {
        desc.tag = name;
      } else if (a == "--parent") {
        desc.parent = name;
      } else if (a == "--shared-package") {
        desc.sharedPackages.push_back(name);
      } else if (a == "--shared-name") {
        desc.sharedName = name;
      } else if (a == "--link") {
        desc.links.push_back(name);
      } else {
        return Usage();
      }
    }
  }
  std::string file;
  if (!gwtools::WriteAnibnd(desc, file, &error) || !gwtools::WriteWholeFile(args[0], file, &error)) return Error(error);
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "bhd5") return Bhd5(args);
  if (command == "bnd3") return Bnd3(args);
  if (command == "bnd4") return Bnd4(args);
  if (command == "bnd3fat") return Bnd3Fat(args);
  if (command == "anibnd") return Anibnd(args);
  return Usage();
}
