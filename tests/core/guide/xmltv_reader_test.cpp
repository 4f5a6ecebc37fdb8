#include "core/guide/xmltv_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/guide/xmltv_time.h"

namespace kestro::guide {
namespace {

constexpr std::int64_t kNow = 1'700'000'000'000;

struct Programme {
  std::string channel;
  std::int64_t start;
  std::optional<std::int64_t> stop;
  std::string title;
  std::string description;
  bool operator==(const Programme&) const = default;
};

struct Recorder : XmltvSink {
  std::vector<std::pair<std::string, std::string>> channels;
  std::vector<Programme> programmes;
  void on_channel(const XmltvChannel& c) override { channels.emplace_back(c.id, c.display_name); }
  void on_programme(const XmltvProgramme& p) override {
    std::string title;
    std::string description;
    programmes.push_back({std::string(p.channel), p.start_ms, p.stop_ms,
                          std::string(plain_text(p.title, p.title_verbatim, title)),
                          std::string(plain_text(p.description, p.description_verbatim, description))});
  }
};

Recorder read_in_pieces(std::string_view document, std::size_t piece) {
  Recorder recorder;
  XmltvReader reader(recorder, kNow);
  for (std::size_t at = 0; at < document.size(); at += piece) reader.feed(document.substr(at, piece));
  reader.finish();
  return recorder;
}

std::int64_t utc(int y, unsigned mo, unsigned d, int h, int mi, int s = 0) {
  return (days_from_civil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s) * 1000;
}

TEST(XmltvTime, ReadsTheFormsGuidesWrite) {
  const struct {
    const char* value;
    std::optional<std::int64_t> expected;
  } cases[] = {
      {"20240301200000 +0100", utc(2024, 3, 1, 19, 0)},
      {"20240301200000", utc(2024, 3, 1, 20, 0)},
      {"20240301200000+0100", utc(2024, 3, 1, 19, 0)},  // offset without the blank is still an offset
      {"20240301200000 -0330", utc(2024, 3, 1, 23, 30)},
      {"202403012000", utc(2024, 3, 1, 20, 0)},  // seconds left out
      {"201606302100 +0100", utc(2016, 6, 30, 20, 0)},
      {"20010829000500 BST", utc(2001, 8, 29, 0, 5)},  // a zone name counts as UTC
      {"20241231235959 +0000", utc(2024, 12, 31, 23, 59, 59)},
      {"19691231230000 +0000", utc(1969, 12, 31, 23, 0)},
      {"2024030120", std::nullopt},
      {"20241301200000", std::nullopt},
      {"2024-03-01 20:00", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_xmltv_time(c.value), c.expected) << c.value;
}

TEST(XmltvTime, CivilDaysMatchKnownDates) {
  EXPECT_EQ(days_from_civil(1970, 1, 1), 0);
  EXPECT_EQ(days_from_civil(2000, 3, 1), 11017);
  EXPECT_EQ(days_from_civil(2024, 2, 29) + 1, days_from_civil(2024, 3, 1));
}

const char* const kGuide = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE tv SYSTEM "xmltv.dtd">
<tv generator-info-name="test">
  <!-- a comment mentioning <programme start="x" channel="no"> is not a programme -->
  <channel id="bbc1.uk"><display-name lang="en">BBC One</display-name><display-name>BBC 1</display-name></channel>
  <channel id="e4.uk"><display-name>E&#52; &amp; More</display-name></channel>
  <channel id='itv.uk'>
    <icon src="http://x/itv.png" />
  </channel>
  <programme channel="bbc1.uk" start="20240301200000 +0100" stop="20240301210000 +0100">
    <title lang="ru">Новости</title>
    <title lang="EN">News &amp; Weather</title>
    <desc>The day&#8217;s news, &#233;t&#xE9; &#x27;23 &amp;amp; &bogus; &#0; &#xD800; &#</desc>
    <credits><actor role="x > y">A</actor></credits>
  </programme>
  <programme start='20240301210000' stop='20240301220000' channel='itv.uk'>
    <title>Wiadomości z Łodzi</title>
    <title>Plain Title</title>
    <desc lang="fr">Le journal</desc>
    <desc lang="eng">The paper</desc>
  </programme>
  <programme start="20240301220000" channel="itv.uk"><title><![CDATA[Tom &amp; <Jerry>]]></title></programme>
  <programme start="20240301230000" channel="other.uk" />
  <programme start="bad" stop="20240302000000" channel="other.uk"><title lang="es">Señal</title><title lang="pl">Żółw</title></programme>
  <programme stop="20240302000000" channel="other.uk"><title>No start</title></programme>
</tv>
)";

TEST(XmltvReader, ReadsChannelsAndProgrammesInAnyAttributeOrder) {
  const Recorder r = read_in_pieces(kGuide, std::string_view(kGuide).size());
  using Pair = std::pair<std::string, std::string>;
  EXPECT_EQ(r.channels, (std::vector<Pair>{{"bbc1.uk", "BBC One"}, {"e4.uk", "E4 & More"}, {"itv.uk", ""}}));
  // References are decoded once (what they decode to is not read again); a
  // CDATA section is text as written.
  const std::vector<Programme> expected = {
      {"bbc1.uk", utc(2024, 3, 1, 19, 0), utc(2024, 3, 1, 20, 0), "News & Weather",
       "The day\u2019s news, \u00e9t\u00e9 '23 &amp; &bogus; &#0; &#xD800; &#"},
      {"itv.uk", utc(2024, 3, 1, 21, 0), utc(2024, 3, 1, 22, 0), "Plain Title", "The paper"},
      {"itv.uk", utc(2024, 3, 1, 22, 0), std::nullopt, "Tom &amp; <Jerry>", ""},
      {"other.uk", utc(2024, 3, 1, 23, 0), std::nullopt, "", ""},
      {"other.uk", kNow, utc(2024, 3, 2, 0, 0), "Señal", ""},
  };
  EXPECT_EQ(r.programmes, expected);
}

TEST(XmltvReader, PiecesOfAnySizeReadAsTheWhole) {
  const std::string_view document(kGuide);
  const Recorder whole = read_in_pieces(document, document.size());
  for (std::size_t piece = 1; piece < 64; ++piece) {
    const Recorder pieces = read_in_pieces(document, piece);
    ASSERT_EQ(pieces.programmes, whole.programmes) << "pieces of " << piece;
    ASSERT_EQ(pieces.channels, whole.channels) << "pieces of " << piece;
  }
}

// Small pieces leave the end of one programme and the start of a long one
// held; a large piece then completes both. Each must be reported once.
TEST(XmltvReader, SmallPiecesThenOneLargePieceReadAsTheWhole) {
  auto programme = [](int n, const std::string& description) {
    return "<programme start=\"202403012" + std::to_string(n % 10) + "0000 +0000\" channel=\"c" + std::to_string(n) +
           "\"><title>T" + std::to_string(n) + "</title><desc>" + description + "</desc></programme>\n";
  };
  std::string document = "<tv>\n";
  // Programmes of many lengths, so that some end inside bytes held unscanned.
  for (int n = 0; n < 12; ++n) document += programme(n, std::string(static_cast<std::size_t>(n) * 11, 's'));
  const std::size_t long_at = document.size();
  document += programme(12, std::string(20000, 'x'));  // well over 4 KB
  for (int n = 13; n < 16; ++n) document += programme(n, "short");
  document += "</tv>\n";
  const Recorder whole = read_in_pieces(document, document.size());
  ASSERT_EQ(whole.programmes.size(), 16u);
  for (const std::size_t small : {3, 7, 13}) {
    for (std::size_t split = long_at - 300; split <= long_at + 40; ++split) {
      Recorder recorder;
      XmltvReader reader(recorder, kNow);
      for (std::size_t at = 0; at < split; at += small) reader.feed(document.substr(at, std::min(small, split - at)));
      reader.feed(std::string_view(document).substr(split));
      reader.finish();
      ASSERT_EQ(recorder.programmes, whole.programmes) << "pieces of " << small << ", then one from " << split;
    }
  }
}

TEST(XmltvReader, DropsAnUnfinishedOrOversizedElementAndGoesOn) {
  Recorder recorder;
  XmltvReader reader(recorder, kNow);
  reader.feed(R"(<tv><programme start="20240301200000" channel="a"><title>)");
  reader.feed(std::string(XmltvReader::kLargestElement + 10, 'x'));
  reader.feed(R"(</title></programme><programme start="20240301210000" channel="b"><title>B</title></programme>)");
  reader.feed(R"(<programme start="20240301220000" channel="c"><title>cut off)");
  reader.finish();
  ASSERT_EQ(recorder.programmes.size(), 1u);
  EXPECT_EQ(recorder.programmes[0].channel, "b");
}

TEST(XmltvReader, ReadsEveryProgrammeOfRealGuides) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(KESTRO_SHARED_DATA_DIR) / "xmltv";
  // Without the samples this test fails, as the playlist parser's does: a run
  // that read nothing has proven nothing.
  ASSERT_TRUE(fs::is_directory(folder)) << "needs ../shared/data beside the repository: " << folder;
  std::size_t guides = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    ++guides;
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream buffer;
    buffer << file.rdbuf();
    const std::string text = buffer.str();
    std::size_t declared = 0;
    for (std::size_t at = text.find("<programme "); at != std::string::npos; at = text.find("<programme ", at + 1)) {
      ++declared;
    }
    const Recorder r = read_in_pieces(text, 997);
    EXPECT_EQ(r.programmes.size(), declared) << entry.path().filename();
    for (const auto& p : r.programmes) EXPECT_NE(p.start, kNow) << entry.path().filename() << " " << p.title;
  }
  EXPECT_GT(guides, 0u) << "no sample guides in " << folder;
}

TEST(ProgrammeTexts, LatinScriptIsToldFromOthers) {
  EXPECT_TRUE(is_latin_only("Plain English 123 &amp;"));
  EXPECT_FALSE(is_latin_only("Müller"));
  EXPECT_FALSE(is_latin_only("Novosti Новости"));
  EXPECT_FALSE(is_latin_only("Łódź"));
  EXPECT_FALSE(is_latin_only("canção"));
}

}  // namespace
}  // namespace kestro::guide
