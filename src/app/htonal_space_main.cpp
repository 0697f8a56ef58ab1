/*
 * Runs htonal-space by handing its arguments, the loaded space configuration and the standard
 * streams to RunSpaceTool.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/space_tool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  int code = htonal::RunSpaceTool(args, htonal::LoadSpaceConfig(), std::cin, std::cout, std::cerr);
  std::cout.flush();
  return code;
}
