// main() of kelvo::host_gtest_main: GoogleTest with the kit's leak listener.

#include "kelvo_host/gtest.h"

int main(int argc, char** argv) { return kelvo::test::runAllTests(argc, argv); }
