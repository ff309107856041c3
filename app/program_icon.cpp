/*
 * Lists one tarsk-<size>.png path per icon size, from 16 up to 256.
 */
#include "app/program_icon.h"

std::vector<std::string> ProgramIconFiles(const std::string& folder) {
  std::vector<std::string> files;
  for (int size : {16, 32, 48, 64, 128, 256}) files.push_back(folder + "/tarsk-" + std::to_string(size) + ".png");
  return files;
}
