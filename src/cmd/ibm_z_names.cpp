#include "cmd/ibm_z_names.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace quorvel::cmd {
namespace {

// The machine types of the IBM Z generations a 64-bit Linux runs on, each with the name
// IBM sells it under.
constexpr std::pair<std::string_view, std::string_view> kModels[] = {
    {"2064", "z900"},  {"2066", "z800"},    {"2084", "z990"},   {"2086", "z890"},
    {"2094", "z9 EC"}, {"2096", "z9 BC"},   {"2097", "z10 EC"}, {"2098", "z10 BC"},
    {"2817", "z196"},  {"2818", "z114"},    {"2827", "zEC12"},  {"2828", "zBC12"},
    {"2964", "z13"},   {"2965", "z13s"},    {"3906", "z14"},    {"3907", "z14 ZR1"},
    {"8561", "z15"},   {"8562", "z15 T02"}, {"3931", "z16"},    {"3932", "z16 A02"},
    {"9175", "z17"},
};

}  // namespace

std::string_view IbmZModelName(std::string_view machine_type) {
  const auto it =
      std::find_if(std::begin(kModels), std::end(kModels),
                   [machine_type](const auto& entry) { return entry.first == machine_type; });
  return it == std::end(kModels) ? std::string_view() : it->second;
}

}  // namespace quorvel::cmd
