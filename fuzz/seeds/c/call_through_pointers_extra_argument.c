/* Repeated dereferences still yield f; the inner call's value becomes an argument. */
int f(int x) { return x; }
int (*fp)(int) = f;
int main(void) { return (**fp)(50, (***fp)(5)); }
