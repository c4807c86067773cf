// LUT files: the 4096 table bytes in table order, nothing else.
#pragma once

#include <QString>

// Saves the table by the rule of the output's kind (userfile.h): a regular
// file is replaced only once every byte is on disk, so a failed save never
// destroys an existing good table file. False with the reason on any
// failure, including an empty name.
bool writeLutFile(const QString& fileName, const unsigned char* lut, bool waitForReader, QString* why);

// Reads a regular file of exactly 4096 bytes into the table. Any other size
// and anything that is not a readable regular file are refused with the
// reason ("has 4,095 bytes, a table has 4,096") and leave the table as it
// was: the file is read whole before the table changes. Every byte is
// stored as it is, also values 8..255 (the camera and older files may hold
// them).
bool readLutFile(const QString& fileName, unsigned char* lut, QString* why);

// How many entries hold a value that is no colour class (8..255).
int entriesWithoutClass(const unsigned char* lut);
