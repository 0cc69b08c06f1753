// The attributes a C program may write, in every spelling: gcc's
// __attribute__((...)) and __attribute((...)), the __declspec(...) of Windows
// compilers, and each name bare or between double underscores. One table
// says what korvex does with each; the preprocessor and the parser both ask
// it.
#pragma once

#include "support/string_view.h"

namespace korvex {

enum c_attribute_row : u8 {
  C_ATTRIBUTE_BUILT,     // korvex does what it asks
  C_ATTRIBUTE_ACCEPTED,  // it changes nothing a program can observe on x64 Windows
  C_ATTRIBUTE_REFUSED,   // refused, naming it
};

// The attributes the parser reads with their arguments; the preprocessor
// keeps a list that holds one, and takes every other list out of the text.
enum c_parsed_attribute : u8 {
  C_PARSED_NONE,
  C_PARSED_ALIGNED,
};

struct c_attribute_fact {
  c_attribute_row row{};
  c_parsed_attribute parsed{};
  const char* refusal{};  // the message of a refused one, followed by its name
};

// What korvex does with the attribute `name`, written bare or as __name__.
c_attribute_fact c_attribute_of(string_view name);

// Whether `word` opens an attribute list; *name_depth receives how many
// parentheses inside its argument the attribute names stand
// (__attribute__((name)) 1, __declspec(name) 0).
bool c_attribute_opener(string_view word, u32* name_depth);

}  // namespace korvex
