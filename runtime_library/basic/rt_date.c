/* Dates and times of the BASIC run time.
 *
 * A date is a serial day number: the days since 30 December 1899 in the
 * proleptic Gregorian calendar (1 January 2000 is 36526). A time of day is
 * the fraction of a day as a double (12:00:00 is 0.5), so a date plus a time
 * is a point in time. Interval texts, in any letter case: "yyyy" years, "q"
 * quarters, "m" months, "y" days of the year, "d" days, "w" weekdays, "ww"
 * weeks, "h" hours, "n" minutes, "s" seconds. The clock is the local time
 * of Windows. */
#include "rt_common.h"
#include "date_rules.h"

#define RT_ERROR_ILLEGAL_CALL 5
#define RT_SERIAL_OF_1970 25569 /* the serial number of 1 January 1970 */
#define RT_DATE_YEAR_LIMIT 1000000

/* Floor division and modulo for a positive divisor. */
static i64 rt_floor_div(i64 a, i64 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
static i64 rt_floor_mod(i64 a, i64 b) { return a - rt_floor_div(a, b) * b; }

/* The serial number of a calendar day (month 1 to 12, day of the month
 * counted from 1, any i64 day offset allowed). */
static i64 rt_serial_from_civil(i64 year, i64 month, i64 day) {
  i64 era, year_of_era, day_of_year, day_of_era;
  year -= month <= 2;
  era = rt_floor_div(year, 400);
  year_of_era = year - era * 400;
  day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468 + RT_SERIAL_OF_1970;
}

static void rt_civil_from_serial(i64 serial, i64* year, i64* month, i64* day) {
  i64 z = serial - RT_SERIAL_OF_1970 + 719468;
  i64 era = rt_floor_div(z, 146097);
  i64 day_of_era = z - era * 146097;
  i64 year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  i64 day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  i64 shifted_month = (5 * day_of_year + 2) / 153;
  *day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  *month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
  *year = year_of_era + era * 400 + (*month <= 2);
}

static int rt_is_leap_year(i64 year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

static i64 rt_days_in_month(i64 year, i64 month) {
  static const u8 days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && rt_is_leap_year(year) ? 29 : days[month - 1];
}

/* 1 for Sunday .. 7 for Saturday (serial 0 is a Saturday). */
static i64 rt_weekday(i64 serial) { return rt_floor_mod(serial + 6, 7) + 1; }

/* Serials beyond about a million years are refused, so that no sum below
 * can overflow. */
static int rt_serial_in_range(i64 serial) { return serial > -400000000ll && serial < 400000000ll; }

/* ---- Interval texts ---- */

enum {
  RT_INTERVAL_NONE,
  RT_INTERVAL_YEAR,
  RT_INTERVAL_QUARTER,
  RT_INTERVAL_MONTH,
  RT_INTERVAL_DAY_OF_YEAR,
  RT_INTERVAL_DAY,
  RT_INTERVAL_WEEKDAY,
  RT_INTERVAL_WEEK,
  RT_INTERVAL_HOUR,
  RT_INTERVAL_MINUTE,
  RT_INTERVAL_SECOND
};

static int rt_is_date_digit(char c) { return c >= '0' && c <= '9'; }

/* The text without the blanks around it. */
static const char* rt_date_trim(const char* text, u64* length) {
  u64 begin = 0, end = bestof__rt_len(text);
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) begin++;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) end--;
  *length = end - begin;
  return text ? text + begin : "";
}

