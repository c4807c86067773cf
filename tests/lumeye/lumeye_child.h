// Runs the lumeye program as a child process with its output collected:
// shared by the command tests and the fault matrix.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct LumeyeRun {
    int code = -1;         // exit status; -1 when it did not exit normally
    int signal = 0;        // the signal that ended it, if one did
    std::string out;
    std::string err;
    bool killed = false;   // still running at killAfterMs: it hung
    double seconds = 0;    // how long it ran
};

struct LumeyeRunOptions {
    // Sends the signal (SIGINT: Ctrl-C) once this holds (checked for up to 10 s).
    std::function<bool()> interruptWhen;
    int interruptSignal = 2;  // SIGINT
    // Where standard output goes instead of the file stdout in workDir (the
    // run's out then stays empty).
    std::string stdoutPath;
    // Standard output and error both go into a pipe that nobody reads (as in
    // "lumeye ... 2>&1 | true"); out and err then stay empty.
    bool closedPipeOutput = false;
    // Limits the size of files it writes: a disk that fills up.
    long fileSizeLimit = -1;
    // Kills it when it runs longer than this (0: waits for ever).
    int killAfterMs = 0;
    // Started with SIGINT ignored, as a background job of a shell without
    // job control starts.
    bool interruptIgnored = false;
    // A disk of this many bytes (a tmpfs of the program's own, in a mount
    // namespace made with unshare) mounted over this folder, which must
    // exist: a disk that fills.  The run's code is 127 when no such
    // namespace can be made here.
    std::string smallDiskFolder;
    long smallDiskBytes = 4096;
};

// Whether this machine lets a run have a small disk of its own.
bool smallDisksAvailable();

// Runs lumeye with the arguments; stdout and stderr go through files in
// workDir.
LumeyeRun runLumeye(const std::string& workDir, const std::vector<std::string>& args,
                    const LumeyeRunOptions& options = LumeyeRunOptions());

// A fresh folder /tmp/<prefix>-XXXXXX for one test ("" when none could be
// made), and its removal with everything in it.
std::string makeWorkFolder(const std::string& prefix);
bool removeWorkFolder(const std::string& path);

std::string readWhole(const std::string& path);
void writeWhole(const std::string& path, const std::string& bytes);
