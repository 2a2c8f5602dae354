#pragma once
// The tests' folders of their own: the game's TempFolder.
#include "platform/store/temp_folder.h"

namespace korvalin::test {

using korvalin::TempFolder;

}  // namespace korvalin::test
