#include "convert/converters.h"

// Placeholder bodies until the converters land.
namespace tis {
std::string ToTIS(std::string_view keymapped, ConversionObserver&, bool& unconvertible) {
  unconvertible = false;
  return std::string(keymapped);
}
std::string FromTIS(std::string_view tis620, ConversionObserver&, bool& unconvertible) {
  unconvertible = false;
  return std::string(tis620);
}
std::string FoldClipboard(std::string_view text, ConversionObserver&) { return std::string(text); }
std::string ProgressCaption(std::string_view label, std::size_t i, std::size_t n) {
  return std::string(label) + " " + std::to_string(100 * i / n) + "%";
}
}  // namespace tis
