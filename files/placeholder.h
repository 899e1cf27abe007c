// The empty file a program makes at start-up to learn early that its output
// can be made there. It must not outlive a run that ends without putting
// content into it: every way out removes it, signals included, unless the
// run has kept it.
#pragma once

#include <string>

namespace files {

// An output made sure, before anything is read, to be one the run can
// write: a missing one is made as the placeholder; a folder, a file of
// another kind that is not writable, or a regular file that cannot be
// opened for writing is refused. Only a regular file is opened: the reader
// of a FIFO would take an open and close for the end of the output. 0, or
// the errno of the refusal.
int check_output(const std::string& path);

// Makes `path` as a new empty file (through a dangling link: the file it
// points to). 0, or the errno of the failure.
int make_placeholder(const std::string& path);

// The run has put its content there: the file stays.
void keep_placeholder();

// Removes the file made, when it is still that empty file (same device and
// inode, no byte). Async-signal-safe; harmless when repeated or when none
// was made.
void remove_placeholder();

} // namespace files
