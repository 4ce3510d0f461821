#pragma once
// What an aircraft's assembly read from its node names, token by token. The label grammar fails
// silently by design; the kit inspector switches a trace on to show the tokens nothing read.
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
  const engine::Node* current = nullptr;  ///< the node whose name is being read
  std::vector<Read> reads;

  void mark(int start) {
    if (current) reads.push_back({current, start});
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
  std::string text;   ///< with both underscores
  bool parameter = false;
};

/// Every label-like or parameter-like token of `name`, in order.
std::vector<NameToken> labelLikeTokens(const std::string& name);

}  // namespace kit
