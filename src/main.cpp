#include "host/startup.hpp"

// The process entry: command-line arguments are not read.
int main() {
  host::run();
  return 0;
}
