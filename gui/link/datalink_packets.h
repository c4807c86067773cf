// Command packets and buffers shared by the link variants (internal to the
// link folder).
#pragma once

#include "datalink.h"

#include <initializer_list>

// Every reply buffer handed to transfer holds replyLength + REPLY_SLACK
// bytes.  The short-command transfer stores its data from offset 5 (offset 0
// for one-byte replies) and accepts up to six bytes beyond those it awaits,
// so it can store up to replyLength + 7 bytes (replyLength 6: 5 + 2 + 6).
const int REPLY_SLACK = 7;

// Reply offset where a status packet carries its first data byte.
const int REPLY_DATA = 5;

// Builds a camera command packet into out: LEAD_BYTE first when lead is
// set, then FF FF 64 length instruction parameters checksum.  Returns its
// length (at most 1 + 6 + paramCount).
int makePacket(unsigned char* out, bool lead, unsigned char instruction, int paramCount = 0, unsigned char p1 = 0,
               unsigned char p2 = 0);

// Decodes the camera's 16 bytes of one region into a record.
void storeRegion(RegionRecord* record, const unsigned char* data);

// Stores a banded image (40 bands of four columns, each band row by row)
// into the column-major frame.  When progress is given it is set to
// 100 * b / 40 before band b.
void storeBandedImage(const unsigned char* wire, unsigned char* frame, LinkProgress* progress);

// The check message of a camera model code.
const char* modelMessage(int model);

// Called right after a picture (a bare reply without framing) is complete.
// A picture has no header or check byte, so noise ahead of it shifts it
// unseen and leaves its last bytes on the line: bytes that arrive within a
// few byte times mean a damaged picture.  Returns how many came (0 for a
// clean line, which costs those few byte times) and records the count for
// captureExtraBytes; when there were any, reads on until the line is quiet,
// so the next operation starts clean.  alreadyTaken counts extra bytes the
// transfer itself took in beyond the picture.
int takeExtraBytes(int alreadyTaken);

// Clears the count captureExtraBytes reports (at the start of a capture).
void clearCaptureExtraBytes();

// One step of the LUT transfer mode: a command byte alone, or with its
// address or word, in one write call.
void sendByte(unsigned char byte);
void sendBytes(std::initializer_list<unsigned char> bytes);

// Progress of a step: to the caller's progress when one is given, else to the
// calling thread's hook (linkprogress.h), if it has one.
void showProgress(LinkProgress* progress, int percent);
// True when the calling thread's hook asks the operation to stop; never
// without a hook.
bool stopRequested();
// bus_hal_sleep, cut short when a stop is requested (looked at every 10 ms);
// without a hook exactly bus_hal_sleep.
void pause(int ms);
