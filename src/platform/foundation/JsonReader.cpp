#include "platform/foundation/JsonReader.h"

#include <fmt/format.h>

namespace isle {

namespace {

using Json = nlohmann::json;

// A first pass that builds nothing: it finds the reader's own faults with their byte offsets, and stops at
// the first array or object that goes deeper than MAX_DEPTH. The reader itself is not recursive, so this
// pass is safe on any input; only then is the document built.
class FaultFinder : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return Enter(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return Leave(); }
  bool start_array(std::size_t) override { return Enter(); }
  bool end_array() override { return Leave(); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) override {
    offset = position;
    reason = error.what();
    return false;
  }

  std::size_t offset = 0;
  std::string reason;
  bool tooDeep = false;

 private:
  bool Enter() {
    if (++_depth <= JsonReader::MAX_DEPTH) return true;
    tooDeep = true;
    return false;
  }
  bool Leave() {
    --_depth;
    return true;
  }

  std::size_t _depth = 0;
};

// Where the first array or object deeper than MAX_DEPTH opens: the offset just past its bracket.
std::size_t OffsetOfTooDeep(std::string_view text) {
  std::size_t depth = 0;
  bool inString = false;
  bool escaped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > JsonReader::MAX_DEPTH) return i + 1;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return text.size();
}

// The reader's messages start with its exception's name and, for syntax errors, its own idea of the
// position; the fault carries the position in its own fields.
std::string PlainReason(std::string reason) {
  if (reason.starts_with("[json.exception.")) {
    if (const auto end = reason.find("] "); end != std::string::npos) reason.erase(0, end + 2);
  }
  if (reason.starts_with("parse error")) {
    if (const auto end = reason.find(": "); end != std::string::npos) reason.erase(0, end + 2);
  }
  return reason;
}

JsonReader::Fault FaultAt(std::string_view text, std::size_t offset, std::string reason) {
  JsonReader::Fault fault;
  offset = std::min(offset, text.size());
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++fault.line;
      fault.column = 0;
    } else {
      ++fault.column;
    }
  }
  fault.reason = std::move(reason);
  return fault;
}

}  // namespace

std::string JsonReader::Fault::Describe() const { return fmt::format("line {}, column {}: {}", line, column, reason); }

JsonReader::Result JsonReader::Parse(std::string_view text) {
  Result result;
  FaultFinder finder;
  if (!Json::sax_parse(text, &finder)) {
    if (finder.tooDeep) {
      result.fault = FaultAt(text, OffsetOfTooDeep(text),
                             fmt::format("arrays and objects nested deeper than {} levels", MAX_DEPTH));
    } else {
      result.fault = FaultAt(text, finder.offset, PlainReason(finder.reason));
    }
    return result;
  }
  result.document = Json::parse(text, nullptr, false);
  if (result.document.is_discarded()) {
    // The first pass accepted the text, so this is not expected; it is still no reason to throw.
    result.document = nullptr;
    result.fault = FaultAt(text, text.size(), "the document could not be built");
  }
  return result;
}

}  // namespace isle
