/* Math of the BASIC run time: ABS and SGN of variables, ATN2, HYPOT, SINH,
 * COSH, TANH, LOG, LOG10, LOG2, EXP2, EXP10, FRAC and the ISNAN .. ISZERO
 * tests. The exponential and the logarithm are computed here in
 * double arithmetic (reduction by ln 2 and a minimax polynomial, within an
 * ulp or two); the square root and the arc tangent come from the generated
 * run-time routines. */
#include "rt_common.h"

#define RT_ERROR_ILLEGAL_CALL 5

double bestof_sqr(double x);
double bestof_atn(double x);

static const double rt_ln2_hi = 6.93147180369123816490e-01;  /* the top bits of ln 2 */
static const double rt_ln2_lo = 1.90821492927058770002e-10;  /* ln 2 - rt_ln2_hi */
static const double rt_inv_ln2 = 1.44269504088896338700e+00; /* 1 / ln 2 */
static const double rt_pi = 3.14159265358979311600e+00;
static const double rt_pi_lo = 1.22464679914735317720e-16; /* pi - rt_pi */
static const double rt_pi_half = 1.57079632679489655800e+00;
static const double rt_pi_half_lo = 6.12323399573676588610e-17;

static const double rt_log10_2_hi = 3.01029995663611771306e-01; /* the top bits of log10(2) */
static const double rt_log10_2_lo = 3.69423907715893078616e-13; /* log10(2) - rt_log10_2_hi */

static double rt_infinity(void) { return number_rule_double_of(RT_EXPONENT_MASK); }
static double rt_nan(void) { return number_rule_double_of(0x7FF8000000000000ull); }

/* The logarithms where they are not a finite number: a NaN stays, a
 * negative x gives a NaN, 0 minus infinity, infinity itself. Returns 0 for
 * every other x. */
static int rt_log_edge(double x, double* result) {
  if (number_rule_is_nan(x)) *result = x;
  else if (x < 0) *result = rt_nan();
  else if (x == 0) *result = -rt_infinity();
  else if (number_rule_exponent_field(x) == 0x7FF) *result = x;
  else return 0;
  return 1;
}

/* The nearest integer to x (ties away from zero), for |x| < 2^31. */
static int rt_nearest_int(double x) { return (int)(x < 0 ? x - 0.5 : x + 0.5); }

/* e^x: x = k ln2 + r with |r| <= ln2/2, e^r from a rational form of a
 * minimax polynomial, then scaled by 2^k. */
static double rt_exp(double x) {
  static const double p1 = 1.66666666666666019037e-01, p2 = -2.77777777770155933842e-03,
                      p3 = 6.61375632143793436117e-05, p4 = -1.65339022054652515390e-06,
                      p5 = 4.13813679705723846039e-08;
  double hi, lo, r, t, c, y;
  int k;
  if (number_rule_is_nan(x)) return x;
  if (x > 709.782712893383973096) return rt_infinity();
  if (x < -745.13321910194110842) return 0.0;
  if (x > -3.7252902984e-09 && x < 3.7252902984e-09) return 1.0 + x;
  k = rt_nearest_int(x * rt_inv_ln2);
  hi = x - k * rt_ln2_hi;
  lo = k * rt_ln2_lo;
  r = hi - lo;
  t = r * r;
  c = r - t * (p1 + t * (p2 + t * (p3 + t * (p4 + t * p5))));
  y = 1.0 - ((lo - (r * c) / (2.0 - c)) - hi);
  return rt_scale(y, k);
}

/* ln x for x > 0 normal or subnormal: x = m 2^k with m near 1, and
 * ln m = 2s + s R(s^2) for s = (m - 1) / (m + 1). */
static double rt_log(double x) {
  static const double lg1 = 6.666666666666735130e-01, lg2 = 3.999999999940941908e-01,
                      lg3 = 2.857142874366239149e-01, lg4 = 2.222219843214978396e-01,
                      lg5 = 1.818357216161805012e-01, lg6 = 1.531383769920937332e-01,
                      lg7 = 1.479819860511658591e-01;
  u64 bits = number_rule_bits_of(x);
  i32 hx = (i32)(bits >> 32);
  int k = 0;
  i32 i, j;
  double f, s, z, w, t1, t2, r, dk, hfsq;
  double edge;
  if (rt_log_edge(x, &edge)) return edge;
  if (number_rule_exponent_field(x) == 0) { /* subnormal: scale up by 2^54 */
    x *= 18014398509481984.0;
    k = -54;
    bits = number_rule_bits_of(x);
    hx = (i32)(bits >> 32);
  }
  k += (hx >> 20) - 1023;
  hx &= 0x000FFFFF;
  i = (hx + 0x95F64) & 0x100000;
  /* m in [sqrt(2)/2, sqrt(2)): the exponent of x or of x/2 */
  x = number_rule_double_of(((u64)(u32)(hx | (i ^ 0x3FF00000)) << 32) | (bits & 0xFFFFFFFFull));
  k += i >> 20;
  f = x - 1.0;
  dk = (double)k;
  if ((0x000FFFFF & (2 + hx)) < 3) { /* |f| < 2^-20 */
    if (f == 0.0) return dk * rt_ln2_hi + dk * rt_ln2_lo;
    r = f * f * (0.5 - 0.33333333333333333 * f);
    return dk * rt_ln2_hi - ((r - dk * rt_ln2_lo) - f);
  }
  s = f / (2.0 + f);
  z = s * s;
  i = hx - 0x6147A;
  w = z * z;
  j = 0x6B851 - hx;
  t1 = w * (lg2 + w * (lg4 + w * lg6));
  t2 = z * (lg1 + w * (lg3 + w * (lg5 + w * lg7)));
  i |= j;
  r = t2 + t1;
  if (i > 0) {
    hfsq = 0.5 * f * f;
    return dk * rt_ln2_hi - ((hfsq - (s * (hfsq + r) + dk * rt_ln2_lo)) - f);
  }
  return dk * rt_ln2_hi - ((s * (f - r) - dk * rt_ln2_lo) - f);
}

