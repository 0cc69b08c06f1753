// Process entry of the korvex compiler.
#include "driver/compiler.h"

int main(int argc, char** argv) { return korvex::compiler_main(argc, argv); }
