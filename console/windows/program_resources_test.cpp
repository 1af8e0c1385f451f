// The .exe files as Explorer shows them: each program, lptpdf and
// satkit-start, carries the suite's icon, its version for the Details tab and
// a manifest that declares the UTF-8 code page and long paths. The programs are those
// of the same build, in bin/ beside tests/.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which they need.
#include <shellapi.h>
#include <winver.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/files/windows_api.h"
#include "console/windows/this_program.h"

namespace console {
namespace {

std::wstring bin_folder() {
  const std::wstring tests = program_folder();
  return tests.substr(0, tests.find_last_of(L'\\')) + L"\\bin";
}

std::vector<std::wstring> executables() {
  std::vector<std::wstring> names;
  std::istringstream programs(SUITE_PROGRAMS);
  for (std::string program; programs >> program;) names.push_back(widened(program));
  names.push_back(L"lptpdf");
  names.push_back(L"satkit-start");
  return names;
}

// A value of the version's strings, in English as the resource gives them.
std::wstring version_value(const std::wstring& exe, const std::wstring& name) {
  DWORD unused = 0;
  std::vector<char> version(::GetFileVersionInfoSizeW(exe.c_str(), &unused));
  if (version.empty() ||
      !::GetFileVersionInfoW(exe.c_str(), 0, static_cast<DWORD>(version.size()), version.data()))
    return L"<no version>";
  void* value = nullptr;
  UINT length = 0;
  const std::wstring key = L"\\StringFileInfo\\040904B0\\" + name;
  if (!::VerQueryValueW(version.data(), key.c_str(), &value, &length) || length == 0)
    return L"<no " + name + L">";
  return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

std::string manifest_of(const std::wstring& exe) {
  const HMODULE module = ::LoadLibraryExW(
      exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module) return "<not loaded>";
  std::string text = "<no manifest>";  // RT_MANIFEST, 24
  if (const HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
    const char* bytes = static_cast<const char*>(::LockResource(::LoadResource(module, found)));
    text.assign(bytes, ::SizeofResource(module, found));
  }
  ::FreeLibrary(module);
  return text;
}

TEST(ProgramResources, EachExeHasItsVersionIconAndManifest) {
  for (const std::wstring& name : executables()) {
    SCOPED_TRACE(narrowed(name));
    const std::wstring exe = bin_folder() + L"\\" + name + L".exe";
    EXPECT_EQ(version_value(exe, L"ProductName"), L"satkit");
    EXPECT_EQ(version_value(exe, L"CompanyName"), L"The satkit authors");
    EXPECT_EQ(version_value(exe, L"OriginalFilename"), name + L".exe");
    EXPECT_EQ(version_value(exe, L"FileVersion"), version_value(exe, L"ProductVersion"));
    EXPECT_GE(::ExtractIconExW(exe.c_str(), -1, nullptr, nullptr, 0), 1u);
    const std::string manifest = manifest_of(exe);
    EXPECT_NE(manifest.find(">UTF-8</activeCodePage>"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find(">true</longPathAware>"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos) << manifest;
  }
}

}  // namespace
}  // namespace console
