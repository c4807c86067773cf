// The peer daemon's emulated ports and cameras, for Windows tests under
// Wine (PtyPort, ComPortDirScope and CamSim of the Windows build call
// here).  Each object lives until its connection asks to close it or
// closes itself.
//
//   PTY <port> <dir|-> <keepLocks 0|1>  -> OK <id> <dir> <linkPath> <slavePath>
//   PTYCLOSE <id> | PTYHANGUP <id>      -> OK
//   PTYEXCLUSIVE <id>                   -> OK 1 | OK 0
//   COMDIR <dir|->                      -> OK <previous dir|->
//   CAMSTART <id> <options>             -> OK    (the emulator on pty <id>)
//   CAMSTOP, CAMCLEARLOG, CAMCLEARWRITES <id>            -> OK
//   CAMFAULTS <id> <faults> | CAMSETLUT <id> <hex>       -> OK
//   CAMSETREGISTER <id> <address> <value>                -> OK
//   CAMBYTESIN, CAMBYTESOUT, CAMLUT, CAMFRAME, CAMPICTURES,
//   CAMREGIONS, CAMGRID, CAMGVG, CAMREGISTERS <id>       -> OK <hex|->
//   CAMWRITES <id>     -> OK <hex of address, value pairs|->
//   CAMWIRELOG <id>    -> OK <count> (<out 0|1> <seconds> <hex>)...
//   CAMLUTMODE <id>    -> OK 1 | OK 0
//   CAMIGNORED <id>    -> OK <count>
#pragma once

#include <istream>
#include <map>
#include <memory>
#include <string>

class CamSim;
class PtyPort;

class EmulatorService {
public:
    EmulatorService();
    ~EmulatorService();
    EmulatorService(const EmulatorService&) = delete;
    EmulatorService& operator=(const EmulatorService&) = delete;

    // Runs one command; false when the command is none of the above.
    bool handle(const std::string& command, std::istream& args, std::string* answer);

private:
    struct Port;
    std::string openPort(std::istream& args);
    std::string setComFolder(std::istream& args);
    bool portCommand(const std::string& command, Port& port, std::string* answer);
    bool cameraCommand(const std::string& command, CamSim& cam, std::istream& args, std::string* answer);

    std::map<int, std::unique_ptr<Port>> ports_;
    int nextId_ = 1;
    bool mappedComFolder_ = false;
    std::string folderBefore_;   // mapped before this connection's first COMDIR
    std::string lastComFolder_;  // mapped by its last COMDIR
};
