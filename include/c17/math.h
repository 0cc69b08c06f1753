/* The mathematical functions the C run-time DLL provides. */
#ifndef _KORVEX_MATH_H
#define _KORVEX_MATH_H
double floor(double _X);
double log(double _X);
double exp(double _X);
double pow(double _X, double _Y);
#endif
