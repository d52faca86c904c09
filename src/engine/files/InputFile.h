#pragma once
// InputFile: the one check for every file the game is given to read (the level table, a
// scenario script, a remote settings file, ...), made before anything is read from it, so a
// folder, a named pipe with no writer, a device that never ends or a file far too large is
// refused at once instead of hanging or filling memory.
//
// Implements: the kind of the path (missing, folder, FIFO, device, socket, other), whether it
// can be read, and a size limit; a read that makes the same checks on the opened file.
// Leaves out: following what the file names (includes, links inside a document).

#include <cstdint>
#include <string>

namespace td {

// "" when `path` is a regular file that can be read and holds at most `maxBytes`; else what is
// wrong with it, as the end of a sentence that starts with the path ("is a folder").
std::string CheckInputFile(const std::string& path, std::uintmax_t maxBytes);

// The whole file into `text` under the same checks, made on the opened file (so a file swapped
// for a pipe in between is still refused). False with `fault` as CheckInputFile words it.
bool ReadInputFile(const std::string& path, std::uintmax_t maxBytes, std::string& text, std::string& fault);

// "" for a regular file's st_mode; else what it is instead ("is a device, not a file").
std::string KindFault(unsigned mode);

// "64 KiB", "4 MiB": a limit as the fault lines show it.
std::string DescribeBytes(std::uintmax_t bytes);

}  // namespace td
