// What a Windows program knows of itself: the folder of its .exe and its
// arguments as typed, in UTF-16 (the C runtime's own are narrowed to the ANSI
// code page, which may not hold a name typed).
#pragma once

#include <string>
#include <vector>

namespace console {

std::wstring program_folder();
// The program's name first, as in argv.
std::vector<std::wstring> typed_arguments();

}  // namespace console
