/*
 * Feeds playlists to M3uParser and compares the result with expected channels and groups as JSON.
 * parse_text() hands over the text whole or in small pieces, finishes the parser and parses what
 * playlist_json() wrote, so that a case covers line assembly, attribute reading and JSON output
 * together. The cases come from tables here, from a fixture shared with another parser and from a
 * real playlist, while parse_m3u_file() is tested on a temporary file it has to delete.
 */
#include "core/net/m3u_parser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace kestro::net {
namespace {

using nlohmann::json;

// A piece of 0 feeds the text in one call, any other value in parts of that many bytes. The result
// must not depend on the cuts.
json parse_text(std::string_view text, std::size_t piece = 0) {
  M3uParser parser;
  if (piece == 0) {
    parser.feed(text);
  } else {
    // substr() shortens the last part by itself, so the text's length need not be a multiple of
    // the piece.
    for (std::size_t i = 0; i < text.size(); i += piece) parser.feed(text.substr(i, piece));
  }
  return json::parse(playlist_json(parser.finish()));
}

// Builds one expected channel. Attributes that are absent are null and not empty texts, logo also
// fills tvgLogo, and tvgName is fixed to null, so these tables cannot describe an entry with a
// tvg-name.
json channel(std::string id, std::string name, std::string url, json logo = nullptr, json group = nullptr,
             json tvg_id = nullptr) {
  return {{"id", id},   {"name", name},    {"logo", logo},       {"group", group},
          {"url", url}, {"tvgId", tvg_id}, {"tvgName", nullptr}, {"tvgLogo", logo}};
}

TEST(M3uParser, ReadsEntriesAsTheFormatHasThem) {
  struct Case {
    const char* name;
    std::string text;
    json channels;
  };
  // The id counts the entries read, also those that are dropped: after A is replaced by B, B keeps
  // the id 2. A line of invalid UTF-8 is not counted, so "Ok" gets 1. The name starts behind the
  // first comma outside double quotes, which is why the group "G,1" keeps its comma. Attributes
  // are found at their first occurrence anywhere in the line, even inside another's value:
  // tvg-logo becomes "a tvg-id=" and tvg-id still "b".
  const std::vector<Case> cases = {
      {"full entry",
       "#EXTM3U\n#EXTINF:-1 tvg-id=\"bbc.uk\" tvg-logo=\"http://l/bbc.png\" group-title=\"News\",BBC One\nhttp://s/1\n",
       {channel("1", "BBC One", "http://s/1", "http://l/bbc.png", "News", "bbc.uk")}},
      {"no comma: no name, so the running number",
       "#EXTINF:-1 tvg-id=\"x\"\nhttp://s/1\n",
       {channel("1", "Channel 1", "http://s/1", nullptr, nullptr, "x")}},
      {"empty name", "#EXTINF:-1,\nhttp://s/1\n", {channel("1", "Channel 1", "http://s/1")}},
      {"two entries in a row: the first is dropped",
       "#EXTINF:-1,A\n#EXTINF:-1,B\nhttp://s/b\n",
       {channel("2", "B", "http://s/b")}},
      {"the directive in any letter case, or with a blank before its colon",
       "#ExtInf:-1,A\nhttp://s/a\n#EXTINF :-1,B\nhttp://s/b\n#extinf:-1,c\nhttp://s/c\n#EXTINFO:-1,D\nhttp://s/d\n",
       {channel("1", "A", "http://s/a"), channel("2", "B", "http://s/b"), channel("3", "c", "http://s/c")}},
      {"blanks and CRLF trimmed",
       "#EXTINF:-1 , Spaced \r\n   http://s/1   \r\n",
       {channel("1", "Spaced", "http://s/1")}},
      {"unicode spaces trimmed",
       "#EXTINF:-1,\xC2\xA0Name\xE3\x80\x80\n\xE2\x80\x83http://s/1\n",
       {channel("1", "Name", "http://s/1")}},
      {"single quotes are not markers, blanks around '=' are",
       "#EXTINF:-1 tvg-id='a' tvg-logo =\"b\" group-title= \"G,1\",Name\nudp://239.0.0.1:1234\n",
       {channel("1", "Name", "udp://239.0.0.1:1234", "b", "G,1")}},
      {"marker without a closing quote",
       "#EXTINF:-1 tvg-id=\"open,Name\nrtmp://s/1\n",
       {channel("1", "Name", "rtmp://s/1")}},
      {"first occurrence anywhere decides",
       "#EXTINF:-1 tvg-logo=\"a tvg-id=\"b\" tvg-id=\"c\",N\nhttp://s/1\n",
       {channel("1", "N", "http://s/1", "a tvg-id=", nullptr, "b")}},
      {"other directives and comments ignored",
       "#EXTM3U\n#EXTVLCOPT:x=y\n# comment\n#EXTINF:-1,A\n#EXTALB:G\nhttp://s/a\n",
       {channel("1", "A", "http://s/a")}},
      {"no header, no final newline", "#EXTINF:-1,A\nhttp://s/a", {channel("1", "A", "http://s/a")}},
      {"address without entry ignored",
       "http://s/x\n#EXTINF:-1,A\n\n\nhttp://s/a\nhttp://s/y\n",
       {channel("1", "A", "http://s/a")}},
      {"pending entry at the end dropped",
       "#EXTINF:-1,A\nhttp://s/a\n#EXTINF:-1,B\n",
       {channel("1", "A", "http://s/a")}},
      {"nothing", "", json::array()},
      {"invalid UTF-8 lines skipped",
       "#EXTINF:-1,Caf\xE9\n#EXTINF:-1,Ok\nhttp://s/\xFF\nhttp://s/ok\n",
       {channel("1", "Ok", "http://s/ok")}},
      {"JSON-special characters", "#EXTINF:-1,Q\"\\\x01\nhttp://s/a\n", {channel("1", "Q\"\\\x01", "http://s/a")}},
  };
  for (const auto& c : cases) {
    // Single bytes cut through directives, CRLF pairs and multi-byte characters; pieces of 7 place
    // the cuts elsewhere.
    for (std::size_t piece : {0, 1, 7}) {
      const json result = parse_text(c.text, piece);
      EXPECT_EQ(result["channels"], c.channels) << c.name << " (pieces of " << piece << ")";
    }
  }
}

// The line is read in 64-byte blocks: each attribute, quote and comma is
// moved across the blocks' edges, and the line ends at the bytes fed so
// far (pieces) or well before them (whole).
TEST(M3uParser, ReadsAnEntryWhereverItsMarkersFallInTheLine) {
  // 19 characters precede the id, so a padding of 0 to 139 carries each later marker across at
  // least two edges of a 64-byte block.
  for (std::size_t pad = 0; pad < 140; ++pad) {
    const std::string id(pad, 'i');
    // In the first entry the comma in "A,B" is quoted and the name runs from the first free comma
    // to the line's end, quotes included. In the second the quote stays open, which leaves no free
    // comma, and the name is what follows the last one: "b".
    const std::string text = "#EXTINF:-1 tvg-id=\"" + id +
                             "\" group-title=\"A,B\" tvg-logo=\"l\",Name, \"X\"\nhttp://s\n" + "#EXTINF:-1 x=\"" + id +
                             ",a,b\nhttp://t\n";
    const json expected = {channel("1", "Name, \"X\"", "http://s", "l", "A,B", id), channel("2", "b", "http://t")};
    for (std::size_t piece : {0, 3}) EXPECT_EQ(parse_text(text, piece)["channels"], expected) << pad << " " << piece;
  }
}

// The cases both parsers share with the interface's parser.
TEST(M3uParser, ReadsTheSharedCasesAsTheInterfaceDoes) {
  std::ifstream in(KESTRO_TEST_FIXTURES "/m3u-cases.json");
  ASSERT_TRUE(in);
  const json table = json::parse(in);
  // An empty table would let the loop pass without having compared anything.
  ASSERT_FALSE(table["cases"].empty());
  for (const auto& c : table["cases"]) {
    const std::string name = c["name"];
    const std::string eol = c.value("eol", "\n");
    std::string text;
    for (const auto& line : c["lines"]) text += line.get<std::string>() + eol;
    // A case may hold a "core" section with results of its own where this parser is meant to
    // differ; otherwise the common channels apply.
    const json& expected = c.contains("core") ? c["core"]["channels"] : c["channels"];
    for (std::size_t piece : {0, 1, 5}) {
      const json got = parse_text(text, piece)["channels"];
      // Must stop here on a difference, as the loop below uses the same index for both lists.
      ASSERT_EQ(got.size(), expected.size()) << name << " (pieces of " << piece << ")\n" << got.dump(1);
      for (std::size_t i = 0; i < expected.size(); ++i) {
        // Only keys named in the table are compared, so further keys in the output do not fail a
        // case.
        for (const auto& [key, value] : expected[i].items()) {
          // The core writes absent attributes as null and leaves out absent options.
          const json actual = got[i].contains(key) ? got[i][key] : json(nullptr);
          EXPECT_EQ(actual, value) << name << ": channel " << i << " " << key << " (pieces of " << piece << ")";
        }
      }
    }
  }
}

// Groups as the category list shows them: in order of first use, never
// empty, never one whose entry got no address.
TEST(M3uParser, CollectsTheGroupOfEachKeptChannelOnce) {
  // B has an empty group, which becomes null. E is replaced by F before an address comes, so Kids
  // is lost; F takes its group from the #EXTGRP line. C repeats News, and D ends without an
  // address, so Films does not appear.
  const json result = parse_text(
      "#EXTINF:-1 group-title=\"News\",A\nhttp://a\n#EXTINF:-1 group-title=\"\",B\nhttp://b\n"
      "#EXTINF:-1 group-title=\"Kids\",E\n#EXTINF:-1,F\n#EXTGRP:Music\nhttp://f\n"
      "#EXTINF:-1 group-title=\"News\",C\nhttp://c\n#EXTINF:-1 group-title=\"Films\",D\n");
  EXPECT_EQ(result["groups"], json({"News", "Music"}));
  EXPECT_EQ(result["channels"][1]["group"], nullptr);
}

TEST(M3uParser, ParsesTheFileAndDeletesIt) {
  // The process id keeps test runs that happen at the same time from deleting each other's file.
  const auto path = std::filesystem::temp_directory_path() / ("kestro_m3u_test_" + std::to_string(::getpid()) + ".m3u");
  {
    // The inner block closes the stream, so the file is fully written before it is parsed.
    std::ofstream out(path, std::ios::binary);
    // 50000 entries with CRLF ends; i % 7 spreads them over the groups G0 to G6, hence the 7
    // below.
    for (int i = 0; i < 50000; ++i)
      out << "#EXTINF:-1 group-title=\"G" << i % 7 << "\",Channel " << i << "\r\nhttp://s/" << i << "\r\n";
  }
  auto parsed = parse_m3u_file(path.string());
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed->channels.size(), 50000u);
  // A channel's texts are read through the playlist that holds them, with the channel and the
  // field as arguments.
  EXPECT_EQ(parsed->field(parsed->channels.back(), M3uField::kUrl), "http://s/49999");
  EXPECT_EQ(parsed->groups.size(), 7u);
  EXPECT_FALSE(std::filesystem::exists(path));

  // The first call has deleted the file, so the same path now serves as the missing one. The error
  // ends with the system's own reason.
  auto missing = parse_m3u_file(path.string());
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "Failed to open temp file: No such file or directory");
}

TEST(M3uParser, RealPlaylistParses) {
  std::ifstream in(KESTRO_SHARED_DATA_DIR "/m3u/free-tv-playlist.m3u8", std::ios::binary);
  ASSERT_TRUE(in) << "needs ../shared/data beside the repository";
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  const json result = parse_text(text);
  // These figures belong to the data file as it stands and have to be changed together with it.
  // The name checked next ends in a multi-byte symbol, which must come through unaltered.
  EXPECT_EQ(result["channels"].size(), 2059u);
  EXPECT_EQ(result["channels"][0]["name"], "Kanali 7 \xE2\x93\x88");
  EXPECT_EQ(result["channels"][0]["group"], "Albania");
}

}  // namespace
}  // namespace kestro::net