/* The logarithm of a negative number or of zero does not exist: LOG, LOG10
 * and LOG2 of one raise 5 "Illegal function call" and give 0 (true when
 * they do). A NaN is none of these and stays NaN. */
static int rt_log_refused(double x) {
  if (!(x <= 0)) return 0;
  bestof__rt_raise(RT_ERROR_ILLEGAL_CALL);
  return 1;
}

/* LOG: ln x. This replaces the generated routine, which gives 0 or minus
 * infinity without a word. */
double bestof_log(double x) {
  if (rt_log_refused(x)) return 0.0;
  return rt_log(x);
}

/* x = m 2^k with m in [1, 2) for finite x > 0 (subnormals included). */
static double rt_split_exponent(double x, int* k) {
  int extra = 0;
  u64 bits;
  if (number_rule_exponent_field(x) == 0) {
    x *= 18014398509481984.0; /* 2^54 */
    extra = -54;
  }
  bits = number_rule_bits_of(x);
  *k = (int)((bits >> 52) & 0x7FF) - 1023 + extra;
  return number_rule_double_of((bits & RT_FRACTION_MASK) | 0x3FF0000000000000ull);
}

/* log10 x = k log10(2) + ln(m) / ln(10), with log10(2) in two parts, so
 * that the powers of ten give their exponent exactly. */
double bestof_log10(double x) {
  static const double inv_ln10 = 4.34294481903251816668e-01;
  double m, edge;
  int k;
  if (rt_log_refused(x)) return 0.0;
  if (rt_log_edge(x, &edge)) return edge;
  m = rt_split_exponent(x, &k);
  return k * rt_log10_2_lo + inv_ln10 * rt_log(m) + k * rt_log10_2_hi;
}

/* log2 x = k + ln(m) / ln(2): exact for the powers of two. */
double bestof_log2(double x) {
  double m, edge;
  int k;
  if (rt_log_refused(x)) return 0.0;
  if (rt_log_edge(x, &edge)) return edge;
  m = rt_split_exponent(x, &k);
  return (double)k + rt_log(m) * rt_inv_ln2;
}

/* 2^x = 2^n 2^f with n the nearest integer and |f| <= 1/2: exact for whole
 * x. */
double bestof_exp2(double x) {
  double n, f;
  if (number_rule_is_nan(x)) return x;
  if (x > 1024.0) return rt_infinity();
  if (x < -1075.0) return 0.0;
  n = number_rule_trunc(x < 0 ? x - 0.5 : x + 0.5);
  f = x - n;
  if (f == 0.0) return rt_scale(1.0, (int)n);
  return rt_scale(rt_exp(f * rt_ln2_hi + f * rt_ln2_lo), (int)n);
}

/* 10^x: exact for the whole x from -22 to 22; else 10^x = 2^k 10^r with
 * r = x - k log10(2) small, and 10^r = e^(r ln 10). */
double bestof_exp10(double x) {
  static const double log2_10 = 3.32192809488736218171e+00;
  static const double ln10 = 2.30258509299404568402e+00;
  double r, power = 1.0;
  int k, i;
  if (number_rule_is_nan(x)) return x;
  if (x > 309.0) return rt_infinity();
  if (x < -324.0) return 0.0;
  if (x == number_rule_trunc(x) && x >= -22.0 && x <= 22.0) {
    int n = (int)(x < 0 ? -x : x);
    for (i = 0; i < n; i++) power *= 10.0; /* exact up to 10^22 */
    return x < 0 ? 1.0 / power : power;
  }
  k = rt_nearest_int(x * log2_10);
  r = (x - k * rt_log10_2_hi) - k * rt_log10_2_lo;
  return rt_scale(rt_exp(r * ln10), k);
}

/* sinh x = x + x^3/3! + ... for |x| < 1, summed from the smallest term. */
static double rt_sinh_series(double x) {
  double z = x * x, sum = 1.0;
  int k;
  for (k = 21; k >= 3; k -= 2) sum = 1.0 + z / ((double)k * (double)(k - 1)) * sum;
  return x * sum;
}

