// The shortest text of a real that reads back as the same value, laid out
// as a list-directed write shows it: plain digits, or an exponent where that
// is shorter (1e+07, 1e-05). Made from the C library's correctly rounded
// conversions alone, so that every C++ library writes the same bytes.
#pragma once

#include <string>

namespace format {

std::string shortest_real_text(float value);

}  // namespace format
