#pragma once
// A data folder like the build's for one test: every entry linked to the built
// data, but for the one file the test puts there itself (broken bytes, a FIFO); and
// what the built data holds.
#include <string>
#include <vector>

namespace sh::test {

// tempPath(name), a copy of the built data by links, without `rel` ("sound/tap.wav"):
// the folder that holds it is made anew, its other files linked one by one.
std::string dataFolderWithout(const std::string& name, const std::string& rel);
// The same, with `bytes` as the file `rel`.
std::string dataFolderWith(const std::string& name, const std::string& rel, const std::string& bytes);

// The built data's file `rel`, whole.
std::string builtDataFile(const std::string& rel);

// The names of the scenes the build ships, in name order.
std::vector<std::string> shippedSceneNames();

}  // namespace sh::test
