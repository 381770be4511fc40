#pragma once
// Progress captions: the add-on passes a text with up to two "%ld" that the
// host fills with the current step and the total. The text comes from the
// add-on, so it is never handed to the C library as a format.

#include <string>

namespace xgo {

// Replaces the first two integer conversions (%d, %ld, %i, %li, %u, %lu, with
// optional flags '-', '0', '+', ' ' and a width up to 3 digits) by current,
// then total. "%%" gives "%". Any other '%' sequence, and conversions beyond
// the second, are copied as they are.
std::string formatProgressText(const std::string& text, long current, long total);
std::wstring formatProgressText(const std::wstring& text, long current, long total);

}  // namespace xgo
