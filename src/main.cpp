#include "run.hpp"

int main(int argc, char** argv) { return zu::run(argc, argv); }
