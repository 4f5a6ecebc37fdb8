#include "core/guide/parsed_guide.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace kestro::guide {
namespace {

constexpr std::int64_t kNow = 1709316000000;  // 2024-03-01 18:00 UTC

std::string parsed(std::string_view document) {
  GuideCollector collector(kNow, 7);
  XmltvReader reader(collector, kNow);
  reader.feed(document);
  reader.finish();
  return parsed_guide_json(std::move(collector).finish());
}

TEST(ParsedGuide, KeepsDocumentOrderAndTheTextsAsWritten) {
  // "z" before "a" as the document has them; the channel "q" is declared
  // without programmes; references are decoded, CDATA is text as written, a stray
  // byte that is no UTF-8 cannot break the answer.
  const std::string answer = parsed(
      "<tv><channel id=\"z\"><display-name lang=\"en\">Zed \"One\"</display-name></channel>"
      "<channel id=\"q\"><display-name>Q</display-name></channel>"
      "<programme channel=\"z\" start=\"20240301190000+0100\" stop=\"20240301193000 +0100\">"
      "<title>Tom &amp; Jerry</title><desc><![CDATA[<b>bold</b>]]></desc></programme>"
      "<programme start=\"202403012000\" channel=\"a\"><desc lang=\"de\">x\xff\ty</desc></programme>"
      "<programme start=\"202403012100\" channel=\"a\"><title>Later</title></programme></tv>");
  EXPECT_EQ(answer,
            "{\"programs\":{"
            "\"z\":[{\"channelId\":\"z\",\"title\":\"Tom & Jerry\",\"description\":\"<b>bold</b>\","
            "\"start\":1709316000000,\"end\":1709317800000}],"
            "\"a\":[{\"channelId\":\"a\",\"title\":\"No Title\",\"description\":\"x\xEF\xBF\xBD\\u0009y\","
            "\"start\":1709323200000,\"end\":1709326800000},"
            "{\"channelId\":\"a\",\"title\":\"Later\",\"description\":\"\","
            "\"start\":1709326800000,\"end\":1709326800000}]},"
            "\"channels\":{\"a\":{\"id\":\"a\",\"displayName\":\"a\"},"
            "\"q\":{\"id\":\"q\",\"displayName\":\"Q\"},"
            "\"z\":{\"id\":\"z\",\"displayName\":\"Zed \\\"One\\\"\"}}}");
  EXPECT_TRUE(nlohmann::json::accept(answer));
}

TEST(ParsedGuide, AnEmptyOrForeignDocumentGivesEmptyMaps) {
  for (const char* document : {"", "<html><body>Not found</body></html>"}) {
    EXPECT_EQ(parsed(document), "{\"programs\":{},\"channels\":{}}") << document;
  }
}

}  // namespace
}  // namespace kestro::guide
