#pragma once

namespace zu {

// Builds the application and runs it until it ends; returns the process's exit status.
int run(int argc, char** argv);

}  // namespace zu
