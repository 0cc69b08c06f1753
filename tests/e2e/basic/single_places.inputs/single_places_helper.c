/* Routines that single_places.bas declares without LIB: a BYREF SINGLE
   parameter is the address of a 4-byte float. */
void c_twice_single(float *x) { *x = *x * 2; }
long long c_single_bits(const float *x) { return *(const unsigned int *)x; }