static int rt_interval(const char* text) {
  static const struct {
    const char* name;
    int interval;
  } names[] = {{"yyyy", RT_INTERVAL_YEAR},   {"q", RT_INTERVAL_QUARTER},     {"m", RT_INTERVAL_MONTH},
               {"y", RT_INTERVAL_DAY_OF_YEAR}, {"d", RT_INTERVAL_DAY},      {"w", RT_INTERVAL_WEEKDAY},
               {"ww", RT_INTERVAL_WEEK},     {"h", RT_INTERVAL_HOUR},        {"n", RT_INTERVAL_MINUTE},
               {"s", RT_INTERVAL_SECOND}};
  u64 length, i, k;
  const char* t = rt_date_trim(text, &length);
  for (i = 0; i < sizeof(names) / sizeof(names[0]); i++) {
    const char* name = names[i].name;
    for (k = 0; k < length && name[k]; k++) {
      char c = t[k];
      if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
      if (c != name[k]) break;
    }
    if (k == length && name[k] == 0) return names[i].interval;
  }
  return RT_INTERVAL_NONE;
}

/* The serial number of the same day n months later, the day of the month
 * cut to the length of the month reached (31 January + 1 month is the last
 * day of February). */
static i64 rt_add_months(i64 serial, i64 months) {
  i64 year, month, day, total;
  rt_civil_from_serial(serial, &year, &month, &day);
  total = year * 12 + (month - 1) + months;
  year = rt_floor_div(total, 12);
  month = rt_floor_mod(total, 12) + 1;
  if (day > rt_days_in_month(year, month)) day = rt_days_in_month(year, month);
  return rt_serial_from_civil(year, month, day);
}

static i64 rt_date_error(i64 number) {
  bestof__rt_raise(number);
  return 0;
}

/* The limits keep every product below within range. */
static int rt_count_in_range(i64 n) { return n > -4000000000000ll && n < 4000000000000ll; }

i64 bestof_dateadd(const char* interval, i64 n, i64 date) {
  int kind = rt_interval(interval);
  i64 result;
  if (kind == RT_INTERVAL_NONE || !rt_serial_in_range(date) || !rt_count_in_range(n))
    return rt_date_error(RT_ERROR_ILLEGAL_CALL);
  switch (kind) {
    case RT_INTERVAL_YEAR: result = rt_add_months(date, n * 12); break;
    case RT_INTERVAL_QUARTER: result = rt_add_months(date, n * 3); break;
    case RT_INTERVAL_MONTH: result = rt_add_months(date, n); break;
    case RT_INTERVAL_WEEK: result = date + n * 7; break;
    case RT_INTERVAL_HOUR: result = date + rt_floor_div(n, 24); break;
    case RT_INTERVAL_MINUTE: result = date + rt_floor_div(n, 1440); break;
    case RT_INTERVAL_SECOND: result = date + rt_floor_div(n, 86400); break;
    default: result = date + n; break; /* days, days of the year, weekdays */
  }
  if (!rt_serial_in_range(result)) return rt_date_error(RT_ERROR_ILLEGAL_CALL);
  return result;
}

/* Weeks counted from Sunday: serial 1 (31 December 1899) was a Sunday. */
static i64 rt_week_index(i64 serial) { return rt_floor_div(serial - 1, 7); }

i64 bestof_datediff(const char* interval, i64 first, i64 second) {
  int kind = rt_interval(interval);
  i64 y1, m1, d1, y2, m2, d2;
  if (kind == RT_INTERVAL_NONE || !rt_serial_in_range(first) || !rt_serial_in_range(second))
    return rt_date_error(RT_ERROR_ILLEGAL_CALL);
  rt_civil_from_serial(first, &y1, &m1, &d1);
  rt_civil_from_serial(second, &y2, &m2, &d2);
  switch (kind) {
    case RT_INTERVAL_YEAR: return y2 - y1;
    case RT_INTERVAL_QUARTER: return (y2 * 4 + (m2 - 1) / 3) - (y1 * 4 + (m1 - 1) / 3);
    case RT_INTERVAL_MONTH: return (y2 * 12 + m2) - (y1 * 12 + m1);
    case RT_INTERVAL_WEEKDAY: return (second - first) / 7;
    case RT_INTERVAL_WEEK: return rt_week_index(second) - rt_week_index(first);
    case RT_INTERVAL_HOUR: return (second - first) * 24;
    case RT_INTERVAL_MINUTE: return (second - first) * 1440;
    case RT_INTERVAL_SECOND: return (second - first) * 86400;
    default: return second - first;
  }
}

