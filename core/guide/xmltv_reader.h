// A streaming XMLTV reader: pushed the document in pieces of any size, it
// reports each channel declaration and each programme as soon as its
// element is complete, and holds nothing but the unfinished element.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestro::guide {

// A title or description with the language its tag names (empty when none).
struct LangText {
  std::string_view text;
  std::string_view lang;
  bool verbatim = false;  // a CDATA section: its text is as written, references and all
};

struct XmltvChannel {
  std::string_view id;
  std::string_view display_name;  // the first display-name; empty when there is none
};

struct XmltvProgramme {
  std::string_view channel;
  std::int64_t start_ms = 0;
  std::optional<std::int64_t> stop_ms;  // nothing when absent or unreadable
  // Chosen by language (empty when there is none), as written: a sink that
  // keeps them decodes their references with plain_text (most programmes of
  // a guide are not kept, and their texts are never decoded).
  std::string_view title;
  std::string_view description;
  bool title_verbatim = false;  // a CDATA section: to be kept as written
  bool description_verbatim = false;
};

// A programme's text as a viewer reads it: references decoded (into `buffer`
// when there are any), a CDATA section as written.
std::string_view plain_text(std::string_view text, bool verbatim, std::string& buffer);

// Receives what the reader finds. The texts point into the reader's buffers
// and are valid only during the call. Display names come with their character
// references decoded (a CDATA section as written); programme texts as above.
class XmltvSink {
 public:
  virtual ~XmltvSink() = default;
  virtual void on_channel(const XmltvChannel& channel) = 0;
  virtual void on_programme(const XmltvProgramme& programme) = 0;
};

class XmltvReader {
 public:
  // `now_ms` stands in for an unreadable start time.
  XmltvReader(XmltvSink& sink, std::int64_t now_ms);

  void feed(std::string_view bytes);
  // The document has ended: an element still open is dropped.
  void finish();

  // An element larger than this is skipped rather than held.
  static constexpr std::size_t kLargestElement = std::size_t{8} << 20;

 private:
  // Reads every complete element of `text`; returns where the first
  // unfinished one starts (or the end).
  std::size_t scan(std::string_view text);
  // Each returns the end of the element starting at `at`, or npos when the
  // element is not complete in `text`.
  std::size_t read_programme(std::string_view text, std::size_t at);
  std::size_t read_channel(std::string_view text, std::size_t at);

  // Keeps the bytes from `from` on as the unfinished element.
  void hold(std::size_t from);

  XmltvSink& sink_;
  std::int64_t now_ms_;
  std::string carry_;              // the unfinished element
  std::size_t carry_scanned_ = 0;  // how much of it was scanned last
  std::vector<LangText> titles_;
  std::vector<LangText> descriptions_;
  std::string display_name_text_;  // decoded, of the channel being reported
};

// The title a viewer should see, of titles with their languages: English
// first, then one without a language in Latin script, then any in Latin
// script, then the first; nullptr when there is none.
const LangText* choose_title(std::span<const LangText> titles);
// The description: English first, then one without a language, then the first.
const LangText* choose_description(std::span<const LangText> descriptions);
// False when the text holds Cyrillic or a letter of the Polish, Croatian,
// Spanish, Portuguese or French extended alphabets.
bool is_latin_only(std::string_view text);
// The value of attribute `name` in an opening tag (quotes of either kind),
// or nothing.
std::optional<std::string_view> tag_attribute(std::string_view tag, std::string_view name);

}  // namespace kestro::guide
