#pragma once
// What an aircraft's assembly read from its node names, token by token. The label grammar fails
// silently by design; the kit inspector switches a trace on to show the tokens nothing read and
// the values that silently fell back to a default.
#include <string>
#include <vector>

namespace engine {
class Node;
}

namespace kit {

struct AssemblyTrace {
  struct Read {
    const engine::Node* node = nullptr;
    int start = 0;  ///< position of the token's opening underscore in the node name
  };
  /// A value that was read but meant something other than it says (an unparsable number, an
  /// unknown name, a part dropped from a full list).
  struct Note {
    const engine::Node* node = nullptr;
    std::string text;
  };
  const engine::Node* current = nullptr;  ///< the node whose name is being read
  const engine::Node* centerMarker = nullptr;  ///< the centre marker that currently holds the centre
  std::vector<Read> reads;
  std::vector<Note> notes;
  std::vector<const engine::Node*> dropped;  ///< nodes whose part found its list full

  void mark(int start) {
    if (current) reads.push_back({current, start});
  }
  void note(std::string text) { note(current, std::move(text)); }
  // A key read for several fields notes its value once.
  void note(const engine::Node* node, std::string text) {
    if (!node) return;
    for (const Note& n : notes)
      if (n.node == node && n.text == text) return;
    notes.push_back({node, std::move(text)});
  }
  bool wasRead(const engine::Node* node, int start) const {
    for (const Read& r : reads)
      if (r.node == node && r.start == start) return true;
    return false;
  }
};

/// A token of a node name that looks like a label (`_word_`) or a parameter (`_key:value_`).
struct NameToken {
  int start = 0;      ///< opening underscore
  std::string text;   ///< with both underscores (only the opening one when `unclosed`)
  bool parameter = false;
  bool unclosed = false;  ///< at the end of the name with no closing underscore: never read
};

/// Every label-like or parameter-like token of `name`, in order.
std::vector<NameToken> labelLikeTokens(const std::string& name);

/// Every label that discovery looks for, with both underscores.
const std::vector<std::string>& kitLabels();

}  // namespace kit
