#include "emulator_service.h"

#include "camsim.h"
#include "camsim_protocol.h"
#include "com_mapping.h"
#include "peer_protocol.h"
#include "ptyport.h"

// The camera is stopped before its pty closes (members go in reverse).
struct EmulatorService::Port {
    std::unique_ptr<PtyPort> pty;
    // Null until a CAMSTART with readable options, and again after CAMSTOP.
    std::unique_ptr<CamSim> cam;
};

EmulatorService::EmulatorService() = default;

EmulatorService::~EmulatorService()
{
    // Closes the ports, and with them their cameras, before the COM folder mapping is put back.
    ports_.clear();
    // A test that ends without its scope's destructor (a crash) leaves the
    // folder it had mapped: map back what was there before it.
    if (mappedComFolder_)
        unmapComFolder(lastComFolder_, folderBefore_);
}

// Fields are split at blanks, so an empty one would vanish and shift those after it; "-" holds its
// place.
static std::string word(const std::string& text) { return text.empty() ? "-" : text; }

static std::string unword(const std::string& text) { return text == "-" ? std::string() : text; }

static std::string bits(bool on) { return on ? "1" : "0"; }

// The emulator's byte strings, each asked for by one command.
static const std::map<std::string, CamBytes (CamSim::*)()> BYTE_QUERIES = {
    {"CAMBYTESIN", &CamSim::bytesIn},     {"CAMBYTESOUT", &CamSim::bytesOut}, {"CAMLUT", &CamSim::lut},
    {"CAMFRAME", &CamSim::lastFrame},     {"CAMREGIONS", &CamSim::regionMemory},
    {"CAMGRID", &CamSim::gridResult},     {"CAMGVG", &CamSim::gvgResult},
    {"CAMPICTURES", &CamSim::picturesSent},
};

// True means the command was recognised, even if the answer is an error. On false the answer is
// left untouched.
bool EmulatorService::handle(const std::string& command, std::istream& args, std::string* answer)
{
    if (command == "PTY") {
        *answer = openPort(args);
        return true;
    }
    if (command == "COMDIR") {
        *answer = setComFolder(args);
        return true;
    }
    // Foreign commands are turned down before anything is read from args, so the caller can still
    // parse them.
    if (command.compare(0, 3, "PTY") != 0 && command.compare(0, 3, "CAM") != 0)
        return false;
    // A missing or unreadable number gives 0. Ids start at 1, so that ends in "no such port".
    int id = 0;
    args >> id;
    auto found = ports_.find(id);
    if (found == ports_.end()) {
        *answer = "ERR no such port";
        return true;
    }
    Port* p = found->second.get();
    if (command == "PTYCLOSE") {
        // Destroys the Port, so p must not be used after this.
        ports_.erase(found);
        *answer = "OK";
        return true;
    }
    if (command.compare(0, 3, "PTY") == 0)
        return portCommand(command, *p, answer);
    if (command == "CAMSTART") {
        CamSimOptions options;
        std::string rest;
        // The rest starts with the blank after the id, which the formatted reads in
        // unpackCamOptions() skip.
        std::getline(args, rest);
        if (!unpackCamOptions(rest, &options)) {
            *answer = "ERR bad options";
            return true;
        }
        PtyPort* pty = p->pty.get();
        // The hook is not part of the options text, so it is set here. Its bare pointer stays
        // valid because the camera is destroyed before its pty.
        options.hangUp = [pty] { pty->hangUp(); };
        // Ends the old emulator first; the next line alone would construct the new one while the
        // old one still existed.
        p->cam.reset();
        p->cam.reset(new CamSim(options));
        *answer = p->cam->start(pty->masterFd()) ? "OK" : "ERR cannot serve the pty";
        return true;
    }
    if (command == "CAMSTOP") {
        p->cam.reset();
        *answer = "OK";
        return true;
    }
    if (!p->cam) {
        *answer = "ERR no camera";
        return true;
    }
    return cameraCommand(command, *p->cam, args, answer);
}

std::string EmulatorService::openPort(std::istream& args)
{
    int number = 0;
    std::string dir;
    int keep = 0;
    args >> number >> dir >> keep;
    std::unique_ptr<Port> p(new Port);
    p->pty.reset(new PtyPort(number, unword(dir), keep ? PtyPort::StaleLocks::Keep : PtyPort::StaleLocks::Release));
    // On failure the local pointer frees the Port, and no id is used up.
    if (!p->pty->ok())
        return "ERR no pseudo-terminal";
    const int id = nextId_++;
    // Taken before the move, which leaves p null; the PtyPort itself stays where it is.
    const PtyPort& pty = *p->pty;
    ports_[id] = std::move(p);
    return "OK " + std::to_string(id) + " " + pty.dir() + " " + pty.linkPath() + " " + pty.slavePath();
}

std::string EmulatorService::setComFolder(std::istream& args)
{
    std::string dir;
    args >> dir;
    lastComFolder_ = unword(dir);
    const std::string previous = mapComFolder(lastComFolder_);
    // Only the first COMDIR records what was there before. After COMDIR A and COMDIR B, the
    // destructor unmaps B and restores the folder from before A, not A.
    if (!mappedComFolder_)
        folderBefore_ = previous;
    mappedComFolder_ = true;
    return "OK " + word(previous);
}

bool EmulatorService::portCommand(const std::string& command, Port& p, std::string* answer)
{
    if (command == "PTYHANGUP") {
        p.pty->hangUp();
        *answer = "OK";
    } else if (command == "PTYEXCLUSIVE") {
        *answer = "OK " + bits(p.pty->exclusive());
    } else {
        return false;
    }
    return true;
}

bool EmulatorService::cameraCommand(const std::string& command, CamSim& cam, std::istream& args,
                                    std::string* answer)
{
    std::string given;  // the command's text after the pty's number
    std::string rest;   // the answer's text after OK
    // Commands that only change something leave rest empty and are answered with a bare OK.
    if (command == "CAMFAULTS") {
        std::getline(args, given);
        CamSimFaults faults;
        if (!unpackCamFaults(given, &faults)) {
            *answer = "ERR bad faults";
            return true;
        }
        cam.setFaults(faults);
    } else if (command == "CAMSETLUT") {
        args >> given;
        cam.setLut(unpackHex(given));
    } else if (command == "CAMSETREGISTER") {
        // Read as int, because a stream reads uint8_t as a character: "65" would give the code of
        // '6'.
        int address = 0, value = 0;
        args >> address >> value;
        cam.setRegister(address, uint8_t(value));
    } else if (command == "CAMCLEARLOG") {
        cam.clearWireLog();
    } else if (command == "CAMCLEARWRITES") {
        cam.clearRegisterWrites();
    } else if (BYTE_QUERIES.count(command)) {
        // An empty byte string is packed as "-", so the answer is "OK -" and the client unpacks it
        // to no bytes.
        rest = packHex((cam.*BYTE_QUERIES.at(command))());
    } else if (command == "CAMREGISTERS") {
        const auto registers = cam.registers();
        rest = packHex(CamBytes(registers.begin(), registers.end()));
    } else if (command == "CAMWRITES") {
        rest = packRegisterWrites(cam.registerWrites());
    } else if (command == "CAMWIRELOG") {
        rest = packWireLog(cam.wireLog());
    } else if (command == "CAMLUTMODE") {
        rest = bits(cam.inLutMode());
    } else if (command == "CAMIGNORED") {
        rest = std::to_string(cam.ignoredCommands());
    } else {
        return false;
    }
    *answer = rest.empty() ? "OK" : "OK " + rest;
    return true;
}
