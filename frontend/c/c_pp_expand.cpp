// Macro definition and expansion over preprocessing tokens. Every token
// carries the set of macro names that produced it (its hide set); a name in
// its own hide set is not expanded again, so "#define foo foo" leaves foo and
// "#define a a a" gives "a a". A replacement is pushed back in front of the
// rest of the line and scanned again, so a macro can expand into the name of
// a function-like macro whose arguments follow in the source.
#include "frontend/c/c_pp_expand.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "frontend/c/c_attributes.h"
#include "frontend/c/c_parser.h"
#include "frontend/c/c_pp_expand_internal.h"
#include "frontend/c/c_pp_macros_internal.h"
#include "frontend/c/c_pp_expr.h"
#include "frontend/c/c_pp_text.h"

namespace korvex {

namespace {

enum pp_kind : u8 { PP_IDENT, PP_NUMBER, PP_LITERAL, PP_PUNCT, PP_OTHER, PP_PLACEMARKER };

// One name of a hide set; sets are persistent lists shared between tokens,
// each node the set of its own name and those of the nodes after it. A name
// is that of a macro record, which stays put while a line expands, so its
// address identifies it. A list never holds a name twice.
struct hide_node {
  const char* name{};
  u32 size{};  // names in the set
  const hide_node* next{};
  // A node further down the list, so that the node of any size is reached
  // in steps logarithmic in the distance (skew-binary jumps).
  const hide_node* jump{};
  // A set known to lie inside this one, apart from the nodes after it: the
  // last set joined into it. Chained macros pass a token on with the set of
  // each level one name larger than the set of the level before.
  mutable const hide_node* covers{};
};

// A line's expansion may hold millions of these: they are kept small.
struct pp_token {
  string_view text{};
  const hide_node* hide{};
  u64 offset{};  // byte offset in the expanded line for tokens of the line itself
  // Bytes of white space before the token. Only a token of the line itself
  // is written with its own spacing (from_macro is 0), and that spacing is
  // the `space` bytes just before its text (see token_space).
  u32 space{};
  pp_kind kind{};
  bool from_macro;  // produced by a replacement (output may need a separating space)
};
static_assert(sizeof(pp_token) <= 40, "a token of an expansion stays five words");

// The white space written before a token of the line itself.
string_view token_space(const pp_token& t) { return string_view{t.text.data - t.space, t.space}; }

bool sv_same(string_view a, string_view b) {
  return a.length == b.length && (a.length == 0 || std::memcmp(a.data, b.data, a.length) == 0);
}

bool sv_is(string_view a, const char* word) {
  u64 n = std::strlen(word);
  return a.length == n && std::memcmp(a.data, word, n) == 0;
}

bool tok_is_punct(const pp_token& t, const char* p) { return t.kind == PP_PUNCT && sv_is(t.text, p); }

constexpr const char* kPunctuators[] = {
    "%:%:", "...", "<<=", ">>=", "->", "++", "--", "<<", ">>", "<=", ">=", "==", "!=", "&&", "||", "*=", "/=",
    "%=",   "+=",  "-=",  "&=",  "^=", "|=", "##", "<:", ":>", "<%", "%>", "%:",
};

// A hide set extended by one macro name.
struct hide_extension {
  const hide_node* set{};
  const char* name{};
  bool operator==(const hide_extension& o) const { return set == o.set && name == o.name; }
};
struct hide_extension_hash {
  size_t operator()(const hide_extension& e) const {
    return std::hash<const void*>()(e.set) * 31 + std::hash<const void*>()(e.name);
  }
};

// The line's expansion, spelled as its tokens leave the outermost level:
// _Pragma operators dropped, a space put where two tokens would merge.
struct output_text {
  std::string text{};
  pp_token last{};       // the last token written
  bool started = false;  // a token has been written
  pp_token pragma{};     // a _Pragma held back until the next token shows whether "(" follows
  bool pragma_held = false;
  int pragma_depth = 0;  // parentheses open in a _Pragma operand being dropped
  bool pragma_operand_next = false;  // the next token is a dropped _Pragma's operand
  // The first dropped _Pragma operand that must be refused (unquoted), with
  // the refusal's message: one that would change a layout, or a macro push
  // or pop, which only the directive carries out.
  std::string pragma_refused{};
  const char* pragma_refusal = nullptr;
  u64 pragma_refused_offset = 0;
};

// The names of one hide set, marked for membership tests: tests of that
// set, or of a set that differs from it by a few names (the sets of the
// levels of a chain of macros), cost no walk of the whole set.
struct hide_focus {
  const hide_node* set = nullptr;
  std::unordered_set<const char*> marked{};
  u64 used = 0;  // when it last answered: of two as near, the later moves
};
// Tokens of one line carry sets of a few lineages at a time (the tokens of
// a chain's replacement and an argument passed through it).
constexpr u32 kHideFocuses = 4;

// State of one expansion: the pools own generated texts and hide-set nodes
// until the expansion's text has been built.
struct expander {
  c_parser* parser{};
  bool conditional{};
  std::deque<std::string> texts{};
  std::deque<hide_node> nodes{};
  // Each extension is made once: the tokens of one replacement, and of the
  // replacements of equal tokens, share their hide set.
  std::unordered_map<hide_extension, const hide_node*, hide_extension_hash> extensions{};
  // Membership tests of larger sets go to the focus that is nearest.
  hide_focus focuses[kHideFocuses]{};
  u64 focus_clock = 0;
  std::vector<const char*> entering{};  // scratch of focus moves
  u32 depth = 0;           // nesting of argument pre-expansions
  u64 made = 0;            // text of the tokens made on this line so far (copied, substituted, pre-expanded), dropped ones included
  u64 held = 0;            // text the expansion holds now: token lists, generated texts, hide-set nodes (as bytes)
  u64 output_bytes = 0;    // bytes of the line's expansion so far, a separating space counted per token
  bool too_large = false;  // a bound below was reached: expansion stopped
  std::unordered_map<const char*, std::vector<pp_token>> bodies{};  // tokenized replacement texts
  output_text output{};
};

// Bounds of one line's expansion: macros whose replacements multiply (or
// arguments nested without end) stop with an error instead of exhausting
// memory, time or the stack. Every bound is one of text, a token counting
// its spelling and a separating space, so that an expansion of many short
// tokens is not refused where one of fewer long ones of the same size is.
// The expansion itself may reach 16 MiB. While it is made, the token lists
// in between (the rest of the line to rescan, arguments, pre-expanded
// arguments, replacements) may hold twice that: the rest of the line and
// one copy of it, as when a long list passes through a function-like
// macro as its argument; a macro that copies a large argument many times
// is refused before the copies exist (the tokens of 32 MiB of one-byte
// tokens take some 700 MB). The text of every token made counts against
// the work bound: each token of the expansion is made a few times on its
// way out (a replacement, the rescan, an argument and its pre-expansion),
// through a few levels of macros.
constexpr u64 kMaxExpansionBytes = u64{16} << 20;
constexpr u64 kMaxHeldBytes = 2 * kMaxExpansionBytes;
constexpr u64 kMaxMadeBytes = 16 * kMaxExpansionBytes;
constexpr u32 kMaxArgumentNesting = 100;
// What a hide-set node costs with its entry in the table of extensions.
constexpr u64 kHideNodeBytes = 64;

// Takes `bytes` more for the expansion's lists and texts, of which `made`
// are tokens made; false (and the expansion stops) when that passes a
// bound. Called before the memory is taken, so a refused copy is never made.
bool hold(expander* x, u64 bytes, u64 made = 0) {
  x->held += bytes;
  x->made += made;
  if (x->held > kMaxHeldBytes || x->made > kMaxMadeBytes) x->too_large = true;
  return !x->too_large;
}

// What tokens count against the bounds: their spellings, and a space after
// each, as the line's expansion counts them.
u64 tokens_text(const pp_token* first, u64 count) {
  u64 bytes = count;
  for (u64 i = 0; i < count; ++i) bytes += first[i].text.length;
  return bytes;
}

bool hold_tokens(expander* x, const pp_token* first, u64 count) {
  const u64 bytes = tokens_text(first, count);
  return hold(x, bytes, bytes);
}

void release_text(expander* x, u64 bytes) { x->held -= std::min(x->held, bytes); }

void release_tokens(expander* x, const pp_token* first, u64 count) { release_text(x, tokens_text(first, count)); }

u64 args_text(const std::vector<std::vector<pp_token>>& args) {
  u64 bytes = 0;
  for (const auto& a : args) bytes += tokens_text(a.data(), a.size());
  return bytes;
}

string_view keep_text(expander* x, std::string text) {
  hold(x, text.size());
  x->texts.push_back(std::move(text));
  return string_view{x->texts.back().data(), x->texts.back().size()};
}

u32 hide_size(const hide_node* set) { return set ? set->size : 0; }

// The node of `set`'s list that holds `size` names (null for 0).
const hide_node* hide_suffix(const hide_node* set, u32 size) {
  while (hide_size(set) > size) set = hide_size(set->jump) >= size ? set->jump : set->next;
  return set;
}

// Whether `tail` is `set` or one of the nodes after it: then every name of
// `tail` is in `set`.
bool hide_is_tail(const hide_node* tail, const hide_node* set) {
  return hide_size(tail) <= hide_size(set) && hide_suffix(set, hide_size(tail)) == tail;
}

// Whether every name of `part` is known to be in `set`, from the way the
// sets were made.
bool hide_known_within(const hide_node* part, const hide_node* set) {
  if (hide_is_tail(part, set)) return true;
  return set && set->covers && hide_is_tail(part, set->covers);
}

// Moves a focus to `set`: the names of its old set down to the part both
// lists share are unmarked, then those of `set` above it marked.
void hide_move(expander* x, hide_focus* f, const hide_node* set) {
  const hide_node* from = f->set;
  const hide_node* to = set;
  x->entering.clear();
  while (from != to) {
    u32 from_size = hide_size(from), to_size = hide_size(to);
    if (from_size >= to_size) {
      f->marked.erase(from->name);
      from = from->next;
    }
    if (to_size >= from_size) {
      x->entering.push_back(to->name);
      to = to->next;
    }
  }
  f->marked.insert(x->entering.begin(), x->entering.end());
  f->set = set;
}

// Sets this small are walked: cheaper than a focus.
constexpr u32 kHideWalkSize = 8;

// The number of names at the end that two lists share. A node's jump goes
// to the same size in every list, so two nodes of one size jump together
// while the shared part lies below where they land.
u32 hide_common_size(const hide_node* a, const hide_node* b) {
  u32 size = std::min(hide_size(a), hide_size(b));
  a = hide_suffix(a, size);
  b = hide_suffix(b, size);
  while (a != b) {
    if (a->jump != b->jump) {
      a = a->jump;
      b = b->jump;
    } else {
      a = a->next;
      b = b->next;
    }
  }
  return hide_size(a);
}

// The focus whose move to `set` passes the fewest names, moved there.
hide_focus* hide_focus_for(expander* x, const hide_node* set) {
  hide_focus* best = nullptr;
  u64 best_cost = UINT64_MAX;
  for (hide_focus& f : x->focuses) {
    u64 cost = u64{hide_size(f.set)} + hide_size(set) - 2 * u64{hide_common_size(f.set, set)};
    if (cost < best_cost || (cost == best_cost && f.used > best->used)) {
      best = &f;
      best_cost = cost;
    }
  }
  best->used = ++x->focus_clock;
  if (best->set != set) hide_move(x, best, set);
  return best;
}

bool hide_contains(expander* x, const hide_node* set, const char* name) {
  if (hide_size(set) <= kHideWalkSize) {
    for (; set; set = set->next)
      if (set->name == name) return true;
    return false;
  }
  return hide_focus_for(x, set)->marked.count(name) != 0;
}

// The set with `name` added; the caller knows that `set` lacks it.
const hide_node* hide_extend(expander* x, const hide_node* set, const char* name) {
  const hide_node*& made = x->extensions[hide_extension{set, name}];
  if (!made) {
    hold(x, kHideNodeBytes);
    const hide_node* jump = set;
    if (set && set->jump && set->size - set->jump->size == set->jump->size - hide_size(set->jump->jump))
      jump = set->jump->jump;
    x->nodes.push_back(hide_node{name, hide_size(set) + 1, set, jump, nullptr});
    made = &x->nodes.back();
  }
  return made;
}

const hide_node* hide_add(expander* x, const hide_node* set, string_view name) {
  return hide_contains(x, set, name.data) ? set : hide_extend(x, set, name.data);
}

// A token's set and the set of the replacement it joins are mostly one
// made from the other, or one joined into the other a level before (a
// macro's argument passed on to the next macro): then only the names above
// the known part are looked at.
const hide_node* hide_union(expander* x, const hide_node* a, const hide_node* b) {
  if (!a || a == b) return b;
  if (!b) return a;
  if (hide_known_within(a, b)) return b;
  if (hide_known_within(b, a)) return a;
  std::vector<const char*> missing;
  for (const hide_node* n = b; n && !hide_known_within(n, a); n = n->next)
    if (!hide_contains(x, a, n->name)) missing.push_back(n->name);
  for (u64 i = missing.size(); i-- > 0;) a = hide_extend(x, a, missing[i]);
  a->covers = b;
  return a;
}

const hide_node* hide_intersect(expander* x, const hide_node* a, const hide_node* b) {
  if (!a || !b) return nullptr;
  if (hide_known_within(a, b)) return a;
  if (hide_known_within(b, a)) return b;
  std::vector<const char*> common;
  for (const hide_node* n = a; n; n = n->next)
    if (hide_contains(x, b, n->name)) common.push_back(n->name);
  const hide_node* result = nullptr;
  for (u64 i = common.size(); i-- > 0;) result = hide_extend(x, result, common[i]);
  return result;
}

// Splits comment-free text into preprocessing tokens and hands each to
// `take`, which returns false to stop the scan early.
template <typename Take>
void scan_tokens(string_view text, Take&& take) {
  const char* p = text.data ? text.data : "";
  const char* end = p + (text.data ? text.length : 0);
  const char* base = p;
  while (p < end) {
    const char* space_start = p;
    while (p < end && c_pp_is_space(*p)) ++p;
    if (p >= end) break;
    pp_token t{};
    // A longer run of white space is written as its last 4 GiB.
    const u64 space = static_cast<u64>(p - space_start);
    t.space = space > UINT32_MAX ? UINT32_MAX : static_cast<u32>(space);
    t.offset = static_cast<u64>(p - base);
    const char* start = p;
    char c = *p;
    auto literal_prefix = [&](const char* q) {
      // L"", u"", U"", u8"" and the same with single quotes.
      if (*q == 'L' || *q == 'U') return q + 1 < end && (q[1] == '"' || q[1] == '\'') ? 1 : 0;
      if (*q == 'u') {
        if (q + 1 < end && (q[1] == '"' || q[1] == '\'')) return 1;
        if (q + 2 < end && q[1] == '8' && (q[2] == '"' || q[2] == '\'')) return 2;
      }
      return 0;
    };
    int prefix = literal_prefix(p);
    if (prefix || c == '"' || c == '\'') {
      p += prefix;
      char quote = *p++;
      while (p < end && *p != quote) {
        if (*p == '\\' && p + 1 < end) ++p;
        ++p;
      }
      if (p < end) ++p;
      t.kind = PP_LITERAL;
    } else if (c_pp_is_ident_start(c)) {
      while (p < end && c_pp_is_ident_part(*p)) ++p;
      t.kind = PP_IDENT;
    } else if ((c >= '0' && c <= '9') || (c == '.' && p + 1 < end && p[1] >= '0' && p[1] <= '9')) {
      ++p;
      while (p < end) {
        if ((*p == '+' || *p == '-') && std::strchr("eEpP", p[-1])) {
          ++p;
        } else if (c_pp_is_ident_part(*p) || *p == '.') {
          ++p;
        } else {
          break;
        }
      }
      t.kind = PP_NUMBER;
    } else {
      t.kind = PP_OTHER;
      for (const char* punct : kPunctuators) {
        if (*punct != c) continue;  // most entries fail here, cheaply
        u64 n = std::strlen(punct);
        if (static_cast<u64>(end - p) >= n && std::memcmp(p, punct, n) == 0) {
          p += n;
          t.kind = PP_PUNCT;
          break;
        }
      }
      if (t.kind == PP_OTHER) {
        if (std::strchr("[](){}.&*+-~!/%<>^|?:;=,#", c) && c) t.kind = PP_PUNCT;
        ++p;
      }
    }
    t.text = string_view{start, static_cast<u64>(p - start)};
    if (!take(t)) return;
  }
}

void tokenize(string_view text, std::vector<pp_token>* out) {
  scan_tokens(text, [out](const pp_token& t) {
    out->push_back(t);
    return true;
  });
}

// The tokens of a macro's replacement text, tokenized once per line.
const std::vector<pp_token>& body_tokens(expander* x, string_view text) {
  auto found = x->bodies.find(text.data);
  if (found != x->bodies.end()) return found->second;
  std::vector<pp_token>& tokens = x->bodies[text.data];
  tokenize(text, &tokens);
  return tokens;
}

// The spelling of an argument as a string literal: tokens joined by one
// space where white space stood, '"' and '\' escaped inside string and
// character literals.
std::string stringize(const std::vector<pp_token>& tokens) {
  std::string s = "\"";
  for (u64 i = 0; i < tokens.size(); ++i) {
    const pp_token& t = tokens[i];
    if (t.kind == PP_PLACEMARKER) continue;
    if (i > 0 && t.space > 0 && s.size() > 1) s += ' ';
    for (u64 k = 0; k < t.text.length; ++k) {
      char c = t.text.data[k];
      if (t.kind == PP_LITERAL && (c == '"' || c == '\\')) s += '\\';
      s += c;
    }
  }
  s += '"';
  return s;
}

struct expand_outcome {
  bool incomplete{};          // a call's ")" is missing
  bool bad_arity{};           // a call has the wrong number of arguments
  bool ends_with_func_name{};
  u64 error_offset{};
  string_view error_macro{};  // the macro of an incomplete call or one with the wrong arguments
  string_view refused_attribute{};  // the first attribute named that korvex refuses, with its offset
  u64 refused_offset{};
  const char* attribute_refusal{};  // the message that refuses refused_attribute
};

void expand_tokens(expander* x, const std::vector<pp_token>& input, bool partial_ok, std::vector<pp_token>* out,
                   expand_outcome* outcome);

// What a call of an attribute opener (__attribute__, __declspec) asks, by
// the attribute table: the first attribute it names that korvex refuses,
// and whether the parser reads one of them, when its list is kept in the
// text for the parser. Every other list is taken out: its attributes are
// built here by having no effect. The names are read after their
// arguments are expanded, as a macro may spell them.
struct attribute_verdict {
  string_view refused{};  // the refused name as written, else empty
  const char* refusal{};
  bool kept{};
};

attribute_verdict judge_attributes(expander* x, u32 name_depth, const std::vector<std::vector<pp_token>>& args) {
  attribute_verdict verdict{};
  for (const std::vector<pp_token>& arg : args) {
    std::vector<pp_token> expanded;
    expand_outcome inner{};
    expand_tokens(x, arg, true, &expanded, &inner);
    u32 depth = 0;
    for (const pp_token& t : expanded) {
      if (tok_is_punct(t, "(")) {
        ++depth;
      } else if (tok_is_punct(t, ")")) {
        depth -= depth > 0;
      } else if (t.kind == PP_IDENT && depth == name_depth) {
        const c_attribute_fact fact = c_attribute_of(t.text);
        if (fact.row == C_ATTRIBUTE_REFUSED && !verdict.refusal) {
          verdict.refused = t.text;
          verdict.refusal = fact.refusal;
        }
        verdict.kept |= fact.parsed != C_PARSED_NONE;
      }
    }
    release_tokens(x, expanded.data(), expanded.size());
  }
  return verdict;
}

void expand_tokens(expander* x, const std::vector<pp_token>& input, bool partial_ok, std::vector<pp_token>* out,
                   expand_outcome* outcome);

// Function-like macro parameters by name; the variadic one is the last.
u64 param_index(const c_function_macro* macro, string_view name) {
  for (u64 i = 0; i < macro->parameters.count; ++i) {
    const string_view* p = vector_get<string_view>(&macro->parameters, i);
    if (p && sv_same(*p, name)) return i;
  }
  return UINT64_MAX;
}

// Pastes two tokens into the tokens that their joined spelling forms.
void paste(expander* x, const pp_token& left, const pp_token& right, std::vector<pp_token>* result) {
  std::string joined(left.text.data, left.text.length);
  joined.append(right.text.data, right.text.length);
  string_view text = keep_text(x, std::move(joined));
  std::vector<pp_token> pieces;
  tokenize(text, &pieces);
  for (u64 i = 0; i < pieces.size(); ++i) {
    pieces[i].hide = left.hide;
    if (i == 0) pieces[i].space = left.space;
    result->push_back(pieces[i]);
  }
}

// Whether a replacement text may hold a ## operator (or one inside a
// literal, which only sends it the longer way).
bool has_paste(string_view text) {
  const std::string_view body(text.data ? text.data : "", text.data ? text.length : 0);
  return body.find("##") != std::string_view::npos || body.find("%:%:") != std::string_view::npos;
}

// Joins the operands of every ## of an object-like macro's replacement.
void paste_object_body(expander* x, std::vector<pp_token>* tokens) {
  auto is_paste = [](const pp_token& t) { return tok_is_punct(t, "##") || tok_is_punct(t, "%:%:"); };
  if (std::none_of(tokens->begin(), tokens->end(), is_paste)) return;
  std::vector<pp_token> result;
  for (u64 i = 0; i < tokens->size(); ++i) {
    const pp_token& t = (*tokens)[i];
    if (is_paste(t) && !result.empty() && i + 1 < tokens->size()) {
      pp_token left = result.back();
      result.pop_back();
      paste(x, left, (*tokens)[++i], &result);
      continue;
    }
    result.push_back(t);
  }
  tokens->swap(result);
}

// Replaces a function-like macro's body: parameters by their (expanded)
// arguments, # by the spelling, ## joins its neighbours. Every token put
// into the result is held (counted) first; the pre-expanded arguments are
// released when the result is done.
void substitute(expander* x, const c_function_macro* macro, const std::vector<std::vector<pp_token>>& args,
                const hide_node* hide, std::vector<pp_token>* result, expand_outcome* outcome) {
  if (x->too_large) return;
  const std::vector<pp_token>& body = body_tokens(x, macro->body);
  std::vector<std::vector<pp_token>> expanded(args.size());
  std::vector<bool> expanded_done(args.size(), false);
  auto arg_of = [&](const pp_token& t) -> u64 {
    if (t.kind != PP_IDENT) return UINT64_MAX;
    u64 index = param_index(macro, t.text);
    return index < args.size() ? index : UINT64_MAX;
  };
  auto append = [x, result](const pp_token* first, u64 count) {
    if (!hold_tokens(x, first, count)) return false;
    result->insert(result->end(), first, first + count);
    return true;
  };
  auto pop = [x, result]() {
    pp_token last = result->back();
    result->pop_back();
    release_tokens(x, &last, 1);
    return last;
  };
  u64 variadic_index = macro->variadic && macro->parameters.count ? macro->parameters.count - 1 : UINT64_MAX;
  for (u64 i = 0; i < body.size() && !x->too_large; ++i) {
    const pp_token& t = body[i];
    if ((tok_is_punct(t, "#") || tok_is_punct(t, "%:")) && i + 1 < body.size() && arg_of(body[i + 1]) != UINT64_MAX) {
      pp_token s{};
      s.kind = PP_LITERAL;
      s.text = keep_text(x, stringize(args[arg_of(body[i + 1])]));
      s.space = t.space;
      append(&s, 1);
      ++i;
      continue;
    }
    if ((tok_is_punct(t, "##") || tok_is_punct(t, "%:%:")) && !result->empty() && i + 1 < body.size()) {
      const pp_token& next = body[i + 1];
      ++i;
      u64 index = arg_of(next);
      const pp_token* rhs = &next;
      u64 rhs_count = 1;
      if (index != UINT64_MAX) {
        rhs = args[index].data();
        rhs_count = args[index].size();
        // GNU comma elision: ", ## __VA_ARGS__" drops the comma when the
        // variable arguments are empty.
        if (index == variadic_index && rhs_count == 0 && tok_is_punct(result->back(), ",")) {
          pop();
          continue;
        }
      }
      if (rhs_count == 0) continue;  // pasting with an empty argument keeps the left side
      pp_token left = pop();
      if (left.kind == PP_PLACEMARKER) {
        pp_token first = rhs[0];
        first.space = left.space;
        append(&first, 1);
      } else {
        u64 before = result->size();
        paste(x, left, rhs[0], result);
        hold_tokens(x, result->data() + before, result->size() - before);
      }
      append(rhs + 1, rhs_count - 1);
      continue;
    }
    u64 index = arg_of(t);
    if (index != UINT64_MAX) {
      bool before_paste = i + 1 < body.size() && (tok_is_punct(body[i + 1], "##") || tok_is_punct(body[i + 1], "%:%:"));
      const std::vector<pp_token>* insert = &args[index];
      if (!before_paste) {
        if (!expanded_done[index]) {
          // An argument is expanded on its own, but what its expansion
          // refuses is refused in the line: a layout attribute written in
          // the argument, or a call in it with the wrong arguments.
          expand_outcome inner{};
          expand_tokens(x, args[index], true, &expanded[index], &inner);
          expanded_done[index] = true;
          if (inner.refused_attribute.length && !outcome->refused_attribute.length) {
            outcome->refused_attribute = inner.refused_attribute;
            outcome->refused_offset = inner.refused_offset;
            outcome->attribute_refusal = inner.attribute_refusal;
          }
          if (inner.bad_arity && !outcome->bad_arity && !outcome->incomplete) {
            outcome->bad_arity = true;
            outcome->error_offset = inner.error_offset;
            outcome->error_macro = inner.error_macro;
          }
          if (x->too_large) break;
        }
        insert = &expanded[index];
      }
      if (insert->empty()) {
        if (before_paste) {
          pp_token mark{};
          mark.kind = PP_PLACEMARKER;
          mark.space = t.space;
          append(&mark, 1);
        }
        continue;
      }
      u64 first = result->size();
      if (append(insert->data(), insert->size())) (*result)[first].space = t.space;
      continue;
    }
    append(&t, 1);
  }
  release_text(x, args_text(expanded));
  if (x->too_large) return;
  u64 kept = 0, dropped = 0;
  for (pp_token& t : *result) {
    if (t.kind == PP_PLACEMARKER) {
      dropped += tokens_text(&t, 1);
      continue;
    }
    t.hide = hide_union(x, t.hide, hide);
    t.from_macro = true;
    (*result)[kept++] = t;
  }
  release_text(x, dropped);
  result->resize(kept);
}

// Collects the arguments of a call; the "(" is at the back of `stack` (the
// stack holds the rest of the line in reverse), and `taken` is set to the
// text of the call's tokens taken off it. False, with the stack unchanged,
// when the text ends before the call's ")".
bool collect_args(std::vector<pp_token>* stack, const c_function_macro* macro,
                  std::vector<std::vector<pp_token>>* args, pp_token* rparen, u64* taken) {
  u64 close = UINT64_MAX;
  int depth = 0;
  for (u64 i = stack->size() - 1; i-- > 0;) {
    const pp_token& t = (*stack)[i];
    if (tok_is_punct(t, "(")) {
      ++depth;
    } else if (tok_is_punct(t, ")")) {
      if (depth == 0) {
        close = i;
        break;
      }
      --depth;
    }
  }
  if (close == UINT64_MAX) return false;
  u64 variadic_at = macro->variadic ? macro->parameters.count - 1 : UINT64_MAX;
  args->assign(1, {});
  depth = 0;
  for (u64 i = stack->size() - 1; i-- > close + 1;) {
    const pp_token& t = (*stack)[i];
    if (tok_is_punct(t, "(")) {
      ++depth;
    } else if (tok_is_punct(t, ")")) {
      --depth;
    } else if (tok_is_punct(t, ",") && depth == 0 && args->size() - 1 != variadic_at) {
      args->push_back({});
      continue;
    }
    args->back().push_back(t);
  }
  *rparen = (*stack)[close];
  *taken = tokens_text(stack->data() + close, stack->size() - close);
  stack->resize(close);
  for (auto& a : *args)
    if (!a.empty()) a[0].space = 0;
  return true;
}

bool arity_ok(const c_function_macro* macro, std::vector<std::vector<pp_token>>* args) {
  u64 params = macro->parameters.count;
  if (params == 0) return args->size() == 1 && (*args)[0].empty() ? (args->clear(), true) : false;
  if (args->size() == params) return true;
  if (macro->variadic && args->size() + 1 == params) {
    args->push_back({});
    return true;
  }
  return false;
}

void write_output(expander* x, const pp_token& t);

// Expands `input` into `out`, or into the line's output text when `out` is
// null (the outermost level). The tokens still to scan lie on `stack` in
// reverse order; each is held while it lies there.
void expand_tokens(expander* x, const std::vector<pp_token>& input, bool partial_ok, std::vector<pp_token>* out,
                   expand_outcome* outcome) {
  if (++x->depth > kMaxArgumentNesting) x->too_large = true;
  if (x->too_large || !hold_tokens(x, input.data(), input.size())) {  // the line fails anyway: no more work on it
    --x->depth;
    return;
  }
  // Tokens that leave the outermost expansion are the line's result: their
  // size is what the expansion bound counts.
  auto emit = [x, out](const pp_token& t) {
    if (out) {
      if (hold_tokens(x, &t, 1)) out->push_back(t);
      return;
    }
    if ((x->output_bytes += t.text.length + 1) > kMaxExpansionBytes) x->too_large = true;
    write_output(x, t);
  };
  std::vector<pp_token> stack(input.rbegin(), input.rend());
  auto next = [x, &stack]() {
    pp_token t = stack.back();
    stack.pop_back();
    release_tokens(x, &t, 1);
    return t;
  };
  // Pushes a replacement back in front of the rest; it is held twice while
  // both copies exist, then the replacement's own copy is released.
  auto push_back = [x, &stack](std::vector<pp_token>* replacement) {
    if (hold_tokens(x, replacement->data(), replacement->size()))
      for (u64 i = replacement->size(); i-- > 0;) stack.push_back((*replacement)[i]);
    release_tokens(x, replacement->data(), replacement->size());
    replacement->clear();
  };
  std::vector<pp_token> replacement;  // of the current macro; its storage is reused
  while (!stack.empty() && !x->too_large) {
    pp_token t = next();
    if (t.kind != PP_IDENT) {
      emit(t);
      continue;
    }
    if (x->conditional && sv_is(t.text, "defined")) {
      emit(t);
      if (!stack.empty() && tok_is_punct(stack.back(), "(")) emit(next());
      if (!stack.empty() && stack.back().kind == PP_IDENT) emit(next());
      continue;
    }
    // A name in the token's own hide set stays as it is.
    c_function_macro* fm = c_find_func_macro(x->parser, &t.text);
    c_object_macro* om = fm ? nullptr : c_find_macro(x->parser, &t.text);
    const char* macro_name = fm ? fm->name.data : om ? om->name.data : nullptr;
    if (!macro_name || hide_contains(x, t.hide, macro_name)) {
      emit(t);
      continue;
    }
    if (fm && !stack.empty() && tok_is_punct(stack.back(), "(")) {
      std::vector<std::vector<pp_token>> args;
      pp_token rparen{};
      u64 call_text = 0;
      if (!collect_args(&stack, fm, &args, &rparen, &call_text)) {
        if (!partial_ok && !outcome->incomplete) {
          outcome->incomplete = true;
          outcome->error_offset = t.offset;
          outcome->error_macro = t.text;
        }
        emit(t);
        continue;
      }
      attribute_verdict attributes{};
      if (u32 name_depth = 0; c_attribute_opener(t.text, &name_depth)) {
        attributes = judge_attributes(x, name_depth, args);
        if (attributes.refusal && !outcome->refused_attribute.length) {
          outcome->refused_attribute = attributes.refused;
          outcome->refused_offset = t.offset;
          outcome->attribute_refusal = attributes.refusal;
        }
      }
      // The call leaves the stack; its arguments are held until the
      // replacement is made.
      release_text(x, call_text);
      if (attributes.kept) {
        // The call goes on as it was written, its name hidden from this
        // macro and its arguments scanned again for macros.
        replacement.clear();
        pp_token name = t;
        name.hide = hide_add(x, t.hide, fm->name);
        pp_token open = rparen;
        open.text = string_view{"(", 1};
        open.space = 0;
        pp_token comma = open;
        comma.text = string_view{",", 1};
        replacement.push_back(name);
        replacement.push_back(open);
        for (u64 i = 0; i < args.size(); ++i) {
          if (i) replacement.push_back(comma);
          replacement.insert(replacement.end(), args[i].begin(), args[i].end());
        }
        replacement.push_back(rparen);
        if (!hold_tokens(x, replacement.data(), replacement.size())) break;
        push_back(&replacement);
        continue;
      }
      const u64 arg_text = args_text(args);
      if (!hold(x, arg_text, arg_text)) break;
      if (!arity_ok(fm, &args)) {
        if (!outcome->bad_arity && !outcome->incomplete) {
          outcome->bad_arity = true;
          outcome->error_offset = t.offset;
          outcome->error_macro = t.text;
        }
        release_text(x, arg_text);
        emit(t);
        continue;
      }
      const hide_node* hide = hide_add(x, hide_intersect(x, t.hide, rparen.hide), fm->name);
      replacement.clear();
      substitute(x, fm, args, hide, &replacement, outcome);
      release_text(x, arg_text);
      if (!replacement.empty()) replacement[0].space = t.space;
      for (pp_token& r : replacement) r.offset = t.offset;
      push_back(&replacement);
      continue;
    }
    if (om && !sv_is(t.text, "__LINE__") && !has_paste(om->text)) {
      // The replacement goes onto the stack as it is read, then is turned
      // round there: a long one is never held twice.
      const hide_node* hide = hide_add(x, t.hide, om->name);
      const u64 base = stack.size();
      scan_tokens(om->text, [&](pp_token r) {
        if (!hold_tokens(x, &r, 1)) return false;
        r.hide = hide;
        r.from_macro = true;
        r.offset = t.offset;
        stack.push_back(r);
        return true;
      });
      if (x->too_large) break;
      if (stack.size() > base) stack[base].space = t.space;
      std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(base), stack.end());
      continue;
    }
    if (om) {
      replacement.clear();
      if (sv_is(t.text, "__LINE__")) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%u", x->parser->line);
        pp_token n{};
        n.kind = PP_NUMBER;
        n.text = keep_text(x, digits);
        replacement.push_back(n);
      } else {
        replacement = body_tokens(x, om->text);
        paste_object_body(x, &replacement);
      }
      if (!hold_tokens(x, replacement.data(), replacement.size())) break;
      const hide_node* hide = hide_add(x, t.hide, om->name);
      for (pp_token& r : replacement) {
        r.hide = hide_union(x, r.hide, hide);
        r.from_macro = true;
        r.offset = t.offset;
      }
      if (!replacement.empty()) replacement[0].space = t.space;
      push_back(&replacement);
      continue;
    }
    if (fm && stack.empty()) outcome->ends_with_func_name = true;
    emit(t);
  }
  release_tokens(x, stack.data(), stack.size());
  --x->depth;
}

