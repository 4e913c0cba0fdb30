#pragma once

#include <QByteArray>

struct sqlite3;

// The Big5 (with the Hong Kong additions) bytes of one character; empty when Big5 lacks it.
QByteArray big5Character(char32_t character);

// Compares UTF-8 texts by their Big5 bytes (the shop's text order), ties broken by their UTF-8 bytes.
// The common beginning of both texts is passed over bytewise, and texts that differ first in an
// ASCII character (or where one ends) are ordered by that byte: only a difference in other
// characters looks up their Big5 bytes.
int big5Compare(const char* a, int lengthA, const char* b, int lengthB);
// The same order, found by looking up the Big5 bytes of every character from the start.
int big5CompareByCharacter(const char* a, int lengthA, const char* b, int lengthB);

// Makes that order the collation "BIG5" of a database connection; SQLite's result code.
int registerBig5Collation(sqlite3* db);
