#pragma once
// The built-in message table in its stored form: a packed little-endian block
// (entry count, then per entry the identifier, level, counted title and
// counted text). The manager points into these bytes, so they are static.
#include <span>

std::span<const unsigned char> BuiltInMessageTable();