// True when two tokens written without space would read as one token.
bool would_merge(const pp_token& a, const pp_token& b) {
  if (a.text.length == 0 || b.text.length == 0) return false;
  char l = a.text.data[a.text.length - 1];
  char r = b.text.data[0];
  bool l_word = c_pp_is_ident_part(l) || a.kind == PP_NUMBER;
  bool r_word = c_pp_is_ident_part(r) || (r == '.' && a.kind == PP_NUMBER);
  if (l_word && r_word) return true;
  // A pp-number takes a sign after an exponent letter: 0xFE followed by -1
  // would read as the one number 0xFE-1. A '.' before a digit starts one.
  if (a.kind == PP_NUMBER && (r == '+' || r == '-') && std::strchr("eEpP", l)) return true;
  if (l == '.' && b.kind == PP_NUMBER && r >= '0' && r <= '9') return true;
  // L, u, U and u8 before a quote make a prefixed literal.
  if (a.kind == PP_IDENT && (r == '"' || r == '\'') &&
      (sv_is(a.text, "L") || sv_is(a.text, "u") || sv_is(a.text, "U") || sv_is(a.text, "u8")))
    return true;
  if (a.kind != PP_PUNCT || b.kind != PP_PUNCT) return false;
  char pair[3] = {l, r, 0};
  static constexpr const char* kMerging[] = {"++", "--", "<<", ">>", "&&", "||", "==", "!=", "<=", ">=", "->",
                                             "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "##", "..", "/*",
                                             "//", "<:", ":>", "<%", "%>", "%:"};
  for (const char* m : kMerging)
    if (!std::strcmp(pair, m)) return true;
  return false;
}

