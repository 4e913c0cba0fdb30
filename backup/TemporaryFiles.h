#pragma once

#include <string>

// A file that takes another's place is written beside it under a temporary name, flushed to disk
// and renamed over it only when complete: a failure or a crash keeps the old file. The program's
// files in the data folder and the backup folders are readable and writable by their owner only.

// Creates a new empty file with mode 0600 in the folder of `target`, named ".orvalis-tmp-" + the
// target's file name + "." + six random characters, and sets `path` to it. Its open descriptor,
// which holds a lock on the file that marks it as in use until it is closed; -1 when the file
// cannot be made.
int createTemporaryFileFor(const std::string& target, std::string& path);
// Flushes an open file's bytes to disk.
bool syncFile(int fd);
// Makes the entries of the folder holding `path` durable (a rename or a new file in it).
bool syncFolderOf(const std::string& path);
// Renames `temporary` over `target` and makes the rename durable. The temporary file's bytes must
// be on disk already.
bool replaceFile(const std::string& temporary, const std::string& target);

// True for the name of a file made by createTemporaryFileFor, or of SQLite's side file of one.
bool isLeftoverTemporaryName(const std::string& fileName);
// Removes the files of `folder` whose names isLeftoverTemporaryName accepts and that no running
// program holds: what a crash or a kill left behind.
void removeLeftoverTemporaryFiles(const std::string& folder);
