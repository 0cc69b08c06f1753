/* The mathematical functions the C run-time DLL provides. */
#ifndef KORVEX_MATH_H
#define KORVEX_MATH_H
double floor(double x);
double log(double x);
double exp(double x);
double pow(double x, double y);
#endif
