#pragma once

#include <string>

// A file that takes another's place is written beside it under a temporary name, flushed to disk
// and renamed over it only when complete: a failure or a crash keeps the old file. The program's
// files in the data folder and the backup folders are readable and writable by their owner only.

// Creates a new empty file with mode 0600 in the folder of `target`, named "." + the target's
// file name + ".tmp-" + six random characters, and sets `path` to it. Its open descriptor, or -1
// when it cannot be made.
int createTemporaryFileFor(const std::string& target, std::string& path);
// Flushes an open file's bytes to disk.
bool syncFile(int fd);
// Makes the entries of the folder holding `path` durable (a rename or a new file in it).
bool syncFolderOf(const std::string& path);
// Renames `temporary` over `target` and makes the rename durable. The temporary file's bytes must
// be on disk already.
bool replaceFile(const std::string& temporary, const std::string& target);

// True for a file name of the program's temporary files in the data folder of database `dbName`:
// one made by createTemporaryFileFor, the snapshot and restore copies of older versions, and
// SQLite's side files of any of them.
bool isLeftoverTemporaryName(const std::string& fileName, const std::string& dbName);
// Removes the files of `folder` whose names isLeftoverTemporaryName accepts.
void removeLeftoverTemporaryFiles(const std::string& folder, const std::string& dbName);
