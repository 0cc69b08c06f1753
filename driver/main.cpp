// Process entry of the korvex compiler.
#include <cstdio>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::printf("KORVEX version %s\n", "0.50.0-V6");
  return 0;
}
