/* The day and month names of DAYNAME$ and MONTHNAME$, written once for the
 * compiler's folds of constant arguments (C++, frontend/basic) and the run
 * time's routines for variables (C, this folder). The file is plain C that
 * is also valid C++; it includes nothing. */
#ifndef KORVEX_DATE_RULES_H
#define KORVEX_DATE_RULES_H

#ifdef __cplusplus
namespace korvex {
namespace date_rules {
#endif

/* 0 is "Sunday" .. 6 "Saturday"; any other index the empty text. */
static inline const char* date_rule_day_name(long long index) {
  static const char* const names[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  return index >= 0 && index <= 6 ? names[index] : "";
}

/* 1 is "January" .. 12 "December"; any other index the empty text. */
static inline const char* date_rule_month_name(long long index) {
  static const char* const names[12] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
  return index >= 1 && index <= 12 ? names[index - 1] : "";
}

#ifdef __cplusplus
}  // namespace date_rules
}  // namespace korvex
#endif

#endif