double bestof_sinh(double x) {
  double a = x < 0 ? -x : x, t, result;
  if (number_rule_is_nan(x)) return x;
  if (a < 1.0) return rt_sinh_series(x);
  if (a < 22.0) {
    t = rt_exp(a);
    result = 0.5 * (t - 1.0 / t);
  } else {
    t = rt_exp(0.5 * a); /* e^a / 2 without overflowing before the end */
    result = (0.5 * t) * t;
  }
  return x < 0 ? -result : result;
}

double bestof_cosh(double x) {
  double a = x < 0 ? -x : x, t;
  if (number_rule_is_nan(x)) return x;
  if (a < 22.0) {
    t = rt_exp(a);
    return 0.5 * (t + 1.0 / t);
  }
  t = rt_exp(0.5 * a);
  return (0.5 * t) * t;
}

double bestof_tanh(double x) {
  double a = x < 0 ? -x : x, result;
  if (number_rule_is_nan(x)) return x;
  if (a < 1.0) {
    double s = rt_sinh_series(a);
    result = s / bestof_sqr(1.0 + s * s); /* cosh = sqrt(1 + sinh^2) */
  } else if (a < 22.0) {
    result = 1.0 - 2.0 / (rt_exp(2.0 * a) + 1.0);
  } else {
    result = 1.0;
  }
  return x < 0 ? -result : result;
}

/* sqrt(x^2 + y^2) without overflow in the middle: the larger side times
 * sqrt(1 + r^2) for the ratio r <= 1. */
double bestof_hypot(double x, double y) {
  double a = x < 0 ? -x : x, b = y < 0 ? -y : y, r;
  if (number_rule_exponent_field(a) == 0x7FF && !number_rule_is_nan(a)) return a;
  if (number_rule_exponent_field(b) == 0x7FF && !number_rule_is_nan(b)) return b;
  if (number_rule_is_nan(a) || number_rule_is_nan(b)) return rt_nan();
  if (a < b) {
    r = a;
    a = b;
    b = r;
  }
  if (a == 0.0) return 0.0;
  r = b / a;
  return a * bestof_sqr(1.0 + r * r);
}

/* The angle of the point (x, y), in [-pi, pi], with the signed zeros and
 * infinities of IEEE arithmetic. */
double bestof_atan2(double y, double x) {
  int y_negative = (number_rule_bits_of(y) & RT_SIGN_BIT) != 0;
  int x_negative = (number_rule_bits_of(x) & RT_SIGN_BIT) != 0;
  int x_infinite = number_rule_exponent_field(x) == 0x7FF, y_infinite = number_rule_exponent_field(y) == 0x7FF;
  double ax = x < 0 ? -x : x, ay = y < 0 ? -y : y, angle;
  if (number_rule_is_nan(x) || number_rule_is_nan(y)) return rt_nan();
  if (y == 0.0) {
    if (x_negative) return y_negative ? -(rt_pi + rt_pi_lo) : rt_pi + rt_pi_lo;
    return y; /* +0 or -0 */
  }
  if (x_infinite && y_infinite) angle = x_negative ? 2.35619449019234492885 : 0.78539816339744830962;
  else if (x_infinite) angle = x_negative ? rt_pi + rt_pi_lo : 0.0;
  else if (y_infinite || x == 0.0) angle = rt_pi_half + rt_pi_half_lo;
  else {
    /* the angle in the first quadrant, then mirrored for a negative x */
    if (ay > ax) angle = (rt_pi_half - bestof_atn(ax / ay)) + rt_pi_half_lo;
    else angle = bestof_atn(ay / ax);
    if (x_negative) angle = (rt_pi - angle) + rt_pi_lo;
  }
  return y_negative ? -angle : angle;
}

/* ABS and SGN as the compiler folds them: the lowest i64 keeps its value,
 * -0.0 stays -0.0, and the sign of a NaN is 0. */
i64 bestof_abs(i64 value) { return number_rule_abs(value); }
double bestof_abs_double(double value) { return number_rule_abs_float(value); }
i64 bestof_sgn(i64 value) { return (value > 0) - (value < 0); }
i64 bestof_sgn_double(double value) { return number_rule_sgn_float(value); }

double bestof_frac(double x) { return number_rule_frac(x); }

i64 bestof_isnan(double x) { return number_rule_is_nan(x); }
i64 bestof_isfinite(double x) { return number_rule_exponent_field(x) != 0x7FF; }
i64 bestof_isinfinite(double x) { return number_rule_exponent_field(x) == 0x7FF && (number_rule_bits_of(x) & RT_FRACTION_MASK) == 0; }
i64 bestof_isnormal(double x) { return number_rule_exponent_field(x) != 0 && number_rule_exponent_field(x) != 0x7FF; }
i64 bestof_issubnormal(double x) { return number_rule_exponent_field(x) == 0 && (number_rule_bits_of(x) & RT_FRACTION_MASK) != 0; }
i64 bestof_iszero(double x) { return x == 0.0; }