// Appends a token to the line's text: white space inside a replacement is
// one space, the line's own spacing is kept as written, and a space goes
// between two tokens that would otherwise read as one.
void spell_token(output_text* o, const pp_token& t) {
  if (o->started) {
    if (t.space > 0) {
      if (t.from_macro) {
        o->text += ' ';
      } else {
        const string_view space = token_space(t);
        o->text.append(space.data, space.length);
      }
    } else if ((t.from_macro || o->last.from_macro) && would_merge(o->last, t)) {
      o->text += ' ';
    }
  }
  o->text.append(t.text.data, t.text.length);
  o->last = t;
  o->started = true;
}

// Takes the next token of the line's expansion. A _Pragma operator with its
// parenthesised operand is dropped (no pragma has an effect here): the name
// waits for the next token, and an operand whose ")" never comes runs to
// the end. Keeps the first _Pragma operand (a string literal, unquoted)
// that cannot be dropped: one that would change a layout (a pack pragma
// has no escape to undo), or push_macro and pop_macro, which change the
// macros only as directives.
void note_pragma_refusal(output_text* o, const pp_token& t) {
  if (o->pragma_refusal || t.kind != PP_LITERAL) return;
  string_view lit = t.text;
  if (lit.length < 2 || lit.data[0] != '"') return;
  string_view text{lit.data + 1, lit.length - 2};
  const string_view trimmed = c_trim_sv(nullptr, &text);
  u64 word_length = 0;
  while (word_length < trimmed.length && c_pp_is_ident_part(trimmed.data[word_length])) ++word_length;
  const string_view word{trimmed.data, word_length};
  if (c_pragma_layout_change(text).length) {
    o->pragma_refusal = "unsupported C layout attribute";
  } else if (sv_is(word, "push_macro") || sv_is(word, "pop_macro")) {
    o->pragma_refusal = "C _Pragma operator cannot push or pop a macro; the #pragma directive can";
  } else {
    return;
  }
  o->pragma_refused.assign(text.data, text.length);
  o->pragma_refused_offset = o->pragma.offset;
}

