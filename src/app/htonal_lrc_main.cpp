/*
 * Runs htonal-lrc: the arguments after the program name go to RunLrcTool, and its code is
 * returned.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/lrc_tool.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv + 1, argv + argc);
  int code = htonal::RunLrcTool(args, std::cout, std::cerr);
  std::cout.flush();
  return code;
}
