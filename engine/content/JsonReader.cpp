/*
 * Turns JSON text into a document by feeding the parser's events to a Builder, which places each
 * value straight into the tree and stops at the first error. The Builder keeps two stacks in step,
 * the open containers and a Frame for each, and the frames alone give the JSON pointer for
 * messages. readFile chains readText and parse, putting the file name in front of whichever error
 * came back.
 */
#include "engine/content/JsonReader.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace engine {
namespace {

using nlohmann::json;

std::string escapeToken(std::string_view token) {
  std::string t;
  // Each character is escaped once, in one pass, so the "~" of a fresh "~1" is not escaped again:
  // "a/b~c" becomes "a~1b~0c".
  for (char c : token) {
    if (c == '~')
      t += "~0";
    else if (c == '/')
      t += "~1";
    else
      t += c;
  }
  return t;
}

// Builds the document from the parser's events. nlohmann's own callback parser rescans the parent
// after every closed value, which makes a long array of objects quadratic; this one does not.
// Only the chain of open containers is held by pointer, and a parent grows only after its open
// child has closed, so the pointers stay valid.
class Builder {
 public:
  explicit Builder(json& root) : root_(root) {}

  bool null() { return put(json(nullptr)); }
  bool boolean(bool v) { return put(json(v)); }
  bool number_integer(json::number_integer_t v) { return put(json(v)); }
  bool number_unsigned(json::number_unsigned_t v) { return put(json(v)); }
  bool number_float(json::number_float_t v, const std::string&) { return put(json(v)); }
  bool string(std::string& v) { return put(json(std::move(v))); }
  bool binary(json::binary_t& v) { return put(json::binary(std::move(v))); }
  bool start_object(std::size_t) { return open(json::object(), false); }
  bool start_array(std::size_t) { return open(json::array(), true); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(std::string& k) {
    Frame& f = frames_.back();
    // Stored in the frame before the duplicate check, so that pointer() already ends in this key
    // when the check fails. place() then uses it for the value that follows.
    f.key = std::move(k);
    // A field written twice would silently keep its last value.
    if (open_.back()->contains(f.key)) {
      error_ = {pointer(), "field " + json(f.key).dump() + " is written twice"};
      return false;
    }
    return true;
  }

  bool parse_error(std::size_t position, const std::string& lastToken, const nlohmann::detail::exception& ex) {
    if (ex.id == 406) {  // a number beyond a double (1e400)
      error_ = {pointer(), "the number " + (lastToken.empty() ? std::string("written") : lastToken) + " is too large"};
      return false;
    }
    // nlohmann gives a byte offset; a line and column is what an editor shows.
    std::size_t line = 1, col = 1;
    const std::size_t upto = position > 0 ? std::min(position - 1, text_.size()) : 0;
    for (std::size_t i = 0; i < upto; ++i) {
      if (text_[i] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    std::string what = ex.what();
    // Cuts the library's own prefix, which holds its exception id and its own line and column, so
    // the place is not told twice.
    if (auto at = what.find("syntax error"); at != std::string::npos) what = what.substr(at);
    else if (auto end = what.find("] "); end != std::string::npos) what = what.substr(end + 2);
    error_ = {"line " + std::to_string(line) + ", column " + std::to_string(col), "not valid JSON (" + what + ")"};
    return false;
  }

  void setText(std::string_view t) { text_ = t; }
  const JsonReadError& error() const { return error_; }

 private:
  struct Frame {
    bool array = false;
    std::size_t index = 0;
    std::string key;
  };

  std::string pointer() const {
    std::string p;
    for (const Frame& f : frames_) p += "/" + (f.array ? std::to_string(f.index) : escapeToken(f.key));
    return p;
  }

  json* place(json&& v) {
    // The first value becomes the document itself; later ones go into the innermost open
    // container. The address returned is the value's place in the tree, which open() keeps.
    if (open_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    json& parent = *open_.back();
    Frame& f = frames_.back();
    if (f.array) {
      parent.push_back(std::move(v));
      ++f.index;
      return &parent.back();
    }
    // Creates the field as null and then fills it; key() has already made sure that it is new.
    json& slot = parent[f.key];
    slot = std::move(v);
    return &slot;
  }

  bool put(json&& v) {
    place(std::move(v));
    return true;
  }

  bool open(json&& container, bool array) {
    // Tested before the container is placed: 512 open levels are allowed and the 513th is refused.
    if (static_cast<int>(frames_.size()) >= JsonReader::kMaxDepth) {
      error_ = {pointer(), "nested more than " + std::to_string(JsonReader::kMaxDepth) + " deep"};
      return false;
    }
    json* at = place(std::move(container));
    // An array's index counts its finished elements; the open one is the last.
    if (!frames_.empty() && frames_.back().array) --frames_.back().index;
    open_.push_back(at);
    frames_.push_back({array, 0, {}});
    return true;
  }

  bool close() {
    open_.pop_back();
    frames_.pop_back();
    // Gives back the count that open() took away. In [1, {}] the index is 1 after the number,
    // stays 1 while the object is open, so an error inside it reads /1/..., and becomes 2 here.
    if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
    return true;
  }

  json& root_;
  std::string_view text_;
  std::vector<json*> open_;
  std::vector<Frame> frames_;
  JsonReadError error_;
};

}  // namespace

bool JsonReader::parse(std::string_view text, json& out, JsonReadError& error) {
  // Built in a local document, so `out` keeps its old value when parsing fails.
  json doc;
  Builder b(doc);
  // The builder only views the text, to work out line and column, so the text must outlive the
  // parse.
  b.setText(text);
  if (!json::sax_parse(text.begin(), text.end(), &b)) {
    error = b.error();
    if (error.reason.empty()) error = {"", "not valid JSON"};
    return false;
  }
  out = std::move(doc);
  return true;
}

bool JsonReader::readText(const std::filesystem::path& file, std::uintmax_t maxBytes, std::string& text,
                          std::string& why) {
  std::error_code ec;
  // Folders and devices are refused here along with missing files.
  if (!std::filesystem::is_regular_file(file, ec)) {
    why = "cannot be read";
    return false;
  }
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) {
    why = "cannot be read";
    return false;
  }
  if (size > maxBytes) {
    // Shifting by 20 gives whole megabytes, rounded down: a limit of 1572864 bytes reads as 1 MB.
    why = "larger than " + std::to_string(maxBytes >> 20) + " MB";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    why = "cannot be read";
    return false;
  }
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    why = "cannot be read";
    return false;
  }
  return true;
}

std::string JsonReader::pointerToken(std::string_view key) { return escapeToken(key); }

bool JsonReader::readFile(const std::string& file, std::uintmax_t maxBytes, json& out, std::string& error) {
  std::string text, why;
  if (!readText(file, maxBytes, text, why)) {
    error = file + ": " + why;
    return false;
  }
  JsonReadError bad;
  if (!parse(text, out, bad)) {
    error = file + ": " + bad.message();
    return false;
  }
  return true;
}

}  // namespace engine