void write_output(expander* x, const pp_token& t) {
  output_text* o = &x->output;
  if (o->pragma_depth > 0) {
    if (o->pragma_depth == 1 && o->pragma_operand_next) note_pragma_refusal(o, t);
    o->pragma_operand_next = false;
    if (tok_is_punct(t, "(")) ++o->pragma_depth;
    if (tok_is_punct(t, ")")) --o->pragma_depth;
    return;
  }
  if (o->pragma_held) {
    o->pragma_held = false;
    if (tok_is_punct(t, "(")) {
      o->pragma_depth = 1;
      o->pragma_operand_next = true;
      return;
    }
    spell_token(o, o->pragma);
  }
  if (t.kind == PP_IDENT && sv_is(t.text, "_Pragma")) {
    o->pragma = t;
    o->pragma_held = true;
    return;
  }
  spell_token(o, t);
}

void finish_output(expander* x) {
  output_text* o = &x->output;
  if (o->pragma_held) spell_token(o, o->pragma);
  o->pragma_held = false;
}

}  // namespace

// Every identifier the tokenizer finds is a whole run of identifier
// characters that does not begin with a digit (a run that does is a
// number). Runs inside literals and numbers are looked at too, which can
// only send a line to the expander that did not need it, so the scan needs
// no tokens.
bool c_pp_line_needs_expansion(c_parser* parser, string_view line) {
  const char* p = line.data ? line.data : "";
  const char* end = p + (line.data ? line.length : 0);
  // A name whose first byte no macro name has begun with, other than '_'
  // (that of _Pragma), is passed over without a look-up.
  const bool* first_bytes = c_pp_macro_first_bytes(parser);
  while (p < end) {
    if (!c_pp_is_ident_part(*p)) {
      ++p;
      continue;
    }
    const char* start = p;
    while (p < end && c_pp_is_ident_part(*p)) ++p;
    if (!c_pp_is_ident_start(*start)) continue;
    const u8 first = static_cast<u8>(*start);
    if (first_bytes && !first_bytes[first] && first != '_') continue;
    string_view name{start, static_cast<u64>(p - start)};
    if (sv_is(name, "_Pragma") || (c_pp_may_name_macro(parser, &name) &&
                                   (c_find_macro(parser, &name) || c_find_func_macro(parser, &name))))
      return true;
  }
  return false;
}

