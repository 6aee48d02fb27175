// The program's version, which the build takes from project() in CMakeLists.txt, and the
// placeholder that stands for it in the pictures and fixtures the tests compare with, so
// that a new version changes no test file.  The placeholder is the one texts/texts.txt
// uses: a picture's row reads as the text that makes it.  It stands for the version alone,
// not for a width: where the program pads after the version, the picture keeps that
// padding, and the row the program shows is the picture's once the version is put in.
#pragma once

#include <string>
#include <string_view>

namespace testing_support {

inline constexpr std::string_view kVersion = QUORVEL_VERSION;
inline constexpr std::string_view kVersionPlaceholder = "@QUORVEL_VERSION@";

// `text` with every placeholder replaced by the version.
std::string WithVersion(std::string text);

// `text` with every "v" followed by the version replaced by "v" and the placeholder: the
// form a picture is stored in (the program writes its version as "v1.2" on its screens).
// WithVersion turns it back into `text`.
std::string WithVersionPlaceholder(std::string text);

}  // namespace testing_support
