#pragma once
// The record syntax of the language definition: a value is a comma-separated
// list of fields, each trimmed, empty fields dropped; a field may hold a list
// of ids written (4;5;7), the parentheses optional. Numbers are read with
// StringToLong (the leading decimal number, 0 when there is none).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lang {

std::vector<std::string> splitRecord(std::string_view value);

// The ids of an id-list field in the order written.
std::vector<int32_t> fieldIdList(std::string_view field);

}  // namespace lang