string_view c_pragma_layout_change(string_view pragma) {
  string_view text = c_trim_sv(nullptr, &pragma);
  if (text.length < 4 || std::memcmp(text.data, "pack", 4) != 0) return string_view{nullptr, 0};
  std::vector<pp_token> tokens;
  tokenize(string_view{text.data + 4, text.length - 4}, &tokens);
  if (!tokens.empty() && !tok_is_punct(tokens[0], "(")) return string_view{nullptr, 0};  // another pragma word
  // The default packing of 8 is no change; any other number is.
  for (const pp_token& t : tokens)
    if (t.kind == PP_NUMBER && !sv_is(t.text, "8")) return text;
  return string_view{nullptr, 0};
}

// A failure with `name` after the message; the text is kept in the
// module's arena, as the status only views it.
static comp_status fail_named(comp_status* status, c_parser* parser, const char* message, string_view name) {
  std::string text = std::string(message) + " '" + std::string(name.data ? name.data : "", name.length) + "'";
  string_view view{text.data(), text.size()};
  string_view kept = c_arena_sv(parser->module ? parser->module->arena : nullptr, &view);
  return comp_status_fail(status, STATUS_REPORTED, kept.data ? kept.data : message);
}

comp_status c_layout_refusal(comp_status* status, c_parser* parser, const std::string& name) {
  return fail_named(status, parser, "unsupported C layout attribute", string_view{name.data(), name.size()});
}

