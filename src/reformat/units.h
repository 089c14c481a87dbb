// The numbers of the units that a run connects to its files.
#pragma once

namespace reformat {

inline constexpr int k_column_unit = 18;
inline constexpr int k_input_unit = 19;
inline constexpr int k_bar_unit = 20;
inline constexpr int k_common_unit = 21;
inline constexpr int k_csv_unit = 22;

}  // namespace reformat
