// The inputs of the parse benchmark: (a) a configuration document of about 1 KB like the
// ones rizuda reads, (b) a generated document of about 50 MB.
#pragma once

#include <cstddef>
#include <string>

// (a): the same bytes on every call.
const std::string& ConfigDocument();

// (b): elements nested 3 to 5 deep with 1 to 3 attributes each, short texts with entity and
// character references, comments, CDATA sections and indentation between elements.
// Deterministic for a given size, built once per process.
const std::string& LargeDocument();
std::string MakeLargeDocument(std::size_t nTargetBytes);
