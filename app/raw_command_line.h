#pragma once
// Linux hands a program its arguments already split; the scanner reads one raw line.
// This joins argv back into such a line.

#include <string>

// The arguments joined by single spaces; an argument that is empty or holds a space or
// a tab is written between double quotes. SplitCommandLine gives the arguments back,
// except those it cannot express, having no escape character: an argument that begins
// with a double quote, or one that holds a double quote together with a blank.
std::string BuildRawCommandLine(int argc, const char* const argv[]);