i64 bestof_datepart(const char* interval, i64 date) {
  int kind = rt_interval(interval);
  i64 year, month, day, first_of_year;
  if (kind == RT_INTERVAL_NONE || !rt_serial_in_range(date)) return rt_date_error(RT_ERROR_ILLEGAL_CALL);
  rt_civil_from_serial(date, &year, &month, &day);
  first_of_year = rt_serial_from_civil(year, 1, 1);
  switch (kind) {
    case RT_INTERVAL_YEAR: return year;
    case RT_INTERVAL_QUARTER: return (month - 1) / 3 + 1;
    case RT_INTERVAL_MONTH: return month;
    case RT_INTERVAL_DAY_OF_YEAR: return date - first_of_year + 1;
    case RT_INTERVAL_DAY: return day;
    case RT_INTERVAL_WEEKDAY: return rt_weekday(date);
    case RT_INTERVAL_WEEK: return rt_week_index(date) - rt_week_index(first_of_year) + 1;
    default: return 0; /* a date has no time of day */
  }
}

/* The serial number of year, month and day; a month or day outside its
 * range moves into the neighbouring months (month 13 is January of the next
 * year, day 0 the last day of the month before). */
i64 bestof_dateserial(i64 year, i64 month, i64 day) {
  i64 total;
  if (year <= -RT_DATE_YEAR_LIMIT || year >= RT_DATE_YEAR_LIMIT || !rt_count_in_range(month) ||
      !rt_serial_in_range(day))
    return rt_date_error(RT_ERROR_ILLEGAL_CALL);
  total = year * 12 + (month - 1);
  return rt_serial_from_civil(rt_floor_div(total, 12), rt_floor_mod(total, 12) + 1, 1) + (day - 1);
}

double bestof_timeserial(i64 hour, i64 minute, i64 second) {
  if (!rt_count_in_range(hour) || !rt_count_in_range(minute) || !rt_count_in_range(second)) {
    bestof__rt_raise(RT_ERROR_ILLEGAL_CALL);
    return 0.0;
  }
  return (double)(hour * 3600 + minute * 60 + second) / 86400.0;
}

/* ---- Date and time texts ---- */

/* Reads up to `most` digits (at least one); returns the count read. */
static int rt_read_number(const char** cursor, int most, i64* value) {
  int n = 0;
  *value = 0;
  while (n < most && rt_is_date_digit(**cursor)) {
    *value = *value * 10 + (**cursor - '0');
    (*cursor)++;
    n++;
  }
  return n;
}

static int rt_is_date_separator(char c) { return c == '-' || c == '/' || c == '.'; }

static const char* rt_skip_blanks(const char* t) {
  while (*t == ' ' || *t == '\t') t++;
  return t;
}

/* A date "MM-DD-YYYY" or "YYYY-MM-DD" ('-', '/' or '.' between the
 * numbers); returns the text after it, or null. */
static const char* rt_read_date(const char* t, i64* serial) {
  i64 a, b, c, year, month, day;
  int first_digits = rt_read_number(&t, 4, &a);
  if (first_digits == 0 || !rt_is_date_separator(*t)) return 0;
  t++;
  if (rt_read_number(&t, 2, &b) == 0 || !rt_is_date_separator(*t)) return 0;
  t++;
  if (first_digits == 4) {
    if (rt_read_number(&t, 2, &c) == 0) return 0;
    year = a, month = b, day = c;
  } else {
    if (first_digits > 2 || rt_read_number(&t, 4, &c) != 4) return 0;
    month = a, day = b, year = c;
  }
  if (rt_is_date_digit(*t) || month < 1 || month > 12 || day < 1 || day > rt_days_in_month(year, month)) return 0;
  *serial = rt_serial_from_civil(year, month, day);
  return t;
}

/* A time "HH:MM" or "HH:MM:SS", with an optional AM or PM; returns the text
 * after it, or null. */