comp_status c_pp_expand_text(comp_status* status, c_parser* parser, string_view line, bool conditional,
                             c_pp_expand_result* out) {
  if (!parser || !out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_pp_expand_text");
  expander x{};
  x.parser = parser;
  x.conditional = conditional;
  std::vector<pp_token> input;
  tokenize(line, &input);
  expand_outcome outcome{};
  expand_tokens(&x, input, false, nullptr, &outcome);
  out->ends_with_func_name = outcome.ends_with_func_name;
  out->error_offset = outcome.error_offset;
  out->incomplete = outcome.incomplete && !x.too_large;
  if (x.too_large) {
    out->error_offset = 0;
    return comp_status_fail(status, STATUS_REPORTED, "C macro expansion too large");
  }
  if (outcome.incomplete) return fail_named(status, parser, "unterminated C macro call", outcome.error_macro);
  if (outcome.bad_arity)
    return fail_named(status, parser, "C macro call has the wrong number of arguments", outcome.error_macro);
  finish_output(&x);
  if (outcome.refused_attribute.length) {
    out->error_offset = outcome.refused_offset;
    return fail_named(status, parser, outcome.attribute_refusal, outcome.refused_attribute);
  }
  if (x.output.pragma_refusal) {
    const std::string name = "#pragma " + x.output.pragma_refused;
    out->error_offset = x.output.pragma_refused_offset;
    return fail_named(status, parser, x.output.pragma_refusal, string_view{name.data(), name.size()});
  }
  out->text = std::move(x.output.text);
  return comp_status_ok(status);
}

static comp_status expand_to_arena(comp_status* status, c_parser* parser, const string_view* line, bool conditional,
                                   string_view* out) {
  if (!out || !parser || !line)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_expand_function_macros_line");
  c_pp_expand_result result{};
  KX_TRY(c_pp_expand_text(status, parser, *line, conditional, &result));
  return c_arena_copy_heap(status, parser->module ? parser->module->arena : nullptr, result.text.data(),
                           result.text.size(), out);
}

comp_status c_expand_function_macros_line(comp_status* status, c_parser* parser, const string_view* line,
                                          string_view* out) {
  return expand_to_arena(status, parser, line, false, out);
}

comp_status c_expand_condition_line(comp_status* status, c_parser* parser, const string_view* line,
                                    string_view* out) {
  return expand_to_arena(status, parser, line, true, out);
}

// The fault of a replacement list, or null: '##' may not begin or end it,
// and in a macro with parameters each '#' must be followed by one of them.
static const char* replacement_list_error(string_view body, const string_view* params, u64 param_count,
                                          bool function_like) {
  // One pass over the tokens, none of them kept: a replacement list may be
  // megabytes long.
  auto is_paste = [](const pp_token& t) { return tok_is_punct(t, "##") || tok_is_punct(t, "%:%:"); };
  auto is_stringize = [](const pp_token& t) { return tok_is_punct(t, "#") || tok_is_punct(t, "%:"); };
  auto names_param = [params, param_count](const pp_token& t) {
    if (t.kind != PP_IDENT) return false;
    for (u64 k = 0; k < param_count; ++k)
      if (sv_same(t.text, params[k])) return true;
    return false;
  };
  pp_token first{}, last{};
  bool any = false, lone_stringize = false;
  scan_tokens(body, [&](const pp_token& t) {
    if (any && is_stringize(last) && !names_param(t)) lone_stringize = true;
    if (!any) first = t;
    last = t;
    any = true;
    return true;
  });
  if (any && (is_paste(first) || is_paste(last))) return "C macro '##' at the edge of a replacement list";
  if (!function_like) return nullptr;
  if (lone_stringize || (any && is_stringize(last))) return "C macro '#' is not followed by a parameter";
  return nullptr;
}

// Whether two replacement lists are the same (C11 6.10.3p1): the same
// tokens, with white space between the same ones.
static bool same_replacement(string_view a, string_view b) {
  std::vector<pp_token> left, right;
  tokenize(a, &left);
  tokenize(b, &right);
  if (left.size() != right.size()) return false;
  for (u64 i = 0; i < left.size(); ++i) {
    if (!sv_same(left[i].text, right[i].text)) return false;
    if (i > 0 && (left[i].space > 0) != (right[i].space > 0)) return false;
  }
  return true;
}

// Whether a definition of `name` as given differs from the one it replaces;
// false when the name was not defined.
static bool redefinition_differs(c_parser* parser, string_view name, bool function_like, const vector* parameters,
                                 u8 variadic, string_view body) {
  if (c_object_macro* old = c_find_macro(parser, &name))
    return function_like || !same_replacement(old->text, body);
  c_function_macro* old = c_find_func_macro(parser, &name);
  if (!old) return false;
  if (!function_like || old->variadic != variadic || old->parameters.count != parameters->count) return true;
  for (u64 i = 0; i < parameters->count; ++i)
    if (!sv_same(*vector_get<string_view>(&old->parameters, i), *vector_get<string_view>(parameters, i)))
      return true;
  return !same_replacement(old->body, body);
}

comp_status c_pp_define(comp_status* status, c_parser* parser, string_view rest, std::string* redefined) {
  if (!parser) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_parse_define_directive");
  const char* p = rest.data ? rest.data : "";
  const char* end = p + (rest.data ? rest.length : 0);
  while (p < end && c_pp_is_space(*p)) ++p;
  const char* name_start = p;
  if (p >= end || !c_pp_is_ident_start(*p)) {
    const string_view met = c_pp_non_identifier_name(rest);
    if (met.length) return fail_named(status, parser, "C macro name must be an identifier", met);
    return comp_status_fail(status, STATUS_REPORTED, "C #define without a macro name");
  }
  while (p < end && c_pp_is_ident_part(*p)) ++p;
  string_view name{name_start, static_cast<u64>(p - name_start)};
  if (sv_is(name, "defined")) return comp_status_fail(status, STATUS_REPORTED, "\"defined\" cannot be a C macro name");
  if (p < end && !c_pp_is_space(*p) && *p != '(')
    return fail_named(status, parser, "C macro name must be followed by white space", name);
  arena* a = parser->module ? parser->module->arena : nullptr;
  if (p < end && *p == '(') {
    ++p;
    vector parameters{};
    KX_TRY(vector_init(status, &parameters, a, sizeof(string_view), 4));
    u8 variadic = 0;
    bool closed = false;
    while (p < end && c_pp_is_space(*p)) ++p;
    if (p < end && *p == ')') {
      ++p;
      closed = true;
    }
    while (!closed) {
      while (p < end && c_pp_is_space(*p)) ++p;
      string_view param{};
      if (end - p >= 3 && std::memcmp(p, "...", 3) == 0) {
        param = sv("__VA_ARGS__");
        variadic = 1;
        p += 3;
      } else if (p < end && c_pp_is_ident_start(*p)) {
        const char* start = p;
        while (p < end && c_pp_is_ident_part(*p)) ++p;
        param = string_view{start, static_cast<u64>(p - start)};
        const char* q = p;
        while (q < end && c_pp_is_space(*q)) ++q;
        if (end - q >= 3 && std::memcmp(q, "...", 3) == 0) {  // GNU named variable arguments: args...
          variadic = 1;
          p = q + 3;
        }
      } else {
        break;
      }
      char* copy = arena_strdup(a, &param);
      if (!copy) return comp_status_fail(status, STATUS_NO_MEMORY, "C macro param");
      string_view stored{copy, param.length};
      KX_TRY(vector_push(status, &parameters, &stored));
      while (p < end && c_pp_is_space(*p)) ++p;
      if (p < end && *p == ')') {
        ++p;
        closed = true;
      } else if (p < end && *p == ',' && !variadic) {
        ++p;
      } else {
        break;
      }
    }
    if (!closed) return comp_status_fail(status, STATUS_REPORTED, "invalid C macro parameter list");
    string_view body{p, static_cast<u64>(end - p)};
    c_trim_sv(&body, &body);
    if (const char* fault = replacement_list_error(body, static_cast<const string_view*>(parameters.data),
                                                   parameters.count, true))
      return comp_status_fail(status, STATUS_REPORTED, fault);
    if (redefined && redefinition_differs(parser, name, true, &parameters, variadic, body))
      redefined->assign(name.data, name.length);
    c_undef_macro_value(parser, &name);
    c_undef_func_macro(parser, &name);
    return c_add_func_macro(status, parser, &name, &parameters, &body, variadic);
  }
  string_view text{p, static_cast<u64>(end - p)};
  c_trim_sv(&text, &text);
  if (const char* fault = replacement_list_error(text, nullptr, 0, false))
    return comp_status_fail(status, STATUS_REPORTED, fault);
  // The value is fixed now, before an old definition of the name goes away:
  // after "#define N 3", "#define N N + 1" gives N the value 4.
  i64 value = text.length == 0 ? 1 : c_pp_eval_expr(parser, &text);
  if (redefined && redefinition_differs(parser, name, false, nullptr, 0, text)) redefined->assign(name.data, name.length);
  c_undef_macro_value(parser, &name);
  c_undef_func_macro(parser, &name);
  return c_add_macro_text(status, parser, &name, value, &text);
}

comp_status c_parse_define_directive(comp_status* status, c_parser* parser, const string_view* line) {
  if (!parser || !line || !c_sv_starts_with_cstr(line, "#define"))
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_parse_define_directive");
  string_view rest{line->data + 7, line->length - 7};
  if (rest.length > 0 && !c_pp_is_space(rest.data[0]))
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_parse_define_directive");
  return c_pp_define(status, parser, rest);
}

}  // namespace korvex
