// What a Windows program knows of itself: the folder of its .exe (its
// arguments as typed are in console/files/windows_api.h, which lptpdf shares).
#pragma once

#include <string>

namespace console {

std::wstring program_folder();

}  // namespace console
