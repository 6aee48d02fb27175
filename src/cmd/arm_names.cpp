/*
 * Looks up display names in two fixed tables by linear search: processor implementer codes give
 * maker names, and device-tree vendor prefixes give board-maker names. An unknown code gives an
 * empty view, while an unknown prefix is returned as given, so the report always has some board
 * maker to show.
 */
#include "cmd/arm_names.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace quorvel::cmd {
namespace {

// The implementer codes the architecture assigns, each with the short name its maker
// goes by, as "GenuineIntel" stands in an x86 line.
constexpr std::pair<unsigned, std::string_view> kImplementers[] = {
    {0x41, "ARM"},       {0x42, "Broadcom"},  {0x43, "Cavium"},   {0x44, "DEC"},
    {0x46, "Fujitsu"},   {0x48, "HiSilicon"}, {0x49, "Infineon"}, {0x4d, "Freescale"},
    {0x4e, "NVIDIA"},    {0x50, "APM"},       {0x51, "Qualcomm"}, {0x53, "Samsung"},
    {0x56, "Marvell"},   {0x61, "Apple"},     {0x66, "Faraday"},  {0x69, "Intel"},
    {0x6d, "Microsoft"}, {0x70, "Phytium"},   {0xc0, "Ampere"},
};

// Device-tree vendor prefixes of boards and machines people run Linux on.
constexpr std::pair<std::string_view, std::string_view> kBoardMakers[] = {
    {"allwinner", "Allwinner"},
    {"amlogic", "Amlogic"},
    {"apple", "Apple"},
    {"asus", "ASUS"},
    {"beagle", "BeagleBoard.org"},
    {"brcm", "Broadcom"},
    {"friendlyarm", "FriendlyElec"},
    {"google", "Google"},
    {"hardkernel", "Hardkernel"},
    {"khadas", "Khadas"},
    {"lenovo", "Lenovo"},
    {"libretech", "Libre Computer"},
    {"mediatek", "MediaTek"},
    {"microsoft", "Microsoft"},
    {"nvidia", "NVIDIA"},
    {"pine64", "Pine64"},
    {"qcom", "Qualcomm"},
    {"radxa", "Radxa"},
    {"raspberrypi", "Raspberry Pi"},
    {"rockchip", "Rockchip"},
    {"samsung", "Samsung"},
    {"solidrun", "SolidRun"},
    {"ti", "Texas Instruments"},
    {"xunlong", "Xunlong"},
};

}  // namespace

// The first entry with an equal code wins; the view points at a string literal, so it stays valid
// after the call.
std::string_view ArmImplementerName(unsigned code) {
  const auto it = std::find_if(std::begin(kImplementers), std::end(kImplementers),
                               [code](const auto& entry) { return entry.first == code; });
  return it == std::end(kImplementers) ? std::string_view() : it->second;
}

std::string_view BoardMakerName(std::string_view vendor_prefix) {
  const auto it =
      std::find_if(std::begin(kBoardMakers), std::end(kBoardMakers),
                   [vendor_prefix](const auto& entry) { return entry.first == vendor_prefix; });
  // An unknown prefix comes back unchanged, so that result points into the caller's own string and
  // lives only as long as it does.
  return it == std::end(kBoardMakers) ? vendor_prefix : it->second;
}

}  // namespace quorvel::cmd