static const char* rt_read_time(const char* t, i64* seconds) {
  i64 hour, minute, second = 0;
  const char* after;
  if (rt_read_number(&t, 2, &hour) == 0 || *t != ':') return 0;
  t++;
  if (rt_read_number(&t, 2, &minute) != 2) return 0;
  if (*t == ':') {
    t++;
    if (rt_read_number(&t, 2, &second) != 2) return 0;
  }
  if (rt_is_date_digit(*t) || minute > 59 || second > 59) return 0;
  after = rt_skip_blanks(t);
  if ((after[0] == 'A' || after[0] == 'a' || after[0] == 'P' || after[0] == 'p') &&
      (after[1] == 'M' || after[1] == 'm')) {
    if (hour < 1 || hour > 12) return 0;
    if (hour == 12) hour = 0;
    if (after[0] == 'P' || after[0] == 'p') hour += 12;
    t = after + 2;
  } else if (hour > 23) {
    return 0;
  }
  *seconds = hour * 3600 + minute * 60 + second;
  return t;
}

/* DATEVALUE: a date text, optionally followed by a time of day. */
i64 bestof_datevalue(const char* text) {
  i64 serial, seconds;
  const char* t = rt_read_date(rt_skip_blanks(text ? text : ""), &serial);
  if (!t) return rt_date_error(RT_ERROR_TYPE_MISMATCH);
  t = rt_skip_blanks(t);
  if (*t && rt_is_date_digit(*t)) t = rt_read_time(t, &seconds);
  if (!t || *rt_skip_blanks(t)) return rt_date_error(RT_ERROR_TYPE_MISMATCH);
  return serial;
}

/* TIMEVALUE: a time text, optionally after a date. */
double bestof_timevalue(const char* text) {
  i64 serial, seconds;
  const char* t = rt_skip_blanks(text ? text : "");
  const char* after_date = rt_read_date(t, &serial);
  if (after_date) t = rt_skip_blanks(after_date);
  t = rt_read_time(t, &seconds);
  if (!t || *rt_skip_blanks(t)) {
    bestof__rt_raise(RT_ERROR_TYPE_MISMATCH);
    return 0.0;
  }
  return (double)seconds / 86400.0;
}

/* ---- Names ---- */

/* DAYNAME$ (0 Sunday .. 6 Saturday) and MONTHNAME$ (1 January .. 12
 * December) of a variable: a new string, empty outside the range. */
char* bestof_dayname(i64 index) { return bestof__rt_dup(date_rule_day_name(index)); }
char* bestof_monthname(i64 index) { return bestof__rt_dup(date_rule_month_name(index)); }

/* ---- The clock ---- */

/* TIMER: the seconds since midnight, local time, with their fraction to
 * the millisecond. */
double bestof_timer(void) {
  rt_system_time now;
  GetLocalTime(&now);
  return (double)((i64)now.hour * 3600 + (i64)now.minute * 60 + now.second) + now.milliseconds / 1000.0;
}

static char* rt_put_two(char* out, u16 value) {
  out[0] = (char)('0' + value / 10 % 10);
  out[1] = (char)('0' + value % 10);
  return out + 2;
}

/* NOW: the local date and time as "MM-DD-YYYY HH:MM:SS", in a buffer that
 * the next call overwrites. */
const char* bestof_now(void) {
  static char text[20];
  rt_system_time now;
  char* out = text;
  GetLocalTime(&now);
  out = rt_put_two(out, now.month);
  *out++ = '-';
  out = rt_put_two(out, now.day);
  *out++ = '-';
  out = rt_put_two(out, (u16)(now.year / 100));
  out = rt_put_two(out, (u16)(now.year % 100));
  *out++ = ' ';
  out = rt_put_two(out, now.hour);
  *out++ = ':';
  out = rt_put_two(out, now.minute);
  *out++ = ':';
  out = rt_put_two(out, now.second);
  *out = 0;
  return text;
}
